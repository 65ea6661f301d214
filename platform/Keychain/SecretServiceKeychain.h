#pragma once

#include "core/Services/Keychain/InMemoryKeychain.h"
#include "core/Services/Keychain/KeychainBackend.h"
#include "platform/Keychain/SecretServiceJobs.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace quillstead {

// The keychain of this Linux build: items of the freedesktop Secret Service through QtKeychain, one
// item per service and account. There is no data-protection keychain here, so every item lives in
// the one ("login") keychain and requests for the other fail.
//
// QtKeychain jobs run on this layer's own thread, each bounded in time; callers on any thread wait
// for the answer without a nested event loop of their own. When no Secret Service is on the session
// bus at first use, the items live in memory for the run and a warning is logged; they are never
// written to a clear-text file.
//
// The Secret Service cannot list a service's items through QtKeychain, so the layer keeps, per
// service, an index item of the accounts it wrote: that is how "every item of a service" is removed.
class SecretServiceKeychain final : public KeychainItems
{
public:
    // A failure reads as what it is: KeychainStatus::locked for a locked collection nobody unlocked,
    // noKeyring for a missing one, notAnswering for no answer within the time limit, else
    // QtKeychain's error code (QKeychain::Error) as the status.
    static constexpr std::chrono::milliseconds jobTimeout{10000};
    static constexpr std::chrono::milliseconds probeTimeout{2000};
    static inline const QString indexAccount = QStringLiteral("#accounts");

    // `secretServicePresent` decides, once, whether to use the Secret Service; by default it asks
    // the session bus.
    // `timeout` bounds each job (tests shorten it, so a silent service frees the keychain's thread soon).
    explicit SecretServiceKeychain(std::function<bool()> secretServicePresent = {},
                                   std::chrono::milliseconds timeout = jobTimeout);
    ~SecretServiceKeychain() override;
    SecretServiceKeychain(const SecretServiceKeychain &) = delete;
    SecretServiceKeychain &operator=(const SecretServiceKeychain &) = delete;

    ReadOutcome readOutcome(const QString &service, const QString &account, bool dataProtection) override;
    qint32 write(const QString &service, const QString &account, const QByteArray &data, bool dataProtection) override;
    qint32 remove(const QString &service, const std::optional<QString> &account, bool dataProtection) override;
    bool dataProtectionAvailable() override { return false; }
    bool persists() override { return !keepsItemsInMemory(); }

    // Whether this run keeps its items in memory (decided at first use).
    bool keepsItemsInMemory();

    // Whether org.freedesktop.secrets is registered or can be activated on the session bus.
    static bool secretServiceOnSessionBus();

private:
    using JobResult = SecretServiceJobs::Result;
    using JobKind = SecretServiceJobs::Kind;

    JobResult runJob(JobKind kind, const QString &service, const QString &account, const QByteArray &data = {});
    // The status of a failed job, the Secret Service asked why.
    static qint32 failureStatus(const JobResult &result);
    void decideStorage();
    QStringList readIndex(const QString &service, int *error);
    void updateIndex(const QString &service, const QString &account, bool add);

    std::function<bool()> m_secretServicePresent;
    const std::chrono::milliseconds m_timeout;
    std::once_flag m_decided;
    bool m_inMemory = false;
    InMemoryKeychainItems m_memory;
    std::mutex m_indexLock; // an index is read, changed and written as one step
    QThread m_thread;
    QObject *m_worker = nullptr; // lives on m_thread
};

} // namespace quillstead
