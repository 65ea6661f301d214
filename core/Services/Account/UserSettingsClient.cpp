/*
 * Reads the user's settings and writes single model choices over the shared backend layer. Both
 * directions take their base URL, token choice and cancellation from route(), which also makes
 * backend failures arrive as ClientError. Reading passes failures on to the caller, whereas the
 * two setters go through write(), which absorbs ClientError and at most logs it.
 */
#include "core/Services/Account/UserSettingsClient.h"

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QJsonDocument>

namespace quillstead {

namespace {

const QString settingsPath = QStringLiteral("/v1/user/settings");

using SettingsKind = UserSettingsClient::ClientError::Kind;
// Pairs the shared failure kinds with this client's own, and serves both constructors, one for
// each direction. An invalid path has no kind of its own here and is reported as notConfigured.
constexpr FailureKindPair<SettingsKind> kindPairs[] = {
    {FailureKind::http, SettingsKind::http},
    {FailureKind::notConfigured, SettingsKind::notConfigured},
    {FailureKind::invalidPath, SettingsKind::notConfigured},
    {FailureKind::notSignedIn, SettingsKind::notSignedIn},
    {FailureKind::decode, SettingsKind::decode},
    {FailureKind::transport, SettingsKind::transport},
};

QByteArray describeSettingsError(UserSettingsClient::ClientError::Kind kind, int status, const QString &detail)
{
    // Indexed by the enum's numeric value, so the order must match the declaration of Kind; a new
    // or moved kind needs the same change here.
    static const char *names[] = {"http", "notConfigured", "notSignedIn", "decode", "transport"};
    QString text = QString::fromLatin1(names[static_cast<int>(kind)]);
    // Only http carries the status in its text: http with 503 and no detail gives "http 503",
    // while decode with detail "bad type" gives "decode: bad type".
    if (kind == UserSettingsClient::ClientError::Kind::http)
        text += QStringLiteral(" %1").arg(status);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    return text.toUtf8();
}

} // namespace

UserSettingsClient::ClientError::ClientError(Kind kind, int status, QString detail)
    : ClientFailure(familyKindOf(kindPairs, kind), describeSettingsError(kind, status, detail), status,
                    QNetworkReply::NoError)
    , m_kind(kind)
{
}

// The kind is worked out twice because the base class, which needs it for the text, is constructed
// before m_kind.
UserSettingsClient::ClientError::ClientError(const BackendFailure &failure)
    : ClientFailure(failure.kind,
                    describeSettingsError(clientKindOf(kindPairs, failure.kind, SettingsKind::transport),
                                          failure.status, failure.message),
                    failure.status, failure.networkError)
    , m_kind(clientKindOf(kindPairs, failure.kind, SettingsKind::transport))
{
}

UserSettingsClient::UserSettingsClient(const QString &baseURL)
    : m_baseURL(AppConfig::isPlaceholder(baseURL) ? QString() : baseURL.trimmed())
{
}

BackendRoute UserSettingsClient::route() const
{
    BackendRoute route;
    route.baseURL = m_baseURL;
    route.token = BackendToken::access;
    route.refresh = BackendRefresh::ifNeeded;
    route.cancellation = m_lifetime.token();
    // write() depends on this: its handler catches ClientError only, so a failure raised as
    // another type would reach the setter's caller.
    route.raise = &raiseAs<ClientError>;
    return route;
}

QJsonObject UserSettingsClient::sparseBody(const QList<std::pair<QString, std::optional<QString>>> &values)
{
    QJsonObject body;
    // The explicit null matters, since inserting an undefined value into a QJsonObject removes the
    // key. A none for "chat_model" gives {"chat_model":null}. If a key occurs twice, the later
    // value wins.
    for (const auto &[key, value] : values)
        body.insert(key, value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
    return body;
}

QCoro::Task<std::optional<UserSettingsHydrate>> UserSettingsClient::hydrate()
{
    BackendRequest request{.path = settingsPath};
    const HttpResponse response = co_await BackendCall::send(route(), std::move(request));
    // Must come before the success check, which would otherwise turn "no settings stored yet" into
    // an http error.
    if (response.status == 404)
        co_return std::nullopt;
    if (!response.isSuccess())
        throw ClientError(ClientError::Kind::http, response.status);
    QString error;
    auto record = UserSettingsHydrate::decode(response.body, &error);
    // An unreadable body throws, so that none keeps its single meaning of a 404. The status is
    // given as 0 because the HTTP exchange itself succeeded.
    if (!record)
        throw ClientError(ClientError::Kind::decode, 0, error);
    co_return record;
}

// The model is taken by value so that the coroutine owns its copy. Only this one key is sent, so
// the request says nothing about the other settings.
QCoro::Task<void> UserSettingsClient::setChatModel(std::optional<QString> model)
{
    const QJsonObject body = sparseBody({{QStringLiteral("chat_model"), model}});
    co_await write(body);
}

QCoro::Task<void> UserSettingsClient::setCatchupModel(std::optional<QString> model)
{
    const QJsonObject body = sparseBody({{QStringLiteral("catchup_model"), model}});
    co_await write(body);
}

QCoro::Task<void> UserSettingsClient::write(QJsonObject body)
{
    BackendRequest request{
        .method = "POST", .path = settingsPath, .jsonBody = QJsonDocument(body).toJson(QJsonDocument::Compact)};
    try {
        const HttpResponse response = co_await BackendCall::send(route(), std::move(request));
        // A 404 has no special meaning when writing; it is logged like every other status outside
        // the success range.
        if (!response.isSuccess())
            qCInfo(Log::userSettings, "settings put non-2xx: %d", response.status);
    } catch (const ClientError &error) {
        // Unconfigured or signed out: nothing was sent and nothing is said.
        if (error.kind() == ClientError::Kind::transport)
            qCInfo(Log::userSettings, "settings put error: %s", error.what());
    }
}

} // namespace quillstead
