/*
 * Signs the user in through the browser, stores the resulting tokens in the keychain and renews
 * them. signIn() and signInViaWeb() each register a waiter under a random state, open a page and
 * suspend until handleCallback() or the time limit completes that waiter. Both then go through
 * exchangeCode(), which checks the nonce and the subject before it stores tokens and binds the
 * account. Refreshes share one flight, held in m_refreshTask. The service can be destroyed while a
 * coroutine is suspended, so a QPointer taken beforehand tells whether members may still be used.
 */
#include "core/Services/Account/AuthCore.h"

#include "core/Services/Coding/SecureRandom.h"

#include "core/Services/Diagnostics/AnalyticsIdentityPolicy.h"

#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthError.h"
#include "core/Services/Account/IdentityClaims.h"
#include "core/Services/Account/WebHandoffURL.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Coding/ChatDateCoding.h"
#include "core/Services/Coding/Utf8.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/HttpClient.h"
#include "core/Services/Http/LoopbackAddress.h"
#include "core/Services/Http/QueryItems.h"
#include "core/Services/Keychain/KeychainStore.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include <charconv>
#include <cmath>

namespace quillstead {

namespace {

// The first three names are both members of the token reply and keychain entries; expires_at is an
// entry only, computed here. Renaming one makes stored sessions unreadable.
const QString accessTokenKey = QStringLiteral("access_token");
const QString idTokenKey = QStringLiteral("id_token");
const QString refreshTokenKey = QStringLiteral("refresh_token");
const QString expiresAtKey = QStringLiteral("expires_at");

double nowSeconds()
{
    // Expiry times are written and compared through this one function, so both sides use the same
    // clock and unit. The division by 1000.0 keeps the milliseconds as a fraction.
    return static_cast<double>(Clock::shared().now().toMSecsSinceEpoch()) / 1000.0;
}

std::exception_ptr authError(int code, std::optional<QString> description = std::nullopt)
{
    // Waiters receive failures as values in their outcome, hence an exception pointer instead of a
    // throw; the waiting coroutine rethrows it in its own frame.
    return std::make_exception_ptr(AuthError::auth(code, std::move(description)));
}

std::optional<QString> optionalString(const QJsonObject &object, const QString &key, const char *what)
{
    // Absent and null both mean none, but a value of another type throws. Otherwise a malformed
    // refresh_token would pass for a server that does not rotate its tokens.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw AuthError::decoding(QStringLiteral("%1: \"%2\" is not a string").arg(QLatin1String(what), key));
    return value.toString();
}

// The "error" member of an OAuth error answer when it has the form of a code; nothing else of the
// body may reach a log.
std::optional<QString> oauthErrorCode(const QByteArray &body)
{
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
    // A body that is not JSON gives an empty document, whose object has no "error" member, so it
    // ends as none without a check of its own.
    const QJsonValue error = QJsonDocument::fromJson(body).object().value(QStringLiteral("error"));
    if (!error.isString() || !code.match(error.toString()).hasMatch())
        return std::nullopt;
    return error.toString();
}

} // namespace

AuthConfiguration AuthConfiguration::fromAppConfig()
{
    // Missing settings do not fail here but at first use: an empty web base URL makes
    // signInViaWeb() throw, and an empty domain gives an endpoint without a host, which
    // authorizeURL() and tokenRequest() refuse.
    const AppConfig &config = AppConfig::shared();
    AuthConfiguration configuration;
    configuration.cognitoDomain = config.raw(AppConfig::CognitoDomain).value_or(QString());
    configuration.clientId = config.raw(AppConfig::CognitoClientId).value_or(QString());
    configuration.redirectURI = config.raw(AppConfig::CognitoRedirectUri).value_or(QStringLiteral("quillstead://auth"));
    configuration.webBaseURL = config.raw(AppConfig::WebBaseUrl).value_or(QString());
    return configuration;
}

TokenResponse TokenResponse::fromJson(const QByteArray &body)
{
    const char *what = "token reply";
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        throw AuthError::decoding(QStringLiteral("token reply is not a JSON object"));
    const QJsonObject object = document.object();
    TokenResponse response;
    // Null counts as missing for the two required tokens. The whole reply is checked before it is
    // returned, so storeTokens() never sees half of one.
    const auto required = [&](const QString &key) {
        auto value = optionalString(object, key, what);
        if (!value)
            throw AuthError::decoding(QStringLiteral("token reply: \"%1\" is missing").arg(key));
        return *value;
    };
    response.access_token = required(accessTokenKey);
    response.id_token = required(idTokenKey);
    response.refresh_token = optionalString(object, refreshTokenKey, what);
    const std::optional<qint64> expiresIn = wholeNumber(object.value(QStringLiteral("expires_in")));
    if (!expiresIn)
        throw AuthError::decoding(QStringLiteral("token reply: \"expires_in\" is not an integer"));
    response.expires_in = *expiresIn;
    return response;
}

// --- Construction and state ------------------------------------------------------------------

AuthCore::AuthCore(AuthConfiguration configuration, QObject *parent)
    : AuthCore(Flavour::core, std::move(configuration), parent)
{
}

AuthCore::AuthCore()
    : AuthCore(AuthConfiguration::fromAppConfig())
{
}

AuthCore::AuthCore(Flavour flavour, AuthConfiguration configuration, QObject *parent)
    : QObject(parent)
    , m_flavour(flavour)
    , m_configuration(std::move(configuration))
    , m_keychain(KeychainStore::shared())
{
    // The most recently created service is the one the backend clients use, while it lives.
    SharedInstance<AuthTokenProviding>::set(this);
    // If the keychain needs no waiting, the launch state is restored inside the constructor and
    // restored() is emitted before a caller can connect to it; m_restored records that it
    // happened.
    finishConstruction();
}

AuthCore::~AuthCore()
{
    // Cancelled first, so that HTTP requests and time-limit sleepers holding this token are told
    // to stop before the waiters are completed.
    m_lifetime.cancel();
    // Waiting sign-ins end with an error; their frames see the service gone and stop.
    if (m_pendingHandoff)
        m_pendingHandoff->continuation.complete({authError(AuthErrorCode::superseded)});
    for (const auto &pending : std::as_const(m_pendingInteractive))
        pending.complete({QUrl(), authError(AuthErrorCode::noCallback)});
}

void AuthCore::finishConstruction()
{
    // Waits only for a load that is under way. If none is running, or it has finished, the state
    // is restored at once.
    if (m_keychain.isLoading() && !m_keychain.isLoaded()) {
        detach(restoreWhenLoaded(QPointer<AuthCore>(this)), "AuthService.restore");
        return;
    }
    restoreLaunchState();
}

QCoro::Task<void> AuthCore::restoreWhenLoaded(QPointer<AuthCore> self)
{
    // A static coroutine with a QPointer, because its frame may outlive the service. self is
    // dereferenced before the suspension and checked again after it.
    co_await self->m_keychain.loaded();
    if (self)
        self->restoreLaunchState();
}

void AuthCore::restoreLaunchState()
{
    // The stored token is bound whether or not it has expired, and before setSignedIn() emits, so
    // that listeners reading per-account data find the account already in place.
    if (const auto idToken = m_keychain.read(idTokenKey))
        bindAccountScope(*idToken);
    const KeychainStore::ReadState refreshState = m_keychain.readState(refreshTokenKey);
    // An unreadable keychain keeps the user signed in: the next refresh decides.
    setSignedIn(currentIdToken().has_value() || refreshState.kind != KeychainStore::ReadState::Kind::notFound);
    m_restored = true;
    Q_EMIT restored();
}

void AuthCore::setSignedIn(bool signedIn)
{
    // Emits on every call, even when the value stays the same: each successful refresh sends true
    // again. Listeners must cope with repeats.
    m_isSignedIn = signedIn;
    Q_EMIT isSignedInChanged(signedIn);
}

void AuthCore::setOpenExternalURL(std::function<bool(const QUrl &)> open)
{
    m_openExternalURL = std::move(open);
}

void AuthCore::setAssertSchemeOwnership(std::function<QCoro::Task<void>()> check)
{
    m_assertSchemeOwnership = std::move(check);
}

void AuthCore::reportSignInPageNotOpened(const QUrl &page, SignInPageFailure why)
{
    // The state in the page's own query names the attempt, so a late report about an old page
    // cannot be taken for a newer attempt.
    const std::optional<QString> state = QueryItems::firstValue(page, QStringLiteral("state"));
    if (!state)
        return;
    const bool waiting
        = (m_pendingHandoff && m_pendingHandoff->state == *state) || m_pendingInteractive.contains(*state);
    if (!waiting)
        return; // finished, superseded or timed out: its link is of no use any more
    qCWarning(Log::auth, "sign-in: the browser did not open the sign-in page (%s)",
              why == SignInPageFailure::openerFailed        ? "the URL opener failed"
                  : why == SignInPageFailure::openerMissing ? "no URL opener"
                                                            : "the URL opener said nothing in time");
    Q_EMIT signInPageNotOpened(page, why);
}

void AuthCore::setOnSignOut(std::function<void()> hook)
{
    m_onSignOut = std::move(hook);
}

QString AuthCore::callbackScheme() const
{
    // The core flavour uses the default scheme whatever redirect URI is configured.
    // handleCallback() compares incoming URLs with this value, so it must agree with the scheme
    // the browser is sent back to.
    if (m_flavour == Flavour::core)
        return AppURLScheme::defaultScheme;
    return AppURLScheme::scheme(m_configuration.redirectURI);
}

std::optional<QString> AuthCore::handoffScheme() const
{
    if (m_flavour == Flavour::core)
        return std::nullopt; // the web application is never told of a debug scheme
    return AppURLScheme::handoffSchemeOverride(m_configuration.redirectURI);
}

// --- Stored tokens ---------------------------------------------------------------------------

std::optional<QString> AuthCore::currentIdToken()
{
    // A missing or unreadable expiry counts as expired. No margin applies, unlike in
    // refreshIfNeeded(), so a token that is already due for renewal is still returned until its
    // time is reached.
    const auto token = m_keychain.read(idTokenKey);
    if (!token)
        return std::nullopt;
    const auto text = m_keychain.read(expiresAtKey);
    const auto expiresAt = text ? parseExpiresAt(*text) : std::nullopt;
    if (!expiresAt || *expiresAt <= nowSeconds())
        return std::nullopt;
    return token;
}

std::optional<QString> AuthCore::currentAccessToken()
{
    // There is one stored expiry for both tokens, so the access token is handed out only while the
    // ID token is current.
    if (!currentIdToken())
        return std::nullopt;
    return m_keychain.read(accessTokenKey);
}

std::optional<QString> AuthCore::anyIdToken()
{
    // May return an expired token. It serves to read claims, so that name, address and subject
    // stay available while a refresh is due.
    if (auto token = currentIdToken())
        return token;
    return m_keychain.read(idTokenKey);
}

std::optional<QString> AuthCore::currentEmail()
{
    const auto token = anyIdToken();
    if (!token)
        return std::nullopt;
    try {
        // A stored token that cannot be decoded gives no address instead of an error.
        return IdentityClaims::nonEmptyText(IdentityClaims::decodeJwtPayload(*token), QStringLiteral("email"));
    } catch (const AuthError &) {
        return std::nullopt;
    }
}

std::optional<QString> AuthCore::currentFirstName()
{
    const auto token = anyIdToken();
    if (!token)
        return std::nullopt;
    try {
        return IdentityClaims::firstName(IdentityClaims::decodeJwtPayload(*token));
    } catch (const AuthError &) {
        return std::nullopt;
    }
}

std::optional<QString> AuthCore::currentSub()
{
    const auto token = anyIdToken();
    return token ? IdentityClaims::subClaim(*token) : std::nullopt;
}

void AuthCore::storeTokens(const TokenResponse &tokens)
{
    // The reply states a lifetime; what is stored is an absolute time. At 1000 s with expires_in
    // 3600 the entry reads "4600.0".
    const double expiresAt = nowSeconds() + static_cast<double>(tokens.expires_in);
    m_keychain.save(tokens.access_token, accessTokenKey);
    m_keychain.save(tokens.id_token, idTokenKey);
    // When the reply carries no refresh token the stored one stays; clearing it would make the
    // next refresh impossible.
    if (tokens.refresh_token)
        m_keychain.save(*tokens.refresh_token, refreshTokenKey);
    m_keychain.save(formatExpiresAt(expiresAt), expiresAtKey);
}

void AuthCore::signOut()
{
    // Tokens and account binding go before the hook runs, so the hook finds neither. The flag is
    // last: listeners of isSignedInChanged see a finished sign-out.
    m_keychain.deleteAll();
    AccountScope::clear();
    if (m_onSignOut)
        m_onSignOut();
    Analytics::shared().reset();
    setSignedIn(false);
}

void AuthCore::bindAccountScope(const QString &idToken)
{
    QJsonObject claims;
    try {
        claims = IdentityClaims::decodeJwtPayload(idToken);
    } catch (const AuthError &) {
        // A token that cannot be decoded leaves the bound account and the analytics identity as
        // they were.
        return;
    }
    const auto sub = IdentityClaims::nonEmptyText(claims, QStringLiteral("sub"));
    if (!sub)
        return;
    // The subject is an unverified claim that becomes a folder name and a key suffix.
    if (!AccountScope::isUsableSegment(sub->trimmed())) {
        qCCritical(Log::auth, "bindAccountScope: refusing a subject that is not a single path segment");
        return;
    }
    Analytics &analytics = Analytics::shared();
    // Taken before bind() below overwrites it: the reset rule needs the previous account to
    // compare with the new subject. The reset must also precede identify(), or it would wipe the
    // new identity.
    const auto bound = AccountScope::currentId();
    // The core service resets on any account change, even right after a reset.
    const bool anonymous = m_flavour != Flavour::core && analytics.isAnonymousSinceReset();
    if (AnalyticsIdentityPolicy::shouldResetOnIdentify(bound, *sub, anonymous))
        analytics.reset();
    AccountScope::bind(*sub);
    AnalyticsProperties properties;
    if (const auto email = IdentityClaims::nonEmptyText(claims, QStringLiteral("email")))
        properties.insert(QStringLiteral("email"), *email);
    if (const auto firstName = IdentityClaims::firstName(claims))
        properties.insert(QStringLiteral("first_name"), *firstName);
    analytics.identify(*sub, properties);
}

// --- Interactive sign-in -----------------------------------------------------------------------

AuthCore::AttemptValues AuthCore::makeAttemptValues()
{
    AttemptValues values;
    // 48 random bytes become 64 Base64 characters, within the 43 to 128 that PKCE allows for a
    // verifier; 16 bytes become 22. Only the challenge goes into the page URL, while the verifier
    // stays in memory until the code exchange. If the random source fails this throws before a
    // waiter is registered.
    values.verifier = randomURLSafe(48);
    values.challenge = sha256Base64URL(values.verifier);
    values.state = randomURLSafe(16);
    values.nonce = randomURLSafe(16);
    return values;
}

QCoro::Task<void> AuthCore::signIn(std::optional<QString> identityProvider)
{
    QPointer<AuthCore> guard(this);
    const AttemptValues attempt = makeAttemptValues();
    const QUrl url = authorizeURL(m_configuration.cognitoDomain, m_configuration.clientId, m_configuration.redirectURI,
                                  attempt.challenge, attempt.state, attempt.nonce, identityProvider);
    // authorizeURL() returns an empty URL for a domain it cannot use, and that becomes a
    // configuration error here, before anything is registered.
    if (!url.isValid())
        throw AuthError::configuration(QStringLiteral("COGNITO_DOMAIN does not form a valid URL"));

    // The browser returns through the application's scheme; handleCallback() routes the URL
    // carrying this attempt's state back here.
    Completion<CallbackOutcome> callback;
    // Registered before the browser opens, so that even an immediate callback finds its waiter.
    // Entries are keyed by state, so several of these attempts can wait side by side, unlike web
    // hand-offs, which replace one another.
    m_pendingInteractive.insert(attempt.state, callback);
    if (!m_openExternalURL || !m_openExternalURL(url)) {
        // Nobody will wait for this entry and no time limit has been scheduled for it yet, so it
        // has to be removed here.
        m_pendingInteractive.remove(attempt.state);
        qCCritical(Log::auth, "signIn: the browser could not be opened");
        throw AuthError::auth(AuthErrorCode::noCallback);
    }
    scheduleTimeout(attempt.state);

    // Suspends until handleCallback() passes the URL, expireInteractive() passes a time-out, or
    // the destructor passes an error. Each takes the failure or the URL through the same outcome.
    const CallbackOutcome outcome = co_await callback.wait();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if (!guard)
        throw OperationCancelled();
    co_await completeInteractiveSignIn(outcome.url, attempt);
}

QCoro::Task<void> AuthCore::signIn(bool pinToGoogle)
{
    const std::optional<QString> provider
        = pinToGoogle ? std::optional<QString>(QStringLiteral("Google")) : std::nullopt;
    co_await signIn(provider);
}

QCoro::Task<void> AuthCore::completeInteractiveSignIn(QUrl callback, AttemptValues attempt)
{
    QPointer<AuthCore> guard(this);
    // Looked at before the code, so that an organisation's sign-in error is reported as such and
    // does not end as the general "Invalid OAuth callback".
    if (const auto ssoError = SSOAuth::fromCallback(callback))
        throw AuthError::organisation(*ssoError);
    const auto code = QueryItems::firstValue(callback, QStringLiteral("code"));
    if (!code)
        throw AuthError::auth(AuthErrorCode::invalidCallback, QStringLiteral("Invalid OAuth callback"));
    const auto state = QueryItems::firstValue(callback, QStringLiteral("state"));
    // handleCallback() has already matched the state to find the waiter; comparing it again here
    // keeps this method correct whoever calls it.
    if (!state || *state != attempt.state)
        throw AuthError::auth(AuthErrorCode::invalidCallback, QStringLiteral("Invalid OAuth callback"));
    // The flag is set only after the exchange has stored the tokens and bound the account, so
    // listeners woken by it can read both.
    co_await exchangeCode(*code, attempt.verifier, attempt.nonce);
    if (!guard)
        throw OperationCancelled();
    setSignedIn(true);
}

QCoro::Task<void> AuthCore::signInWithSSO(QString idpName)
{
    const std::optional<QString> provider = idpName;
    std::exception_ptr firstFailure;
    try {
        co_await signIn(provider);
        co_return;
    } catch (...) {
        // The exception is kept and handled after the block, because C++ does not allow co_await
        // inside a catch handler.
        firstFailure = std::current_exception();
    }
    if (!SSOAuth::shouldAutoRetry(firstFailure, 0))
        std::rethrow_exception(firstFailure);
    // A second full attempt with a new state, nonce and verifier, which opens the browser again.
    // Its failure goes to the caller, so there are at most two attempts.
    co_await signIn(provider);
}

QCoro::Task<void> AuthCore::exchangeCode(QString code, QString verifier, QString expectedNonce)
{
    QPointer<AuthCore> guard(this);
    // The code grant requires the redirect URI of the authorisation request, and the verifier
    // whose SHA-256 was sent as the challenge. A verifier from another attempt makes the server
    // refuse the code.
    const HttpRequest request = tokenRequest({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                              {QStringLiteral("client_id"), m_configuration.clientId},
                                              {QStringLiteral("code"), code},
                                              {QStringLiteral("redirect_uri"), m_configuration.redirectURI},
                                              {QStringLiteral("code_verifier"), verifier}});
    const HttpResponse response = co_await HttpClient::send(request, m_lifetime.token());
    if (!guard)
        throw OperationCancelled();
    // No response head means no answer from the server, which is reported as a transport error. An
    // answer with a failure status means that the exchange itself was refused.
    if (!response.headReceived())
        throw AuthError::transport(response.errorString);
    if (!response.isSuccess())
        throw AuthError::auth(AuthErrorCode::tokenExchangeFailed, QStringLiteral("Token exchange failed"));

    const TokenResponse tokens = TokenResponse::fromJson(response.body);
    const QJsonObject claims = IdentityClaims::decodeJwtPayload(tokens.id_token);
    const QJsonValue nonce = claims.value(QStringLiteral("nonce"));
    // The nonce ties the ID token to this attempt. It is compared before anything is stored, so a
    // token issued for another sign-in leaves the present session untouched.
    if (!nonce.isString() || nonce.toString() != expectedNonce) {
        throw AuthError::auth(AuthErrorCode::nonceMismatch, QStringLiteral("Nonce missing or mismatched in id_token"));
    }
    // Binding would refuse such a subject and keep the previous account: the new user's tokens
    // would then work on that account's local data.
    const auto sub = IdentityClaims::nonEmptyText(claims, QStringLiteral("sub"));
    if (!sub || !AccountScope::isUsableSegment(sub->trimmed()))
        throw AuthError::auth(AuthErrorCode::undecodableToken);
    // Reached only when all checks have passed. Storing earlier would replace the previous user's
    // tokens even when the new ones are then refused.
    storeTokens(tokens);
    bindAccountScope(tokens.id_token);
}

HttpRequest AuthCore::tokenRequest(const QueryItems::Items &form) const
{
    HttpRequest request{.method = "POST",
                        .url = QUrl(identityPoolBase(m_configuration.cognitoDomain) + QStringLiteral("/oauth2/token"),
                                    QUrl::StrictMode),
                        .timeout = std::chrono::seconds(60)};
    // An empty domain yields a URL without a host, so the host is tested as well as validity. Both
    // the code exchange and the refresh get their configuration error from here.
    if (!request.url.isValid() || request.url.host().isEmpty())
        throw AuthError::configuration(QStringLiteral("COGNITO_DOMAIN does not form a valid URL"));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.body = QueryItems::encode(form); // a form body, no authorization header
    return request;
}

// --- Web hand-off and the callback ---------------------------------------------------------------

QCoro::Task<void> AuthCore::signInViaWeb()
{
    QPointer<AuthCore> guard(this);
    if (m_assertSchemeOwnership) {
        // An exception from this check ends the attempt before a waiting hand-off is replaced.
        co_await m_assertSchemeOwnership();
        if (!guard)
            throw OperationCancelled();
    }
    const AttemptValues attempt = makeAttemptValues();
    if (m_configuration.webBaseURL.isEmpty()) {
        throw AuthError::auth(AuthErrorCode::webBaseUrlMissing,
                              QStringLiteral("WEB_BASE_URL not configured for this build"));
    }
    const auto launchURL = WebHandoffURL::make(m_configuration.webBaseURL, attempt.state, attempt.challenge,
                                               attempt.nonce, handoffScheme());
    if (!launchURL)
        throw AuthError::auth(AuthErrorCode::launchUrlInvalid);

    // There is one slot, so a new attempt ends the one that waits. This comes after the URL has
    // been built, so that a configuration error does not cancel a hand-off that could still
    // succeed.
    if (m_pendingHandoff) {
        PendingHandoff superseded = std::move(*m_pendingHandoff);
        // The slot is emptied before the old waiter is completed, so whatever runs as a result
        // does not find the superseded attempt there.
        m_pendingHandoff.reset();
        superseded.continuation.complete(
            {authError(AuthErrorCode::superseded, QStringLiteral("Superseded by a new sign-in attempt"))});
    }
    Completion<Outcome> continuation;
    // The verifier and nonce wait here for handleCallback(), and the creation time lets it refuse
    // a callback that comes too late. The copy of continuation stored here and the local one share
    // one outcome.
    m_pendingHandoff
        = PendingHandoff{attempt.state, attempt.nonce, attempt.verifier, Clock::shared().now(), continuation};
    // Whether a browser opened is not known for sure; without one the time limit ends the attempt,
    // and meanwhile the link can be opened by hand.
    scheduleTimeout(attempt.state);
    // Unlike signIn(), a failed opener does not throw: the attempt stays registered and
    // signInPageNotOpened passes the link on.
    if (!m_openExternalURL || !m_openExternalURL(*launchURL)) {
        qCCritical(Log::auth, "signInViaWeb: the browser could not be opened");
        reportSignInPageNotOpened(
            *launchURL, m_openExternalURL ? SignInPageFailure::openerFailed : SignInPageFailure::openerMissing);
    }

    // handleCallback() and runHandoffExchange() do the remaining work, including the signed-in
    // flag. No member is used after this wait, so no check of the service is needed.
    const Outcome outcome = co_await continuation.wait();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
}

void AuthCore::scheduleTimeout(const QString &state)
{
    const auto limit = std::chrono::milliseconds(static_cast<qint64>(handoffTimeout * 1000));
    // The lambda captures nothing and takes its values as parameters: a coroutine copies
    // parameters into its frame, while captures would die with the temporary lambda object at the
    // end of this statement.
    detach(
        // The service's lifetime ends the wait, so a destroyed service leaves no sleeper behind.
        [](QPointer<AuthCore> self, QString state, std::chrono::milliseconds limit,
           CancellationToken lifetime) -> QCoro::Task<void> {
            co_await Clock::shared().sleep(limit, lifetime);
            if (!self)
                co_return;
            // One timer serves both kinds of attempt. Their states are random, so at most one call
            // finds a match, and after a finished attempt neither does.
            self->expireHandoff(state);
            self->expireInteractive(state);
        }(QPointer<AuthCore>(this), state, limit, m_lifetime.token()),
        "AuthService.signInTimeout");
}

void AuthCore::expireHandoff(const QString &state)
{
    if (!m_pendingHandoff || m_pendingHandoff->state != state)
        return; // finished or superseded already
    // Moved out and the slot cleared before completing, so a callback that comes now is rejected
    // as having no pending hand-off.
    PendingHandoff expired = std::move(*m_pendingHandoff);
    m_pendingHandoff.reset();
    expired.continuation.complete(
        {authError(AuthErrorCode::timedOut, QStringLiteral("Sign-in timed out. Try again."))});
}

void AuthCore::expireInteractive(const QString &state)
{
    const auto it = m_pendingInteractive.constFind(state);
    if (it == m_pendingInteractive.constEnd())
        return;
    // Copied before erase(), which destroys the map's own value and makes the iterator invalid.
    const Completion<CallbackOutcome> expired = it.value();
    m_pendingInteractive.erase(it);
    expired.complete({QUrl(), authError(AuthErrorCode::timedOut, QStringLiteral("Sign-in timed out. Try again."))});
}

void AuthCore::handleCallback(const QUrl &url)
{
    // URLs are sorted in a fixed order: scheme and host, then browser sign-ins by state, then
    // errors, then codes for the web hand-off. A URL that is rejected leaves the waiting attempts
    // as they are.
    if (url.scheme().isEmpty() || url.scheme() != callbackScheme()) {
        qCCritical(Log::auth, "Ignoring URL with wrong scheme/host");
        return;
    }
    if (!url.isValid() || url.host() != QLatin1String("auth")) {
        qCCritical(Log::auth, "Ignoring URL with wrong scheme/host");
        return;
    }
    const auto state = QueryItems::firstValue(url, QStringLiteral("state"));

    // A sign-in in the browser waits for the callback of its own state, whatever it carries.
    if (state) {
        if (const auto it = m_pendingInteractive.constFind(*state); it != m_pendingInteractive.constEnd()) {
            const Completion<CallbackOutcome> waiting = it.value();
            m_pendingInteractive.erase(it);
            // The URL is passed on unread, errors included; completeInteractiveSignIn() interprets
            // it in the waiting frame.
            waiting.complete({url, nullptr});
            return;
        }
    }

    if (const auto error = QueryItems::firstValue(url, QStringLiteral("error"))) {
        // With no hand-off waiting, an error has nobody to go to and is dropped without a log
        // entry.
        if (!m_pendingHandoff)
            return;
        // Any page can open the scheme: an error ends the hand-off only with the hand-off's state.
        if (!state || *state != m_pendingHandoff->state) {
            qCCritical(Log::auth, "Rejected callback with state mismatch — possible hijack attempt");
            return;
        }
        PendingHandoff failed = std::move(*m_pendingHandoff);
        m_pendingHandoff.reset();
        if (const auto ssoError = SSOAuth::fromCallback(url)) {
            failed.continuation.complete({std::make_exception_ptr(AuthError::organisation(*ssoError))});
        } else {
            failed.continuation.complete(
                {authError(AuthErrorCode::signInRequired, QStringLiteral("Sign-in required: ") + *error)});
        }
        return;
    }

    const auto code = QueryItems::firstValue(url, QStringLiteral("code"));
    if (!code || !state) {
        qCCritical(Log::auth, "Rejected callback missing code or state");
        return;
    }
    // The first accepted callback empties the slot, so a second copy of the same URL ends here and
    // the code is exchanged only once.
    if (!m_pendingHandoff) {
        qCCritical(Log::auth, "Rejected callback with no pending handoff");
        return;
    }
    if (*state != m_pendingHandoff->state) {
        // The hand-off keeps waiting: the genuine callback may still come.
        qCCritical(Log::auth, "Rejected callback with state mismatch — possible hijack attempt");
        return;
    }
    PendingHandoff pending = std::move(*m_pendingHandoff);
    m_pendingHandoff.reset();
    // The timer may not have run yet although the time is up, so the age is measured again. An age
    // exactly at the limit is still accepted.
    if (pending.createdAt.msecsTo(Clock::shared().now()) > static_cast<qint64>(handoffTimeout * 1000)) {
        pending.continuation.complete(
            {authError(AuthErrorCode::callbackAfterTimeout, QStringLiteral("Sign-in callback arrived after timeout"))});
        return;
    }
    // This is a plain function that cannot wait, so the exchange runs detached and its result
    // reaches signInViaWeb() through the continuation.
    detach(runHandoffExchange(QPointer<AuthCore>(this), *code, pending.verifier, pending.nonce, pending.continuation),
           "AuthService.handoffExchange");
}

QCoro::Task<void> AuthCore::runHandoffExchange(QPointer<AuthCore> self, QString code, QString verifier, QString nonce,
                                               Completion<Outcome> continuation)
{
    // Both branches lead to the complete() at the end. The slot is already empty, so the time
    // limit can no longer find this attempt, and a path that skipped that call would leave
    // signInViaWeb() waiting for ever.
    std::exception_ptr failure;
    if (!self) {
        failure = std::make_exception_ptr(OperationCancelled());
    } else {
        try {
            co_await self->exchangeCode(code, verifier, nonce);
        } catch (...) {
            failure = std::current_exception();
        }
        // Set before the waiter is completed, so a resumed caller already sees the signed-in
        // state. self is tested again because the service may have gone during the exchange.
        if (self && !failure)
            self->setSignedIn(true);
    }
    continuation.complete({failure});
}

// --- Refresh and the token interface ---------------------------------------------------------

QCoro::Task<void> AuthCore::refreshIfNeeded()
{
    const auto storedExpiry = m_keychain.read(expiresAtKey);
    const std::optional<double> expiresAt = storedExpiry ? parseExpiresAt(*storedExpiry) : std::nullopt;
    const double now = nowSeconds();
    // Renewal begins refreshMarginSeconds early, so that a token does not run out on its way to
    // the backend. A missing or unreadable expiry always goes on to the refresh.
    if (expiresAt && *expiresAt > now + refreshMarginSeconds) {
        qCWarning(Log::auth, "refresh: token still good, %fs left", *expiresAt - now);
        co_return;
    }
    // Without a stored expiry there is no session to count down from: saying "-1.8e9s left" would
    // read as an expiry.
    const QByteArray state = expiresAt
        ? QStringLiteral("token expired (%1s left)").arg(*expiresAt - now, 0, 'f', 6).toUtf8()
        : QByteArrayLiteral("no stored token expiry");
    const KeychainStore::ReadState refreshToken = m_keychain.readState(refreshTokenKey);
    // Without a refresh token the method returns normally, and callers go on with whatever is
    // stored. An unavailable keychain throws instead, because it does not tell whether a token
    // exists; neither case signs the user out.
    switch (refreshToken.kind) {
    case KeychainStore::ReadState::Kind::notFound:
        if (!storedExpiry)
            qCWarning(Log::auth,
                      "refresh: no stored token expiry and no refresh_token — signed out, nothing to refresh");
        else
            qCWarning(Log::auth, "refresh: %s and no refresh_token in keychain — user must re-auth", state.constData());
        co_return;
    case KeychainStore::ReadState::Kind::unavailable:
        qCCritical(Log::auth, "refresh: %s but keychain is unavailable — transient, keeping session",
                   state.constData());
        throw AuthError::auth(AuthErrorCode::keychainUnavailable, QStringLiteral("Keychain unavailable"));
    case KeychainStore::ReadState::Kind::found:
        break;
    }
    qCWarning(Log::auth, "refresh: %s, refreshing…", state.constData());
    co_await joinOrStartRefresh(refreshToken.value);
}

QCoro::Task<void> AuthCore::joinOrStartRefresh(QString refreshToken)
{
    // One refresh in flight for every caller: later callers wait for the same outcome.
    std::shared_ptr<RefreshFlight> flight = m_refreshTask;
    if (!flight) {
        flight = std::make_shared<RefreshFlight>();
        // Published before the coroutine starts: a QCoro task runs at once up to its first
        // suspension, and if it ended there, storing it afterwards would leave a finished flight
        // in the slot, whose old outcome later callers would get.
        m_refreshTask = flight;
        detach(runRefresh(QPointer<AuthCore>(this), refreshToken, flight), "AuthService.refresh");
    }
    // The local shared pointer keeps the flight alive for this caller after runRefresh() has
    // cleared the slot. A failure is rethrown to each caller that joined.
    const Outcome outcome = co_await flight->done.wait();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
}

QCoro::Task<void> AuthCore::runRefresh(QPointer<AuthCore> self, QString refreshToken,
                                       std::shared_ptr<RefreshFlight> flight)
{
    std::exception_ptr failure;
    if (!self) {
        failure = std::make_exception_ptr(OperationCancelled());
    } else {
        try {
            co_await self->refreshAccessToken(refreshToken);
        } catch (...) {
            failure = std::current_exception();
        }
        // Cleared before the waiters are completed, so that one which tries again starts a new
        // request instead of joining the finished one. The comparison keeps it from clearing a
        // different flight.
        if (self && self->m_refreshTask == flight)
            self->m_refreshTask.reset();
    }
    // Reached after success, after failure and when the service is gone, since the callers in
    // joinOrStartRefresh() have no time limit of their own.
    flight->done.complete({failure});
}

QCoro::Task<void> AuthCore::refreshAccessToken(QString refreshToken)
{
    QPointer<AuthCore> guard(this);
    const HttpRequest request = tokenRequest({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                                              {QStringLiteral("client_id"), m_configuration.clientId},
                                              {QStringLiteral("refresh_token"), refreshToken}});
    const HttpResponse response = co_await HttpClient::send(request, m_lifetime.token());
    if (!guard)
        throw OperationCancelled();
    // A network failure leaves by this throw with the stored tokens untouched, so being offline
    // does not end the session.
    if (!response.headReceived())
        throw AuthError::transport(response.errorString);

    if (response.isSuccess()) {
        qCWarning(Log::auth, "refresh: HTTP 200 — got new access+id tokens");
        // A rotating server invalidates the old refresh token; one that does not rotate sends none.
        const TokenResponse tokens = TokenResponse::fromJson(response.body);
        // No nonce is checked here, since a refresh request sends none. The tokens are stored
        // before the account is bound and the flag is emitted.
        storeTokens(tokens);
        bindAccountScope(tokens.id_token);
        setSignedIn(true);
        co_return;
    }

    // Never the body, at any level: servers echo the request, refresh token included.
    qCCritical(Log::auth, "refresh: HTTP %d error=%s", response.status,
               qUtf8Printable(oauthErrorCode(response.body).value_or(QStringLiteral("<none>"))));
    // Only a final refusal ends the session. After a 503, or a 400 with another error code, the
    // tokens stay and a later call can try again.
    if (isDefinitiveRefreshRejection(response.status, response.body)) {
        // The notice is set before setSignedIn(false), so a sign-in screen opened by that signal
        // can already show the reason.
        if (const auto ssoError = ssoRefreshRejection(response.body); ssoError && SSOAuth::endsSession(*ssoError))
            SignInNotice::setMessage(SSOAuth::errorDescription(*ssoError));
        qCWarning(Log::auth, "refresh: 400 invalid_grant — clearing keychain, forcing re-auth");
        // Unlike signOut(), this leaves the account scope bound and does not run the sign-out
        // hook.
        m_keychain.deleteAll();
        Analytics::shared().reset();
        setSignedIn(false);
    }
    // Thrown for final and passing refusals alike; callers learn of an ended session from the
    // flag, not from this error.
    throw AuthError::auth(AuthErrorCode::refreshFailed, QStringLiteral("Refresh failed"));
}

QCoro::Task<bool> AuthCore::forceRefresh()
{
    // Ignores the stored expiry, for a token the backend refuses although it still looks current
    // here. It joins a running refresh if there is one, and reports any failure as false instead
    // of throwing.
    const auto refreshToken = m_keychain.read(refreshTokenKey);
    if (!refreshToken)
        co_return false;
    bool refreshed = true;
    try {
        co_await joinOrStartRefresh(*refreshToken);
    } catch (...) {
        refreshed = false;
    }
    co_return refreshed;
}

QCoro::Task<std::optional<QString>> AuthCore::validToken(QString key)
{
    QPointer<AuthCore> guard(this);
    try {
        co_await refreshIfNeeded();
    } catch (...) {
        // The old token, if any: the backend's refusal leads the caller to forceRefresh().
    }
    if (!guard)
        co_return std::nullopt;
    // Read after the refresh, so a renewed token is the one returned. After a failed refresh this
    // may be an expired token, or none.
    co_return m_keychain.read(key);
}

QCoro::Task<std::optional<QString>> AuthCore::validIdToken()
{
    // Passes on the task of validToken() without a frame of its own. The key is taken by value
    // there, so it lives as long as that coroutine.
    return validToken(idTokenKey);
}

QCoro::Task<std::optional<QString>> AuthCore::validAccessToken()
{
    return validToken(accessTokenKey);
}

std::optional<QString> AuthCore::readKeychainItem(const QString &name)
{
    return m_keychain.read(name);
}

std::optional<QString> AuthCore::emailCached()
{
    return AuthCore::currentEmail();
}

void AuthCore::markSessionExpired()
{
    // Changes only the analytics identity and the flag: the stored tokens and the bound account
    // remain.
    Analytics::shared().reset();
    setSignedIn(false);
}

// --- Pure rules ------------------------------------------------------------------------------

QString AuthCore::identityPoolBase(const QString &cognitoDomain)
{
    if (cognitoDomain.startsWith(QLatin1String("http://"))) {
        const QUrl url(cognitoDomain, QUrl::StrictMode);
        const QString host = url.host();
        if (url.isValid() && (host == QLatin1String("localhost") || isLoopbackAddress(host))) {
            QString base = cognitoDomain;
            while (base.endsWith(QLatin1Char('/')))
                base.chop(1);
            return base;
        }
    }
    return QStringLiteral("https://") + cognitoDomain;
}

QUrl AuthCore::authorizeURL(const QString &cognitoDomain, const QString &clientId, const QString &redirectURI,
                            const QString &challenge, const QString &state, const QString &nonce,
                            const std::optional<QString> &identityProvider)
{
    const QUrl endpoint(identityPoolBase(cognitoDomain) + QStringLiteral("/oauth2/authorize"), QUrl::StrictMode);
    // An empty URL is the failure signal, and signIn() tests for it with isValid().
    if (!endpoint.isValid() || endpoint.host().isEmpty())
        return {};
    QueryItems::Items items = {
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), QStringLiteral("openid email profile")},
        {QStringLiteral("redirect_uri"), redirectURI},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("state"), state},
        {QStringLiteral("nonce"), nonce},
    };
    // An empty name counts as none, so the parameter is left out instead of being sent without a
    // value.
    if (identityProvider && !identityProvider->isEmpty())
        items.append({QStringLiteral("identity_provider"), *identityProvider});
    return QueryItems::withQuery(endpoint, items);
}

