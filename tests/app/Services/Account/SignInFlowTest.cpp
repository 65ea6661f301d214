/*
 * Runs sign-in end to end against a local backend and then checks single parts of it. AuthService
 * hands a page to an opener that only records it, the test plays the browser, and the resulting
 * URL comes back through a SingleInstance socket into handleCallback(), which completes the
 * pending sign-in. Time comes from a clock the tests move, so refreshes and timeouts need no real
 * waiting. Tokens, account scope and registered services are shared state, which a
 * SignInEnvironment sets up before a service is built.
 */
#include "app/Services/Account/AuthService.h"
#include "app/Services/Account/SignInHost.h"
#include "core/Chat/Store/ChatCrypto.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthError.h"
#include "core/Services/Account/HomeRealm.h"
#include "core/Services/Async/Async.h"
#include "platform/Desktop/SingleInstance.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SignInFixtures.h"
#include "tests/support/TempFixtures.h"
#include "tools/devbackend/AuthRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <thread>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

// Says that no program is registered for the scheme, so the test does not depend on the machine it
// runs on. It finishes without suspending, and so a sign-in opens its page before the call
// returns.
QCoro::Task<std::optional<SchemeHandler>> noSchemeHandler(QString)
{
    co_return std::nullopt;
}

// A full sign-in as the desktop runs it: the system browser opens the captured page, the stand-in
// identity pool redirects to "quillstead://auth", the desktop starts a second process with that URL,
// and the single-instance channel hands it to the running service.
class SignInFlowTest : public ::testing::Test
{
protected:
    SignInFlowTest()
    {
        // The backend's address goes into the configuration, so it has to be running before that
        // is filled in.
        backend.start();
        AuthConfiguration configuration;
        configuration.cognitoDomain = backend.baseUrl();
        configuration.clientId = QStringLiteral("quillstead-dev");
        configuration.webBaseURL = backend.baseUrl();
        service = std::make_unique<AuthService>(configuration);
        // Returning true tells the service that the page was shown. The visit itself is made later
        // by browse(), when the test is ready for it.
        service->setOpenExternalURL([this](const QUrl &url) {
            opened << url;
            return true;
        });
        service->setSchemeHandlerLookup(noSchemeHandler);
        // With nothing to forward this claims the socket and listens, playing the application that
        // is already running.
        EXPECT_TRUE(running.listenOrForward({}));
        // The service is the connection's context, so the connection ends with it and a late
        // message cannot reach a destroyed service.
        QObject::connect(&running, &SingleInstance::messageReceived, service.get(),
                         [this](const QString &message) { service->handleCallback(QUrl(message)); });
    }
    ~SignInFlowTest() override
    {
        for (std::thread &launch : launches)
            launch.join();
        // Waits the service ends on its way out resume through the event loop; let them finish.
        service.reset();
        // The condition never holds, so events are processed for the whole time given.
        test::processEventsUntil([] { return false; }, 50);
    }

    // The browser loads the page; the application is started with the URL it is sent to.
    void browse(const QUrl &page)
    {
        // The client does not follow redirects by default, so the 302 and its Location stay
        // visible; the target is an application URL that HTTP could not follow anyway.
        httplib::Client browser("127.0.0.1", backend.port());
        // The client is already bound to host and port, so only the path and query of the page are
        // sent.
        const auto answer = browser.Get(page.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString());
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 302);
        const QString appUrl = QString::fromStdString(answer->get_header_value("Location"));
        ASSERT_TRUE(appUrl.startsWith(QLatin1String("quillstead://auth?")));
        // A second SingleInstance on the same path finds the socket taken and forwards its
        // argument. It runs on another thread so that this one is free to take the message in its
        // event loop. Path and URL are captured by value because the thread outlives this call.
        launches.emplace_back([path = socketPath, appUrl] { SingleInstance(path).listenOrForward({appUrl}); });
    }

    // Counts refreshes as the backend saw them, so calls sharing one refresh can be told from
    // calls that each made their own.
    int refreshGrants() const
    {
        int count = 0;
        for (const auto &request : backend.requests()) {
            if (request.path == "/oauth2/token" && request.body.find("grant_type=refresh_token") != std::string::npos)
                ++count;
        }
        return count;
    }
    std::optional<QString> stored(const char *key) { return env.store->read(QString::fromLatin1(key)); }

    // Declared first, so the stores and the clock exist before the service and outlive it. The
    // client ID matches the one in the configuration, and the keychain entries are named after it.
    test::SignInEnvironment env{QStringLiteral("quillstead-dev")};
    devbackend::DevBackend backend;
    test::TempDir socketFolder;
    // Folder, path and instance are initialised in this order, each from the one before, so these
    // declarations must not be moved around.
    const QString socketPath = socketFolder.filePath(QStringLiteral("q.sock"));
    SingleInstance running{socketPath};
    std::unique_ptr<AuthService> service;
    QList<QUrl> opened;
    std::vector<std::thread> launches; // the second processes the desktop starts
};

