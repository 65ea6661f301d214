/*
 * Keeps secrets in two sets of nested hashes, service to account to bytes, with the dataProtection
 * flag choosing the set on each call. Reads, writes and removals first look for a failure status
 * set on that keychain and return it before they touch an item. The inspection methods go straight
 * to the hashes. One mutex guards the hashes, the counters and the settings, so calls may come
 * from several threads.
 */
#include "core/Services/Keychain/InMemoryKeychain.h"

#include <algorithm>

namespace quillstead {

InMemoryKeychainItems::InMemoryKeychainItems(bool dataProtectionAvailable)
    : m_dataProtectionAvailable(dataProtectionAvailable)
{
}

// A status set with setReadFailure hides stored items: after setReadFailure(false, -25308) a login
// read gives error(-25308) even for an item that exists, while data-protection reads go on as
// before.
ReadOutcome InMemoryKeychainItems::readOutcome(const QString &service, const QString &account, bool dataProtection)
{
    std::lock_guard lock(m_mutex);
    // Counted before the failure check, so failed and missed reads are in readCount() too.
    ++m_reads;
    const Keychain &chain = keychain(dataProtection);
    if (chain.readFailure != 0)
        return ReadOutcome::error(chain.readFailure);
    const auto items = chain.services.constFind(service);
    if (items == chain.services.constEnd() || !items->contains(account))
        return ReadOutcome::notFound();
    return ReadOutcome::found(items->value(account));
}

// A failure leaves the old value in place. Null data is stored as an empty, non-null array,
// because KeychainBackend::readOutcome turns a found item with null bytes into internalError.
qint32 InMemoryKeychainItems::write(const QString &service, const QString &account, const QByteArray &data,
                                    bool dataProtection)
{
    std::lock_guard lock(m_mutex);
    ++m_writes;
    Keychain &chain = keychain(dataProtection);
    if (chain.writeFailure != 0)
        return chain.writeFailure;
    // A value of no bytes is still a value.
    chain.services[service].insert(account, data.isNull() ? QByteArray("") : data);
    return 0;
}

qint32 InMemoryKeychainItems::remove(const QString &service, const std::optional<QString> &account, bool dataProtection)
{
    std::lock_guard lock(m_mutex);
    Keychain &chain = keychain(dataProtection);
    if (chain.removeFailure != 0)
        return chain.removeFailure;
    auto items = chain.services.find(service);
    if (items == chain.services.end())
        return KeychainStatus::itemNotFound;
    if (!account) {
        chain.services.erase(items);
        return 0;
    }
    // Removing the same account twice gives 0 and then itemNotFound.
    return items->remove(*account) ? 0 : KeychainStatus::itemNotFound;
}

// Needs no lock: the field is const and set in the constructor.
bool InMemoryKeychainItems::dataProtectionAvailable()
{
    return m_dataProtectionAvailable;
}

bool InMemoryKeychainItems::persists()
{
    std::lock_guard lock(m_mutex);
    return m_persists;
}

void InMemoryKeychainItems::setPersists(bool persists)
{
    std::lock_guard lock(m_mutex);
    m_persists = persists;
}

void InMemoryKeychainItems::setReadFailure(bool dataProtection, qint32 status)
{
    std::lock_guard lock(m_mutex);
    keychain(dataProtection).readFailure = status;
}

void InMemoryKeychainItems::setWriteFailure(bool dataProtection, qint32 status)
{
    std::lock_guard lock(m_mutex);
    keychain(dataProtection).writeFailure = status;
}

void InMemoryKeychainItems::setRemoveFailure(bool dataProtection, qint32 status)
{
    std::lock_guard lock(m_mutex);
    keychain(dataProtection).removeFailure = status;
}

std::optional<QByteArray> InMemoryKeychainItems::peek(const QString &service, const QString &account,
                                                      bool dataProtection) const
{
    std::lock_guard lock(m_mutex);
    const Keychain &chain = keychain(dataProtection);
    const auto items = chain.services.constFind(service);
    if (items == chain.services.constEnd() || !items->contains(account))
        return std::nullopt;
    return items->value(account);
}

// Stores the bytes as given, so null data stays null here, unlike in write().
void InMemoryKeychainItems::put(const QString &service, const QString &account, const QByteArray &data,
                                bool dataProtection)
{
    std::lock_guard lock(m_mutex);
    keychain(dataProtection).services[service].insert(account, data);
}

QStringList InMemoryKeychainItems::accounts(const QString &service, bool dataProtection) const
{
    std::lock_guard lock(m_mutex);
    // An unknown service gives an empty list and is not created by asking. QHash has no fixed key
    // order, hence the sort.
    QStringList names = keychain(dataProtection).services.value(service).keys();
    std::sort(names.begin(), names.end());
    return names;
}

int InMemoryKeychainItems::readCount() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}

int InMemoryKeychainItems::writeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

} // namespace quillstead
