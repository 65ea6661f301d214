/*
 * Drives the sign-in service against a local HTTP server in the role of the token endpoint, a test
 * keychain and a clock moved by hand. Page addresses are collected in place of opening a browser,
 * and the tests build the callback from the state in such an address and pass it to
 * handleCallback(). The usual order is signIn(), replyTokens(), handleCallback(), then waiting for
 * the task, because the nonce is known only once the page has been opened. Results are read from
 * the store, the account scope, the analytics sink and the server's requests.
 */
#include "core/Services/Account/AuthCore.h"
#include "core/Chat/Store/ChatCrypto.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthError.h"
#include "core/Services/Account/SSOAuthError.h"
#include "core/Services/Diagnostics/Logger.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/SignInFixtures.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace quillstead;
using namespace std::chrono_literals;
using test::makeJwt;

namespace {

// A scheme check that counts its runs: the count comes in as a parameter, kept by the coroutine's frame,
// not as a capture of a lambda that may be gone before the coroutine ends.
QCoro::Task<void> countedCheck(int &checks)
{
    ++checks;
    co_return;
}

// Waits for the task to end and gives its AuthError, or no value when it succeeded. An exception
// of another type leaves the function and fails the test, so it cannot pass for an expected
// refusal.
std::optional<AuthError> failureOf(QCoro::Task<void> task)
{
    const std::exception_ptr failure = test::waitForFailure(std::move(task));
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const AuthError &error) {
        return error;
    }
}