QUrl AuthCore::authorizeURL(const QString &cognitoDomain, const QString &clientId, const QString &redirectURI,
                            const QString &challenge, const QString &state, const QString &nonce, bool pinToGoogle)
{
    return authorizeURL(cognitoDomain, clientId, redirectURI, challenge, state, nonce,
                        pinToGoogle ? std::optional<QString>(QStringLiteral("Google")) : std::nullopt);
}

bool AuthCore::isDefinitiveRefreshRejection(int status, const QByteArray &body)
{
    if (status < 400 || status > 499)
        return false;
    // An organisation error that ends the session is final with any status from 400 to 499.
    // Otherwise only a 400 whose "error" is exactly "invalid_grant" counts: a 401, a 429 or a body
    // that is not JSON gives false, and the tokens are kept.
    if (const auto ssoError = ssoRefreshRejection(body); ssoError && SSOAuth::endsSession(*ssoError))
        return true;
    if (status != 400)
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return false;
    const QJsonValue error = document.object().value(QStringLiteral("error"));
    return error.isString() && error.toString() == QLatin1String("invalid_grant");
}

std::optional<SSOAuthError> AuthCore::ssoRefreshRejection(const QByteArray &body)
{
    // Only the first 2048 bytes are classified; an excerpt cut inside a character is no text.
    return SSOAuth::classify(decodeUtf8Strict(body.left(2048)));
}

