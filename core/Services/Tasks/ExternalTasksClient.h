#pragma once

#include "core/Services/Async/OwnerLifetime.h"
#include "core/Services/Tasks/ExternalTasksLoad.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace quillstead {

// Tasks assigned to the user in connected task tools, from the integrations API with the access
// token: every provider asked at once, and one task marked done. A 401 forces one refresh and one
// retry without ending the session. Nothing throws; every failure is in the result. Main thread.
class ExternalTasksClient
{
public:
    // Default: INTEGRATIONS_API_BASE_URL. One trailing "/" is dropped; a placeholder counts as not
    // configured.
    explicit ExternalTasksClient(std::optional<QString> baseURL = std::nullopt);

    const QString &baseURL() const { return m_baseURL; }

    // 1 to 32 of a-z, 0-9 and "-", not starting with "-": the only ids put into a path.
    static bool isValidProviderId(const QString &id);

    // None when the client cannot ask now (not configured, signed out). Invalid ids are skipped;
    // entries keep the order of the ids, whatever order the answers come in.
    QCoro::Task<std::optional<ExternalTasksLoad>> fetchAssigned(QStringList providers);
    QCoro::Task<ExternalTaskCompleteOutcome> complete(ExternalTask task);

private:
    bool canCall() const;

    QString m_baseURL;
    OwnerLifetime m_lifetime;
};

} // namespace quillstead
