#include "app/Chat/ChatProposals.h"
#include "app/Chat/ChatViewModel.h"
#include "app/Main/MainContentViews.h"
#include "app/Main/RootWidget.h"
#include "app/Main/Thread/MessageRow.h"
#include "app/Onboarding/AboutYouScreen.h"
#include "app/Onboarding/ConnectionsScreen.h"
#include "app/Onboarding/OnboardingContainer.h"
#include "app/Onboarding/PermissionsScreenRules.h"
#include "app/Services/Account/PermissionsService.h"
#include "app/Services/LocalSources/IMessagePermissions.h"
#include "app/Services/Updates/ClientUpdateGate.h"
#include "tests/app/Coordinator/CoordinatorStandIn.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedMessagesGrants.h"
#include "tools/devbackend/AccountRoutes.h"
#include "tools/devbackend/AuthRoutes.h"
#include "tools/devbackend/ConnectionRoutes.h"
#include "tools/devbackend/InstanceRoutes.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using Step = OnboardingCoordinator::Step;
using Case = CoordinatorPhase::Case;

namespace {

// Catches what the desktop would open in a browser, so the walk opens none.
class BrowserCatcher : public QObject
{
    Q_OBJECT
public:
    BrowserCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    ~BrowserCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

class RecordingContacts final : public ContactsServices
{
public:
    QStringList directorySyncs;
    void installResolver() override { }
    void syncContacts() override { }
    void kickDirectorySync(const QString &provider) override { directorySyncs << provider; }
};

// The first-run window as the application shows it, over the stand-in: the root widget, its
// onboarding container and the screens' own live services, with in-memory permission probes and the
// manual clock.
class OnboardingWalk : public CoordinatorStandIn
{
protected:
    OnboardingWalk()
    {
        services.contacts = contacts;
        // The instance is being made until a test says otherwise; readiness probes decide nothing.
        devbackend::scriptInstanceStatuses(backend, {"provisioning"});
        probes.postEvents = true;
        probes.relaunchEnablesPosting = false; // as on Linux
        probes.notifications = PermissionProbes::NotificationAuthorization::authorized;
    }
    ~OnboardingWalk() override { root.reset(); }

    void launch()
    {
        AppCoordinator &app = make();
        root = std::make_unique<RootWidget>(app, gate);
        root->resize(1000, 720);
        root->show();
        app.start();
    }
    // Quits and starts again over the same keychain, defaults and stand-in.
    void relaunch()
    {
        root.reset();
        coordinator.reset();
        const AuthConfiguration configuration = auth->configuration();
        auth.reset();
        env.relaunchStore();
        auth = std::make_unique<AuthCore>(configuration);
        auth->setOpenExternalURL([this](const QUrl &url) {
            opened << url;
            return true;
        });
        launch();
    }

    // Runs the event loop, moving the clock to each next wait shorter than `longest`, until done.
    bool settleUntil(const std::function<bool()> &done, std::chrono::milliseconds longest = 5s)
    {
        return processEventsUntil(
            [&] {
                if (done())
                    return true;
                if (const auto wake = env.clock.clock.nextWake(longest + 1ms))
                    env.clock.clock.advance(*wake);
                return false;
            },
            30000);
    }
    // Runs the event loop with the clock standing still.
    void settle()
    {
        processEventsUntil([] { return false; }, 30);
    }

