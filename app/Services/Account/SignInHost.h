#pragma once

#include "app/Services/Account/AuthService.h"
#include "platform/Desktop/SingleInstance.h"
#include "platform/Keychain/SecretServiceKeychain.h"

#include <QStringList>

#include <memory>

namespace quillstead {

// The sign-in pieces of one running application: the Secret Service keychain layer, the one
// sign-in service, and the single-instance channel through which the desktop delivers
// "quillstead://auth" callbacks (it starts the program with the URL; a later process hands the URL
// to the running one and exits).
class SignInHost
{
public:
    // The command-line arguments that are URLs of the given scheme.
    static QStringList callbackArguments(const QStringList &arguments, const QString &scheme);

    // Becomes the running instance; nullptr when another instance runs and has taken this
    // process's callback URLs: exit then.
    static std::unique_ptr<SignInHost> claimInstance(const QStringList &arguments);
    // True when a running instance took this process's callback URLs; callable before the application
    // object exists, so that a later start never connects to the display: exit then.
    static bool handedToRunningInstance(const QStringList &arguments);
    ~SignInHost();

    // Installs the keychain layer, creates the sign-in service (after analytics, which it
    // identifies the user to) and routes the callbacks to it: those of the arguments and those
    // later processes handed over since the claim.
    void startService();
    AuthService &auth() { return *m_auth; }
    // The channel later processes hand their URLs to.
    SingleInstance &instance() { return m_instance; }

private:
    SignInHost() = default;

    QStringList m_callbacks;
    SecretServiceKeychain m_keychain;
    SingleInstance m_instance;
    std::unique_ptr<AuthService> m_auth;
};

} // namespace quillstead
