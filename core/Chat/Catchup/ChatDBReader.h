#pragma once

// Reads the Messages database for the catch-up: the one-to-one chats whose last word is the other
// person's and unanswered, with the burst to answer, a short transcript, tone samples and earlier
// lines; and pages of still earlier messages by cursor. Read-only in every sense: every query goes
// through the one read-only opening, binds every value, and is finalised and closed before the call
// returns. A chat is read in date order, ties broken by row, on every page alike. Blocking; callers
// run it off the GUI thread. Keeps nothing between calls.

#include "core/Chat/Catchup/IMessageCatchup.h"

#include <QString>

#include <exception>
#include <optional>

namespace quillstead {

class ChatDBReader
{
public:
    class ReadError : public std::exception
    {
    public:
        enum class Kind {
            sqliteOpenFailed,
            sqliteStepFailed,
            fullDiskAccessRequired,
        };
        ReadError(Kind kind, int code = 0, QString message = {})
            : m_kind(kind)
            , m_code(code)
            , m_message(std::move(message))
        {
        }
        Kind kind() const { return m_kind; }
        int code() const { return m_code; }
        QString description() const;
        const char *what() const noexcept override { return "ChatDBReader::ReadError"; }

    private:
        Kind m_kind;
        int m_code;
        QString m_message;
    };

    // None: the configured Messages database path.
    explicit ChatDBReader(std::optional<QString> dbPath = std::nullopt);
    const QString &dbPath() const { return m_dbPath; }

    // Newest first, at most maxThreads. Throws ReadError.
    QList<IMessageCandidate> unansweredInboundCandidates(double windowDays, int maxThreads, int exemplarsPerThread,
                                                         int contextLines) const;
    // The page before the cursor; an unreadable cursor gives an empty page. Throws ReadError.
    CatchupEarlierPage earlierContextPage(const QString &cursor, const QString &sender) const;

    // Nanoseconds since 2001-01-01 of now less the seconds, clamped to the 64-bit range.
    static qint64 appleEpochNs(double secondsAgo);

    static inline const QString fullDiskAccessText
        = QStringLiteral("Ondi can't read a Messages database on this computer.");

private:
    void requireReadable() const;

    QString m_dbPath;
};

} // namespace quillstead
