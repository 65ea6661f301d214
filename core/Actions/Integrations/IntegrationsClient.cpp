#include "core/Actions/Integrations/IntegrationsClient.h"

#include "core/Actions/Appliers/AppliersBase.h"
#include "core/Services/Account/AccountScopeGeneration.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Config/SharedInstance.h"

#include <QJsonDocument>

namespace quillstead {

namespace {

using Kind = IntegrationsClient::ClientError::Kind;

QString describe(Kind kind, int status)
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
    : m_kind(kind)
    , m_status(status)
    , m_description(describe(kind, status))
    , m_what(m_description.toUtf8())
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

QCoro::Task<IntegrationsClient::Status> IntegrationsClient::status(Provider provider)
{
    const std::shared_ptr<State> state = m_state;
    const quint64 generation = state->scope.current();
    BackendRoute route = integrationsAccessRoute(state->lifetime.token());
    route.timeout = std::chrono::seconds(15);
    BackendRequest request{
        .method = "GET",
        .path = BackendPath(QStringLiteral("/integrations/") + rawValue(provider) + QStringLiteral("/status"))};
    HttpResponse response;
    try {
        HttpResponse answered = co_await BackendCall::send(std::move(route), std::move(request));
        response = std::move(answered);
    } catch (const BackendError &error) {
        switch (error.failureKind()) {
        case FailureKind::notConfigured:
        case FailureKind::invalidPath:
            throw ClientError(Kind::noAssistant);
        case FailureKind::notSignedIn:
            throw ClientError(Kind::notSignedIn);
        default:
            throw;
        }
    }
    if (!response.isSuccess())
        throw ClientError(Kind::http, response.status);
    std::optional<Status> read = statusFromAnswer(provider, response.body);
    if (!read)
        throw ClientError(Kind::decode);
    if (state->scope.isCurrent(generation))
        state->cachedStatus[provider] = *read;
    co_return std::move(*read);
}

} // namespace quillstead