// Decodes percent escapes in full, so the value can be compared with plain text.
QString queryValue(const QUrl &url, const char *name)
{
    return QUrlQuery(url).queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

class AuthCoreTest : public ::testing::Test
{
public: // rows of case tables arrange the fixture through lambdas
    AuthCoreTest()
    {
        // Answers with whatever replyStatus and replyBody hold when the request comes in, so a
        // test can change the answer between requests. The lock is shared with replyWith(), as the
        // server may call this on another thread.
        server.handle("POST", "/oauth2/token", [this](const httplib::Request &, httplib::Response &response) {
            std::lock_guard lock(replyMutex);
            response.status = replyStatus;
            response.set_content(replyBody.toStdString(), "application/json");
        });
    }

    // What the token endpoint answers from now on.
    void replyWith(int status, const QByteArray &body)
    {
        std::lock_guard lock(replyMutex);
        replyStatus = status;
        replyBody = body;
    }
    AuthConfiguration configuration() const
    {
        AuthConfiguration configuration;
        configuration.cognitoDomain = server.url().toString();
        configuration.clientId = QStringLiteral("client-1");
        // The closing slash is deliberate input: the hand-off test expects the page at /launch
        // with no doubled slash.
        configuration.webBaseURL = QStringLiteral("https://app.example.com/");
        return configuration;
    }

    // Each call builds a new service over the same store, which is how the tests play another
    // launch of the app. Its callbacks refer to the fixture, so the service must not outlive it.
    std::unique_ptr<AuthCore> makeService(std::optional<AuthConfiguration> config = std::nullopt)
    {
        auto service = std::make_unique<AuthCore>(config.value_or(configuration()));
        // Notes the page and reports browserOpens as the outcome. The flag is read at each call,
        // so a test can change it after the service is built.
        service->setOpenExternalURL([this](const QUrl &url) {
            opened << url;
            return browserOpens;
        });
        // Connected after construction, so the state decided at launch is not in the list, only
        // later announcements.
        QObject::connect(service.get(), &AuthCore::isSignedInChanged, [this](bool value) { published << value; });
        return service;
    }

    // Without a nonce the claim is missing altogether, which a browser sign-in refuses and a
    // refresh accepts.
    QString idToken(const QString &sub, const std::optional<QString> &nonce = std::nullopt,
                    const QString &email = QStringLiteral("ann@example.com"))
    {
        QJsonObject claims{{QStringLiteral("sub"), sub},
                           {QStringLiteral("aud"), QStringLiteral("client-1")},
                           {QStringLiteral("email"), email},
                           {QStringLiteral("given_name"), QStringLiteral("Ann")}};
        if (nonce)
            claims.insert(QStringLiteral("nonce"), *nonce);
        return makeJwt(claims);
    }

    // Stores a session as a completed sign-in would, expiring `expiresIn` seconds from now.
    void storeSession(double expiresIn, bool withRefreshToken = true, const QString &sub = QStringLiteral("user-1"))
    {
        env.store->save(QStringLiteral("access-old"), QStringLiteral("access_token"));
        env.store->save(idToken(sub), QStringLiteral("id_token"));
        // Leaving the refresh token out does not remove one stored earlier, so a test that needs
        // none must start without it.
        if (withRefreshToken)
            env.store->save(QStringLiteral("refresh-1"), QStringLiteral("refresh_token"));
        // The service judges both tokens by this item. A negative expiresIn gives a session that
        // has already expired.
        env.store->save(AuthCore::formatExpiresAt(env.nowSeconds() + expiresIn), QStringLiteral("expires_at"));
    }

    // Sets up a successful answer with a lifetime of 3600 seconds. Tests leave the refresh token
    // out to check that the stored one is kept.
    void replyTokens(const QString &idToken, bool withRefreshToken = true,
                     const QString &access = QStringLiteral("access-new"))
    {
        QJsonObject reply{{QStringLiteral("access_token"), access},
                          {QStringLiteral("id_token"), idToken},
                          {QStringLiteral("expires_in"), 3600},
                          {QStringLiteral("token_type"), QStringLiteral("Bearer")}};
        if (withRefreshToken)
            reply.insert(QStringLiteral("refresh_token"), QStringLiteral("refresh-new"));
        replyWith(200, QJsonDocument(reply).toJson());
    }

    int tokenRequests() { return server.count("POST", "/oauth2/token"); }
    // Needs at least one request before it, since back() on an empty list is undefined.
    QUrlQuery lastForm() { return QUrlQuery(QString::fromStdString(server.requests().back().body)); }
    std::optional<QString> stored(const char *key) { return env.store->read(QString::fromLatin1(key)); }

    // The callback the browser would deliver for the last opened page.
    QUrl callbackFor(const QUrl &page, const QString &code = QStringLiteral("code-1"))
    {
        // The state is copied from the page, so the callback belongs to that very attempt.
        return QUrl(QStringLiteral("quillstead://auth?code=%1&state=%2").arg(code, queryValue(page, "state")));
    }

    test::SignInEnvironment env;
    test::LoopbackServer server;
    QList<QUrl> opened;
    QList<bool> published;
    bool browserOpens = true;
    std::mutex replyMutex;
    // Requests fail until a test sets an answer, so an unexpected one cannot pass for a success.
    int replyStatus = 500;
    QByteArray replyBody;
};

// --- Launch state ----------------------------------------------------------------------------

TEST_F(AuthCoreTest, LaunchDecidesSignedInFromTheStoredTokens)
{
    struct Row
    {
        const char *name;
        std::function<void(AuthCoreTest &)> arrange;
        bool signedIn;
    };
    // Either a refresh token or an unexpired identity token is enough to count as signed in. So is
    // a keychain that cannot be read, since a failed read does not show that the session is gone.
    const std::vector<Row> rows = {
        {"no tokens", [](AuthCoreTest &) {}, false},
        {"expired identity token with refresh token", [](AuthCoreTest &t) { t.storeSession(-10); }, true},
        {"valid identity token without refresh token", [](AuthCoreTest &t) { t.storeSession(100, false); }, true},
        {"expired identity token without refresh token", [](AuthCoreTest &t) { t.storeSession(-10, false); }, false},
        {"keychain unavailable", [](AuthCoreTest &t) { t.env.keychain.setReadFailure(false, -25308); }, true},
    };
    for (const Row &row : rows) {
        // Clears the items, the cached values and the read failure that the row before may have
        // left.
        env.store->deleteAll();
        env.relaunchStore();
        env.keychain.setReadFailure(false, 0);
        row.arrange(*this);
        // Drops the values cached while arranging, so the new service has to read the keychain
        // itself.
        env.relaunchStore();
        EXPECT_EQ(makeService()->isSignedIn(), row.signedIn) << row.name;
    }
}

// An expired token still tells whose session it is: account, email, first name and subject come
// from it, while currentIdToken() withholds the token itself.
TEST_F(AuthCoreTest, LaunchBindsTheAccountOfAnExpiredStoredToken)
{
    storeSession(-10, true, QStringLiteral("user-7"));
    const auto service = makeService();
    EXPECT_EQ(AccountScope::currentId(), QStringLiteral("user-7"));
    EXPECT_EQ(AuthTokenProviding::registered(), service.get());
    EXPECT_EQ(service->currentEmail(), QStringLiteral("ann@example.com"));
    EXPECT_EQ(service->currentFirstName(), QStringLiteral("Ann"));
    EXPECT_EQ(service->currentSub(), QStringLiteral("user-7"));
    EXPECT_FALSE(service->currentIdToken());
}

TEST_F(AuthCoreTest, CurrentTokensNeedAnExpiryStrictlyLater)
{
    const auto service = makeService();
    env.store->save(idToken(QStringLiteral("u")), QStringLiteral("id_token"));
    env.store->save(QStringLiteral("acc"), QStringLiteral("access_token"));
    EXPECT_FALSE(service->currentIdToken()) << "no expiry";
    const double now = env.nowSeconds();
    // An expiry equal to the present moment is already too late. The leading blank spoils the
    // value as a whole, although the number behind it lies 100 seconds ahead.
    const std::vector<std::tuple<const char *, QString, bool>> rows = {
        {"now", AuthCore::formatExpiresAt(now), false},
        {"not a number", QStringLiteral("tomorrow"), false},
        {"leading blank", QStringLiteral(" ") + AuthCore::formatExpiresAt(now + 100), false},
        {"one second later", AuthCore::formatExpiresAt(now + 1), true},
    };
    // The same service serves all rows, so the expiry has to be read at each call and not
    // remembered from construction.
    for (const auto &[name, expiry, valid] : rows) {
        env.store->save(expiry, QStringLiteral("expires_at"));
        EXPECT_EQ(service->currentIdToken().has_value(), valid) << name;
        EXPECT_EQ(service->currentAccessToken().has_value(), valid) << name;
    }
    // An empty subject counts as none, since it could not name an account.
    env.store->save(makeJwt({{QStringLiteral("sub"), QString()}}), QStringLiteral("id_token"));
    EXPECT_FALSE(service->currentSub());
}

// --- Interactive sign-in in the browser -------------------------------------------------------

TEST_F(AuthCoreTest, InteractiveSignInExchangesTheCodeAndBindsTheAccount)
{
    const auto service = makeService();
    // The task runs until the page is opened before signIn() returns, so the page can be read at
    // once. The task itself is awaited only after the callback.
    auto signIn = service->signIn(std::optional<QString>(QStringLiteral("Google")));
    ASSERT_EQ(opened.size(), 1);
    const QUrl page = opened.first();
    EXPECT_EQ(page.path(), QStringLiteral("/oauth2/authorize"));
    EXPECT_EQ(queryValue(page, "identity_provider"), QStringLiteral("Google"));
    EXPECT_EQ(queryValue(page, "state").size(), 22);
    // A SHA-256 digest of 32 bytes comes to 43 base64url characters without padding.
    EXPECT_EQ(queryValue(page, "code_challenge").size(), 43);

    // Must be set before the callback, which sets off the token request, and must carry the nonce
    // of this page, or the sign-in ends with -4.
    replyTokens(idToken(QStringLiteral("user-9"), queryValue(page, "nonce")));
    service->handleCallback(callbackFor(page));
    EXPECT_FALSE(failureOf(std::move(signIn)));

    const QUrlQuery form = lastForm();
    // Compared as a list, so a missing, additional or reordered field fails.
    const QStringList fields = {"grant_type", "client_id", "code", "redirect_uri", "code_verifier"};
    QStringList names;
    for (const auto &[name, value] : form.queryItems())
        names << name;
    EXPECT_EQ(names, fields);
    EXPECT_EQ(form.queryItemValue("grant_type"), QStringLiteral("authorization_code"));
    EXPECT_EQ(form.queryItemValue("code"), QStringLiteral("code-1"));
    EXPECT_EQ(form.queryItemValue("redirect_uri", QUrl::FullyDecoded), QStringLiteral("quillstead://auth"));
    // The page carried only the hash and the verifier follows here, so hashing it must give the
    // same challenge. This ties the code exchange to the attempt that opened the page.
    EXPECT_EQ(AuthCore::sha256Base64URL(form.queryItemValue("code_verifier")), queryValue(page, "code_challenge"));
    EXPECT_EQ(server.requests().back().header("Content-Type"), "application/x-www-form-urlencoded");

    EXPECT_EQ(stored("access_token"), QStringLiteral("access-new"));
    EXPECT_EQ(stored("refresh_token"), QStringLiteral("refresh-new"));
    // The test clock stands still between the steps, so the expiry is exactly the present time
    // plus the 3600 seconds of the reply.
    EXPECT_EQ(AuthCore::parseExpiresAt(*stored("expires_at")), env.nowSeconds() + 3600);
    EXPECT_EQ(AccountScope::currentId(), QStringLiteral("user-9"));
    EXPECT_EQ(env.sink->calls(), QStringList{QStringLiteral("identify:user-9")});
    EXPECT_EQ(env.sink->lastProperties.value(QStringLiteral("first_name")).toString(), QStringLiteral("Ann"));
    EXPECT_TRUE(service->isSignedIn());
}

// Wherever the sign-in fails, it must leave no token stored and no account bound.
TEST_F(AuthCoreTest, InteractiveCallbackFailures)
{
    struct Row
    {
        const char *name;
        std::function<void(AuthCoreTest &, const QUrl &page)> reply; // arranges the token endpoint
        std::function<QUrl(const QUrl &page)> callback;
        int code; // "Auth" code, or 0 for an organisation error
        std::optional<SSOAuthError> sso;
    };
    // Gives back a function and not an address, because the state exists only after signIn() has
    // opened the page.
    const auto withState = [](const char *query) {
        return [query](const QUrl &page) {
            return QUrl(
                QStringLiteral("quillstead://auth?%1&state=%2").arg(QLatin1String(query), queryValue(page, "state")));
        };
    };
    const auto noReply = [](AuthCoreTest &, const QUrl &) {};
    // The codes tell the steps apart: -2 is an error in the callback, -3 a refusal by the token
    // endpoint, -4 a nonce that is missing or belongs to another attempt, and -5 a token without
    // the expected pieces.
    const std::vector<Row> rows = {
        {"organisation error wins over the code", noReply,
         withState("code=c&error=server_error&error_description=SSO_REQUIRED"), 0, SSOAuthError::ssoRequired},
        {"error without code", noReply, withState("error=access_denied"), -2, std::nullopt},
        {"token endpoint refuses",
         [](AuthCoreTest &t, const QUrl &) { t.replyWith(400, R"({"error":"invalid_grant"})"); }, withState("code=c"),
         -3, std::nullopt},
        {"identity token without nonce", [](AuthCoreTest &t, const QUrl &) { t.replyTokens(t.idToken("u")); },
         withState("code=c"), -4, std::nullopt},
        {"identity token of another attempt",
         [](AuthCoreTest &t, const QUrl &) { t.replyTokens(t.idToken("u", QStringLiteral("x"))); }, withState("code=c"),
         -4, std::nullopt},
        {"identity token of two pieces", [](AuthCoreTest &t, const QUrl &) { t.replyTokens(QStringLiteral("a.b")); },
         withState("code=c"), -5, std::nullopt},
    };
    for (const Row &row : rows) {
        const auto service = makeService();
        auto signIn = service->signIn();
        // Pages pile up over the rows, so the last one belongs to this row.
        const QUrl page = opened.last();
        row.reply(*this, page);
        service->handleCallback(row.callback(page));
        const auto failure = failureOf(std::move(signIn));
        ASSERT_TRUE(failure) << row.name;
        EXPECT_EQ(failure->code(), row.code) << row.name;
        EXPECT_EQ(failure->ssoError(), row.sso) << row.name;
        EXPECT_FALSE(stored("access_token")) << row.name;
        EXPECT_FALSE(AccountScope::currentId()) << row.name;
    }
}

// If the missing field wiped the stored refresh token, the next refresh would have nothing to
// send.
TEST_F(AuthCoreTest, AReplyWithoutRefreshTokenKeepsTheStoredOne)
{
    storeSession(-10);
    const auto service = makeService();
    auto signIn = service->signIn();
    replyTokens(idToken(QStringLiteral("user-1"), queryValue(opened.last(), "nonce")), false);
    service->handleCallback(callbackFor(opened.last()));
    EXPECT_FALSE(failureOf(std::move(signIn)));
    EXPECT_EQ(stored("refresh_token"), QStringLiteral("refresh-1"));
    EXPECT_EQ(stored("access_token"), QStringLiteral("access-new"));
}

// The subject has to be checked before the first write. Otherwise the store would hold the new
// tokens while the scope still names "user-1".
TEST_F(AuthCoreTest, ASubjectThatCannotNameAnAccountFailsTheSignInAndChangesNothing)
{
    struct Row
    {
        const char *name;
        QString sub;
    };
    const std::vector<Row> rows = {
        {"a path", QStringLiteral("../../etc")},
        {"the parent folder", QStringLiteral("..")},
        {"two segments", QStringLiteral("a/b")},
        {"empty", QString()},
    };
    for (const Row &row : rows) {
        // Puts the full earlier session back, so the checks below can tell "unchanged" from
        // "emptied".
        storeSession(3000);
        const auto service = makeService(); // binds the stored account "user-1"
        ASSERT_EQ(AccountScope::currentId(), QStringLiteral("user-1")) << row.name;
        auto signIn = service->signIn();
        replyTokens(idToken(row.sub, queryValue(opened.last(), "nonce")));
        service->handleCallback(callbackFor(opened.last()));
        const auto failure = failureOf(std::move(signIn));
        ASSERT_TRUE(failure) << row.name;
        EXPECT_EQ(failure->code(), -6) << row.name;
        EXPECT_EQ(stored("access_token"), QStringLiteral("access-old")) << row.name;
        EXPECT_EQ(stored("refresh_token"), QStringLiteral("refresh-1")) << row.name;
        EXPECT_EQ(stored("id_token"), idToken(QStringLiteral("user-1"))) << row.name;
        EXPECT_EQ(AccountScope::currentId(), QStringLiteral("user-1")) << row.name;
        EXPECT_TRUE(service->isSignedIn()) << row.name << ": the earlier session stays as it was";
    }
}

TEST_F(AuthCoreTest, CallbacksReachOnlyTheAttemptOfTheirState)
{
    const auto service = makeService();
    auto signIn = service->signIn();
    const QUrl page = opened.last();
    QString wrongCase = queryValue(page, "state");
    const qsizetype letter = wrongCase.indexOf(QRegularExpression(QStringLiteral("[A-Za-z]")));
    // Turns the case of a single letter, which gives a state that a comparison ignoring case would
    // accept.
    wrongCase[letter] = wrongCase[letter].isUpper() ? wrongCase[letter].toLower() : wrongCase[letter].toUpper();
    service->handleCallback(QUrl(QStringLiteral("quillstead://auth?code=c&state=") + wrongCase));
    service->handleCallback(QUrl(QStringLiteral("quillstead://auth?code=c")));
    service->handleCallback(QUrl(QStringLiteral("quillstead://auth?error=access_denied")));
    // Neither a wrong nor a missing state may set off a request. The attempt keeps waiting, as the
    // proper callback below still completes it.
    EXPECT_EQ(tokenRequests(), 0);

    replyTokens(idToken(QStringLiteral("u"), queryValue(page, "nonce")));
    // When the code is given twice the first one counts: "code-1" is sent and "second" is ignored.
    service->handleCallback(QUrl(callbackFor(page).toString() + QStringLiteral("&code=second")));
    EXPECT_FALSE(failureOf(std::move(signIn)));
    EXPECT_EQ(lastForm().queryItemValue("code"), QStringLiteral("code-1"));
}

TEST_F(AuthCoreTest, InteractiveSignInEndsWhenNoBrowserOpensOrNoCallbackComes)
{
    const auto service = makeService();
    // With no browser there is no callback to wait for, so the sign-in fails with -1 and the clock
    // need not move.
    browserOpens = false;
    EXPECT_EQ(failureOf(service->signIn())->code(), -1);

    browserOpens = true;
    auto signIn = service->signIn();
    // Reaches the limit exactly, and 300 seconds are enough for the failure -13. No real time
    // passes.
    env.clock.clock.advance(300s);
    const auto failure = failureOf(std::move(signIn));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), -13);
    EXPECT_EQ(failure->localizedDescription(), QStringLiteral("Sign-in timed out. Try again."));
}

