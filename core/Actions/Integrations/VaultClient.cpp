#include "core/Actions/Integrations/VaultClient.h"

#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"

#include <QJsonDocument>

namespace quillstead {

namespace {

using VaultKind = VaultClient::ClientError::Kind;
constexpr FailureKindPair<VaultKind> kindPairs[] = {
    {FailureKind::http, VaultKind::badResponse},
    {FailureKind::notConfigured, VaultKind::notConfigured},
    {FailureKind::invalidPath, VaultKind::notConfigured},
    {FailureKind::notSignedIn, VaultKind::notSignedIn},
    {FailureKind::transport, VaultKind::network},
};

QByteArray describeVaultError(VaultKind kind, int status)
{
    static const char *names[] = {"badResponse", "notConfigured", "notSignedIn", "network"};
    QByteArray text = QByteArray("VaultClient.") + names[static_cast<int>(kind)];
    if (kind == VaultKind::badResponse)
        text += "(" + QByteArray::number(status) + ")";
    return text;
}

} // namespace

VaultClient::ClientError::ClientError(Kind kind, FailureKind family, int status,
                                      QNetworkReply::NetworkError networkError)
    : ClientFailure(family, describeVaultError(kind, status), status, networkError)
    , m_kind(kind)
{
}

VaultClient::ClientError::ClientError(const BackendFailure &failure)
    : ClientError(clientKindOf(kindPairs, failure.kind, VaultKind::network), failure.kind, httpStatusOf(failure),
                  failure.networkError)
{
}

VaultClient::ClientError VaultClient::ClientError::badResponse(int status)
{
    return ClientError(Kind::badResponse, FailureKind::http, status, QNetworkReply::NoError);
}

std::optional<QString> VaultClient::ClientError::errorDescription() const
{
    switch (m_kind) {
    case Kind::badResponse:
        return QStringLiteral("Vault request failed (") + QString::number(status()) + QStringLiteral(").");
    case Kind::notConfigured:
        return QStringLiteral("Ondi isn't deployed yet.");
    case Kind::notSignedIn:
        return QStringLiteral("Sign in to Ondi first.");
    case Kind::network:
        return QStringLiteral("Network error. Try again.");
    }
    return std::nullopt;
}

VaultClient::VaultClient(std::optional<QString> baseURL)
    : m_baseURL(std::move(baseURL))
{
}

VaultClient &VaultClient::shared()
{
    return SharedInstance<VaultClient>::get();
}

BackendRoute VaultClient::route() const
{
    BackendRoute route;
    route.baseKey = AppConfig::ChatApiBaseUrl;
    route.baseURL = m_baseURL;
    route.token = BackendToken::identity;
    route.refresh = BackendRefresh::ifNeeded;
    route.emptyTokenIsSignedOut = true;
    route.cancellation = m_lifetime.token();
    route.raise = &raiseAs<ClientError>;
    return route;
}

QCoro::Task<QByteArray> VaultClient::request(QString path, QByteArray method, std::optional<QJsonObject> body,
                                             PolicyContext context)
{
    BackendRequest request{.method = method, .path = BackendPath(path)};
    if (body)
        request.jsonBody = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await BackendCall::send(route(), std::move(request));
    PolicyResponseObserver::observe(response.status, response.body, context);
    if (response.status < 200 || response.status > 299) {
        qCWarning(Log::app, "VaultClient.request %s %s failed status=%d", method.constData(), qUtf8Printable(path),
                  response.status);
        throw ClientError::badResponse(response.status);
    }
    co_return response.body;
}

} // namespace quillstead
