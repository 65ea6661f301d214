/*
 * Sends one backend request, from building its URL and choosing its token to an answer or a thrown
 * failure. BackendCall::send drives it: it checks path and base first, then fetches a token,
 * sends, and on routes that allow it answers a 401 with one forced refresh and one retry. Failures
 * it detects go through fail, which does not return, so the code after a check can rely on it.
 * Token providers are looked up at the time of use rather than kept across a suspension.
 */
#include "core/Services/Http/BackendCall.h"

#include "core/Services/Account/AuthTokenProviding.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Http/BackendHTTP.h"
#include "core/Services/Http/BackendReachability.h"

namespace quillstead {

// ------------------------------------------------------------------------------------------------
// Failures

const char *failureKindName(FailureKind kind)
{
    // No default label, so compilers can warn about a missing kind; a value outside the enum falls
    // through to "failed".
    switch (kind) {
    case FailureKind::notConfigured:
        return "notConfigured";
    case FailureKind::notSignedIn:
        return "notSignedIn";
    case FailureKind::invalidPath:
        return "invalidPath";
    case FailureKind::http:
        return "http";
    case FailureKind::decode:
        return "decode";
    case FailureKind::transport:
        return "transport";
    case FailureKind::cancelled:
        return "cancelled";
    case FailureKind::answerLost:
        return "answerLost";
    case FailureKind::foreignAnswer:
        return "foreignAnswer";
    }
    return "failed";
}

BackendError::BackendError(const BackendFailure &failure)
    : ClientFailure(failure.kind,
                    describe("BackendError", failureKindName(failure.kind), failure.status, failure.message),
                    failure.status, failure.networkError)
    , m_failure(failure)
{
}

// ------------------------------------------------------------------------------------------------
// Paths

std::optional<QString> BackendPath::encodeSegment(const QString &id)
{
    // Percent-encoding leaves dots untouched, so "." and ".." would act as path steps instead of
    // names, and an empty id would leave a segment missing.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return std::nullopt;
    // Everything but the unreserved characters is escaped, "/", "?", "#" and "%" included.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

BackendPath &BackendPath::segment(const QString &id)
{
    const std::optional<QString> encoded = encodeSegment(id);
    // The chain goes on after a refusal and remembers the first refused id; send looks at it
    // before anything leaves. An accepted "a/b" becomes "a%2Fb" and stays one segment.
    if (!encoded && !m_refused)
        m_refused = id;
    m_text += encoded.value_or(QString());
    return *this;
}

BackendPath &BackendPath::literal(const QString &text)
{
    // Added without escaping, so separators and query text keep their meaning; ids belong in
    // segment().
    m_text += text;
    return *this;
}

// ------------------------------------------------------------------------------------------------
// The call

namespace {

using Provider = AuthTokenProviding;

// Gives the route the chance to throw an error type of its own; otherwise BackendError is thrown.
// Either way control does not come back to the caller.
[[noreturn]] void fail(const BackendRoute &route, BackendFailure failure)
{
    route.raise(failure);
    throw BackendError(failure); // a raise that returned: never lets the call go on
}

QString baseName(const BackendRoute &route)
{
    return route.baseKey.isEmpty() ? QStringLiteral("base URL") : route.baseKey;
}

// The owner's and the caller's cancellation as one token, for as long as this object lives.
class JointCancellation
{
public:
    JointCancellation(const CancellationToken &first, const CancellationToken &second)
    {
        // With at most one cancellable token, that one is used directly and no callbacks are
        // registered.
        if (!second.canBeCancelled()) {
            m_token = first;
        } else if (!first.canBeCancelled()) {
            m_token = second;
        } else {
            // Each callback holds its own copy of the source, which relies on copies sharing one
            // cancellation state. The registrations are members so that they last as long as the
            // joint token is needed.
            CancellationSource joint = m_joint;
            m_first = first.onCancelled([joint]() mutable { joint.cancel(); });
            m_second = second.onCancelled([joint]() mutable { joint.cancel(); });
            m_token = m_joint.token();
        }
    }
    const CancellationToken &token() const { return m_token; }

private:
    CancellationSource m_joint;
    CancellationRegistration m_first;
    CancellationRegistration m_second;
    CancellationToken m_token;
};

QCoro::Task<HttpResponse> sendOnce(BackendLayer layer, HttpRequest request, CancellationToken token)
{
    HttpResponse response;
    if (layer == BackendLayer::stamped)
        response = co_await BackendHTTP::shared().send(std::move(request), token);
    else
        response = co_await HttpClient::send(std::move(request), token);
    // A cancelled request says nothing about whether the backend can be reached, so its response
    // is not recorded.
    if (!token.isCancelled())
        BackendReachability::shared().record(response);
    co_return response;
}

} // namespace

void BackendCall::failNoAnswer(const BackendRoute &route, const HttpResponse &response)
{
    BackendFailure failure;
    // Cancellation is tested first, so a call cancelled while its answer was being lost still
    // reports cancelled.
    failure.kind = response.cancelled ? FailureKind::cancelled
        : response.answerLost()       ? FailureKind::answerLost
                                      : FailureKind::transport;
    failure.networkError = response.networkError;
    failure.message = response.errorString;
    fail(route, failure);
}

void BackendCall::failIfCancelled(const BackendRoute &route, const CancellationToken &token)
{
    // Needed after awaits that are not given the token, such as the provider's: cancellation
    // during them shows up only here.
    if (!token.isCancelled())
        return;
    BackendFailure failure;
    failure.kind = FailureKind::cancelled;
    failure.networkError = QNetworkReply::OperationCanceledError;
    failure.message = QStringLiteral("operation cancelled");
    fail(route, failure);
}

namespace {

// The path is appended as text: a base ending in "/" keeps its double slash.
std::optional<QUrl> httpURL(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

std::optional<QUrl> BackendCall::endpoint(const QString &base, const QString &path)
{
    if (AppConfig::isPlaceholder(base))
        return std::nullopt;
    return httpURL(base.trimmed() + path);
}

std::optional<QUrl> BackendCall::endpoint(const BackendRoute &route, const QString &base, const QString &path)
{
    // With baseEmptyOnly the base is used as it stands, neither trimmed nor tested for a
    // placeholder.
    if (!route.baseEmptyOnly)
        return endpoint(base, path);
    if (base.isEmpty())
        return std::nullopt;
    return httpURL(base + path);
}

std::optional<QString> BackendCall::baseOf(const BackendRoute &route)
{
    // An explicit URL wins over the configuration key; a route with neither has no base, which
    // send reports as notConfigured.
    if (route.baseURL)
        return route.baseURL;
    if (route.baseKey.isEmpty())
        return std::nullopt;
    return AppConfig::shared().raw(route.baseKey);
}

QCoro::Task<std::optional<QString>> BackendCall::token(BackendRoute route)
{
    // Results of co_await are only ever taken as initialisers here: GCC 12 mishandles some others.
    Provider *provider = Provider::registered();
    // No provider and no token wanted give the same empty result; send tells them apart by asking
    // only when the route wants a token.
    if (!provider || route.token == BackendToken::none)
        co_return std::nullopt;
    std::optional<QString> token;
    if (route.token == BackendToken::identity) {
        std::optional<QString> identity = co_await provider->validIdToken();
        token = std::move(identity);
    } else if (route.token == BackendToken::access) {
        std::optional<QString> access = co_await provider->validAccessToken();
        token = std::move(access);
    } else {
        // Only the stored kinds get here. They read the saved item directly, so any refresh has to
        // be awaited before the read.
        if (route.refresh != BackendRefresh::none) {
            try {
                co_await provider->refreshIfNeeded();
            } catch (...) {
                // The stored token is sent anyway; the backend then refuses it.
            }
            // The service may have gone while the refresh was awaited.
            provider = Provider::registered();
            if (!provider)
                co_return std::nullopt;
        }
        token = provider->readKeychainItem(
            route.token == BackendToken::storedIdentity ? QStringLiteral("id_token") : QStringLiteral("access_token"));
    }
    // Where the route asks for it, an empty token becomes none, and send then fails with
    // notSignedIn instead of sending a bare "Bearer ".
    if (token && token->isEmpty() && route.emptyTokenIsSignedOut)
        token.reset();
    co_return token;
}

void BackendCall::authorise(HttpRequest &request, const QString &token)
{
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
}

QCoro::Task<HttpResponse> BackendCall::send(BackendRoute route, BackendRequest request)
{
    // Lives in the coroutine frame, so both cancellation sources stay connected through every
    // await below, the retry included.
    const JointCancellation cancellation(route.cancellation, request.cancellation);
    const CancellationToken &cancel = cancellation.token();

    if (const auto &refused = request.path.refusedId()) {
        BackendFailure failure;
        failure.kind = FailureKind::invalidPath;
        failure.message = QStringLiteral("\"%1\" cannot be one path segment").arg(*refused);
        fail(route, failure);
    }
    const std::optional<QString> base = baseOf(route);
    // Uses the same emptiness or placeholder rule as endpoint, so a missing base is reported with
    // baseMissing set, and a failure of endpoint below means the text is not a usable URL.
    if (!base || (route.baseEmptyOnly ? base->isEmpty() : AppConfig::isPlaceholder(*base))) {
        BackendFailure failure;
        failure.kind = FailureKind::notConfigured;
        failure.baseMissing = true;
        failure.message = baseName(route) + QStringLiteral(" is not set");
        fail(route, failure);
    }
    const std::optional<QUrl> url = endpoint(route, *base, request.path.text());
    if (!url) {
        BackendFailure failure;
        failure.kind = FailureKind::notConfigured;
        failure.message = baseName(route) + QStringLiteral(" is not a URL");
        fail(route, failure);
    }

    std::optional<QString> bearer;
    if (route.token != BackendToken::none) {
        std::optional<QString> fetched = co_await token(route);
        // Checked before the missing token, so a call cancelled during the fetch reports cancelled
        // rather than notSignedIn.
        failIfCancelled(route, cancel);
        if (!fetched) {
            BackendFailure failure;
            failure.kind = FailureKind::notSignedIn;
            fail(route, failure);
        }
        bearer = std::move(fetched);
    }

    HttpRequest http;
    http.method = request.method;
    http.url = *url;
    http.timeout = route.timeout;
    http.overallTimeout = route.overallTimeout;
    http.maxBodyBytes = request.maxBodyBytes;
    if (bearer)
        authorise(http, *bearer);
    if (request.jsonBody) {
        http.body = *request.jsonBody;
        http.setHeader("Content-Type", "application/json");
    } else if (route.jsonContentTypeAlways) {
        http.setHeader("Content-Type", "application/json");
    }

    // The request is passed as a copy because the retry sends it again with a new token.
    HttpResponse response = co_await sendOnce(route.layer, http, cancel);
    // Only a missing response head is a failure here. A 500 has a head and is returned, so callers
    // have to check the status themselves.
    if (!response.headReceived())
        failNoAnswer(route, response);
    // Runs before the status is judged, so the callback sees a 401 too; the flag is false for the
    // first answer and true for the retry.
    if (route.onAnswer)
        route.onAnswer(response, false);
    if (response.status != 401 || route.refresh != BackendRefresh::forceOnceOn401)
        co_return response;

    // One forced refresh and one retry; the service is read afresh at each step.
    bool refreshed = false;
    if (Provider *provider = Provider::registered()) {
        const bool forced = co_await provider->forceRefresh();
        refreshed = forced;
    }
    // Has to precede the expiry step below: a refresh cut short by cancellation must not mark the
    // session as expired.
    failIfCancelled(route, cancel);
    if (refreshed) {
        std::optional<QString> renewed = co_await token(route);
        failIfCancelled(route, cancel);
        if (renewed) {
            authorise(http, *renewed);
            HttpResponse retried = co_await sendOnce(route.layer, http, cancel);
            if (!retried.headReceived())
                failNoAnswer(route, retried);
            if (route.onAnswer)
                route.onAnswer(retried, true);
            // Any other status ends the call, errors included; a second 401 falls through to the
            // expiry step, so there is no third attempt.
            if (retried.status != 401)
                co_return retried;
        }
    }
    // Reached when the refresh failed, no renewed token came back, or the retry was refused too.
    // The session is marked before fail, since nothing after fail runs.
    if (route.expireSessionWhenRefused) {
        if (Provider *provider = Provider::registered())
            provider->markSessionExpired();
    }
    BackendFailure failure;
    failure.kind = FailureKind::notSignedIn;
    // Tells this case apart from the earlier notSignedIn, where no token was found and no request
    // was sent.
    failure.refusedAfterRefresh = true;
    fail(route, failure);
}

} // namespace quillstead
