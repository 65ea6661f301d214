#include "core/Chat/ChatCrypto.h"

namespace quillstead {

QHash<QString, QByteArray> &ChatCrypto::cachedKeys()
{
    static QHash<QString, QByteArray> keys;
    return keys;
}

std::mutex &ChatCrypto::cacheLock()
{
    static std::mutex lock;
    return lock;
}

void ChatCrypto::clearCachedKeys()
{
    std::lock_guard lock(cacheLock());
    cachedKeys() = QHash<QString, QByteArray>();
}

} // namespace quillstead
