#pragma once

#include "core/Services/Keychain/KeychainBackend.h"

#include <QHash>
#include <QStringList>

#include <mutex>

namespace quillstead {

// Keychain items in process memory: the store of a run without a Secret Service, and the keychain
// of tests, which can also make either keychain fail with a status.
class InMemoryKeychainItems final : public KeychainItems
{
public:
    explicit InMemoryKeychainItems(bool dataProtectionAvailable = false);

    ReadOutcome readOutcome(const QString &service, const QString &account, bool dataProtection) override;
    qint32 write(const QString &service, const QString &account, const QByteArray &data, bool dataProtection) override;
    qint32 remove(const QString &service, const std::optional<QString> &account, bool dataProtection) override;
    bool dataProtectionAvailable() override;
    // False unless a test says it stands in for a keychain that outlives the process.
    bool persists() override;
    void setPersists(bool persists);

    // Test controls: a non-zero status makes every such operation on that keychain fail with it.
    void setReadFailure(bool dataProtection, qint32 status);
    void setWriteFailure(bool dataProtection, qint32 status);
    void setRemoveFailure(bool dataProtection, qint32 status);

    // Direct access that bypasses failures and counting.
    std::optional<QByteArray> peek(const QString &service, const QString &account, bool dataProtection) const;
    void put(const QString &service, const QString &account, const QByteArray &data, bool dataProtection);
    QStringList accounts(const QString &service, bool dataProtection) const;
    int readCount() const;
    int writeCount() const;

private:
    struct Keychain
    {
        QHash<QString, QHash<QString, QByteArray>> services;
        qint32 readFailure = 0;
        qint32 writeFailure = 0;
        qint32 removeFailure = 0;
    };
    Keychain &keychain(bool dataProtection) { return dataProtection ? m_dataProtection : m_login; }
    const Keychain &keychain(bool dataProtection) const { return dataProtection ? m_dataProtection : m_login; }

    mutable std::mutex m_mutex;
    const bool m_dataProtectionAvailable;
    bool m_persists = false;
    Keychain m_dataProtection;
    Keychain m_login;
    int m_reads = 0;
    int m_writes = 0;
};

} // namespace quillstead
