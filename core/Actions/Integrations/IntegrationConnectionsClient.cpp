#include "core/Actions/Integrations/IntegrationConnectionsClient.h"

#include "core/Actions/Appliers/ProposalAppliers.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"

#include <memory>

namespace quillstead {

IntegrationConnectionsClient::IntegrationConnectionsClient(std::optional<QString> mainBaseURL)
    : m_mainBaseURL(std::move(mainBaseURL))
{
}

IntegrationConnectionsClient &IntegrationConnectionsClient::shared()
{
    return SharedInstance<IntegrationConnectionsClient>::get();
}

QString IntegrationConnectionsClient::mainBase() const
{
    if (m_mainBaseURL)
        return *m_mainBaseURL;
    return AppConfig::shared().raw(AppConfig::ContactsApiBaseUrl).value_or(QString());
}

QCoro::Task<IntegrationConnectionsClient::StoreResult> IntegrationConnectionsClient::storeConnection(
    ConnectIntegrationPayload payload, QString secret)
{
    const auto appliers = std::make_unique<ProposalAppliers>(QString(), mainBase());
    const ApplyOutcome outcome = co_await appliers->applyConnectIntegration(payload, std::move(secret));
    co_return StoreResult{outcome.isApplied(), outcome.text};
}

QCoro::Task<IntegrationConnectionsClient::WriteResult> IntegrationConnectionsClient::executeWrite(
    IntegrationWritePayload payload, PolicyContext context)
{
    const auto appliers = std::make_unique<ProposalAppliers>(QString(), mainBase());
    const ProposalAppliers::WriteOutcome written
        = co_await appliers->applyIntegrationWrite(payload, std::move(context));
    std::optional<QString> error;
    if (!written.outcome.isApplied())
        error = written.outcome.text;
    co_return WriteResult{written.outcome.isApplied(), written.status, error, written.responseBody};
}

} // namespace quillstead