    OnboardingContainer *container() const { return qobject_cast<OnboardingContainer *>(root->current()); }
    std::optional<Step> step() const
    {
        OnboardingContainer *shown = container();
        return shown ? std::optional<Step>(shown->screenStep()) : std::nullopt;
    }
    template <typename T = QAbstractButton>
    T *find(const QString &name) const
    {
        return container() ? container()->screen()->findChild<T *>(name) : nullptr;
    }
    void click(const QString &name)
    {
        auto *button = find(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name.toStdString();
        button->click();
    }

    // The sign-in screen's primary button, then the development opener: the browser follows the
    // page the sign-in service opened and the redirect comes back.
    void signInThroughTheScreen()
    {
        ASSERT_EQ(step(), Step::signIn);
        opened.clear();
        click(QStringLiteral("signInPrimary"));
        followSignInPage();
        ASSERT_TRUE(waitFor([&] { return step() != Step::signIn; }));
    }
    // The practice step's way out for someone stuck: "Having trouble? Skip for now" after 15 s.
    void skipPractice()
    {
        ASSERT_EQ(step(), Step::gesture);
        EXPECT_TRUE(coordinator->practiceArmed()) << "the practice turn is armed while the step shows";
        auto *skip = find(QStringLiteral("practiceSkip"));
        ASSERT_NE(skip, nullptr);
        EXPECT_FALSE(skip->isVisible());
        for (int second = 0; second < 15; ++second) {
            ASSERT_TRUE(waitFor([&] { return env.clock.clock.nextWake(1001ms).has_value(); }));
            EXPECT_FALSE(skip->isVisible()) << "after " << second << " s";
            env.clock.clock.advance(1s);
            settle();
        }
        ASSERT_TRUE(waitFor([&] { return skip->isVisible(); })) << "after 15 s";
        skip->click();
        ASSERT_TRUE(waitFor([&] { return step() != Step::gesture; }));
        EXPECT_FALSE(coordinator->practiceArmed());
    }
    int statusReads(const char *provider) const
    {
        return requestsTo("GET", "/integrations/" + std::string(provider) + "/status");
    }

    std::shared_ptr<RecordingContacts> contacts = std::make_shared<RecordingContacts>();
    TempDir messages;
    IMessagePermissions imessage{{std::make_shared<GrantingAutomation>(), std::make_unique<NoSettings>(),
                                  messages.filePath(QStringLiteral("chat.db"))},
                                 env.defaults.store()};
    SharedInstance<IMessagePermissions>::ScopedOverride imessageInstalled{&imessage};
    BrowserCatcher browser;
    ClientUpdateGate gate;
    std::unique_ptr<RootWidget> root;
};

TEST_F(OnboardingWalk, FromSignInToTheMainWindowAndTheOverlay)
{
    // No audio input here (unavailable), Accessibility off (missing), notifications granted.
    probes.microphone = PermissionProbes::MicrophoneAuthorization::notDetermined;
    probes.audioInput = false;
    probes.accessibilityEnabled = false;
    // Google is not connected yet; a sign-in lands on the third status read after the browser.
    devbackend::scriptConnectAfter(backend, QStringLiteral("google"), 3);
    // The main window as the application builds it, so its thread shows the cards.
    services.views = std::make_shared<MainContentViews>();
    launch();
    ASSERT_EQ(root->route(), RootRoute::onboarding);
    signInThroughTheScreen();

    // About you: a 500 keeps the draft and the line; the next save moves on with the same body.
    ASSERT_EQ(step(), Step::aboutYou);
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("firstNameInput"))->text(), QStringLiteral("Dev"));
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("roleInput")), QStringLiteral("Engineer"));
    devbackend::failUserSettingsPosts(backend, {500});
    click(QStringLiteral("continueButton"));
    auto *failed = find<QLabel>(QStringLiteral("saveFailed"));
    ASSERT_NE(failed, nullptr);
    ASSERT_TRUE(waitFor([&] { return failed->isVisible(); }));
    EXPECT_EQ(failed->text(), AboutYouScreen::saveFailedText);
    EXPECT_EQ(step(), Step::aboutYou);
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("roleInput"))->text(), QStringLiteral("Engineer"));
    click(QStringLiteral("continueButton"));
    ASSERT_TRUE(waitFor([&] { return step() == Step::permissions; }));
    const std::vector<QJsonObject> sent = profileBodies();
    ASSERT_EQ(sent.size(), 2);
    for (const QJsonObject &body : sent)
        EXPECT_EQ(body, profile(QStringLiteral("Dev"), QStringLiteral("Engineer")))
            << QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();

    // Permissions: one row of each standing; Continue waits for the missing one.
    const auto row
        = [&](const char *key) { return find<QWidget>(QStringLiteral("permissionRow-") + QLatin1String(key)); };
    const auto allow = [&](const char *key) { return row(key)->findChild<QAbstractButton *>(QStringLiteral("allow")); };
    ASSERT_TRUE(settleUntil([&] { return !allow("accessibility")->isHidden(); }, 1s));
    EXPECT_EQ(row("microphone")->findChild<QLabel *>(QStringLiteral("note"))->text(),
              PermissionsScreenCopy::microphoneMissing);
    EXPECT_TRUE(allow("microphone")->isHidden());
    EXPECT_TRUE(allow("notifications")->isHidden());
    auto *primary = find(QStringLiteral("primary"));
    EXPECT_FALSE(primary->isEnabled()) << "Accessibility is still missing";
    allow("accessibility")->click();
    EXPECT_EQ(probes.accessibilitySwitches, 1);
    ASSERT_TRUE(primary->isEnabled());
    primary->click();
    ASSERT_TRUE(waitFor([&] { return step() == Step::gesture; }));
    EXPECT_TRUE(waitFor([&] { return requestsTo("POST", "/provision") == 1; }))
        << "reaching permissions starts the instance";

    skipPractice();

    // Connections: Google lands on the third status read after the browser; one directory sync.
    ASSERT_EQ(step(), Step::connections);
    auto *screen = qobject_cast<ConnectionsScreen *>(container()->screen());
    ASSERT_NE(screen, nullptr);
    using Provider = IntegrationsClient::Provider;
    using Kind = ConnectionsScreenModel::ProviderState::Kind;
    ASSERT_TRUE(waitFor([&] { return screen->model().state(Provider::google).kind == Kind::disconnected; }));
    auto *connect = qobject_cast<QAbstractButton *>(screen->view()->card(Provider::google)->trailing());
    ASSERT_NE(connect, nullptr);
    connect->click();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0].path(), QStringLiteral("/integrations/google/authorize"));
    // The poll's first read answers before the browser finishes; then it waits its 2 s.
    ASSERT_TRUE(waitFor([&] { return env.clock.clock.nextWake(2001ms).has_value(); }));
    const int readsBefore = statusReads("google");
    httplib::Client visitor("127.0.0.1", backend.port());
    const QUrl authorize = browser.opened[0];
    ASSERT_EQ(visitor.Get(authorize.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).toStdString())->status, 200);
    ASSERT_TRUE(settleUntil([&] { return screen->model().state(Provider::google).kind == Kind::connected; }, 2s));
    EXPECT_EQ(statusReads("google") - readsBefore, 3);
    settle();
    EXPECT_EQ(contacts->directorySyncs, QStringList{QStringLiteral("google")});
    click(QStringLiteral("done"));

    // Provisioning: still being made for two reads, then running with a host; the main window follows.
    ASSERT_TRUE(waitFor([&] { return step() == Step::provisioning; }));
    EXPECT_TRUE(find<QWidget>(QStringLiteral("provisioningScreen")));
    devbackend::scriptInstanceStatuses(backend, {"provisioning", "provisioning", "running"});
    ASSERT_TRUE(settleUntil([&] { return root->route() == RootRoute::main; }));
    EXPECT_TRUE(coordinator->phase().is(Case::idle));
    EXPECT_TRUE(coordinator->didCompleteOnboarding());
    EXPECT_EQ(connections.connectionHost(), QStringLiteral("127.0.0.1:%1").arg(backend.port()));

    // With consent given, the first completion opens the getting-to-know-you overlay, once the
    // account's settings have said it is the first.
    ASSERT_TRUE(waitFor([&] { return root->gettingToKnowYou() != nullptr; }));
    EXPECT_TRUE(root->gettingToKnowYou()->isVisible());

    // The product in the same session, with no restart and no trip to another window: a card Ondi
    // proposes now can be approved or discarded.
    CalendarProposalPayload meeting;
    meeting.title = QStringLiteral("Design review");
    meeting.startIso = QStringLiteral("2030-03-04T10:00:00Z");
    meeting.endIso = QStringLiteral("2030-03-04T11:00:00Z");
    const QString cardId = coordinator->chat().proposals().insertCard(QString(), meeting).second;
    const auto cardButton = [&](const char *name) -> QAbstractButton * {
        for (MessageRow *row : root->findChildren<MessageRow *>()) {
            if (row->state().message.id == cardId)
                return row->findChild<QAbstractButton *>(QLatin1String(name));
        }
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return cardButton("approveButton") != nullptr; }));
    for (const char *name : {"approveButton", "rejectButton"})
        EXPECT_TRUE(waitFor([&] { return cardButton(name) && cardButton(name)->isEnabled(); })) << name;

    // Another account on this computer sees no overlay.
    auth->signOut();
    ASSERT_TRUE(waitFor([&] { return root->route() == RootRoute::onboarding && !root->gettingToKnowYou(); }));
    devbackend::DevUser other;
    other.sub = QStringLiteral("dev-user-2");
    other.email = QStringLiteral("other@quillstead.invalid");
    other.givenName = QStringLiteral("Other");
    devbackend::setDevUser(backend, other);
    // It finished onboarding before, here and on the server; this computer's permissions are all in
    // place by now (granted while nobody looked), so it goes straight to the main window.
    env.defaults.store().set(QStringLiteral("didCompleteOnboarding.dev-user-2"), true);
    devbackend::setUsersOnboarded(backend, true);
    probes.audioInput = true;
    probes.microphone = PermissionProbes::MicrophoneAuthorization::authorized;
    devbackend::scriptInstanceStatuses(backend, {"running"});
    signInThroughTheScreen();
    ASSERT_TRUE(settleUntil([&] { return root->route() == RootRoute::main; }));
    settle();
    EXPECT_EQ(root->gettingToKnowYou(), nullptr);
    EXPECT_FALSE(coordinator->gettingToKnowYou());
}

