#pragma once

#include "core/Services/Account/AuthCore.h"
#include "platform/Desktop/UrlOpener.h"
#include "platform/Desktop/UrlSchemeHandler.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace quillstead {

// The application's live sign-in service: the core service with the desktop's hooks (the user's
// browser, the check that this application owns its URL scheme) and the live rules: the callback
// scheme and the hand-off's debug scheme follow the redirect URI, signing out also empties the
// chat-key cache, a switch of account resets analytics only for an identified user, and the
// e-mail and first name are memoised against the token store's generation. Tokens the keyring gives
// back only later in the run (it was locked at the start, and is read again) restore the sign-in then.
class AuthService final : public AuthCore
{
    Q_OBJECT
public:
    // Reads the configuration of this process.
    explicit AuthService(QObject *parent = nullptr);
    explicit AuthService(AuthConfiguration configuration, QObject *parent = nullptr);
    ~AuthService() override;

    std::optional<QString> currentEmail() override;
    std::optional<QString> currentFirstName() override;

    using SchemeHandlerLookup = std::function<QCoro::Task<std::optional<SchemeHandler>>(QString scheme)>;
    using PageOpener = std::function<QCoro::Task<UrlOpener::Outcome>(QUrl page)>;

    // Throws "Auth" -20 when another application is registered for the URL scheme.
    QCoro::Task<void> assertSchemeOwnership();
    // Who handles a scheme; the desktop's associations by default.
    void setSchemeHandlerLookup(SchemeHandlerLookup lookup);
    // How sign-in pages are shown; the desktop's URL opener by default. A page it could not show is
    // reported to the sign-in screen.
    void setPageOpener(PageOpener open);
    // This application as the desktop knows it: its desktop file id and its program.
    void setOwnIdentity(QString desktopId, QString executable);

    // Memoised like currentEmail(), without timing: its callers time it themselves.
    std::optional<QString> emailCached() override;

private:
    struct CachedClaim
    {
        quint64 generation = 0;
        std::optional<QString> value;
    };
    template <typename Read>
    std::optional<QString> memoised(std::optional<CachedClaim> &cache, Read read);

    void installDesktopHooks();
    void restoreFromTokensReadAgain();
    static QCoro::Task<void> openSignInPage(QPointer<AuthService> self, QUrl page);

    std::optional<CachedClaim> m_emailCache;
    std::optional<CachedClaim> m_firstNameCache;
    SchemeHandlerLookup m_schemeHandlerLookup;
    PageOpener m_pageOpener;
    QString m_ownDesktopId;
    QString m_ownExecutable;
};

} // namespace quillstead