TEST_F(SignInFlowTest, SignInRefreshRejectionAndSignOut)
{
    // Sign in through the identity pool in the browser.
    auto signIn = service->signIn();
    // The page is recorded before the event loop has turned, so the assertion can follow the call
    // directly.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().toString().startsWith(backend.baseUrl() + QStringLiteral("/oauth2/authorize?")));
    browse(opened.first());
    // waitForFailure() yields the exception the task ended with; none means that the sign-in
    // succeeded.
    ASSERT_FALSE(test::waitForFailure(std::move(signIn)));

    EXPECT_TRUE(service->isSignedIn());
    EXPECT_EQ(AccountScope::currentId(), QStringLiteral("dev-user-1"));
    EXPECT_EQ(service->currentEmail(), QStringLiteral("dev@quillstead.invalid"));
    EXPECT_EQ(service->currentFirstName(), QStringLiteral("Dev"));
    EXPECT_EQ(env.keychain.accounts(QStringLiteral("com.quillstead.tokens.quillstead-dev"), false),
              (QStringList{"access_token", "expires_at", "id_token", "refresh_token"}));
    EXPECT_EQ(env.sink->calls(), QStringList{QStringLiteral("identify:dev-user-1")});
    // Kept to show later that the refresh brought a new token and did not hand out the old one
    // again.
    const QString firstIdToken = *stored("id_token");

    // An hour later, ten clients ask at once: one refresh serves them all.
    env.clock.clock.advance(3600s);
    // A QCoro task starts running when it is called, not when it is awaited, so all ten requests
    // are under way before the first is waited for.
    std::vector<QCoro::Task<std::optional<QString>>> callers;
    for (int i = 0; i < 10; ++i)
        callers.push_back(service->validIdToken());
    QStringList tokens;
    for (auto &caller : callers)
        tokens << QCoro::waitFor(std::move(caller)).value_or(QString());
    EXPECT_EQ(refreshGrants(), 1);
    // The ten answers equal the token now in the store, so callers that joined the refresh got its
    // result and not the expired token.
    EXPECT_EQ(tokens.count(*stored("id_token")), 10);
    EXPECT_NE(tokens.first(), firstIdToken);
    // The access token came with the same refresh: the count is 1 above and only 2 after the next
    // expiry, so this call made none of its own.
    EXPECT_EQ(*QCoro::waitFor(service->validAccessToken()), *stored("access_token"));

    // The identity pool revokes the session: the next refresh ends it for good.
    devbackend::revokeRefreshTokens(backend);
    env.clock.clock.advance(3600s);
    // A refusal by the identity pool ends the session instead of leaving it to be tried again: no
    // token, not signed in, and an empty keychain. The one further grant counted below is the
    // attempt that was refused.
    EXPECT_FALSE(QCoro::waitFor(service->validIdToken()));
    EXPECT_FALSE(service->isSignedIn());
    EXPECT_EQ(refreshGrants(), 2);
    EXPECT_TRUE(env.keychain.accounts(QStringLiteral("com.quillstead.tokens.quillstead-dev"), false).isEmpty());

    // Back in through the web application's hand-off, then out again.
    auto handoff = service->signInViaWeb();
    // The recorded list still holds the page of the first sign-in, so the hand-off adds a second
    // and browse() is given the last.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last().path(), QStringLiteral("/launch"));
    browse(opened.last());
    ASSERT_FALSE(test::waitForFailure(std::move(handoff)));
    EXPECT_TRUE(service->isSignedIn());
    {
        // A key is planted so that an empty cache after signing out proves it was cleared and not
        // merely never filled. The inner block lets go of the lock before signOut(), which has to
        // empty that same cache.
        std::lock_guard lock(ChatCrypto::cacheLock());
        ChatCrypto::cachedKeys().insert(QStringLiteral("dev-user-1"), QByteArray(32, 'k'));
    }
    service->signOut();
    EXPECT_FALSE(service->isSignedIn());
    EXPECT_FALSE(AccountScope::currentId());
    EXPECT_FALSE(stored("refresh_token"));
    std::lock_guard lock(ChatCrypto::cacheLock());
    EXPECT_TRUE(ChatCrypto::cachedKeys().isEmpty());
}

