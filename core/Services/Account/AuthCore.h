#pragma once

#include "core/Services/Account/AuthTokenProviding.h"
#include "core/Services/Account/SSOAuthError.h"
#include "core/Services/Async/Completion.h"
#include "core/Services/Http/HttpClient.h"
#include "core/Services/Http/QueryItems.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quillstead {

class KeychainStore;

// The sign-in configuration: the identity pool's host, the OAuth client, its redirect URI (whose
// scheme is the application's URL scheme) and the web application's base URL for the hand-off.
struct AuthConfiguration
{
    QString cognitoDomain;
    QString clientId;
    QString redirectURI = QStringLiteral("quillstead://auth");
    QString webBaseURL;

    // The four settings as configured, unchanged (no trimming, no placeholder test); the redirect URI
    // defaults to "quillstead://auth".
    static AuthConfiguration fromAppConfig();
};

// Why a sign-in page the URL opener was given did not show in a browser.
enum class SignInPageFailure {
    openerFailed,  // it ended with an error (no browser, no handler)
    openerMissing, // there is no opener
    openerSilent,  // it said nothing within its time limit
};

// The token replies of the identity pool's token endpoint.
struct TokenResponse
{
    QString access_token;
    QString id_token;
    std::optional<QString> refresh_token;
    qint64 expires_in = 0;

    // Throws a decoding AuthError naming what is missing or of the wrong type.
    static TokenResponse fromJson(const QByteArray &body);
};

// The sign-in service: the authorization-code flow with PKCE against the hosted identity pool,
// either in the user's browser (the callback returns through the application's URL scheme) or
// through the web application's hand-off; the four token items in the keychain store; one shared
// token refresh; the token interface of every backend client; the account scope. Lives on the main
// thread; every asynchronous operation resumes there.
//
// The application's live service (AuthService) is this service with its own hooks and a few rules
// of its own; this class's public constructors make the core flavour, whose hooks the host sets.
class AuthCore : public QObject, public AuthTokenProviding
{
    Q_OBJECT
public:
    static constexpr double defaultHandoffTimeout = 300;
    static constexpr double defaultRefreshMarginSeconds = 60;

    explicit AuthCore(AuthConfiguration configuration, QObject *parent = nullptr);
    // Reads the configuration of this process.
    AuthCore();
    ~AuthCore() override;

    bool isSignedIn() const { return m_isSignedIn; }
    // Whether the launch state is known: the token store's load had finished (or was never started)
    // when the service was made, or has finished since (restored() then).
    bool isRestored() const { return m_restored; }
    const AuthConfiguration &configuration() const { return m_configuration; }
    const QString &clientId() const { return m_configuration.clientId; }

    // Hooks of the host. The URL opener shows a page in the user's browser and tells whether it
    // could; by default it opens nothing. An opener that runs on its own reports a page that did not
    // open through reportSignInPageNotOpened(). The scheme check throws when signing in through the
    // web is unsafe; by default there is none.
    void setOpenExternalURL(std::function<bool(const QUrl &)> open);
    void setAssertSchemeOwnership(std::function<QCoro::Task<void>()> check);
    // A sign-in page of an attempt still waiting for its callback did not open: published as
    // signInPageNotOpened, so the person can open the link some other way. Others are dropped.
    void reportSignInPageNotOpened(const QUrl &page, SignInPageFailure why);
    // Runs on every sign-out, after the tokens are deleted and before the flag is published: the
    // host empties caches of the account that this layer does not know about. By default there is none.
    void setOnSignOut(std::function<void()> hook);

    // Tokens as stored.
    std::optional<QString> currentIdToken();
    std::optional<QString> currentAccessToken();
    virtual std::optional<QString> currentEmail();
    virtual std::optional<QString> currentFirstName();
    // "sub" of the current identity token, or of the stored one when that has expired.
    std::optional<QString> currentSub();

    // Sign-in in the user's browser: completes when signed in, or throws AuthError.
    QCoro::Task<void> signIn(std::optional<QString> identityProvider = std::nullopt);
    QCoro::Task<void> signIn(bool pinToGoogle);
    // At most one automatic retry, for an account the backend has just linked.
    QCoro::Task<void> signInWithSSO(QString idpName);
    // Sign-in through the web application's launch page; waits up to 300 seconds for the callback.
    QCoro::Task<void> signInViaWeb();
    // Every URL of the application's scheme arrives here; returns at once.
    void handleCallback(const QUrl &url);
    void signOut();

    // Exchanges an authorization code; stores the tokens and binds the account scope.
    QCoro::Task<void> exchangeCode(QString code, QString verifier, QString expectedNonce);

    // The token interface.
    QCoro::Task<std::optional<QString>> validIdToken() override;
    QCoro::Task<std::optional<QString>> validAccessToken() override;
    QCoro::Task<bool> forceRefresh() override;
    void markSessionExpired() override;

    // Refreshes when the tokens expire within the margin; throws "Auth" -8 when the keychain is
    // unavailable, or the refresh's error.
    QCoro::Task<void> refreshIfNeeded() override;
    std::optional<QString> readKeychainItem(const QString &name) override;
    std::optional<QString> emailCached() override;
    QCoro::Task<void> refreshAccessToken(QString refreshToken);

