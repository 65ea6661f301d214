/*
 * Stores, reads and removes items in the Secret Service, or in memory when the session bus offers
 * none. A read, write or removal first turns away data-protection requests, then settles the
 * storage, then goes either to m_memory or through runJob(), which blocks the caller while
 * m_thread does the work. When a job on an item fails, failureStatus() probes the service for a
 * more exact reason. Successful writes and single removals also update the service's index item,
 * which a removal without an account walks to find what to delete.
 */
#include "platform/Keychain/SecretServiceKeychain.h"

#include "core/Services/Diagnostics/Logger.h"
#include "platform/Keychain/SecretServiceProbe.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QJsonArray>
#include <QJsonDocument>

// Its error codes only: the jobs run in the keychain module.
#include <qt6keychain/keychain.h>

namespace quillstead {

namespace {
const QString secretsName = QStringLiteral("org.freedesktop.secrets");
}

SecretServiceKeychain::SecretServiceKeychain(std::function<bool()> secretServicePresent,
                                             std::chrono::milliseconds timeout)
    : m_secretServicePresent(secretServicePresent ? std::move(secretServicePresent) : &secretServiceOnSessionBus)
    , m_timeout(timeout)
{
    m_thread.setObjectName(QStringLiteral("qs-keychain")); // the system keeps 15 bytes of a thread name
    // The worker has no parent because moveToThread() refuses an object that has one; it is the
    // target that brings queued calls onto m_thread.
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    // Connected before the start, so the worker is deleted as its own thread finishes.
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

SecretServiceKeychain::~SecretServiceKeychain()
{
    // quit() takes effect once the running job returns, and wait() is needed because destroying a
    // QThread that still runs aborts the program.
    m_thread.quit();
    m_thread.wait();
}

bool SecretServiceKeychain::secretServiceOnSessionBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    if (bus.interface()->isServiceRegistered(secretsName).value())
        return true;
    // A service that is not running yet still counts if the bus can start it on demand, as the
    // first call to it would.
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(secretsName);
}

void SecretServiceKeychain::decideStorage()
{
    // Concurrent first callers wait here until the answer is known. m_inMemory is written nowhere
    // else, so it can be read without a lock after decideStorage() returns.
    std::call_once(m_decided, [this] {
        m_inMemory = !m_secretServicePresent();
        if (m_inMemory) {
            qCWarning(Log::keychain,
                      "no Secret Service on the session bus — keeping keychain items in memory for this "
                      "run only; you will have to sign in again next time");
        }
    });
}

bool SecretServiceKeychain::keepsItemsInMemory()
{
    decideStorage();
    return m_inMemory;
}

SecretServiceKeychain::JobResult SecretServiceKeychain::runJob(JobKind kind, const QString &service,
                                                               const QString &account, const QByteArray &data)
{
    // The lambda fills this local by reference, which holds because both ways of running it finish
    // before the function returns.
    JobResult result;
    // Runs on the keychain thread: QtKeychain's job queue is not thread-safe, and its Secret
    // Service calls complete through that thread's event loop.
    const auto body = [&] {
        const SecretServiceJobs *jobs = SecretServiceJobs::get();
        if (!jobs) {
            result.error = QKeychain::OtherError;
            result.message = QStringLiteral("the keychain module could not be loaded");
            return;
        }
        result = jobs->run(kind, service, account, data, m_timeout);
    };
    // A blocking queued call from m_thread to itself would deadlock, so there the job runs
    // directly.
    if (QThread::currentThread() == &m_thread)
        body();
    else
        QMetaObject::invokeMethod(m_worker, body, Qt::BlockingQueuedConnection);
    // A missing item is an ordinary answer, left to the caller and not logged as a failure.
    if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound) {
        qCCritical(Log::keychain, "Secret Service job failed error=%d service=%s account=%s: %s", result.error,
                   qUtf8Printable(service), qUtf8Printable(account), qUtf8Printable(result.message));
    }
    return result;
}

qint32 SecretServiceKeychain::failureStatus(const JobResult &result)
{
    // The probe's locked or noKeyring outranks the job's own error, which can be misleading. Any
    // other probe result, 0 and -1 included, leaves the decision to the checks below: a timed-out
    // job with a probe of 0 gives notAnswering.
    const qint32 probed = SecretServiceProbe::defaultCollectionStatus(QDBusConnection::sessionBus(), probeTimeout);
    if (probed == KeychainStatus::locked || probed == KeychainStatus::noKeyring)
        return probed;
    if (result.timedOut || probed == KeychainStatus::notAnswering)
        return KeychainStatus::notAnswering;
    if (result.error == QKeychain::AccessDenied || result.error == QKeychain::AccessDeniedByUser)
        return KeychainStatus::locked;
    // Callers take 0 for success, so a failure is never returned as NoError.
    return result.error == QKeychain::NoError ? QKeychain::OtherError : result.error;
}

