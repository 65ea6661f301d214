#include "app/Services/Account/SignInHost.h"

#include "core/Services/Keychain/KeychainBackend.h"
#include "core/Services/Account/WebHandoffURL.h"

#include <QUrl>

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

std::unique_ptr<SignInHost> SignInHost::claimInstance(const QStringList &arguments)
{
    std::unique_ptr<SignInHost> host(new SignInHost);
    host->m_callbacks = callbackArguments(arguments, AppURLScheme::current());
    if (!host->m_instance.listenOrForward(host->m_callbacks))
        return nullptr;
    return host;
}

void SignInHost::startService()
{
    if (m_auth)
        return;
    KeychainBackend::setItems(&m_keychain);
    m_auth = std::make_unique<AuthService>();
    AuthService *auth = m_auth.get();
    QObject::connect(&m_instance, &SingleInstance::messageReceived, auth,
                     [auth](const QString &message) { auth->handleCallback(QUrl(message)); });
    for (const QString &url : std::as_const(m_callbacks))
        auth->handleCallback(QUrl(url));
}

SignInHost::~SignInHost()
{
    m_auth.reset();
    KeychainBackend::setItems(nullptr);
}

} // namespace quillstead
