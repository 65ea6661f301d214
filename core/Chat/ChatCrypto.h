#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <mutex>

namespace quillstead {

// Sealing of the local chat store, with each account's chat master key. The keys read from the
// keychain are kept in memory per account, guarded by cacheLock(); signing out empties the cache
// (the keys stay in the keychain).
class ChatCrypto
{
public:
    // Account identifier -> chat master key. Touch only while holding cacheLock().
    static QHash<QString, QByteArray> &cachedKeys();
    static std::mutex &cacheLock();

    // Replaces the cache with an empty one under the lock.
    static void clearCachedKeys();
};

} // namespace quillstead