ReadOutcome SecretServiceKeychain::readOutcome(const QString &service, const QString &account, bool dataProtection)
{
    if (dataProtection)
        return ReadOutcome::error(UnavailableKeychainItems::status);
    decideStorage();
    if (m_inMemory)
        return m_memory.readOutcome(service, account, false);
    const JobResult result = runJob(JobKind::read, service, account);
    if (result.error == QKeychain::EntryNotFound) {
        // A locked collection whose prompt nobody answered reads as a miss too: the item may be there.
        const QDBusConnection bus = QDBusConnection::sessionBus();
        // Both must hold: in a locked collection without a locked match for this account, the miss
        // stands as notFound. The search is skipped when the collection is not reported locked.
        if (SecretServiceProbe::defaultCollectionStatus(bus, probeTimeout) == KeychainStatus::locked
            && SecretServiceProbe::lockedItemExists(bus, service, account, probeTimeout))
            return ReadOutcome::error(KeychainStatus::locked);
        return ReadOutcome::notFound();
    }
    if (result.error != QKeychain::NoError)
        return ReadOutcome::error(failureStatus(result));
    // A found item without data is handed on as an empty but non-null array.
    return ReadOutcome::found(result.data.isNull() ? QByteArray("") : result.data);
}

qint32 SecretServiceKeychain::write(const QString &service, const QString &account, const QByteArray &data,
                                    bool dataProtection)
{
    if (dataProtection)
        return UnavailableKeychainItems::status;
    decideStorage();
    if (m_inMemory)
        return m_memory.write(service, account, data, false);
    const JobResult result = runJob(JobKind::write, service, account, data);
    if (result.error != QKeychain::NoError)
        return failureStatus(result);
    // The item is already stored, so trouble with the index is only logged and the write still
    // reports 0.
    updateIndex(service, account, true);
    return 0;
}

qint32 SecretServiceKeychain::remove(const QString &service, const std::optional<QString> &account, bool dataProtection)
{
    if (dataProtection)
        return UnavailableKeychainItems::status;
    decideStorage();
    if (m_inMemory)
        return m_memory.remove(service, account, false);

    if (account) {
        const JobResult result = runJob(JobKind::remove, service, *account);
        if (result.error == QKeychain::EntryNotFound)
            return KeychainStatus::itemNotFound;
        if (result.error != QKeychain::NoError)
            return failureStatus(result);
        updateIndex(service, *account, false);
        return 0;
    }

    // Held until the index itself is gone, so no index update can slip in between. The loop calls
    // runJob() directly because remove() for one account would reach updateIndex() and take this
    // non-recursive mutex again.
    std::lock_guard lock(m_indexLock);
    int error = QKeychain::NoError;
    const QStringList accounts = readIndex(service, &error);
    if (error == QKeychain::EntryNotFound)
        return KeychainStatus::itemNotFound;
    if (error != QKeychain::NoError)
        return error;
    qint32 status = 0;
    for (const QString &name : accounts) {
        const JobResult result = runJob(JobKind::remove, service, name);
        // An account already gone counts as removed. Other failures don't stop the loop, and the
        // last one becomes the status.
        if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
            status = result.error; // the index stays, so a later removal tries again
    }
    if (status == 0)
        runJob(JobKind::remove, service, indexAccount);
    return status;
}

QStringList SecretServiceKeychain::readIndex(const QString &service, int *error)
{
    // Call with m_indexLock held. The list is also empty when the read fails, so `error` is what
    // tells an absent index from an unreadable one.
    const JobResult result = runJob(JobKind::read, service, indexAccount);
    *error = result.error;
    QStringList accounts;
    if (result.error == QKeychain::NoError) {
        for (const QJsonValue &value : QJsonDocument::fromJson(result.data).array())
            accounts << value.toString();
    }
    return accounts;
}

void SecretServiceKeychain::updateIndex(const QString &service, const QString &account, bool add)
{
    if (account == indexAccount)
        return;
    std::lock_guard lock(m_indexLock);
    int error = QKeychain::NoError;
    QStringList accounts = readIndex(service, &error);
    // Going on with an empty list here would overwrite the stored index with this one account and
    // lose the others. A missing index is fine: it is simply the first account.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) {
        qCCritical(Log::keychain, "index of service=%s unreadable — account=%s may outlive a removal of the service",
                   qUtf8Printable(service), qUtf8Printable(account));
        return;
    }
    // Nothing to change when an account to add is already listed, or one to drop is not; rewriting
    // an existing item therefore costs an index read but no index write.
    if (add == accounts.contains(account))
        return;
    if (add)
        accounts << account;
    else
        accounts.removeAll(account);
    // With its last account gone the index goes too, so a later removal of the whole service
    // answers itemNotFound.
    if (accounts.isEmpty()) {
        runJob(JobKind::remove, service, indexAccount);
        return;
    }
    const QByteArray index = QJsonDocument(QJsonArray::fromStringList(accounts)).toJson(QJsonDocument::Compact);
    if (runJob(JobKind::write, service, indexAccount, index).error != QKeychain::NoError) {
        qCCritical(Log::keychain, "index of service=%s not written — account=%s may outlive a removal of the service",
                   qUtf8Printable(service), qUtf8Printable(account));
    }
}

} // namespace quillstead