TEST_F(SignInFlowTest, TheStandInChecksTheVerifierAndSingleUseOfCodes)
{
    auto signIn = service->signIn();
    httplib::Client browser("127.0.0.1", backend.port());
    // The page is fetched here and not through browse(), so that the test holds the code before
    // the application sees it.
    const auto answer = browser.Get(opened.first().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString());
    const QUrl callback(QString::fromStdString(answer->get_header_value("Location")));
    const std::string code = QUrlQuery(callback).queryItemValue(QStringLiteral("code")).toStdString();
    // Apart from the verifier the request is well formed, so the 400 can be put down to the wrong
    // verifier.
    const auto exchange = [&](const std::string &verifier) {
        return browser.Post("/oauth2/token",
                            "grant_type=authorization_code&client_id=quillstead-dev&code=" + code
                                + "&redirect_uri=quillstead%3A%2F%2Fauth&code_verifier=" + verifier,
                            "application/x-www-form-urlencoded");
    };
    EXPECT_EQ(exchange("wrong-verifier")->status, 400);
    // The code is spent even by a failed exchange: the application's own attempt fails too.
    service->handleCallback(callback);
    const auto failure = test::waitForFailure(std::move(signIn));
    ASSERT_TRUE(failure);
    EXPECT_FALSE(service->isSignedIn());
}

TEST_F(SignInFlowTest, RealmDiscoveryAgainstTheStandIn)
{
    // The domain is matched without regard to case, since "SSO.example" finds its provider; a
    // domain without one falls back to the standard sign-in.
    HomeRealmClient realms(backend.baseUrl());
    EXPECT_EQ(QCoro::waitFor(realms.lookup(QStringLiteral("Ann@SSO.example"))),
              SignInRealm::sso(QStringLiteral("ExampleSSO")));
    EXPECT_EQ(QCoro::waitFor(realms.lookup(QStringLiteral("bob@example.com"))), SignInRealm::standard());
}

// A live service for the web hand-off whose browser only records what it is asked to open.
struct LiveHandoff
{
    // The configuration is put together in a lambda called on the spot, because the service needs
    // it complete in the member initialiser list.
    explicit LiveHandoff(const QString &redirectURI = QStringLiteral("quillstead://auth"))
        : service([&] {
            AuthConfiguration configuration;
            configuration.redirectURI = redirectURI;
            configuration.webBaseURL = QStringLiteral("https://app.example.com");
            return configuration;
        }())
    {
        service.setOpenExternalURL([this](const QUrl &url) {
            opened << url;
            return true;
        });
        service.setSchemeHandlerLookup(noSchemeHandler);
    }

    // Declared before the service, so the environment is in place when the service is built and
    // still there when it is destroyed.
    test::SignInEnvironment env;
    AuthService service;
    QList<QUrl> opened;
};