TEST_F(AuthCoreTest, OrganisationSignInRetriesOnceForALinkedAccount)
{
    const auto service = makeService();
    auto signIn = service->signInWithSSO(QStringLiteral("AcmeIdP"));
    // Each attempt has a state of its own, so the error has to be built from the page of the
    // attempt it should reach.
    const auto linked = [&](const QUrl &page) {
        service->handleCallback(
            QUrl(QStringLiteral("quillstead://auth?error=x&error_description=SSO_ACCOUNT_LINKED&state=")
                 + queryValue(page, "state")));
    };
    linked(opened.last());
    // The retry opens its page from within the waiting task, so events have to be processed until
    // it shows up.
    test::processEventsUntil([&] { return opened.size() == 2; });
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(queryValue(opened.last(), "identity_provider"), QStringLiteral("AcmeIdP"));
    // The same error a second time ends the sign-in, and the page count staying at 2 shows that
    // there is no third try.
    linked(opened.last());
    const auto failure = failureOf(std::move(signIn));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->ssoError(), SSOAuthError::accountLinked);
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(AuthCoreTest, PinnedToGoogleAddsTheProviderOnlyWhenSet)
{
    const auto service = makeService();
    auto pinned = service->signIn(true);
    auto unpinned = service->signIn(false);
    EXPECT_EQ(queryValue(opened.at(0), "identity_provider"), QStringLiteral("Google"));
    EXPECT_FALSE(QUrlQuery(opened.at(1)).hasQueryItem(QStringLiteral("identity_provider")));
    // Lets both attempts run into their time limit, so neither is left waiting when the test ends.
    env.clock.clock.advance(300s);
    failureOf(std::move(pinned));
    failureOf(std::move(unpinned));
}

