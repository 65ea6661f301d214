#include "core/Actions/Integrations/IntegrationsClient.h"

#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Services/Account/AccountScopeGeneration.h"
#include "core/Services/Account/AuthTokenProviding.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillstead {

namespace {

using Kind = IntegrationsClient::ClientError::Kind;

// A connection the person did not finish in time is a poll that timed out.
constexpr FailureKindPair<Kind> kinds[] = {
    {FailureKind::http, Kind::http},
    {FailureKind::notConfigured, Kind::noAssistant},
    {FailureKind::notSignedIn, Kind::notSignedIn},
    {FailureKind::decode, Kind::decode},
    {FailureKind::transport, Kind::timeout},
};

QString describeIntegrations(Kind kind, int status)
{
    switch (kind) {
    case Kind::http:
        return QStringLiteral("Integrations API returned HTTP ") + QString::number(status) + QLatin1Char('.');
    case Kind::noAssistant:
        return IntegrationsCopy::notDeployed;
    case Kind::notSignedIn:
        return IntegrationsCopy::signInFirst;
    case Kind::decode:
        return QStringLiteral("Couldn't parse the integrations response.");
    case Kind::timeout:
        return QStringLiteral("Connection timed out \u2014 did you finish in the browser?");
    }
    return {};
}

} // namespace

struct IntegrationsClient::State
{
    std::map<Provider, Status> cachedStatus;
    // An answer is kept only while the account it was asked under is still bound.
    AccountScopeGeneration scope{[this] { cachedStatus.clear(); }};
    CancellationSource lifetime;
};

IntegrationsClient::ClientError::ClientError(Kind kind, int status)
    : ClientError(kind, describeIntegrations(kind, status), status)
{
}

IntegrationsClient::ClientError::ClientError(Kind kind, QString description, int status)
    : ClientFailure(familyKindOf(kinds, kind), description.toUtf8(), status,
                    kind == Kind::timeout ? QNetworkReply::TimeoutError : QNetworkReply::NoError)
    , m_kind(kind)
    , m_description(std::move(description))
{
}

QString IntegrationsClient::rawValue(Provider provider)
{
    switch (provider) {
    case Provider::slack:
        return QStringLiteral("slack");
    case Provider::google:
        return QStringLiteral("google");
    case Provider::microsoft:
        return QStringLiteral("microsoft");
    case Provider::linear:
        return QStringLiteral("linear");
    }
    return {};
}

std::optional<IntegrationsClient::Provider> IntegrationsClient::fromRawValue(const QString &raw)
{
    for (const Provider provider : allCases()) {
        if (rawValue(provider) == raw)
            return provider;
    }
    return std::nullopt;
}

const QList<IntegrationsClient::Provider> &IntegrationsClient::allCases()
{
    static const QList<Provider> cases = {Provider::slack, Provider::google, Provider::microsoft, Provider::linear};
    return cases;
}

IntegrationsClient::IntegrationsClient()
    : m_state(std::make_shared<State>())
{
}

IntegrationsClient::~IntegrationsClient()
{
    m_state->lifetime.cancel();
}

IntegrationsClient &IntegrationsClient::shared()
{
    return SharedInstance<IntegrationsClient>::get();
}

const std::map<IntegrationsClient::Provider, IntegrationsClient::Status> &IntegrationsClient::cachedStatus() const
{
    return m_state->cachedStatus;
}

std::optional<IntegrationsClient::Status> IntegrationsClient::statusFromAnswer(Provider provider,
                                                                               const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const IntegrationsStatusParsing::ProviderStatus parsed
        = IntegrationsStatusParsing::parse(rawValue(provider), document.object());
    const std::optional<IntegrationsStatusParsing::AccountStatus> primary = parsed.primary();
    Status status;
    status.connected = parsed.connected;
    status.displayLabel = primary ? primary->label : std::nullopt;
    status.scopes = primary ? primary->scopes : QStringList();
    status.accounts = parsed.accounts;
    status.primaryAccount = parsed.primaryAccount;
    status.accountsListed = parsed.accountsListed;
    return status;
}

