#pragma once

#include "core/Actions/Policy/PolicyScope.h"
#include "core/Chat/Payloads/IntegrationPayloads.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace quillstead {

// Custom API connections on the main API: storing one with the key the user pasted, and writing
// through one. Carried by the core appliers; the key goes into the one request that stores it.
// Main thread; never throws.
class IntegrationConnectionsClient
{
public:
    struct StoreResult
    {
        bool ok = false;
        QString errorMessage; // the user's text of a failure
        bool operator==(const StoreResult &) const = default;
    };

    struct WriteResult
    {
        bool ok = false;
        int status = 0; // the write's HTTP status; 0 without an answer
        std::optional<QString> errorMessage;
        std::optional<QString> responseBody; // at most its first 6000 characters
        bool operator==(const WriteResult &) const = default;
    };

    // Without a base URL: CONTACTS_API_BASE_URL as configured at each call.
    explicit IntegrationConnectionsClient(std::optional<QString> mainBaseURL = std::nullopt);
    virtual ~IntegrationConnectionsClient() = default;

    // The application's client unless a test installed another through
    // SharedInstance<IntegrationConnectionsClient>.
    static IntegrationConnectionsClient &shared();

    virtual QCoro::Task<StoreResult> storeConnection(ConnectIntegrationPayload payload, QString secret);
    // Every answer is shown to the policy observer with `context`.
    virtual QCoro::Task<WriteResult> executeWrite(IntegrationWritePayload payload, PolicyContext context = {});

private:
    QString mainBase() const;

    std::optional<QString> m_mainBaseURL;
};

} // namespace quillstead
