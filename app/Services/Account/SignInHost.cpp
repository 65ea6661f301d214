#include "app/Services/Account/SignInHost.h"

#include "core/Services/Account/WebHandoffURL.h"
#include "core/Services/Keychain/KeychainBackend.h"
#include "core/Services/Keychain/KeychainStore.h"

#include <QUrl>

#include <utility>

namespace quillstead {

QStringList SignInHost::callbackArguments(const QStringList &arguments, const QString &scheme)
{
    QStringList urls;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments.at(i), QUrl::StrictMode);
        if (url.isValid() && url.scheme() == scheme)
            urls << arguments.at(i);
    }
    return urls;
}

bool SignInHost::handedToRunningInstance(const QStringList &arguments)
{
    SingleInstance instance;
    return instance.forwardToRunning(arguments.size() > 1 ? callbackArguments(arguments, AppURLScheme::current())
                                                          : QStringList());
}

std::unique_ptr<SignInHost> SignInHost::claimInstance(const QStringList &arguments)
{
    std::unique_ptr<SignInHost> host(new SignInHost);
    // Most starts name no URL: the scheme (the application's configuration, read once) waits.
    if (arguments.size() > 1)
        host->m_callbacks = callbackArguments(arguments, AppURLScheme::current());
    if (!host->m_instance.listenOrForward(host->m_callbacks))
        return nullptr;
    // From now on a later process may hand over its URLs, before the service exists too.
    SignInHost *const self = host.get();
    QObject::connect(&host->m_instance, &SingleInstance::messageReceived, &host->m_instance,
                     [self](const QString &message) {
                         if (self->m_auth)
                             self->m_auth->handleCallback(QUrl(message));
                         else
                             self->m_callbacks.append(message);
                     });
    return host;
}

void SignInHost::startService()
{
    if (m_auth)
        return;
    KeychainBackend::setItems(&m_keychain);
    // From here on nothing waits on the keyring: the tokens are read on the store's thread and the
    // service knows its launch state once they are in.
    KeychainStore::shared().startLoading();
    m_auth = std::make_unique<AuthService>();
    const QStringList waiting = std::exchange(m_callbacks, {});
    for (const QString &url : waiting)
        m_auth->handleCallback(QUrl(url));
}

SignInHost::~SignInHost()
{
    m_auth.reset();
    // The keychain layer goes with this host: no operation of the store may still be using it.
    KeychainStore::shared().stop();
    KeychainBackend::setItems(nullptr);
}

} // namespace quillstead
