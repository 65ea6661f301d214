#pragma once

#include "app/Chat/ChatStore.h"
#include "core/Services/Config/AppPaths.h"
#include "core/Services/Config/Defaults.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Keychain/InMemoryKeychain.h"
#include "core/Services/Keychain/KeychainBackend.h"

#include <QTemporaryDir>

namespace quillstead {

// A chat run on a temporary folder with a persisting in-memory keychain, for the life of the program.
struct BenchChatEnvironment
{
    BenchChatEnvironment()
        : defaults(dir.filePath(QStringLiteral("bench.conf")))
    {
        SharedInstance<Defaults>::set(&defaults);
        AppPaths::setRootForTesting(dir.path());
        keychain.setPersists(true);
        KeychainBackend::setItems(&keychain);
    }

    static BenchChatEnvironment &get()
    {
        static BenchChatEnvironment chat;
        return chat;
    }

    QTemporaryDir dir;
    Defaults defaults;
    InMemoryKeychainItems keychain;
    ChatStore store;
};

} // namespace quillstead
