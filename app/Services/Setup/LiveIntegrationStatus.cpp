/*
 * Answers the setup checklist's questions by translating its provider names for the integrations
 * client and cutting the reply down to the connected flag and the account status texts. The client
 * is held by reference and must outlive this object.
 */
#include "app/Services/Setup/LiveIntegrationStatus.h"

#include "core/Actions/Integrations/IntegrationsClient.h"

namespace quillstead {

namespace {

IntegrationsClient::Provider providerOf(IntegrationProvider provider)
{
    switch (provider) {
    case IntegrationProvider::slack:
        return IntegrationsClient::Provider::slack;
    case IntegrationProvider::google:
        return IntegrationsClient::Provider::google;
    case IntegrationProvider::microsoft:
        return IntegrationsClient::Provider::microsoft;
    case IntegrationProvider::linear:
        // Linear shares the return below the switch, which also gives a value outside the
        // enumerators a defined result.
        break;
    }
    return IntegrationsClient::Provider::linear;
}

} // namespace

LiveIntegrationStatus::LiveIntegrationStatus(IntegrationsClient &client, std::function<bool()> messagesFullyConnected)
    : m_client(client)
    , m_messagesFullyConnected(std::move(messagesFullyConnected))
{
}

QCoro::Task<IntegrationStatusSource::Status> LiveIntegrationStatus::status(IntegrationProvider provider)
{
    const IntegrationsClient::Status read = co_await m_client.status(providerOf(provider));
    Status status;
    status.connected = read.connected;
    for (const IntegrationsStatusParsing::AccountStatus &account : read.accounts)
        status.accountStatuses.append(account.status);
    co_return status;
}

bool LiveIntegrationStatus::messagesFullyConnected() const
{
    // An empty callback reads as not connected; calling it would throw std::bad_function_call.
    return m_messagesFullyConnected && m_messagesFullyConnected();
}

} // namespace quillstead