namespace {

// One request on the integrations backend; the families' failures as this client's kinds.
QCoro::Task<HttpResponse> sendRequest(BackendRoute route, BackendRequest request)
{
    try {
        HttpResponse answered = co_await BackendCall::send(std::move(route), std::move(request));
        co_return answered;
    } catch (const BackendError &error) {
        switch (error.failureKind()) {
        case FailureKind::notConfigured:
            throw IntegrationsClient::ClientError(Kind::noAssistant);
        case FailureKind::invalidPath:
            throw IntegrationsClient::ClientError(Kind::decode);
        case FailureKind::notSignedIn:
            throw IntegrationsClient::ClientError(Kind::notSignedIn);
        default:
            throw;
        }
    }
}

BackendPath providerPath(const QString &providerId, const char *tail)
{
    return BackendPath("/integrations/").segment(providerId).literal(QLatin1String(tail));
}

std::optional<QJsonObject> objectOf(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

QCoro::Task<IntegrationsClient::Status> IntegrationsClient::status(Provider provider)
{
    const std::shared_ptr<State> state = m_state;
    const quint64 generation = state->scope.current();
    BackendRoute route = integrationsAccessRoute(state->lifetime.token());
    route.timeout = std::chrono::seconds(15);
    BackendRequest request{.method = "GET", .path = providerPath(rawValue(provider), "/status")};
    const HttpResponse response = co_await sendRequest(std::move(route), std::move(request));
    if (!response.isSuccess())
        throw ClientError(Kind::http, response.status);
    std::optional<Status> read = statusFromAnswer(provider, response.body);
    if (!read)
        throw ClientError(Kind::decode);
    if (state->scope.isCurrent(generation))
        state->cachedStatus[provider] = *read;
    co_return std::move(*read);
}

QUrl IntegrationsClient::authorizeURL(const QString &providerId, const std::optional<QString> &connectId,
                                      bool addAccount)
{
    const std::optional<QString> base = AppConfig::shared().raw(AppConfig::IntegrationsApiBaseUrl);
    if (!base || base->isEmpty() || AppConfig::isPlaceholder(*base))
        throw ClientError(Kind::noAssistant);
    AuthTokenProviding *provider = AuthTokenProviding::registered();
    const std::optional<QString> idToken
        = provider ? provider->readKeychainItem(QStringLiteral("id_token")) : std::nullopt;
    if (!idToken || idToken->isEmpty())
        throw ClientError(Kind::notSignedIn);
    const std::optional<QString> segment = BackendPath::encodeSegment(providerId);
    if (!segment)
        throw ClientError(Kind::decode);
    QUrl url(*base + QStringLiteral("/integrations/") + *segment + QStringLiteral("/authorize"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw ClientError(Kind::decode);
    // Encoded by hand: a token's "+" or "&" must reach the backend as it is.
    QString query = QStringLiteral("id_token=") + QString::fromLatin1(QUrl::toPercentEncoding(*idToken));
    if (connectId && !connectId->isEmpty())
        query += QStringLiteral("&connect_id=") + QString::fromLatin1(QUrl::toPercentEncoding(*connectId));
    if (addAccount)
        query += QStringLiteral("&add_account=1");
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

QCoro::Task<IntegrationsStatusParsing::ProviderStatus> IntegrationsClient::statusAccounts(QString providerId)
{
    BackendRoute route = integrationsAccessRoute(m_state->lifetime.token());
    route.timeout = std::chrono::seconds(15);
    BackendRequest request{.method = "GET", .path = providerPath(providerId, "/status")};
    const HttpResponse response = co_await sendRequest(std::move(route), std::move(request));
    if (!response.isSuccess())
        throw ClientError(Kind::http, response.status);
    const std::optional<QJsonObject> object = objectOf(response.body);
    if (!object)
        throw ClientError(Kind::decode);
    co_return IntegrationsStatusParsing::parse(providerId, *object);
}

QCoro::Task<void> IntegrationsClient::disconnect(QString providerId, std::optional<QString> accountKey)
{
    BackendRoute route = integrationsAccessRoute(m_state->lifetime.token());
    route.timeout = std::chrono::seconds(15);
    BackendPath path = providerPath(providerId, "/disconnect");
    if (accountKey && !accountKey->isEmpty())
        path.literal(QStringLiteral("?account=") + QString::fromLatin1(QUrl::toPercentEncoding(*accountKey)));
    BackendRequest request{.method = "DELETE", .path = std::move(path)};
    const HttpResponse response = co_await sendRequest(std::move(route), std::move(request));
    if (!response.isSuccess())
        throw ClientError(Kind::http, response.status);
}

QCoro::Task<void> IntegrationsClient::setPrimary(QString providerId, QString accountKey)
{
    BackendRoute route = integrationsAccessRoute(m_state->lifetime.token());
    route.timeout = std::chrono::seconds(15);
    BackendRequest request{.method = "POST", .path = providerPath(providerId, "/primary")};
    request.jsonBody
        = QJsonDocument(QJsonObject{{QStringLiteral("account_key"), accountKey}}).toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await sendRequest(std::move(route), std::move(request));
    if (!response.isSuccess())
        throw ClientError(Kind::http, response.status);
}

QCoro::Task<IntegrationsClient::Status> IntegrationsClient::pollUntilConnected(Provider provider,
                                                                               std::chrono::milliseconds interval,
                                                                               std::chrono::milliseconds deadline,
                                                                               Clock &clock, CancellationToken cancel)
{
    const qint64 start = clock.monotonicMs();
    BackendRoute cancelRoute;
    while (true) {
        if (clock.monotonicMs() - start >= deadline.count())
            throw ClientError(Kind::timeout);
        BackendCall::failIfCancelled(cancelRoute, cancel);
        std::optional<Status> read;
        try {
            Status answered = co_await status(provider);
            read = std::move(answered);
        } catch (const std::exception &) {
            // A failed read is a status that is not connected; the poll goes on.
        }
        if (read && read->connected)
            co_return std::move(*read);
        // Cancelled while the read was out (a new sign-in took over): no wait is started for a poll that is over.
        BackendCall::failIfCancelled(cancelRoute, cancel);
        const bool slept = co_await clock.sleep(interval, cancel);
        if (!slept)
            BackendCall::failIfCancelled(cancelRoute, cancel);
    }
}

QCoro::Task<QByteArray> IntegrationsClient::fetchCatalogData()
{
    BackendRoute route = integrationsAccessRoute(m_state->lifetime.token());
    route.token = BackendToken::none;
    route.timeout = std::chrono::seconds(15);
    BackendRequest request{.method = "GET", .path = BackendPath("/integrations/catalog")};
    const HttpResponse response = co_await sendRequest(std::move(route), std::move(request));
    if (!response.isSuccess())
        throw ClientError(Kind::http, response.status);
    co_return response.body;
}

} // namespace quillstead
