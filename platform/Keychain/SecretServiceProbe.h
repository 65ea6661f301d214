#pragma once

#include <QDBusConnection>

#include <chrono>

namespace quillstead {

// Asks the Secret Service itself, not through QtKeychain, why the collection that new items go to
// cannot be used: QtKeychain reports a locked collection whose unlock prompt was dismissed as a
// missing item, and a missing collection as an unknown method. Blocking, with a time limit: for the
// keychain thread only.
namespace SecretServiceProbe {

// 0 when the default collection exists and is unlocked; else KeychainStatus::locked, noKeyring or
// notAnswering, or UnavailableKeychainItems::status when no Secret Service is on the bus, or -1
// when it answered with another error.
qint32 defaultCollectionStatus(const QDBusConnection &bus, std::chrono::milliseconds timeout);
// Whether a locked item of QtKeychain's for this service and account exists: a read that found nothing
// in a locked keyring may only have been kept from it.
bool lockedItemExists(const QDBusConnection &bus, const QString &service, const QString &account,
                      std::chrono::milliseconds timeout);

} // namespace SecretServiceProbe

} // namespace quillstead