    // Binds the account scope to the token's subject and identifies the user to analytics; never fails.
    void bindAccountScope(const QString &idToken);

    // Time limits, seconds. Tests shorten nothing: they move the shared clock.
    double handoffTimeout = defaultHandoffTimeout;
    double refreshMarginSeconds = defaultRefreshMarginSeconds;

    // --- Pure rules ---------------------------------------------------------------------------
    // https://<domain>/oauth2/authorize with its eight query items in a fixed order, plus
    // "identity_provider" when one is given and not empty.
    static QUrl authorizeURL(const QString &cognitoDomain, const QString &clientId, const QString &redirectURI,
                             const QString &challenge, const QString &state, const QString &nonce,
                             const std::optional<QString> &identityProvider);
    static QUrl authorizeURL(const QString &cognitoDomain, const QString &clientId, const QString &redirectURI,
                             const QString &challenge, const QString &state, const QString &nonce, bool pinToGoogle);
    // The identity pool's base URL: "https://" + the domain. A domain that names a loopback
    // address with "http://" is taken as it is, so a local stand-in can serve the flow.
    static QString identityPoolBase(const QString &cognitoDomain);
    // Whether a refused refresh ends the session for good.
    static bool isDefinitiveRefreshRejection(int status, const QByteArray &body);
    // The organisation error in the first 2048 bytes of a refused refresh's body.
    static std::optional<SSOAuthError> ssoRefreshRejection(const QByteArray &body);
    // Base64url text (no padding) of that many secure random bytes; throws "Auth" -20.
    static QString randomURLSafe(int byteCount);
    // The PKCE S256 challenge of a verifier.
    static QString sha256Base64URL(const QString &text);
    // "expires_at" as stored: C-locale decimal text, the whole text, no leading white space.
    static std::optional<double> parseExpiresAt(const QString &text);
    static QString formatExpiresAt(double secondsSince1970);

Q_SIGNALS:
    // Emitted on every assignment of the flag, also when it does not change.
    void isSignedInChanged(bool isSignedIn);
    void signInPageNotOpened(const QUrl &page, quillstead::SignInPageFailure why);
    // The launch state is known (after isSignedInChanged).
    void restored();

protected:
    enum class Flavour { core, live };
    // The live service's constructor.
    AuthCore(Flavour flavour, AuthConfiguration configuration, QObject *parent);

    void setSignedIn(bool signedIn);
    // The stored identity token, current or expired; none when there is none.
    std::optional<QString> anyIdToken();
    KeychainStore &keychain() { return m_keychain; }

private:
    // How a waited-for operation ended: no error means success. (A task cannot yield an
    // exception_ptr itself.)
    struct Outcome
    {
        std::exception_ptr error;
    };
    struct CallbackOutcome
    {
        QUrl url;
        std::exception_ptr error;
    };
    struct PendingHandoff
    {
        QString state;
        QString nonce;
        QString verifier;
        QDateTime createdAt;
        Completion<Outcome> continuation;
    };
    struct RefreshFlight
    {
        Completion<Outcome> done;
    };
    struct AttemptValues
    {
        QString verifier;
        QString challenge;
        QString state;
        QString nonce;
    };

    void finishConstruction();
    void restoreLaunchState();
    static QCoro::Task<void> restoreWhenLoaded(QPointer<AuthCore> self);
    // The flavours differ in these rules; the constructor uses them, so they are not virtual.
    QString callbackScheme() const;
    std::optional<QString> handoffScheme() const;
    static AttemptValues makeAttemptValues();
    QCoro::Task<void> completeInteractiveSignIn(QUrl callback, AttemptValues attempt);
    void scheduleTimeout(const QString &state);
    void expireHandoff(const QString &state);
    void expireInteractive(const QString &state);
    QCoro::Task<void> joinOrStartRefresh(QString refreshToken);
    static QCoro::Task<void> runRefresh(QPointer<AuthCore> self, QString refreshToken,
                                        std::shared_ptr<RefreshFlight> flight);
    static QCoro::Task<void> runHandoffExchange(QPointer<AuthCore> self, QString code, QString verifier, QString nonce,
                                                Completion<Outcome> continuation);
    QCoro::Task<std::optional<QString>> validToken(QString key);
    void storeTokens(const TokenResponse &tokens);
    // A POST of the form to the identity pool's token endpoint; throws when the domain forms no URL.
    HttpRequest tokenRequest(const QueryItems::Items &form) const;

    const Flavour m_flavour;
    const AuthConfiguration m_configuration;
    KeychainStore &m_keychain;
    bool m_isSignedIn = false;
    bool m_restored = false;
    std::function<bool(const QUrl &)> m_openExternalURL;
    std::function<QCoro::Task<void>()> m_assertSchemeOwnership;
    std::function<void()> m_onSignOut;
    std::optional<PendingHandoff> m_pendingHandoff;
    QHash<QString, Completion<CallbackOutcome>> m_pendingInteractive; // by state
    std::shared_ptr<RefreshFlight> m_refreshTask;
    CancellationSource m_lifetime; // cancelled on destruction: aborts the open token request
};

} // namespace quillstead