QString AuthCore::randomURLSafe(int byteCount)
{
    QByteArray bytes(qMax(byteCount, 0), Qt::Uninitialized);
    // The buffer starts uninitialised, so a failed fill must throw: its bytes would not be random,
    // and states, nonces and verifiers rest on them.
    if (!fillSecureRandom(bytes.data(), byteCount))
        throw AuthError::auth(AuthErrorCode::randomSourceFailed,
                              QStringLiteral("Failed to generate secure random bytes"));
    // The URL alphabet without "=" padding lets the value stand in a query without escaping.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString AuthCore::sha256Base64URL(const QString &text)
{
    // This is PKCE's S256 method, as named in authorizeURL(): the hash is taken over the
    // verifier's text, not over the random bytes behind it. 32 digest bytes give 43 characters.
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<double> AuthCore::parseExpiresAt(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QChar first = text.at(0);
    if (first == QLatin1Char(' ') || first == QLatin1Char('\t') || first == QLatin1Char('\n')
        || first == QLatin1Char('\v') || first == QLatin1Char('\f') || first == QLatin1Char('\r')
        || first == QChar(u'\0'))
        return std::nullopt;
    const QByteArray latin = text.toLatin1();
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    // std::from_chars refuses a leading plus sign, so it is stepped over: "+12.5" reads as 12.5.
    // The text is not empty here, so there is a first byte to look at.
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto [rest, error] = std::from_chars(begin, end, value);
    // The whole text must be the number: "12x" stops before the end and gives none. Converting
    // back to compare refuses text that Latin-1 cannot hold, and from_chars ignores the locale, so
    // the decimal sign is always a point.
    if (error != std::errc() || rest != end || QString::fromLatin1(latin) != text)
        return std::nullopt;
    // "nan" and "inf" parse, and neither ever compares as past: the token would never expire.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

QString AuthCore::formatExpiresAt(double secondsSince1970)
{
    // The shortest form that reads back as the same double, so parseExpiresAt() restores the exact
    // value. Whole seconds get a fraction: 4600 is written as "4600.0".
    QString text = QString::number(secondsSince1970, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace quillstead
