#pragma once

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Http/ClientFailure.h"
#include "core/Services/Http/HttpClient.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace quillstead {

// A request path whose ids each stay exactly one segment. Percent-encoding alone is not enough:
// "." and ".." survive it and Qt removes dot segments before sending, so they are refused, and so
// is an empty id; a call with a refused id fails as invalidPath before anything is asked or sent.
class BackendPath
{
public:
    BackendPath() = default;
    BackendPath(QString text) // NOLINT: a path without ids converts from its text
        : m_text(std::move(text))
    {
    }
    BackendPath(const char *text)
        : m_text(QString::fromUtf8(text))
    {
    }

    // Appends `id` percent-encoded ("/" and "?" included) as one segment.
    BackendPath &segment(const QString &id);
    // Appends text as it is.
    BackendPath &literal(const QString &text);

    const QString &text() const { return m_text; }
    // The first id that cannot be a segment, when there was one.
    const std::optional<QString> &refusedId() const { return m_refused; }

    // An id as one percent-encoded segment; nothing for "", "." and "..".
    static std::optional<QString> encodeSegment(const QString &id);

private:
    QString m_text;
    std::optional<QString> m_refused;
};

enum class BackendToken {
    none,           // no Authorization header
    identity,       // the sign-in service's valid identity token
    access,         // its valid access token
    storedAccess,   // the stored access token item, read after an optional refresh whose failure is ignored
    storedIdentity, // the stored identity token item, read the same way
};

enum class BackendRefresh {
    none,           // storedAccess, storedIdentity: read the item without refreshing
    ifNeeded,       // refresh when the tokens are about to expire; a 401 comes back as an answer
    forceOnceOn401, // as ifNeeded, and a 401 forces one refresh and one retry, then fails as notSignedIn
};

enum class BackendLayer {
    plain,   // HttpClient as it is
    stamped, // BackendHTTP: the client version header and the update-required hook
};

// How one client reaches its backend. Differences between clients are fields here, not code.
struct BackendRoute
{
    // The base URL: `baseURL` when the owner holds one, else AppConfig's `baseKey`, read at each call.
    QString baseKey;
    std::optional<QString> baseURL;
    // Only an empty base counts as not configured, and it is used as it is: untrimmed, a
    // "REPLACE_" in it left for the URL check. Otherwise AppConfig's placeholder rule applies.
    bool baseEmptyOnly = false;
    BackendToken token = BackendToken::identity;
    BackendRefresh refresh = BackendRefresh::ifNeeded;
    // forceOnceOn401: when the refusal persists, mark the session expired.
    bool expireSessionWhenRefused = false;
    // An empty token counts as none (otherwise "Bearer " is sent and the backend decides).
    bool emptyTokenIsSignedOut = false;
    BackendLayer layer = BackendLayer::plain;
    // "Content-Type: application/json" on every request; otherwise only on requests with a body.
    bool jsonContentTypeAlways = false;
    std::chrono::milliseconds timeout{60000};
    // The longest a whole request may take; none: only the inactivity limit above.
    std::optional<std::chrono::milliseconds> overallTimeout;
    // The owner's lifetime: cancelled when the owner goes.
    CancellationToken cancellation;
    // Turns a failure into the client's error type.
    RaiseFailure raise = &raiseAs<BackendError>;
    // Sees every HTTP answer, the retry after a forced refresh with `retry` set; for the client's logs.
    std::function<void(const HttpResponse &response, bool retry)> onAnswer;
};

struct BackendRequest
{
    QByteArray method = "GET";
    BackendPath path;
    // Sent with "Content-Type: application/json".
    std::optional<QByteArray> jsonBody;
    // The caller's own cancellation, besides the route's.
    CancellationToken cancellation;
    // A longer body is not read: the answer comes back with bodyTooLarge set.
    std::optional<qint64> maxBodyBytes;
};

// One authorised request to the backend: base URL, token, header, layer, the route's refresh rule
// and one error family. Every HTTP answer comes back as it arrived (the 401 of a forceOnceOn401
// route excepted); everything else fails through the route's `raise`. Main thread only: the
// sign-in service is read afresh at every step, so one that goes away mid-call is not used.
namespace BackendCall {

// `base` trimmed with `path` appended as text; nothing when the base is missing or a placeholder
// (AppConfig's rule) or the text forms no http(s) URL with a host.
std::optional<QUrl> endpoint(const QString &base, const QString &path);
// The same for a route: `baseEmptyOnly` joins the base untrimmed and refuses only an empty one.
std::optional<QUrl> endpoint(const BackendRoute &route, const QString &base, const QString &path);

// The route's base URL text before the rule above; nothing when no source has one.
std::optional<QString> baseOf(const BackendRoute &route);

// The token the route would send now; none when signed out. Never fails.
QCoro::Task<std::optional<QString>> token(BackendRoute route);

// Sets the one Authorization header form on a request a client sends itself.
void authorise(HttpRequest &request, const QString &token);

QCoro::Task<HttpResponse> send(BackendRoute route, BackendRequest request);

// The failures of a request that got no answer (transport, or cancelled) and of a cancelled
// token, raised through the route; for a client that sends some requests itself.
[[noreturn]] void failNoAnswer(const BackendRoute &route, const HttpResponse &response);
void failIfCancelled(const BackendRoute &route, const CancellationToken &token);

} // namespace BackendCall

} // namespace quillstead