TEST(AuthServiceLive, SchemeOwnership)
{
    LiveHandoff live;
    auto &[env, service, opened] = live;
    // The service compares the registered handler with this desktop ID and executable path to tell
    // itself from another program.
    service.setOwnIdentity(UrlSchemeHandler::ownDesktopId, QStringLiteral("/usr/bin/quillstead"));

    service.setSchemeHandlerLookup([](QString scheme) -> QCoro::Task<std::optional<SchemeHandler>> {
        EXPECT_EQ(scheme, QStringLiteral("quillstead"));
        co_return SchemeHandler{QStringLiteral("evil.desktop"), QStringLiteral("/usr/bin/evil")};
    });
    const auto failure = test::waitForFailure(service.signInViaWeb());
    ASSERT_TRUE(failure);
    // The failure is held as an exception pointer and has to be thrown again to read its code. An
    // exception of another type would leave the test and fail it.
    try {
        std::rethrow_exception(failure);
    } catch (const AuthError &error) {
        EXPECT_EQ(error.code(), -20);
        EXPECT_EQ(error.localizedDescription(),
                  QStringLiteral("Another app on this computer (evil.desktop) has claimed the quillstead URL scheme. "
                                 "Sign-in via web is unsafe until that's resolved."));
    }
    // The handler is checked before the browser is involved: once a page was open, the callback
    // could have gone to the other program.
    EXPECT_TRUE(opened.isEmpty());

    // Another copy of this application, under the entry earlier set-ups copied by hand: logged, and the
    // sign-in goes on.
    test::LogCapture log("com.quillstead.auth");
    service.setSchemeHandlerLookup([](QString) -> QCoro::Task<std::optional<SchemeHandler>> {
        co_return SchemeHandler{QStringLiteral("quillstead.desktop"), QStringLiteral("/opt/old/quillstead")};
    });
    auto signIn = service.signInViaWeb();
    // Neither the path nor the entry belongs to the running copy, yet the sign-in opens its page:
    // an entry known as this application's earns a log line, not an error.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(
        log.messages().join('\n').contains(QLatin1String("scheme handler is another copy of us: /opt/old/quillstead")));
    // Nobody will answer this page, so the clock is moved until the sign-in gives up; its task
    // then ends while the service still exists.
    env.clock.clock.advance(300s);
    test::waitForFailure(std::move(signIn));
}

// An opener that shows nothing; a coroutine of its own, so what it keeps is in its parameters.
QCoro::Task<UrlOpener::Outcome> openerThatFails(QList<QUrl> *given, QUrl page)
{
    *given << page;
    co_return UrlOpener::Outcome::failed;
}

// The desktop's opener runs on its own: a page it could not show reaches the sign-in screen later.
TEST(AuthServiceLive, APageTheOpenerCouldNotShowIsReported)
{
    test::SignInEnvironment env;
    AuthConfiguration configuration;
    configuration.webBaseURL = QStringLiteral("https://app.example.com");
    AuthService service(configuration);
    service.setSchemeHandlerLookup(noSchemeHandler);
    QList<QUrl> given;
    // The lambda only starts the coroutine and is none itself; a coroutine lambda would reach its
    // captures through the lambda object, which may be gone once it resumes.
    service.setPageOpener([&given](QUrl page) { return openerThatFails(&given, std::move(page)); });
    QList<std::pair<QUrl, SignInPageFailure>> reports;
    QObject::connect(&service, &AuthCore::signInPageNotOpened, [&](const QUrl &page, SignInPageFailure why) {
        reports.append({page, why});
    });
    auto signIn = service.signInViaWeb();
    ASSERT_TRUE(test::processEventsUntil([&] { return !reports.isEmpty(); }));
    ASSERT_EQ(given.size(), 1);
    EXPECT_EQ(reports,
              (QList<std::pair<QUrl, SignInPageFailure>>{{given.constFirst(), SignInPageFailure::openerFailed}}));
    // A page that could not be shown is reported by signal and leaves the sign-in pending, so it
    // still has to be run into its timeout here.
    env.clock.clock.advance(300s);
    test::waitForFailure(std::move(signIn));
}