// --- Web hand-off ----------------------------------------------------------------------------

TEST_F(AuthCoreTest, HandoffOpensTheLaunchPageAndCompletesOnItsCallback)
{
    AuthConfiguration debug = configuration();
    // A redirect address with another scheme, to show that the page does not mention it and that
    // callbacks are not accepted through it.
    debug.redirectURI = QStringLiteral("quillstead-debug://auth");
    const auto service = makeService(debug);
    auto signIn = service->signInViaWeb();
    ASSERT_EQ(opened.size(), 1);
    const QUrl page = opened.first();
    EXPECT_EQ(page.toString(QUrl::RemoveQuery), QStringLiteral("https://app.example.com/launch"));
    QStringList names;
    for (const auto &[name, value] : QUrlQuery(page).queryItems())
        names << name;
    EXPECT_EQ(names, (QStringList{"state", "challenge", "nonce"})) << "the core service never sends a scheme";

    // The core service accepts only the "quillstead" scheme, whatever the redirect URI says.
    service->handleCallback(
        QUrl(callbackFor(page).toString().replace(QStringLiteral("quillstead:"), QStringLiteral("quillstead-debug:"))));
    // Scheme and state are right here, but the host is not "auth", and that alone is enough to
    // ignore the callback.
    service->handleCallback(
        QUrl(callbackFor(page).toString().replace(QStringLiteral("//auth"), QStringLiteral("//other"))));
    EXPECT_EQ(tokenRequests(), 0);

    replyTokens(idToken(QStringLiteral("user-3"), queryValue(page, "nonce")));
    service->handleCallback(callbackFor(page));
    EXPECT_FALSE(failureOf(std::move(signIn)));
    EXPECT_TRUE(service->isSignedIn());
    EXPECT_EQ(AccountScope::currentId(), QStringLiteral("user-3"));
    // The page carried only the challenge; the verifier behind it is sent for the first time in
    // the token request.
    EXPECT_EQ(lastForm().queryItemValue("code_verifier").size(), 64);
}

