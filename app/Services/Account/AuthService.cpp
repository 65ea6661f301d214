/*
 * Connects the core sign-in logic to the desktop: it shows sign-in pages through an asynchronous
 * opener, checks who handles the callback URL scheme, and memoises the claims read from the stored
 * tokens. The constructor installs the hooks that the core calls, so control goes from the core
 * into these coroutines, and failures return as a report or an exception. Both coroutines can
 * outlive the service and check a QPointer after their await. The two claim caches depend on the
 * keychain's generation counter and are also dropped when the tokens are read again.
 */
#include "app/Services/Account/AuthService.h"

#include "app/Services/Diagnostics/PerfTrace.h"
#include "core/Chat/Store/ChatCrypto.h"
#include "core/Services/Account/AuthError.h"
#include "core/Services/Account/WebHandoffURL.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Cancellation.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Keychain/KeychainStore.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quillstead {

namespace {
// Resolves symbolic links so that two routes to one program compare equal. canonicalFilePath() is
// empty for a file that doesn't exist, in which case the absolute path stands in.
QString canonical(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QFileInfo(path).absoluteFilePath() : resolved;
}
} // namespace

AuthService::AuthService(QObject *parent)
    : AuthService(AuthConfiguration::fromAppConfig(), parent)
{
}

// The default program path comes from applicationFilePath(), which needs a QCoreApplication to
// exist already.
AuthService::AuthService(AuthConfiguration configuration, QObject *parent)
    : AuthCore(Flavour::live, std::move(configuration), parent)
    , m_schemeHandlerLookup([](QString scheme) { return UrlSchemeHandler::lookup(std::move(scheme)); })
    , m_pageOpener([](QUrl page) { return UrlOpener::open(std::move(page)); })
    , m_ownDesktopId(UrlSchemeHandler::ownDesktopId)
    , m_ownExecutable(QCoreApplication::applicationFilePath())
{
    installDesktopHooks();
    setOnSignOut([] { ChatCrypto::clearCachedKeys(); }); // the keys stay in the keychain
    connect(&keychain(), &KeychainStore::tokensReadAgain, this, &AuthService::restoreFromTokensReadAgain);
}

void AuthService::restoreFromTokensReadAgain()
{
    // What was memoised was read while the tokens were out of reach.
    m_emailCache.reset();
    m_firstNameCache.reset();
    const std::optional<QString> idToken = anyIdToken();
    if (idToken)
        bindAccountScope(*idToken);
    // Either token is enough to count as signed in; the refresh token is read only when there is
    // no ID token. The account scope is bound before setSignedIn() runs.
    const bool signedIn = idToken || keychain().read(QStringLiteral("refresh_token"));
    qCInfo(Log::auth, "the keyring gave the stored sign-in back: %s", signedIn ? "signed in" : "no sign-in in it");
    setSignedIn(signedIn);
}

AuthService::~AuthService() = default;

void AuthService::installDesktopHooks()
{
    // The opener runs on its own; how it fared comes later.
    setOpenExternalURL([this](const QUrl &url) {
        // The coroutine is static and receives a QPointer, so its frame holds no bare this.
        // Returning true means only that opening has started.
        detach(openSignInPage(QPointer<AuthService>(this), url), "AuthService.openSignInPage");
        return true;
    });
    setAssertSchemeOwnership([this] { return assertSchemeOwnership(); });
}

QCoro::Task<void> AuthService::openSignInPage(QPointer<AuthService> self, QUrl page)
{
    const UrlOpener::Outcome outcome = co_await self->m_pageOpener(page);
    // The service may have been destroyed while the opener ran, and no member may be touched after
    // that.
    if (!self)
        co_return;
    switch (outcome) {
    case UrlOpener::Outcome::opened:
        co_return;
    case UrlOpener::Outcome::failed:
        self->reportSignInPageNotOpened(page, SignInPageFailure::openerFailed);
        co_return;
    case UrlOpener::Outcome::missing:
        self->reportSignInPageNotOpened(page, SignInPageFailure::openerMissing);
        co_return;
    case UrlOpener::Outcome::silent:
        self->reportSignInPageNotOpened(page, SignInPageFailure::openerSilent);
        co_return;
    }
}

void AuthService::setSchemeHandlerLookup(SchemeHandlerLookup lookup)
{
    m_schemeHandlerLookup = std::move(lookup);
}

void AuthService::setPageOpener(PageOpener open)
{
    m_pageOpener = std::move(open);
}

void AuthService::setOwnIdentity(QString desktopId, QString executable)
{
    m_ownDesktopId = std::move(desktopId);
    m_ownExecutable = std::move(executable);
}

QCoro::Task<void> AuthService::assertSchemeOwnership()
{
    // The lookup may suspend for long enough that the service is destroyed; the caller then gets
    // OperationCancelled, not a passed check.
    QPointer<AuthService> guard(this);
    const QString scheme = AppURLScheme::scheme(configuration().redirectURI);
    std::optional<SchemeHandler> handler;
    if (m_schemeHandlerLookup)
        handler = co_await m_schemeHandlerLookup(scheme);
    if (!guard)
        throw OperationCancelled();
    if (!handler)
        co_return; // nothing owns the scheme yet
    // An empty own id skips this check, and a handler registered under the former id still counts
    // as this application.
    if (!m_ownDesktopId.isEmpty() && handler->desktopId != m_ownDesktopId
        && handler->desktopId != UrlSchemeHandler::formerDesktopId) {
        throw AuthError::auth(AuthErrorCode::randomSourceFailed,
                              QStringLiteral("Another app on this computer (") + handler->desktopId
                                  + QStringLiteral(") has claimed the ") + scheme
                                  + QStringLiteral(" URL scheme. Sign-in via web is unsafe until that's resolved."));
    }
    const QString other = canonical(handler->executable);
    const QString running = canonical(m_ownExecutable);
    // A different path under an accepted id is only logged and doesn't stop sign-in. A handler
    // without an executable isn't compared.
    if (!handler->executable.isEmpty() && other != running) {
        qCCritical(Log::auth,
                   "scheme handler is another copy of us: %s (running: %s) — proceeding; callback may misroute if "
                   "that copy is also running",
                   qUtf8Printable(other), qUtf8Printable(running));
    }
}

template <typename Read>
std::optional<QString> AuthService::memoised(std::optional<CachedClaim> &cache, Read read)
{
    // The generation is taken before read(), so if the tokens change during the read, the entry
    // carries the old number and the next call reads again. An absent claim is cached too: the
    // outer optional means nothing was read, the inner one that no value was found.
    const quint64 generation = keychain().generation();
    if (cache && cache->generation == generation)
        return cache->value;
    cache = CachedClaim{generation, read()};
    return cache->value;
}

std::optional<QString> AuthService::currentEmail()
{
    // The qualified AuthCore call bypasses virtual dispatch; an unqualified one would come back
    // here and recurse.
    return PerfTrace::measure("AuthService.currentEmail", 1,
                              [this] { return memoised(m_emailCache, [this] { return AuthCore::currentEmail(); }); });
}

std::optional<QString> AuthService::currentFirstName()
{
    return PerfTrace::measure("AuthService.currentFirstName", 1, [this] {
        return memoised(m_firstNameCache, [this] { return AuthCore::currentFirstName(); });
    });
}

std::optional<QString> AuthService::emailCached()
{
    return memoised(m_emailCache, [this] { return AuthCore::currentEmail(); });
}

} // namespace quillstead