TEST_F(OnboardingWalk, AWaitlistedProvisionThenAnAdmittingPollAndClaimMySpot)
{
    devbackend::setProvisionWaitlisted(backend, true);
    launch();
    signInThroughTheScreen();
    ASSERT_EQ(step(), Step::aboutYou);
    // From here every state read says the account is queued, so the waiting screen's first check,
    // made as it appears, keeps it there (read as "provisioning", it moved on before the seat came).
    devbackend::scriptInstanceStatuses(backend, {"waitlisted"});
    click(QStringLiteral("skipButton"));

    // Reaching permissions provisions; the answer is a place in the queue.
    ASSERT_TRUE(waitFor([&] { return step() == Step::waitlist; }));
    ASSERT_TRUE(coordinator->capacitySnapshot());
    EXPECT_EQ(coordinator->capacitySnapshot()->position, devbackend::waitlistPosition);
    const auto claimShown = [&] {
        auto *claim = find(QStringLiteral("waitlistClaim"));
        return claim && claim->isVisible();
    };
    EXPECT_FALSE(claimShown());

    // The next poll finds the seat.
    devbackend::scriptInstanceStatuses(backend, {"admitted"});
    ASSERT_TRUE(settleUntil(claimShown, 30s));
    EXPECT_EQ(coordinator->capacitySnapshot()->standing, CapacitySnapshot::Standing::admitted);
    click(QStringLiteral("waitlistClaim"));
    ASSERT_TRUE(waitFor([&] { return step() != Step::waitlist; }));
    EXPECT_EQ(step(), Step::permissions);
    EXPECT_FALSE(container()->onboarding().verbatimOnly());
}

