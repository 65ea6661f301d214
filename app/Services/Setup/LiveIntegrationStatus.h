#pragma once

#include "app/Services/Setup/SetupTasksModel.h"

#include <functional>

namespace quillstead {

class IntegrationsClient;

// The checklist's view of the integrations: a built-in provider's status from the integrations
// client (which keeps it for the mail cards too), and the Messages permissions.
class LiveIntegrationStatus final : public IntegrationStatusSource
{
public:
    LiveIntegrationStatus(IntegrationsClient &client, std::function<bool()> messagesFullyConnected);

    QCoro::Task<Status> status(IntegrationProvider provider) override;
    bool messagesFullyConnected() const override;

private:
    IntegrationsClient &m_client;
    std::function<bool()> m_messagesFullyConnected;
};

} // namespace quillstead
