#include "app/Chat/ChatStore.h"
#include "app/Coordinator/AppCoordinator.h"
#include "app/Onboarding/AboutYouScreen.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Account/AuthCore.h"
#include "core/Services/Http/HttpClient.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "platform/Desktop/UserIdleSource.h"
#include "platform/Permissions/PermissionProbes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedActionInterception.h"
#include "tests/support/ScriptedTurnSource.h"
#include "tests/support/SignInFixtures.h"
#include "tools/devbackend/AccountRoutes.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/InstanceRoutes.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using Case = CoordinatorPhase::Case;

namespace {

const QString devUser = QStringLiteral("dev-user-1");

// The whole session against the in-process stand-in, with a manual clock: every backend the
// coordinator and the chat reach is the stand-in; only the voice side and the chat's streamed turns
// are fakes.
class CoordinatorStandIn : public ::testing::Test
{
protected:
    CoordinatorStandIn()
    {
        backend.start();
        const QString base = backend.baseUrl();
        config.emplace(QHash<QString, QString>{{AppConfig::CognitoDomain, base},
                                               {AppConfig::CognitoClientId, QStringLiteral("quillstead-dev")},
                                               {AppConfig::ContactsApiBaseUrl, base},
                                               {AppConfig::ChatApiBaseUrl, base},
                                               {AppConfig::ApiBaseUrl, base},
                                               {AppConfig::BillingApiBaseUrl, base},
                                               {AppConfig::WebBaseUrl, base}});
        probes.microphone = PermissionProbes::MicrophoneAuthorization::authorized;
        probes.accessibilityEnabled = true;
        AuthConfiguration configuration;
        configuration.cognitoDomain = base;
        configuration.clientId = QStringLiteral("quillstead-dev");
        auth = std::make_unique<AuthCore>(configuration);
        auth->setOpenExternalURL([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    ~CoordinatorStandIn() override
    {
        // Background work the routing started (policy, account status) ends while the stand-in still
        // answers, rather than being cut off at exit with its frames left behind.
        settleDetachedTasks();
        coordinator.reset();
        auth.reset();
        AccountScope::clear();
        connections.setScopeClientId(previousScope);
        HttpClient::networkManager()->clearConnectionCache();
    }

    AppCoordinator &make()
    {
        AppCoordinator::Dependencies with;
        with.defaults = &env.defaults.store();
        with.settings = &settings;
        with.probes = &probes;
        with.idle = std::make_shared<NullUserIdleSource>();
        with.isApplicationActive = [] { return true; };
        with.chat.store = &store;
        with.chat.defaults = &env.defaults.store();
        with.chat.streaming = std::make_shared<ScriptedTurnSource>();
        with.chat.interception = std::make_shared<ScriptedActionInterception>();
        coordinator = std::make_unique<AppCoordinator>(*auth, std::move(with));
        return *coordinator;
    }

    // The browser follows the stand-in's sign-in page; its redirect comes back as the desktop delivers it.
    void signIn()
    {
        auto signingIn = auth->signIn();
        ASSERT_FALSE(opened.isEmpty());
        httplib::Client browser("127.0.0.1", backend.port());
        const QUrl page = opened.takeLast();
        const auto answer = browser.Get(page.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString());
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 302);
        auth->handleCallback(QUrl(QString::fromStdString(answer->get_header_value("Location"))));
        ASSERT_FALSE(waitForFailure(std::move(signingIn)));
    }

    int requestsTo(const std::string &method, const std::string &path) const
    {
        int count = 0;
        for (const auto &seen : backend.requests())
            count += seen.method == method && seen.path == path ? 1 : 0;
        return count;
    }
    bool waitFor(const std::function<bool()> &done) { return processEventsUntil(done, 10000); }

    SignInEnvironment env{QStringLiteral("quillstead-dev")};
    devbackend::DevBackend backend;
    std::optional<ScopedAppConfig> config;
    // The instance client records what it read in the shared store, as in the application.
    ConnectionStore &connections = ConnectionStore::shared();
    const QString previousScope = connections.scopeClientId();
    UserSettingsStore settings{env.defaults.store()};
    InMemoryPermissionProbes probes;
    ChatStore store;
    // The organisation policy as the application fetches it, from the stand-in.
    EffectivePolicyStore policy;
    SharedInstance<EffectivePolicyStore>::ScopedOverride policyInstalled{&policy};
    std::unique_ptr<AuthCore> auth;
    std::unique_ptr<AppCoordinator> coordinator;
    QList<QUrl> opened;
};

TEST_F(CoordinatorStandIn, SignInRoutingPollingSignOutAndBack)
{
    // This computer saw the account finish onboarding before.
    env.defaults.store().set(QStringLiteral("didCompleteOnboarding.") + devUser, true);
    AppCoordinator &app = make();
    app.start();
    EXPECT_TRUE(app.phase().is(Case::onboarding));
    EXPECT_EQ(app.onboardingEntry(), OnboardingEntry::full);

    signIn();
    EXPECT_EQ(AccountScope::currentId(), devUser);
    backend.clearRequests();
    ASSERT_TRUE(app.resumeAfterSignIn());
    ASSERT_TRUE(waitFor([&] { return app.phase().is(Case::idle); }));
    EXPECT_EQ(connections.connectionHost(), QStringLiteral("127.0.0.1:%1").arg(backend.port()));
    EXPECT_EQ(connections.lastKnownInstanceStatus(), QStringLiteral("running"));
    EXPECT_TRUE(waitFor([&] { return requestsTo("GET", "/v1/user/settings") == 1; })) << "the settings hydrate";
    EXPECT_TRUE(waitFor([&] { return policy.isFresh(); })) << "the organisation policy";
    EXPECT_EQ(requestsTo("GET", "/billing/org/policy/effective"), 1);
    EXPECT_EQ(requestsTo("GET", "/instance/me"), 1) << "the launch probe";
    // The chat reloads for the account: a pull and the default data's seeding reach the stand-in.
    EXPECT_TRUE(waitFor([&] { return requestsTo("GET", "/chat/sessions") >= 1; }));
    EXPECT_TRUE(waitFor([&] { return requestsTo("POST", "/v1/internal/seed-defaults") >= 1; }));

    // Thirty seconds on, the chat's polling tick pulls again.
    ASSERT_TRUE(waitFor([&] { return env.clock.clock.pendingSleeps() > 0; }));
    const int pulls = requestsTo("GET", "/chat/sessions");
    env.clock.clock.advance(30s);
    EXPECT_TRUE(waitFor([&] { return requestsTo("GET", "/chat/sessions") == pulls + 1; }));

    // Sign-out resets: the latches are saved and removed, the connection store is cleared.
    env.defaults.store().set(QStringLiteral("helpers.tour.v1.seen"), true);
    env.defaults.store().set(QStringLiteral("Quillstead.education.dictationHotkeyShown"), true);
    auth->signOut();
    ASSERT_TRUE(waitFor([&] { return app.phase().is(Case::onboarding); }));
    EXPECT_EQ(app.onboardingEntry(), OnboardingEntry::full);
    EXPECT_FALSE(app.didCompleteOnboarding());
    EXPECT_FALSE(connections.connectionHost());
    EXPECT_FALSE(connections.lastKnownInstanceStatus());
    EXPECT_FALSE(policy.isFresh());
    EXPECT_FALSE(env.defaults.store().contains(QStringLiteral("helpers.tour.v1.seen")));
    EXPECT_FALSE(env.defaults.store().contains(QStringLiteral("Quillstead.education.dictationHotkeyShown")));

    // The same account signs in again and finds its latches.
    signIn();
    ASSERT_TRUE(app.resumeAfterSignIn());
    EXPECT_EQ(env.defaults.store().boolean(QStringLiteral("helpers.tour.v1.seen")), true);
    EXPECT_EQ(env.defaults.store().boolean(QStringLiteral("Quillstead.education.dictationHotkeyShown")), true);
    ASSERT_TRUE(waitFor([&] { return app.phase().is(Case::idle); }));
}

TEST_F(CoordinatorStandIn, WaitlistedAccountThenAdmitted)
{
    env.defaults.store().set(QStringLiteral("didCompleteOnboarding.") + devUser, true);
    devbackend::setInstanceStatus(backend, "waitlisted");
    AppCoordinator &app = make();
    app.start();
    signIn();
    ASSERT_TRUE(app.resumeAfterSignIn());
    ASSERT_TRUE(waitFor([&] { return app.onboardingEntry() == OnboardingEntry::waitlist; }));
    ASSERT_TRUE(app.capacitySnapshot());
    EXPECT_EQ(app.capacitySnapshot()->position, devbackend::waitlistPosition);
    EXPECT_EQ(app.capacitySnapshot()->total, devbackend::waitlistTotal);
    EXPECT_TRUE(app.capacitySnapshot()->joinedAt);

    // The user takes the dictation-only path while waiting; a later activation finds the seat.
    env.defaults.store().set(QStringLiteral("Quillstead.account.skipAssistantSetup"), true);
    app.completeOnboarding();
    ASSERT_TRUE(app.phase().is(Case::idle));
    devbackend::setInstanceStatus(backend, "admitted");
    env.clock.clock.advance(301s);
    app.applicationDidBecomeActive();
    ASSERT_TRUE(waitFor([&] { return app.phase().is(Case::onboarding); }));
    EXPECT_EQ(app.onboardingEntry(), OnboardingEntry::waitlist);
    EXPECT_EQ(app.capacitySnapshot()->standing, CapacitySnapshot::Standing::admitted);
    EXPECT_TRUE(app.capacitySnapshot()->admitExpiresAt);
}

TEST_F(CoordinatorStandIn, APendingConsentSurvivesThreeFailedPostsAndIsPostedAtTheNextRouting)
{
    env.defaults.store().set(QStringLiteral("didCompleteOnboarding.") + devUser, true);
    env.defaults.store().set(QStringLiteral("quillstead.contextGather.pendingConsent"), true);
    devbackend::failUserSettingsPosts(backend, {500, 503, 500});
    AppCoordinator &app = make();
    app.start();
    signIn();
    ASSERT_TRUE(app.resumeAfterSignIn());
    const auto advanceShortWaits = [&] {
        if (const auto wake = env.clock.clock.nextWake(10s))
            env.clock.clock.advance(*wake);
        return requestsTo("POST", "/v1/user/settings") == 3;
    };
    ASSERT_TRUE(waitFor(advanceShortWaits));
    processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(env.defaults.store().boolean(QStringLiteral("quillstead.contextGather.pendingConsent")), true);

    // The next routing posts it again, and it is stored.
    app.routeSignedInSession();
    ASSERT_TRUE(waitFor(
        [&] { return !env.defaults.store().contains(QStringLiteral("quillstead.contextGather.pendingConsent")); }));
    EXPECT_EQ(requestsTo("POST", "/v1/user/settings"), 4);
}

TEST_F(CoordinatorStandIn, TheAboutYouProfileMovesOnOnlyOnceTheStandInAcceptsIt)
{
    using Step = OnboardingCoordinator::Step;
    AppCoordinator &app = make();
    app.start();
    signIn();
    devbackend::failUserSettingsPosts(backend, {500, devbackend::droppedConnection});
    OnboardingCoordinator onboarding([&app] { return app.auth().isSignedIn(); });
    onboarding.jump(Step::aboutYou);
    AboutYouServices services = AboutYouServices::live(app);
    services.save = [this](QJsonObject body) { return settings.putStatus(std::move(body)); };
    AboutYouScreen screen(onboarding, services);
    screen.show();
    QTest::keyClicks(screen.findChild<QLineEdit *>(QStringLiteral("roleInput")), QStringLiteral("Engineer"));
    for (const char *outcome : {"500", "dropped connection"}) {
        screen.submit();
        ASSERT_TRUE(waitFor([&] { return !screen.saving(); })) << outcome;
        EXPECT_TRUE(screen.saveRejected()) << outcome;
        EXPECT_EQ(onboarding.step(), Step::aboutYou) << outcome;
    }
    screen.submit();
    ASSERT_TRUE(waitFor([&] { return onboarding.step() == Step::permissions; }));

    // The first name comes prefilled from the signed-in account.
    const QJsonObject expected{{QStringLiteral("onboarding_profile"),
                                QJsonObject{{QStringLiteral("first_name"), QStringLiteral("Dev")},
                                            {QStringLiteral("role"), QStringLiteral("Engineer")}}},
                               {QStringLiteral("heard_about"), QJsonValue::Null},
                               {QStringLiteral("heard_about_other"), QJsonValue::Null}};
    int profiles = 0;
    for (const QJsonObject &body : devbackend::userSettingsPostBodies(backend)) {
        if (!body.contains(QStringLiteral("onboarding_profile")))
            continue;
        ++profiles;
        EXPECT_EQ(body, expected) << QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
    }
    EXPECT_EQ(profiles, 3);
}

} // namespace