TEST_F(OnboardingWalk, ARelaunchResumesAtTheRecordedStepAndSignOutHoldsAtSignIn)
{
    launch();
    signInThroughTheScreen();
    click(QStringLiteral("skipButton"));
    // Everything granted: permissions passes at once.
    ASSERT_TRUE(waitFor([&] { return step() == Step::gesture; }));

    relaunch();
    ASSERT_TRUE(waitFor([&] { return step().has_value(); }));
    EXPECT_EQ(step(), Step::gesture);
    EXPECT_EQ(root->route(), RootRoute::onboarding);

    // Signed out with the instance's probes still running: nothing carries the window past sign-in,
    // not even the instance turning ready.
    auth->signOut();
    ASSERT_TRUE(waitFor([&] { return step() == Step::signIn; }));
    devbackend::scriptInstanceStatuses(backend, {"running"});
    container()->onboarding().jump(Step::connections);
    container()->onboarding().advance();
    for (int i = 0; i < 20; ++i) {
        env.clock.clock.advance(4s);
        settle();
    }
    EXPECT_EQ(step(), Step::signIn);
    EXPECT_EQ(root->route(), RootRoute::onboarding);
    EXPECT_FALSE(coordinator->didCompleteOnboarding());
    EXPECT_TRUE(coordinator->phase().is(Case::onboarding));
}

} // namespace

#include "OnboardingWalkTest.moc"
