/*
 * Carries team, membership and referral requests to the billing backend and turns the answers into
 * typed values. The endpoint methods pick a path and maybe a one-member JSON body, then go through
 * successBody, which turns an unsuccessful status into an exception, and call, which checks the
 * address, attaches the bearer token and answers a 401 with one refresh and one resend. What the
 * client detects as failure is thrown as a TeamClientError, so callers see it when they co_await
 * the result. The base address is read once, at construction, and the token is asked for anew on
 * every call.
 */
#include "core/Services/TeamClient.h"

#include "core/Services/Logger.h"
#include "core/Services/AppConfig.h"
#include "core/Services/AuthTokenProviding.h"
#include "core/Services/ClientUpdate.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStringDecoder>

namespace quillstead {

namespace {

// Strict decoding: malformed bytes give nothing instead of text with replacement characters, while
// an empty body gives an empty string.
std::optional<QString> utf8OrNothing(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error; otherwise the
    // decoder would hold it back for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result is assigned to a QString, so hasError() means something
    // only after this line.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// One member, compact: jsonBody("enabled", true) gives {"enabled":true}, a JSON boolean rather
// than text. QJsonDocument does the escaping, so an email or id with quotes cannot break the
// object.
QByteArray jsonBody(const char *member, const QJsonValue &value)
{
    return QJsonDocument(QJsonObject{{QLatin1String(member), value}}).toJson(QJsonDocument::Compact);
}

// Nothing is different from an empty array here: call leaves the request's body untouched when it
// gets nothing.
std::optional<QByteArray> noBody()
{
    return std::nullopt;
}

const char *kindName(TeamClientError::Kind kind)
{
    switch (kind) {
    case TeamClientError::Kind::notSignedIn:
        return "not signed in";
    case TeamClientError::Kind::notConfigured:
        return "team backend not configured";
    case TeamClientError::Kind::decode:
        return "answer could not be decoded";
    case TeamClientError::Kind::badResponse:
        return "bad response";
    case TeamClientError::Kind::transport:
        return "request failed";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new kind lacks a name.
    return "team call failed";
}

} // namespace

// Builds the text once, from kind, status and detail: a bad response with 500 reads "bad response
// (HTTP 500)", a transport error with "timed out" reads "request failed: timed out". The body is
// stored but kept out of the text.
TeamClientError::TeamClientError(Kind kind, int status, std::optional<QString> body, QString detail)
    : m_kind(kind)
    , m_status(status)
    , m_body(std::move(body))
{
    m_description = QString::fromLatin1(kindName(kind));
    if (kind == Kind::badResponse)
        m_description += QStringLiteral(" (HTTP %1)").arg(status);
    if (!detail.isEmpty())
        m_description += QStringLiteral(": ") + detail;
    // Must come last: it is a UTF-8 copy, and later additions to m_description would not reach it.
    m_what = m_description.toUtf8();
}

TeamClientError TeamClientError::badResponse(int status, std::optional<QString> body)
{
    return TeamClientError(Kind::badResponse, status, std::move(body));
}

TeamClientError TeamClientError::transport(const QString &message)
{
    return TeamClientError(Kind::transport, 0, std::nullopt, message);
}

// An unset address does not fail here; it becomes an empty string, which call refuses before
// asking for a token. The logged "configured" tells only whether a value was found, not whether it
// is usable.
TeamClient::TeamClient()
{
    const auto raw = AppConfig::shared().raw(AppConfig::BillingApiBaseUrl);
    m_baseURL = raw.value_or(QString());
    qCInfo(Log::team, "init baseURL=%s configured=%s", qPrintable(m_baseURL), raw ? "true" : "false");
}

// Parameters are taken by value because the coroutine frame must own them across its suspensions.
// Any answer other than a lasting 401 is returned, 4xx and 5xx included; exceptions stand for no
// usable address, no session, or no answer at all.
QCoro::Task<HttpResponse> TeamClient::call(QString path, QByteArray method, std::optional<QByteArray> body)
{
    qCInfo(Log::team, "call %s %s", method.constData(), qPrintable(path));
    if (m_baseURL.isEmpty()) {
        qCCritical(Log::team, "notConfigured — baseURL empty");
        throw TeamClientError::notConfigured();
    }
    // Plain concatenation: the slash between base and path comes from the path, and the literal
    // paths below all begin with one.
    const QString joined = m_baseURL + path;
    const QUrl url(joined, QUrl::StrictMode);
    // A text without an http(s) scheme and host cannot be sent anywhere: nothing is asked or sent.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        || url.host().isEmpty()) {
        qCCritical(Log::team, "notConfigured — URL(string:) failed for %s", qPrintable(joined));
        throw TeamClientError::notConfigured();
    }

    // Results of co_await are only ever taken as initialisers here: GCC 12 mishandles some others.
    AuthTokenProviding *provider = AuthBridge::shared();
    // Having no provider is treated like having no token: the caller gets notSignedIn and no
    // request goes out.
    if (!provider) {
        qCInfo(Log::team, "notSignedIn — id_token missing or refresh failed");
        throw TeamClientError::notSignedIn();
    }
    const std::optional<QString> token = co_await provider->validIdToken();
    if (!token) {
        qCInfo(Log::team, "notSignedIn — id_token missing or refresh failed");
        throw TeamClientError::notSignedIn();
    }

    HttpRequest request{.method = method, .url = url};
    request.setHeader("Authorization", "Bearer " + token->toUtf8());
    request.setHeader("Content-Type", "application/json");
    if (body)
        request.body = *body;

    // Shared by the first send and the retry. Without a received head there is no status to judge,
    // so the response's error text becomes the exception's detail.
    const auto failTransport = [](const HttpResponse &response) {
        qCCritical(Log::team, "URLSession.data threw %s", qPrintable(response.errorString));
        return TeamClientError::transport(response.errorString);
    };

    HttpResponse response = co_await BackendHTTP::shared().send(request);
    if (!response.headReceived())
        throw failTransport(response);
    qCInfo(Log::team, "call %s → HTTP %d", qPrintable(path), response.status);
    if (response.status != 401)
        co_return response;

    // One forced refresh and one retry; a refusal that persists means the session is dead.
    if (AuthTokenProviding *refresher = AuthBridge::shared()) {
        // The token just used was refused although validIdToken offered it, so asking for it again
        // without forcing a refresh could yield the same one.
        const bool refreshed = co_await refresher->forceRefresh();
        // Looked up again rather than reusing refresher, so the next step does not rely on a
        // pointer obtained before the suspension.
        AuthTokenProviding *again = refreshed ? AuthBridge::shared() : nullptr;
        if (again) {
            const std::optional<QString> fresh = co_await again->validIdToken();
            if (fresh) {
                request.setHeader("Authorization", "Bearer " + fresh->toUtf8());
                // The same request object goes out whole, with method, address and body unchanged;
                // only the token differs.
                HttpResponse retried = co_await BackendHTTP::shared().send(request);
                // A retry that got no answer says nothing about the session, so it throws before
                // the session is marked expired.
                if (!retried.headReceived())
                    throw failTransport(retried);
                // Any other status ends the retry, so a 500 here is returned like a first answer
                // and leaves the session alone.
                if (retried.status != 401) {
                    qCInfo(Log::team, "call %s retry after refresh → HTTP %d", qPrintable(path), retried.status);
                    co_return retried;
                }
            }
        }
    }
    // Four paths end here: no provider, a refused refresh, no fresh token, or a second 401. All of
    // them mark the session expired, if a provider is still there to be told, and then throw
    // notSignedIn.
    qCCritical(Log::team, "401 persisted after forced refresh — dead session, routing to sign-in (state-only)");
    if (auto *current = AuthBridge::shared())
        current->markSessionExpired();
    const TeamClientError dead = TeamClientError::notSignedIn();
    qCCritical(Log::team, "URLSession.data threw %s", dead.what());
    throw dead;
}

// For callers that want only a successful body. Other statuses throw badResponse with the status
// and, when it is valid UTF-8, the server's text; a 401 does not get this far, since call handles
// it.
QCoro::Task<QByteArray> TeamClient::successBody(QString path, const char *method, std::optional<QByteArray> body)
{
    // Arguments are moved from locals: GCC 12 mishandles some temporaries in a co_await operand.
    QByteArray verb(method);
    const HttpResponse response = co_await call(std::move(path), std::move(verb), std::move(body));
    if (!response.isSuccess())
        throw TeamClientError::badResponse(response.status, utf8OrNothing(response.body));
    co_return response.body;
}

QCoro::Task<TeamView> TeamClient::team()
{
    const QString path = QStringLiteral("/billing/team");
    const QByteArray bytes = co_await successBody(path, "GET", noBody());
    const auto view = TeamView::decode(bytes);
    if (!view)
        throw TeamClientError::decode();
    co_return *view;
}

QCoro::Task<std::pair<QString, QString>> TeamClient::inviteTeam(QString email)
{
    const QString path = QStringLiteral("/billing/team/invite");
    const QByteArray body = jsonBody("email", email);
    const QByteArray bytes = co_await successBody(path, "POST", body);
    const auto invite = InviteResponse::decode(bytes);
    if (!invite)
        throw TeamClientError::decode();
    // Link first, token second. Both are QString, so swapping them would still compile.
    co_return std::make_pair(invite->invite_link, invite->token);
}

QCoro::Task<void> TeamClient::removeTeamMember(QString sub)
{
    const QString path = QStringLiteral("/billing/team/remove");
    // The id travels as "cognito_sub" here but as "sub" when approving or denying a request; the
    // names are not interchangeable.
    const QByteArray body = jsonBody("cognito_sub", sub);
    // The answer's body is dropped: returning without an exception is the whole confirmation.
    co_await successBody(path, "POST", body);
}

QCoro::Task<void> TeamClient::createTeam()
{
    const QString path = QStringLiteral("/billing/team/create");
    co_await successBody(path, "POST", noBody());
}

QCoro::Task<QString> TeamClient::requestJoinTeam()
{
    const QString path = QStringLiteral("/billing/team/request-join");
    const QByteArray bytes = co_await successBody(path, "POST", noBody());
    // A body that says nothing usable still means the request was filed.
    const auto answer = JoinResponse::decode(bytes);
    // The && binds before the ?:, so a body that fails to decode and one without "status" both
    // read as "requested". An HTTP failure has already thrown by now.
    co_return answer && answer->status ? *answer->status : QStringLiteral("requested");
}

QCoro::Task<void> TeamClient::approveJoinRequest(QString sub)
{
    const QString path = QStringLiteral("/billing/team/requests/approve");
    const QByteArray body = jsonBody("sub", sub);
    co_await successBody(path, "POST", body);
}

QCoro::Task<void> TeamClient::denyJoinRequest(QString sub)
{
    const QString path = QStringLiteral("/billing/team/requests/deny");
    const QByteArray body = jsonBody("sub", sub);
    co_await successBody(path, "POST", body);
}

QCoro::Task<void> TeamClient::setTeamAutoJoin(bool enabled)
{
    const QString path = QStringLiteral("/billing/team/auto-join");
    const QByteArray body = jsonBody("enabled", enabled);
    co_await successBody(path, "POST", body);
}

QCoro::Task<OrgMembership> TeamClient::membership()
{
    const QString path = membershipPath;
    const QByteArray bytes = co_await successBody(path, "GET", noBody());
    const auto membership = OrgMembership::decode(bytes);
    if (!membership)
        throw TeamClientError::decode();
    co_return *membership;
}

QCoro::Task<ReferralStatus> TeamClient::referral()
{
    const QString path = QStringLiteral("/billing/referral");
    const QByteArray bytes = co_await successBody(path, "GET", noBody());
    const auto status = ReferralStatus::decode(bytes);
    if (!status)
        throw TeamClientError::decode();
    co_return *status;
}

QCoro::Task<QString> TeamClient::inviteFriend(QString email)
{
    const QString path = QStringLiteral("/billing/referral/invite");
    const QByteArray body = jsonBody("email", email);
    const QByteArray bytes = co_await successBody(path, "POST", body);
    const auto answer = FriendInviteResponse::decode(bytes);
    if (!answer)
        throw TeamClientError::decode();
    co_return answer->invite_link;
}

} // namespace quillstead
