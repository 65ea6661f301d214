/*
 * Sends the team, membership and referral calls to the billing backend and turns the answers into
 * typed results or a TeamClientError. The public calls go through successBody(), which refuses
 * failing statuses, and from there through call(), which logs and sends with the settings of
 * route(). The base address is read once at construction and shared by all calls. Calls that
 * change something without returning a value signal failure by exception alone.
 */
#include "core/Services/Account/TeamClient.h"

#include "core/Services/Coding/Utf8.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace quillstead {

// Initialised at program start, and the order between source files is not fixed, so the static
// initialisers of other files must not read it.
const QString TeamClient::membershipPath = QStringLiteral("/billing/status");

namespace {

QByteArray jsonBody(const char *member, const QJsonValue &value)
{
    // Going through QJsonDocument escapes quotes and backslashes in the value; jsonBody("enabled",
    // true) gives {"enabled":true}.
    return QJsonDocument(QJsonObject{{QLatin1String(member), value}}).toJson(QJsonDocument::Compact);
}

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
    return "team call failed";
}

using TeamKind = TeamClientError::Kind;
// Used in both directions: familyOf() goes from the team kind to the family, the BackendFailure
// constructor from the family to the team kind. An invalid path and a missing configuration both
// become notConfigured, so that step can't be undone from the team kind alone. The family
// `cancelled` has no row.
constexpr FailureKindPair<TeamKind> kindPairs[] = {
    {FailureKind::notSignedIn, TeamKind::notSignedIn},   {FailureKind::notConfigured, TeamKind::notConfigured},
    {FailureKind::invalidPath, TeamKind::notConfigured}, {FailureKind::decode, TeamKind::decode},
    {FailureKind::http, TeamKind::badResponse},          {FailureKind::transport, TeamKind::transport},
};

FailureKind familyOf(TeamKind kind)
{
    return familyKindOf(kindPairs, kind);
}

QString describeTeamError(TeamClientError::Kind kind, int status, const QString &detail)
{
    QString text = QString::fromLatin1(kindName(kind));
    // A badResponse with status 503 reads "bad response (HTTP 503)"; a transport failure with the
    // detail "timeout" reads "request failed: timeout".
    if (kind == TeamClientError::Kind::badResponse)
        text += QStringLiteral(" (HTTP %1)").arg(status);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text;
}

} // namespace

// The response body is stored beside the text but is not part of it, so the composed message never
// quotes what the server sent.
TeamClientError::TeamClientError(Kind kind, FailureKind family, int status, std::optional<QString> body, QString detail,
                                 QNetworkReply::NetworkError networkError)
    : ClientFailure(family, describeTeamError(kind, status, detail).toUtf8(), status, networkError)
    , m_kind(kind)
    , m_body(std::move(body))
    , m_description(describeTeamError(kind, status, detail))
{
}

TeamClientError TeamClientError::notSignedIn()
{
    return TeamClientError(Kind::notSignedIn, familyOf(Kind::notSignedIn), 0, std::nullopt, {});
}

TeamClientError TeamClientError::notConfigured()
{
    return TeamClientError(Kind::notConfigured, familyOf(Kind::notConfigured), 0, std::nullopt, {});
}

TeamClientError TeamClientError::decode()
{
    return TeamClientError(Kind::decode, familyOf(Kind::decode), 0, std::nullopt, {});
}

TeamClientError TeamClientError::badResponse(int status, std::optional<QString> body)
{
    return TeamClientError(Kind::badResponse, FailureKind::http, status, std::move(body), {});
}

TeamClientError TeamClientError::transport(const QString &message)
{
    return TeamClientError(Kind::transport, FailureKind::transport, 0, std::nullopt, message);
}

// Status and body are taken over for http failures only, and the message for transport and
// cancelled ones only; otherwise they stay 0 or empty. The base class gets failure.kind itself and
// not the family of the team kind, so a difference the team kinds lack, such as cancelled, is kept
// for call() to test.
TeamClientError::TeamClientError(const BackendFailure &failure)
    : TeamClientError(clientKindOf(kindPairs, failure.kind, TeamKind::transport), failure.kind,
                      failure.kind == FailureKind::http ? failure.status : 0,
                      failure.kind == FailureKind::http ? decodeUtf8Strict(failure.body) : std::nullopt,
                      failure.kind == FailureKind::transport || failure.kind == FailureKind::cancelled ? failure.message
                                                                                                       : QString(),
                      failure.networkError)
{
    // Assigned in the body because a delegating constructor can't initialise members in its list.
    // call() reads it to log a session that stayed refused.
    m_refusedAfterRefresh = failure.refusedAfterRefresh;
}

TeamClient::TeamClient()
{
    // A missing setting raises no error here. The log tells it from an empty one, as "configured"
    // is true for a setting that exists but is empty, while m_baseURL is empty in both cases.
    const auto raw = AppConfig::shared().raw(AppConfig::BillingApiBaseUrl);
    m_baseURL = raw.value_or(QString());
    qCInfo(Log::team, "init baseURL=%s configured=%s", qPrintable(m_baseURL), raw ? "true" : "false");
}

