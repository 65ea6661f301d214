#pragma once

#include "core/Chat/Store/ChatCrypto.h"
#include "core/Services/Keychain/InMemoryKeychain.h"
#include "core/Services/Keychain/KeychainBackend.h"
#include "tests/support/TempFixtures.h"

#include <QDir>

namespace quillstead::test {

// A run of the chat with its own defaults (no account bound), Application Support under a temporary
// folder and an in-memory keychain that stands in for one that persists. The key cache starts and
// ends empty.
class ScopedChatEnvironment
{
public:
    ScopedChatEnvironment()
    {
        keychain.setPersists(true);
        KeychainBackend::setItems(&keychain);
        ChatCrypto::clearCachedKeys();
    }
    ~ScopedChatEnvironment()
    {
        ChatCrypto::clearCachedKeys();
        KeychainBackend::setItems(nullptr);
    }

    std::optional<QByteArray> storedKey(const QString &segment = QStringLiteral("_unscoped")) const
    {
        return keychain.peek(ChatCrypto::keychainService, ChatCrypto::keyNamePrefix + segment, false);
    }
    void putKey(const QByteArray &key, const QString &segment = QStringLiteral("_unscoped"))
    {
        keychain.put(ChatCrypto::keychainService, ChatCrypto::keyNamePrefix + segment, key, false);
    }
    QString supportPath(const QString &name) const { return QDir(AppPaths::applicationSupport()).filePath(name); }

    ScopedTempDefaults defaults;
    ScopedAppPaths paths;
    InMemoryKeychainItems keychain;
};

} // namespace quillstead::test
