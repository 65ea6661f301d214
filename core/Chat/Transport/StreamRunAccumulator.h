#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillstead {

// Splits a streamed reply into agent runs. Runs are separated by U+001E; the answer for the user is
// what follows the last "<final>" of the run still streaming. One accumulator per streamed reply,
// fed every text delta in arrival order, on one thread.
//
// The views the chat reads after every delta (statusLine, finalBody, sawFinal) cost no more than the
// delta itself: the run is scanned once as it arrives and each view is a string the accumulator
// grows in place. They are references, valid until the next delta; a copy shares the string, and a
// copy still held when the next delta comes makes that delta copy the view, so drop it first.
class StreamRunAccumulator
{
public:
    static inline const QString runBoundary = QString(QChar(0x1E));
    static inline const QString finalMarker = QStringLiteral("<final>");
    // The most of its line a status line shows: a reply that never breaks its line must not have
    // every delta lay the whole reply out again as its status.
    static constexpr qsizetype statusLineLimit = 200;

    StreamRunAccumulator() = default;

    void appendDelta(const QString &delta);

    const QStringList &completedSegments() const { return m_completedSegments; }
    const QString &current() const { return m_current; }
    bool sawBoundary() const { return m_sawBoundary; }

    bool sawFinal() const { return m_scan.finalAt >= 0; }
    // The answer so far: the current run after its last "<final>" (all of it without one), trimmed.
    const QString &finalBody() const;
    // A one-line progress text from the run still streaming; nothing while a marker, a tag or
    // only structured lines (JSON, tags, quotes, code) are at its end.
    const std::optional<QString> &statusLine() const;

    // Every block <name …>…</name> in text order, but those opened in code or a quote: there a
    // tag is text the run shows.
    static QStringList tagBlocks(const QString &text);
    // The recipient a delegation or Gmail block addresses; nothing for other blocks.
    static std::optional<QString> supersedeKey(const QString &block);
    static QStringList dropBlocksDuplicatedIn(const QString &finalRun, const QStringList &segments);
    // The text after the last run boundary, trimmed.
    static QString persistedTail(const QString &text);
    // Whether the text ends inside a tag or leaves a tag open.
    static bool hasUnclosedTag(const QString &text);

private:
    // What one pass over a run's text has learnt, kept up to date as the run grows. Positions are
    // UTF-16 offsets into the run.
    struct RunScan
    {
        enum class Opening { idle, afterLessThan, inName, awaitingLowSurrogate };
        enum class Closing { idle, afterLessThan, afterSlash, inName };

        // Reads text[from, size): the run's text grew by that much since the last call.
        void scan(QStringView text, qsizetype from);
        // Whether the scanned text, less its last `cut` units (a trailing prefix of "<final>"),
        // ends inside a tag or leaves one open.
        bool unclosedTag(QStringView text, qsizetype cut) const;

        qsizetype finalAt = -1; // the last "<final>"
        qsizetype answerStart = 0;
        qsizetype answerFirst = -1; // the first non-space from answerStart on
        qsizetype lastNonSpace = -1;

        // Lines: the one still open, and the trimmed range of the last finished one worth showing.
        qsizetype lineFirstNonHorizontal = -1;
        qsizetype lineFirstNonSpace = -1;
        bool hasShownLine = false;
        qsizetype shownLineStart = 0;
        qsizetype shownLineEnd = 0;

        // Tags, read the way a global match of "<name\b[^>]*>" reads them.
        qsizetype lastLessThan = -1;
        qsizetype previousLessThan = -1;
        qsizetype lastGreaterThan = -1;
        Opening opening = Opening::idle;
        qsizetype openingAt = -1;      // the "<" of the name being read
        qsizetype pendingOpening = -1; // the "<" of the earliest tag waiting for its ">"
        qsizetype pendingNameEnd = -1;
        Closing closing = Closing::idle;
        QString closingName;
        QHash<QString, int> openings; // by lower-case name, self-closing tags left out
        QHash<QString, int> closings;
        int unbalancedNames = 0;

    private:
        void step(QStringView text, qsizetype at);
        void nameEnded(QStringView text, qsizetype at);
        void greaterThan(QStringView text, qsizetype at);
        void count(QHash<QString, int> &table, const QString &name);
    };

    // A range of the run materialised as a string, grown in place while the run grows.
    struct Materialised
    {
        qsizetype from = -1;
        std::optional<QString> text;
        const std::optional<QString> &of(const QString &run, qsizetype start, qsizetype end);
    };

    void appendToRun(QStringView piece);
    qsizetype partialMarkerLength() const;
    // Where a status line from `start` to `end` stops: at statusLineLimit, before any space there.
    qsizetype statusEnd(qsizetype start, qsizetype end) const;

    QStringList m_completedSegments;
    QString m_current;
    bool m_sawBoundary = false;
    RunScan m_scan;
    mutable Materialised m_answer;
    mutable Materialised m_status;
    mutable std::optional<QString> m_cutStatus; // while a partial marker ends the run
};

} // namespace quillstead