TEST(AuthServiceLive, DebugSchemeTravelsWithTheHandoff)
{
    LiveHandoff live(QStringLiteral("quillstead-debug://auth"));
    auto &[env, service, opened] = live;
    auto signIn = service.signInViaWeb();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QUrlQuery(opened.first()).queryItemValue(QStringLiteral("scheme")), QStringLiteral("quillstead-debug"));
    // The live service takes callbacks of its own scheme.
    service.handleCallback(QUrl(QStringLiteral("quillstead-debug://auth?error=access_denied&state=")
                                + QUrlQuery(opened.first()).queryItemValue(QStringLiteral("state"))));
    // The callback above carries the state from the opened page, which ties it to this sign-in;
    // its error then ends the task without the clock being moved.
    const auto failure = test::waitForFailure(std::move(signIn));
    ASSERT_TRUE(failure);
}

TEST(AuthServiceLive, ClaimsAreMemoisedAgainstTheStoreGeneration)
{
    test::SignInEnvironment env;
    AuthService service(AuthConfiguration{});
    EXPECT_EQ(AuthTokenProviding::registered(), &service);
    // Asked once while the store is empty, so that an absent answer gets memoised too; the save
    // that follows must make the service read again.
    EXPECT_FALSE(service.currentEmail());
    env.store->save(test::makeJwt({{QStringLiteral("sub"), QStringLiteral("u")},
                                   {QStringLiteral("email"), QStringLiteral("old@example.com")}}),
                    QStringLiteral("id_token"));
    EXPECT_EQ(service.currentEmail(), QStringLiteral("old@example.com")) << "an expired token still names the user";
    EXPECT_EQ(service.emailCached(), QStringLiteral("old@example.com"));
    // Saving under the same key changes the store's generation, which is what tells the service
    // that the claims it has decoded are out of date.
    env.store->save(test::makeJwt({{QStringLiteral("sub"), QStringLiteral("u")},
                                   {QStringLiteral("email"), QStringLiteral("new@example.com")},
                                   {QStringLiteral("name"), QStringLiteral("Nia Long")}}),
                    QStringLiteral("id_token"));
    EXPECT_EQ(service.currentEmail(), QStringLiteral("new@example.com"));
    // The first name is the first word of the name claim, so "Nia Long" gives "Nia".
    EXPECT_EQ(service.currentFirstName(), QStringLiteral("Nia"));
    EXPECT_EQ(service.readKeychainItem(QStringLiteral("id_token")), env.store->read(QStringLiteral("id_token")));
}

