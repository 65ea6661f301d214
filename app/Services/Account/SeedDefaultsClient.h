#pragma once

#include "core/Services/Async/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <optional>

namespace quillstead {

// Asks the backend to create the signed-in account's default data ("/v1/internal/seed-defaults"
// on the main API, with the user's time zone). At most one request per account and launch: the
// attempt is used up only once a request has actually been sent, and a transport failure or a
// non-2xx answer frees it again. A call while the account's attempt is in flight returns at once.
// Lives on the main thread; one shared instance.
class SeedDefaultsClient : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~SeedDefaultsClient() override;

    static SeedDefaultsClient &shared();

    // Never fails to its caller.
    QCoro::Task<void> seed();

    // Whether this launch's attempt for the account has been sent (or is being prepared).
    bool didSeedThisLaunch(const QString &accountId) const { return m_attempts.contains(accountId); }

private:
    enum class Attempt { preparing, sent };

    QHash<QString, Attempt> m_attempts;
    CancellationSource m_lifetime; // cancelled on destruction: aborts an open request
};

} // namespace quillstead