BackendRoute TeamClient::route() const
{
    BackendRoute route;
    route.baseURL = m_baseURL;
    route.token = BackendToken::identity;
    route.refresh = BackendRefresh::forceOnceOn401;
    route.expireSessionWhenRefused = true;
    route.layer = BackendLayer::stamped;
    route.jsonContentTypeAlways = true;
    route.cancellation = m_lifetime.token();
    // The handler in call() catches this type, so raising another one would skip its log lines.
    route.raise = &raiseAs<TeamClientError>;
    return route;
}

// The parameters are taken by value because the coroutine's frame then owns them; a reference
// could dangle once the caller's expression ends while the call is suspended.
QCoro::Task<HttpResponse> TeamClient::call(QString path, QByteArray method, std::optional<QByteArray> body)
{
    qCInfo(Log::team, "call %s %s", method.constData(), qPrintable(path));
    BackendRoute team = route();
    // `path` is captured by value, so the callback does not depend on this frame. A 401 on the
    // retry gets no line here, since the handler below logs a session refused after its refresh.
    team.onAnswer = [path](const HttpResponse &response, bool retry) {
        if (!retry)
            qCInfo(Log::team, "call %s → HTTP %d", qPrintable(path), response.status);
        else if (response.status != 401)
            qCInfo(Log::team, "call %s retry after refresh → HTTP %d", qPrintable(path), response.status);
    };
    BackendRequest request{.method = method, .path = path, .jsonBody = std::move(body)};
    // Needed for the log line about a bad address only; the request carries base and path
    // separately.
    const QString joined = m_baseURL + path;
    try {
        HttpResponse response = co_await BackendCall::send(std::move(team), std::move(request));
        co_return response;
    } catch (const TeamClientError &error) {
        // The branches only choose what is logged; the bare `throw` at the end passes the same
        // exception on in every case. refusedAfterRefresh() is tested before the kind notSignedIn,
        // so such a failure gets the dead-session lines whichever of the later tests it would also
        // meet.
        const ClientFailure &failure = error;
        if (error.kind() == TeamClientError::Kind::notConfigured) {
            if (m_baseURL.trimmed().isEmpty())
                qCCritical(Log::team, "notConfigured — baseURL empty");
            else
                qCCritical(Log::team, "notConfigured — URL(string:) failed for %s", qPrintable(joined));
        } else if (error.refusedAfterRefresh()) {
            qCCritical(Log::team, "401 persisted after forced refresh — dead session, routing to sign-in (state-only)");
            qCCritical(Log::team, "URLSession.data threw %s", error.what());
        } else if (error.kind() == TeamClientError::Kind::notSignedIn) {
            qCInfo(Log::team, "notSignedIn — id_token missing or refresh failed");
        } else if (failure.failureKind() == FailureKind::transport || failure.isCancelled()) {
            qCCritical(Log::team, "URLSession.data threw %s", qPrintable(error.description()));
        }
        throw;
    }
}

QCoro::Task<QByteArray> TeamClient::successBody(QString path, const char *method, std::optional<QByteArray> body)
{
    // Arguments are moved from locals: GCC 12 mishandles some temporaries in a co_await operand.
    QByteArray verb(method);
    const HttpResponse response = co_await call(std::move(path), std::move(verb), std::move(body));
    // call() can return a response with a failing status, so it is turned into an exception here.
    // The error takes status and body along, so a caller can tell a 403 from a 500.
    if (!response.isSuccess())
        throw TeamClientError::badResponse(response.status, decodeUtf8Strict(response.body));
    co_return response.body;
}

QCoro::Task<TeamView> TeamClient::team()
{
    const QString path = QStringLiteral("/billing/team");
    const QByteArray bytes = co_await successBody(path, "GET", noBody());
    const auto view = TeamView::decode(bytes);
    // The status was already a success at this point, so an unreadable body is reported as decode
    // and not as badResponse.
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
    // Link first, token second: both are strings, so swapping them would still compile.
    co_return std::make_pair(invite->invite_link, invite->token);
}

QCoro::Task<void> TeamClient::removeTeamMember(QString sub)
{
    const QString path = QStringLiteral("/billing/team/remove");
    // This body names the member "cognito_sub", while approving and denying a request use "sub";
    // the keys can't be merged into one helper without keeping that difference.
    const QByteArray body = jsonBody("cognito_sub", sub);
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
    // An unreadable body and one without a status both give "requested", where team() would throw.
    // A failing HTTP status has already thrown in successBody().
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
    // The flag goes out as a JSON boolean, so switching off sends {"enabled":false} and does not
    // leave the key out.
    const QByteArray body = jsonBody("enabled", enabled);
    co_await successBody(path, "POST", body);
}

QCoro::Task<OrgMembership> TeamClient::membership()
{
    const QString path = membershipPath;
    const QByteArray bytes = co_await successBody(path, "GET", noBody());
    // No error string is passed to decode(), so its reason is dropped and the caller learns only
    // that decoding failed.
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
    // The link is the result, so there is no fallback as in requestJoinTeam(). The server has
    // already answered with success, so this error does not prove that the invitation was not
    // made.
    if (!answer)
        throw TeamClientError::decode();
    co_return answer->invite_link;
}

} // namespace quillstead