TEST_F(AuthCoreTest, HandoffRefusals)
{
    AuthConfiguration noWeb = configuration();
    noWeb.webBaseURL.clear();
    const auto unconfigured = makeService(noWeb);
    int checks = 0;
    // The count of 1 further down shows that the ownership check runs even though the sign-in then
    // fails for want of a web address.
    unconfigured->setAssertSchemeOwnership([&checks] { return countedCheck(checks); });
    const auto failure = failureOf(unconfigured->signInViaWeb());
    EXPECT_EQ(failure->code(), -10);
    EXPECT_EQ(failure->localizedDescription(), QStringLiteral("WEB_BASE_URL not configured for this build"));
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(opened.isEmpty());

    const auto hijacked = makeService();
    // An error thrown by the check ends the sign-in as it is, before a page opens. The co_return
    // is never reached but makes the lambda a coroutine; without it the throw would leave the call
    // itself and no task would come back.
    hijacked->setAssertSchemeOwnership([]() -> QCoro::Task<void> {
        throw AuthError::auth(-20, QStringLiteral("taken"));
        co_return;
    });
    EXPECT_EQ(failureOf(hijacked->signInViaWeb())->localizedDescription(), QStringLiteral("taken"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(AuthCoreTest, ANewHandoffSupersedesTheWaitingOne)
{
    const auto service = makeService();
    auto first = service->signInViaWeb();
    // The first attempt starts at 0 and the second at 200 seconds. The later step of 150 leads to
    // 350, which is past the first limit of 300 but only 150 into the second attempt.
    env.clock.clock.advance(200s);
    auto second = service->signInViaWeb();
    const auto superseded = failureOf(std::move(first));
    EXPECT_EQ(superseded->code(), -12);
    EXPECT_EQ(superseded->localizedDescription(), QStringLiteral("Superseded by a new sign-in attempt"));

    // The first attempt's time limit passes without touching the second.
    env.clock.clock.advance(150s);
    // Gives a leftover time limit of the first attempt the chance to run, so that any harm to the
    // second would show before its callback.
    QCoreApplication::processEvents();
    replyTokens(idToken(QStringLiteral("u"), queryValue(opened.last(), "nonce")));
    service->handleCallback(callbackFor(opened.last()));
    EXPECT_FALSE(failureOf(std::move(second)));
}

TEST_F(AuthCoreTest, HandoffTimesOutAndLateCallbacksFail)
{
    const auto service = makeService();
    auto timedOut = service->signInViaWeb();
    env.clock.clock.advance(300s);
    EXPECT_EQ(failureOf(std::move(timedOut))->code(), -13);

    // The time-limit task ran late (the computer slept): the callback itself notices.
    auto late = service->signInViaWeb();
    // Sets the time 301 seconds ahead without advance(), which would set off the time limit
    // itself. The callback then has to compare the times and fails with -15, not with the -13
    // above.
    env.clock.clock.setNow(env.clock.clock.now().addSecs(301));
    service->handleCallback(callbackFor(opened.last()));
    const auto failure = failureOf(std::move(late));
    EXPECT_EQ(failure->code(), -15);
    EXPECT_EQ(failure->localizedDescription(), QStringLiteral("Sign-in callback arrived after timeout"));
    // The code of a late callback is never exchanged.
    EXPECT_EQ(tokenRequests(), 0);
}

TEST_F(AuthCoreTest, HandoffErrorCallbacksMustCarryTheWaitingState)
{
    const auto service = makeService();
    auto signIn = service->signInViaWeb();
    const QString state = queryValue(opened.last(), "state");
    // Any page can open the scheme: errors without the attempt's state change nothing.
    service->handleCallback(QUrl(QStringLiteral("quillstead://auth?error=access_denied")));
    service->handleCallback(QUrl(QStringLiteral("quillstead://auth?error=access_denied&state=forged")));
    service->handleCallback(QUrl(QStringLiteral("quillstead://auth?code=c&state=forged")));
    service->handleCallback(QUrl(QStringLiteral("quillstead://auth?code=c")));
    QCoreApplication::processEvents();

    // The same error with the waiting state does end the attempt, and its text becomes part of the
    // message.
    service->handleCallback(QUrl(QStringLiteral("quillstead://auth?error=access_denied&state=") + state));
    const auto failure = failureOf(std::move(signIn));
    EXPECT_EQ(failure->code(), -14);
    EXPECT_EQ(failure->localizedDescription(), QStringLiteral("Sign-in required: access_denied"));

    // A known organisation code in the description takes the place of the general failure -14.
    auto organisation = service->signInViaWeb();
    service->handleCallback(QUrl(QStringLiteral("quillstead://auth?error=x&error_description=SSO_REQUIRED&state=")
                                 + queryValue(opened.last(), "state")));
    EXPECT_EQ(failureOf(std::move(organisation))->ssoError(), SSOAuthError::ssoRequired);
    EXPECT_EQ(tokenRequests(), 0);
}

// --- Refresh and the token interface ---------------------------------------------------------

TEST_F(AuthCoreTest, RefreshIsSentOnlyWithinTheMargin)
{
    const auto service = makeService();
    // The margin is 60 seconds: with 61 left the stored token is returned and nothing is sent,
    // with 60 left a refresh is due.
    storeSession(61);
    EXPECT_EQ(QCoro::waitFor(service->validIdToken()), idToken(QStringLiteral("user-1")));
    EXPECT_EQ(tokenRequests(), 0);

    storeSession(60);
    replyTokens(idToken(QStringLiteral("user-1")));
    QCoro::waitFor(service->validIdToken());
    EXPECT_EQ(tokenRequests(), 1);
    const QUrlQuery form = lastForm();
    EXPECT_EQ(form.queryItemValue("grant_type"), QStringLiteral("refresh_token"));
    EXPECT_EQ(form.queryItemValue("client_id"), QStringLiteral("client-1"));
    EXPECT_EQ(form.queryItemValue("refresh_token"), QStringLiteral("refresh-1"));

    // A missing expiry counts as due, so the next call refreshes too and the count goes to 2.
    env.store->deleteItem(QStringLiteral("expires_at"));
    replyTokens(idToken(QStringLiteral("user-1")));
    QCoro::waitFor(service->validAccessToken());
    EXPECT_EQ(tokenRequests(), 2);
}

TEST_F(AuthCoreTest, TenConcurrentCallersShareOneRefresh)
{
    storeSession(-5);
    const auto service = makeService();
    // The other email makes this token differ from the stored one, so a caller handed the old
    // token would fail the comparison.
    const QString fresh = idToken(QStringLiteral("user-1"), std::nullopt, QStringLiteral("new@example.com"));
    replyTokens(fresh, false);
    std::vector<QCoro::Task<std::optional<QString>>> callers;
    // The ten callers and the forced refresh are all started before the first is awaited, so they
    // meet one refresh in progress and share its answer.
    for (int i = 0; i < 10; ++i)
        callers.push_back(service->validIdToken());
    auto forced = service->forceRefresh();
    for (auto &caller : callers)
        EXPECT_EQ(QCoro::waitFor(std::move(caller)), fresh);
    EXPECT_TRUE(QCoro::waitFor(std::move(forced)));
    EXPECT_EQ(tokenRequests(), 1);
    EXPECT_EQ(stored("refresh_token"), QStringLiteral("refresh-1"))
        << "a refresh without a new refresh token keeps the stored one";
    // The account details have to follow the new token, not the one read at launch.
    EXPECT_EQ(service->currentEmail(), QStringLiteral("new@example.com"));
    EXPECT_TRUE(service->isSignedIn());
}

TEST_F(AuthCoreTest, ARefreshAnswerWithANewRefreshTokenReplacesTheStoredOne)
{
    storeSession(-5);
    const auto service = makeService();
    replyTokens(idToken(QStringLiteral("user-1")));
    EXPECT_FALSE(failureOf(service->refreshIfNeeded()));
    EXPECT_EQ(stored("refresh_token"), QStringLiteral("refresh-new"));
    EXPECT_EQ(stored("access_token"), QStringLiteral("access-new"));

    // Puts "refresh-1" back over "refresh-new". The request that follows carries it, so the token
    // is read from the store each time and not remembered from the last answer.
    storeSession(-5);
    replyTokens(idToken(QStringLiteral("user-1")));
    EXPECT_FALSE(failureOf(service->refreshIfNeeded()));
    EXPECT_EQ(lastForm().queryItemValue("refresh_token"), QStringLiteral("refresh-1"));
}

TEST_F(AuthCoreTest, TheTokenEndpointsAnswerNeverReachesALog)
{
    struct Row
    {
        const char *name;
        int status;
        QByteArray body;
        const char *logged; // the part of the line that names the answer, or none
    };
    // The access and refresh tokens here, and the address and error texts in the rows, contain the
    // word "secret", so one search of the log covers them.
    const QByteArray tokens = QJsonDocument(QJsonObject{{"access_token", "secret-access"},
                                                        {"id_token", idToken(QStringLiteral("user-1"))},
                                                        {"refresh_token", "secret-refresh"},
                                                        {"expires_in", 3600}})
                                  .toJson();
    const std::vector<Row> rows = {
        {"tokens", 200, tokens, nullptr},
        {"a refusal that echoes the request", 400,
         R"({"error":"invalid_grant","error_description":"secret-refresh of secret@example.com"})",
         "HTTP 400 error=invalid_grant"},
        {"an error that is no code", 401, R"({"error":"secret-refresh was refused"})", "HTTP 401 error=<none>"},
        {"a page", 503, "<html>secret@example.com</html>", "HTTP 503 error=<none>"},
    };
    // Debug output is switched on so that its lines are searched as well, and the earlier setting
    // is restored after the loop. The cast is needed because setEnabled() changes the category.
    QLoggingCategory &category = const_cast<QLoggingCategory &>(Log::auth());
    const bool debugWas = category.isDebugEnabled();
    category.setEnabled(QtDebugMsg, true);
    for (const Row &row : rows) {
        storeSession(-5);
        const auto service = makeService();
        test::LogCapture log("com.quillstead.auth");
        replyWith(row.status, row.body);
        (void)failureOf(service->refreshIfNeeded());
        const QString all = log.messages().join(u'\n');
        EXPECT_FALSE(all.contains(QStringLiteral("secret"))) << row.name << ": " << qPrintable(all);
        // The row with tokens names no line to look for, so there only the absence of "secret" is
        // checked.
        if (row.logged) {
            EXPECT_TRUE(all.contains(QLatin1String(row.logged))) << row.name << ": " << qPrintable(all);
        }
    }
    category.setEnabled(QtDebugMsg, debugWas);
}

TEST_F(AuthCoreTest, ASignedOutRefreshSaysSoInsteadOfCountingDown)
{
    const auto service = makeService();
    test::LogCapture log("com.quillstead.auth");
    // With nothing stored the refresh ends without an error and without a request; being signed
    // out is not a failure.
    EXPECT_FALSE(failureOf(service->refreshIfNeeded()));
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_EQ(log.messages().front(),
              QStringLiteral("refresh: no stored token expiry and no refresh_token — signed out, nothing to refresh"));
    EXPECT_EQ(tokenRequests(), 0);

    // Now an expiry is stored but no refresh token. The expiry lies in the past, so the seconds
    // left are negative, hence the minus sign in the expected text.
    storeSession(-5, false);
    EXPECT_FALSE(failureOf(service->refreshIfNeeded()));
    const QString expired = log.messages().last();
    EXPECT_TRUE(expired.startsWith(QStringLiteral("refresh: token expired (-"))
                && expired.contains(QStringLiteral("s left) and no refresh_token")))
        << qPrintable(expired);
}

TEST_F(AuthCoreTest, DefinitiveRejectionEndsTheSession)
{
    storeSession(-5);
    const auto service = makeService();
    // This answer means that the refresh token will not be accepted again, so the session ends and
    // its keychain items go, unlike after a passing failure.
    replyWith(400, R"({"error":"invalid_grant"})");
    const auto failure = failureOf(service->refreshIfNeeded());
    EXPECT_EQ(failure->code(), -7);
    EXPECT_EQ(failure->localizedDescription(), QStringLiteral("Refresh failed"));
    EXPECT_FALSE(service->isSignedIn());
    EXPECT_TRUE(env.keychain.accounts(env.store->service(), false).isEmpty());
    EXPECT_EQ(env.sink->calls().last(), QStringLiteral("reset"));
    EXPECT_EQ(AccountScope::currentId(), QStringLiteral("user-1")) << "the account scope is left to the coordinator";
    EXPECT_FALSE(SignInNotice::message());

    // With the tokens gone, later calls give nothing and send nothing, so the count stays at the
    // one refused request.
    EXPECT_FALSE(QCoro::waitFor(service->validIdToken()));
    EXPECT_FALSE(QCoro::waitFor(service->forceRefresh()));
    EXPECT_EQ(tokenRequests(), 1);
}

TEST_F(AuthCoreTest, AnOrganisationRejectionLeavesANotice)
{
    storeSession(-5);
    const auto service = makeService();
    replyWith(401, R"({"message":"SSO_REQUIRED"})");
    EXPECT_EQ(failureOf(service->refreshIfNeeded())->code(), -7);
    EXPECT_FALSE(service->isSignedIn());
    // The error carries only the general code -7; the reason is left in the notice, where it can
    // be read after the session has ended.
    EXPECT_EQ(SignInNotice::consume(), SSOAuth::errorDescription(SSOAuthError::ssoRequired));
}

TEST_F(AuthCoreTest, TransientFailuresKeepTheSession)
{
    storeSession(-5);
    const auto service = makeService();
    // The two bytes are not valid UTF-8, and an unreadable body must not change how a 500 is
    // treated: the session and its tokens stay.
    replyWith(500, "\xff\xfe");
    EXPECT_EQ(failureOf(service->refreshIfNeeded())->code(), -7);
    EXPECT_TRUE(service->isSignedIn());
    EXPECT_EQ(stored("refresh_token"), QStringLiteral("refresh-1"));

    // The status says success, but the fields are incomplete. The body is decoded before anything
    // is written, so "access-old" is still there afterwards.
    replyWith(200, R"({"access_token":"a"})");
    EXPECT_EQ(failureOf(service->refreshIfNeeded())->kind(), AuthError::Kind::decoding);
    EXPECT_EQ(tokenRequests(), 2);
    EXPECT_EQ(stored("access_token"), QStringLiteral("access-old"));
}

TEST_F(AuthCoreTest, AnUnreadableKeychainIsTransient)
{
    storeSession(-5);
    env.relaunchStore(); // nothing cached
    env.keychain.setReadFailure(false, -25308);
    const auto service = makeService();
    EXPECT_TRUE(service->isSignedIn());
    // The refresh token could not be read, so no request was made and the code is -8, not the -7
    // of a refused refresh. The session stays, since nothing showed that it had ended.
    const auto unavailable = failureOf(service->refreshIfNeeded());
    EXPECT_EQ(unavailable->code(), -8);
    EXPECT_EQ(unavailable->localizedDescription(), QStringLiteral("Keychain unavailable"));
    EXPECT_TRUE(service->isSignedIn());
    EXPECT_EQ(tokenRequests(), 0);
}

TEST_F(AuthCoreTest, ForcedRefreshNeedsARefreshTokenAndIgnoresTheExpiry)
{
    const auto service = makeService();
    EXPECT_FALSE(QCoro::waitFor(service->forceRefresh()));
    EXPECT_EQ(tokenRequests(), 0);
    // With 3000 seconds left an ordinary call would send nothing, so the request below is due to
    // the forced refresh alone.
    storeSession(3000);
    replyTokens(idToken(QStringLiteral("user-1")));
    EXPECT_TRUE(QCoro::waitFor(service->forceRefresh()));
    EXPECT_EQ(tokenRequests(), 1);
}

TEST_F(AuthCoreTest, MarkSessionExpiredKeepsTheTokens)
{
    storeSession(100);
    const auto service = makeService();
    service->markSessionExpired();
    EXPECT_FALSE(service->isSignedIn());
    // The four items are the ones storeSession() wrote: three tokens and the expiry.
    EXPECT_EQ(env.keychain.accounts(env.store->service(), false).size(), 4);
    EXPECT_EQ(env.sink->calls().last(), QStringLiteral("reset"));
}

TEST_F(AuthCoreTest, SignOutEndsTheSessionButKeepsTheChatKeyCache)
{
    storeSession(100);
    const auto service = makeService();
    {
        // The inner block gives the lock back before signOut() runs, so code that takes the same
        // lock is not blocked.
        std::lock_guard lock(ChatCrypto::cacheLock());
        ChatCrypto::cachedKeys().insert(QStringLiteral("user-1"), QByteArray(32, 'k'));
    }
    published.clear();
    service->signOut();
    // A second sign-out is allowed: it announces false and resets analytics again, although no
    // session is left.
    service->signOut();
    EXPECT_EQ(published, (QList<bool>{false, false}));
    EXPECT_TRUE(env.keychain.accounts(env.store->service(), false).isEmpty());
    EXPECT_FALSE(AccountScope::currentId());
    EXPECT_EQ(env.sink->calls().count(QStringLiteral("reset")), 2);
    std::lock_guard lock(ChatCrypto::cacheLock());
    EXPECT_EQ(ChatCrypto::cachedKeys().size(), 1);
    // The cache is shared by the whole process, so the key would otherwise be carried into later
    // tests.
    ChatCrypto::cachedKeys().clear();
}

// --- Lifetime --------------------------------------------------------------------------------

// Whether the awaited operation told its caller it succeeded; a throw counts as failure.
QCoro::Task<void> recordSuccess(QCoro::Task<bool> operation, std::optional<bool> &succeeded)
{
    // Until one of the two assignments runs the value stays empty, which is how the test tells a
    // caller still waiting from one that failed.
    try {
        succeeded = co_await std::move(operation);
    } catch (...) {
        succeeded = false;
    }
}

TEST_F(AuthCoreTest, AServiceDestroyedDuringATokenRequestFailsItsCaller)
{
    // The token endpoint holds every request until the test ends; only the service going away ends it.
    const auto release = std::make_shared<std::atomic<bool>>(false);
    server.handle("POST", "/oauth2/token", [release](const httplib::Request &, httplib::Response &response) {
        // Waits in steps of 5 ms, at most 1000 times or about 5 seconds, so a test that stops
        // early does not hold the server for good.
        for (int i = 0; i < 1000 && !*release; ++i)
            std::this_thread::sleep_for(5ms);
        response.status = 500;
    });
    using Start = QCoro::Task<bool> (*)(AuthCoreTest &, AuthCore &);
    const struct
    {
        const char *name;
        Start start;
    } rows[] = {
        {"forced refresh",
         [](AuthCoreTest &, AuthCore &service) -> QCoro::Task<bool> { co_return co_await service.forceRefresh(); }},
        {"browser sign-in",
         [](AuthCoreTest &t, AuthCore &service) -> QCoro::Task<bool> {
             auto signIn = service.signIn(std::optional<QString>());
             // Has to come after signIn(), which opens the page the callback is built from, and
             // before the task is awaited, as it sets off the token request.
             service.handleCallback(t.callbackFor(t.opened.last()));
             co_await std::move(signIn);
             co_return true;
         }},
        {"web hand-off",
         [](AuthCoreTest &t, AuthCore &service) -> QCoro::Task<bool> {
             auto signIn = service.signInViaWeb();
             service.handleCallback(t.callbackFor(t.opened.last()));
             co_await std::move(signIn);
             co_return true;
         }},
    };
    // The forced refresh needs the stored refresh token; without one it would return false with no
    // request.
    storeSession(3000);
    for (const auto &row : rows) {
        auto service = makeService();
        const int before = tokenRequests();
        std::optional<bool> succeeded;
        auto running = recordSuccess(row.start(*this, *service), succeeded);
        // The service has to go while its request is under way, so the test waits until the server
        // has counted it.
        ASSERT_TRUE(test::processEventsUntil([&] { return tokenRequests() == before + 1; })) << row.name;
        service.reset();
        // The endpoint still holds its answer back, so the end must come from the destruction of
        // the service and not from the server.
        ASSERT_TRUE(test::processEventsUntil([&] { return succeeded.has_value(); }, 2000)) << row.name;
        EXPECT_FALSE(*succeeded) << row.name;
    }
    *release = true;
}

// --- Account binding ----------------------------------------------------------------------------

TEST_F(AuthCoreTest, AccountBindingAndAnalyticsIdentity)
{
    const auto service = makeService();
    service->bindAccountScope(idToken(QStringLiteral("a")));
    // Binding the same account again identifies it again, but without a reset.
    service->bindAccountScope(idToken(QStringLiteral("a")));
    EXPECT_EQ(env.sink->calls(), (QStringList{"identify:a", "identify:a"}));
    // A switch from "a" to "b" resets first, so that the new identity does not follow straight on
    // the old one.
    service->bindAccountScope(idToken(QStringLiteral("b")));
    EXPECT_EQ(env.sink->calls().mid(2), (QStringList{"reset", "identify:b"}));

    // The core service resets on every switch, even right after a reset.
    service->markSessionExpired();
    service->bindAccountScope(idToken(QStringLiteral("c")));
    EXPECT_EQ(env.sink->calls().mid(4), (QStringList{"reset", "reset", "identify:c"}));

    const int calls = env.sink->calls().size();
    // None of these four has a usable subject: one is a number, two are paths and one is no token.
    // They are ignored without an error, and "c" stays bound.
    service->bindAccountScope(makeJwt({{QStringLiteral("sub"), 42}}));
    service->bindAccountScope(makeJwt({{QStringLiteral("sub"), QStringLiteral("../../etc")}}));
    service->bindAccountScope(makeJwt({{QStringLiteral("sub"), QStringLiteral("..")}}));
    service->bindAccountScope(QStringLiteral("garbage"));
    EXPECT_EQ(env.sink->calls().size(), calls);
    EXPECT_EQ(AccountScope::currentId(), QStringLiteral("c"));

    // An empty email is left out of the properties and not sent as an empty text.
    service->bindAccountScope(
        makeJwt({{QStringLiteral("sub"), QStringLiteral("d")}, {QStringLiteral("email"), QString()}}));
    EXPECT_FALSE(env.sink->lastProperties.contains(QStringLiteral("email")));
}

} // namespace

// The token answer's lifetime must be a whole number of seconds that fits; anything else is a
// decoding failure, never a wrapped or undefined value.
TEST(TokenResponseTest, ExpiresInIsAWholeNumberInRange)
{
    struct Row
    {
        // Raw JSON text that goes into the body as it stands, so a row can hold a string with
        // quotes or null as well as a number.
        const char *expiresIn;
        std::optional<qint64> expected;
    };
    // 9007199254740992 is 2 to the power of 53, up to which a double holds each whole number
    // exactly. 3600.5 is not whole, and 1e300 and the long row of digits lie far outside qint64,
    // where converting the double would be undefined.
    const Row rows[] = {
        {"3600", 3600},
        {"0", 0},
        {"9007199254740992", 9007199254740992},
        {"3600.5", std::nullopt},
        {"\"3600\"", std::nullopt},
        {"null", std::nullopt},
        {"1e300", std::nullopt},
        {"-1e300", std::nullopt},
        {"377777777777777777777777777777777777777777777777777777777777777777777777777777600", std::nullopt},
    };
    for (const Row &row : rows) {
        const QByteArray body = QByteArray(R"({"access_token":"a","id_token":"b","expires_in":)") + row.expiresIn + "}";
        if (row.expected) {
            EXPECT_EQ(TokenResponse::fromJson(body).expires_in, *row.expected) << row.expiresIn;
        } else {
            // A refusal has to be an AuthError; another exception type would fail the row.
            EXPECT_THROW(TokenResponse::fromJson(body), AuthError) << row.expiresIn;
        }
    }
}
