#include "core/Services/UserSettingsClient.h"

#include "core/Services/Logger.h"
#include "core/Services/AuthTokenProviding.h"
#include "core/Services/HttpClient.h"

#include <QJsonDocument>

namespace quillstead {

UserSettingsClient::ClientError::ClientError(Kind kind, int status, QString detail)
    : m_kind(kind)
    , m_status(status)
{
    static const char *names[] = {"http", "notConfigured", "notSignedIn", "decode", "transport"};
    QString text = QString::fromLatin1(names[static_cast<int>(kind)]);
    if (kind == Kind::http)
        text += QStringLiteral(" %1").arg(status);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    m_what = text.toUtf8();
}

UserSettingsClient::UserSettingsClient(const QString &baseURL)
{
    const QString trimmed = baseURL.trimmed();
    m_baseURL = trimmed.contains(QLatin1String("REPLACE_")) ? QString() : trimmed;
}

std::optional<QUrl> UserSettingsClient::endpoint() const
{
    if (m_baseURL.isEmpty())
        return std::nullopt;
    const QUrl url(m_baseURL + QStringLiteral("/v1/user/settings"), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

QJsonObject UserSettingsClient::sparseBody(const QList<std::pair<QString, std::optional<QString>>> &values)
{
    QJsonObject body;
    for (const auto &[key, value] : values)
        body.insert(key, value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
    return body;
}

QCoro::Task<std::optional<UserSettingsHydrate>> UserSettingsClient::hydrate()
{
    const auto url = endpoint();
    if (!url)
        throw ClientError(ClientError::Kind::notConfigured);
    AuthTokenProviding *provider = AuthBridge::shared();
    if (!provider)
        throw ClientError(ClientError::Kind::notSignedIn);
    const std::optional<QString> token = co_await provider->validAccessToken();
    if (!token)
        throw ClientError(ClientError::Kind::notSignedIn);

    HttpRequest request{.url = *url};
    request.setHeader("Authorization", "Bearer " + token->toUtf8());
    const HttpResponse response = co_await HttpClient::send(request);
    if (!response.headReceived())
        throw ClientError(ClientError::Kind::transport, 0, response.errorString);
    if (response.status == 404)
        co_return std::nullopt;
    if (!response.isSuccess())
        throw ClientError(ClientError::Kind::http, response.status);
    QString error;
    auto record = UserSettingsHydrate::decode(response.body, &error);
    if (!record)
        throw ClientError(ClientError::Kind::decode, 0, error);
    co_return record;
}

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
    const auto url = endpoint();
    if (!url)
        co_return;
    AuthTokenProviding *provider = AuthBridge::shared();
    if (!provider)
        co_return;
    const std::optional<QString> token = co_await provider->validAccessToken();
    if (!token)
        co_return;
    HttpRequest request{.method = "POST", .url = *url};
    request.setHeader("Authorization", "Bearer " + token->toUtf8());
    request.setJsonBody(QJsonDocument(body));
    const HttpResponse response = co_await HttpClient::send(request);
    if (!response.headReceived())
        qCInfo(Log::userSettings, "settings put error: %s", qPrintable(response.errorString));
    else if (!response.isSuccess())
        qCInfo(Log::userSettings, "settings put non-2xx: %d", response.status);
}

} // namespace quillstead