// Signed in on an earlier run, and the keyring stayed locked at login: the run starts without the
// stored sign-in, and once the keyring is unlocked and tried again the person is who they were.
TEST(AuthServiceLive, AKeyringLockedAtTheStartGivesTheStoredSignInOnceUnlockedAndTriedAgain)
{
    test::SignInEnvironment env;
    env.keychain.setPersists(true);
    const QString service = KeychainScope::service(QStringLiteral("client-1"));
    // The items are written straight into the keychain, as an earlier run would have left them,
    // and not through the store, which would know them already.
    env.keychain.put(service, QStringLiteral("id_token"),
                     test::makeJwt({{QStringLiteral("sub"), QStringLiteral("u-1")},
                                    {QStringLiteral("name"), QStringLiteral("Nia Long")}})
                         .toUtf8(),
                     false);
    env.keychain.put(service, QStringLiteral("refresh_token"), "refresh-1", false);
    // Set before loading starts, so the store's first read already meets the locked keyring.
    env.keychain.setReadFailure(false, KeychainStatus::locked);
    env.store->startLoading();
    AuthService auth(AuthConfiguration{});
    ASSERT_TRUE(test::processEventsUntil([&] { return auth.isRestored() && env.store->isSettled(); }));
    EXPECT_FALSE(AccountScope::currentId());
    // More than a check: this read gives the service the chance to memoise that there is no name,
    // which the last expectation shows to have been dropped.
    EXPECT_FALSE(auth.currentFirstName());
    // The values are collected in a list, so a second signal, or one saying false on the way,
    // would show up as well.
    QList<bool> told;
    QObject::connect(&auth, &AuthCore::isSignedInChanged, [&](bool signedIn) { told.append(signedIn); });

    env.keychain.setReadFailure(false, 0);
    env.store->rememberAgain();
    ASSERT_TRUE(test::processEventsUntil([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told, QList<bool>{true});
    EXPECT_TRUE(auth.isSignedIn());
    EXPECT_EQ(AccountScope::currentId(), QStringLiteral("u-1"));
    EXPECT_EQ(auth.currentFirstName(), QStringLiteral("Nia")) << "not what was memoised while it was locked";
    // Work started on its own may still use these local objects, so the test lets it finish before
    // they go.
    test::processEventsUntil([] { return detachedTasksRunning() == 0; });
}

// An expired session already resets the analytics identity. Binding the next account must then
// only identify it: a reset there as well would put a second "reset" before "identify:b".
TEST(AuthServiceLive, AnAnonymousUserSwitchingAccountsIsNotResetAgain)
{
    test::SignInEnvironment env;
    AuthService service(AuthConfiguration{});
    service.bindAccountScope(test::makeJwt({{QStringLiteral("sub"), QStringLiteral("a")}}));
    service.markSessionExpired();
    service.bindAccountScope(test::makeJwt({{QStringLiteral("sub"), QStringLiteral("b")}}));
    EXPECT_EQ(env.sink->calls(), (QStringList{"identify:a", "reset", "identify:b"}));
}

// The first argument is skipped as the program's name, and of the rest only URLs with the given
// scheme are kept, in their order. "quillstead:/x" with its single slash counts; the option and
// the https address are dropped.
TEST(SignInHost, TakesOnlyUrlsOfTheApplicationsScheme)
{
    EXPECT_EQ(SignInHost::callbackArguments({QStringLiteral("quillstead"), QStringLiteral("--devbackend"),
                                             QStringLiteral("quillstead://auth?code=1&state=2"),
                                             QStringLiteral("https://example.com"), QStringLiteral("quillstead:/x")},
                                            QStringLiteral("quillstead")),
              (QStringList{QStringLiteral("quillstead://auth?code=1&state=2"), QStringLiteral("quillstead:/x")}));
    EXPECT_TRUE(
        SignInHost::callbackArguments({QStringLiteral("quillstead://auth")}, QStringLiteral("quillstead")).isEmpty())
        << "the program's own name is not an argument";
}

TEST(SignInHost, KeepsTheUrlsHandedOverBeforeItsServiceStartsForTheService)
{
    // The service starts after the first frame; a browser's callback may come in before that.
    test::SignInEnvironment env;
    test::TempDir runtime;
    // Only the owner may enter the folder, as is required of a user's runtime directory.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The variable holds for the whole process, so its value is kept and put back at the end.
    const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    {
        // The socket path depends on the runtime directory, so the instance is claimed only after
        // the variable points to the temporary folder.
        auto host = SignInHost::claimInstance({QStringLiteral("quillstead")});
        ASSERT_TRUE(host);
        int handedOver = 0;
        // This separate listener shows when the URL has come in, so the test knows that it arrived
        // while there was no service yet.
        QObject::connect(&host->instance(), &SingleInstance::messageReceived, [&handedOver] { ++handedOver; });
        std::thread later([path = SingleInstance::defaultSocketPath()] {
            SingleInstance(path).listenOrForward({QStringLiteral("quillstead://auth?stray=1")});
        });
        const bool arrived = test::processEventsUntil([&handedOver] { return handedOver == 1; }, 5000);
        // Joined before the assertion, because a failed ASSERT returns at once and destroying a
        // thread that was not joined would end the whole program.
        later.join();
        ASSERT_TRUE(arrived);

        // The stray callback reaches the service once it exists, and only then.
        test::LogCapture auth("com.quillstead.auth");
        host->startService();
        // No sign-in is waiting for this URL, so the service turns it away with one of two log
        // lines. Exactly one match means that it was handed over, and only once.
        EXPECT_EQ(
            auth.messages().filter(QRegularExpression(QStringLiteral("^(Ignoring URL|Rejected callback)"))).size(), 1)
            << auth.messages().join(u'\n').toStdString();
    }
    // Put back only after the block has destroyed the host, so the host lives wholly within the
    // temporary folder.
    qputenv("XDG_RUNTIME_DIR", previousRuntime);
}

} // namespace
