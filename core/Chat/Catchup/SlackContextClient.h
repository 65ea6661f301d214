#pragma once

#include "core/Chat/Catchup/CatchupEarlierPage.h"
#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Http/ClientFailure.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <optional>

namespace quillstead {

// Cursors of earlier Slack pages, shared with the backend: "B" (before timestamp B in the channel)
// or "T:B" (before B inside the thread whose root is T). A timestamp is 9 to 11 ASCII digits, ".",
// 1 to 6 ASCII digits.
namespace SlackContextCursor {

struct Decoded
{
    QString beforeTs;
    std::optional<QString> threadTs;
    bool operator==(const Decoded &) const = default;
};

// Neither value is checked.
QString encode(const QString &beforeTs, const std::optional<QString> &threadTs);
std::optional<Decoded> decode(const QString &cursor);
bool isTs(const QString &text);

} // namespace SlackContextCursor

class SlackContextError : public ClientFailure
{
public:
    // transport: the request got no answer (its platform text in what()).
    enum class Kind { http, notConfigured, notSignedIn, conversationNotFound, rateLimited, badResponse, badCursor, transport };

    explicit SlackContextError(const BackendFailure &failure);
    static SlackContextError of(Kind kind, int status = 0);

    Kind kind() const { return m_kind; }
    bool operator==(const SlackContextError &other) const { return m_kind == other.m_kind && status() == other.status(); }

private:
    SlackContextError(Kind kind, FailureKind family, int status, QString message, QNetworkReply::NetworkError error);
    Kind m_kind;
};

// Earlier messages of the Slack conversation a catch-up draft answers, a page at a time, from the
// backend's Slack search tool in its context mode with the access token. A 401 forces one refresh and
// one retry; a refusal that stays ends the session.
class SlackContextClient
{
public:
    // Trimmed; a placeholder counts as not configured. Default: CONTACTS_API_BASE_URL.
    explicit SlackContextClient(std::optional<QString> baseURL = std::nullopt);

    const QString &baseURL() const { return m_baseURL; }

    // Throws SlackContextError.
    QCoro::Task<CatchupEarlierPage> page(QString channelId, QString cursor, std::optional<QString> account, int limit);

    // A 2xx answer as a page; throws badResponse. The next cursor is made from the first (oldest)
    // message's "ts", else it is the request's own cursor.
    static CatchupEarlierPage parse(const QByteArray &body, const std::optional<QString> &threadTs,
                                    const QString &fallbackCursor);

private:
    QString m_baseURL;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
