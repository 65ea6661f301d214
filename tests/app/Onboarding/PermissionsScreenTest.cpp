/*
 * Checks the permissions onboarding step twice over: first the pure rules that turn a
 * PermissionFacts reading into rows, callouts, button title and pass decisions, then the real
 * widget driven by clicks and a manual clock. In the widget tests data runs from the in-memory
 * probes through PermissionsService into the screen, and clicks come back out as step changes or
 * relaunch calls, which the fixture counts. Changing a probe alone alters nothing on the page: a
 * new reading has to follow, from building the screen, a one-second tick, an Allow click or
 * refresh(). Key source answers bypass the probes and are pushed in with setGlobalKeys().
 */
#include "app/Onboarding/PermissionsScreen.h"

#include "app/Onboarding/OnboardingControls.h"
#include "app/Services/Onboarding/OnboardingCoordinator.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TempFixtures.h"
#include "ui/SymbolGlyphs.h"

#include "app/Onboarding/OnboardingChrome.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace quillstead {
namespace {

using namespace std::chrono_literals;
using Status = PermissionsService::Status;
using Mic = PermissionProbes::MicrophoneAuthorization;
using Note = PermissionProbes::NotificationAuthorization;
using PermissionsScreenRules::Callout;
using PermissionsScreenRules::Standing;
using Mark = PermissionsScreenRules::CalloutMark;
using Picker = PermissionsScreenRules::KeyPicker;
namespace Copy = PermissionsScreenCopy;

// Sets just the three statuses and leaves every other field at its default. Those defaults have to
// mean "available, no relaunch due", since the all-granted row of the table below expects no
// callouts and an immediate pass; tests then switch off one ability at a time.
PermissionFacts facts(Status microphone, Status accessibility, Status notifications)
{
    return PermissionFacts{microphone, accessibility, notifications};
}

// Runs each reading through all five rule functions, so a change to one rule that disagrees with
// another shows up under the name of the reading.
TEST(PermissionsScreenRules, RowsButtonAndCalloutFromEachReading)
{
    // A required permission that cannot be had here must not trap the user: with no audio input
    // the row reads unavailable instead of needed, and requiredSettled() is true although the
    // microphone was never granted.
    PermissionFacts noInput = facts(Status::unknown, Status::granted, Status::unknown);
    noInput.microphoneAvailable = false;
    PermissionFacts noBus = facts(Status::granted, Status::unknown, Status::unknown);
    noBus.accessibilityAvailable = false;
    PermissionFacts relaunch = facts(Status::granted, Status::granted, Status::granted);
    relaunch.needsRelaunchForAccessibility = true;
    // The relaunch flag counts only together with granted accessibility. Here it is set while
    // accessibility is unknown, so the title stays at continue and no callout appears.
    PermissionFacts relaunchWithoutAccessibility = facts(Status::granted, Status::unknown, Status::granted);
    relaunchWithoutAccessibility.needsRelaunchForAccessibility = true;
    // Two abilities are missing at once, which yields two callouts, typing first and keys second.
    // What stops the immediate pass is the denied notification permission, not the notices: the
    // two readings below each have one notice and still pass.
    PermissionFacts wayland = facts(Status::granted, Status::granted, Status::denied);
    wayland.typingAvailable = false;
    wayland.globalKeys.availability = GlobalKeysState::Availability::none;
    PermissionFacts noXTest = facts(Status::granted, Status::granted, Status::granted);
    noXTest.typingAvailable = false;
    PermissionFacts noGrab = facts(Status::granted, Status::granted, Status::granted);
    noGrab.globalKeys.availability = GlobalKeysState::Availability::none;
    // Availability wins over status: the status is denied, yet the row stands as unavailable, not
    // needed.
    PermissionFacts noNotificationService = facts(Status::granted, Status::granted, Status::denied);
    noNotificationService.notificationsAvailable = false;

    const struct
    {
        const char *name;
        PermissionFacts facts;
        std::array<Standing, 3> standings;
        // Whether Continue may be pressed; notifications have no say in it.
        bool settled;
        // Whether the step may be skipped without a click, which asks for more than settled. With
        // notifications unknown, settled is true but passes is false, so the page stays up with
        // Continue enabled. A due relaunch also holds the page although all three rows are done.
        bool passes;
        QString title;
        // Compared as a list, so the order of the callouts is part of the expectation.
        QList<Callout> callouts;
    } rows[] = {
        {"all granted",
         facts(Status::granted, Status::granted, Status::granted),
         {Standing::done, Standing::done, Standing::done},
         true,
         true,
         Copy::continueTitle,
         {}},
        {"notifications missing",
         facts(Status::granted, Status::granted, Status::unknown),
         {Standing::done, Standing::done, Standing::needed},
         true,
         false,
         Copy::continueTitle,
         {}},
        {"no notification service",
         noNotificationService,
         {Standing::done, Standing::done, Standing::unavailable},
         true,
         false,
         Copy::continueTitle,
         {}},
        {"accessibility missing",
         facts(Status::granted, Status::unknown, Status::granted),
         {Standing::done, Standing::needed, Standing::done},
         false,
         false,
         Copy::continueTitle,
         {}},
        {"microphone refused",
         facts(Status::denied, Status::granted, Status::granted),
         {Standing::needed, Standing::done, Standing::done},
         false,
         false,
         Copy::continueTitle,
         {}},
        {"no audio input",
         noInput,
         {Standing::unavailable, Standing::done, Standing::needed},
         true,
         false,
         Copy::continueTitle,
         {}},
        {"no accessibility bus",
         noBus,
         {Standing::done, Standing::unavailable, Standing::needed},
         true,
         false,
         Copy::continueTitle,
         {}},
        {"relaunch due",
         relaunch,
         {Standing::done, Standing::done, Standing::done},
         true,
         false,
         Copy::relaunchTitle,
         {{Mark::relaunch, Copy::relaunchTitleText, Copy::relaunchBody}}},
        {"relaunch flag without accessibility",
         relaunchWithoutAccessibility,
         {Standing::done, Standing::needed, Standing::done},
         false,
         false,
         Copy::continueTitle,
         {}},
        {"wayland",
         wayland,
         {Standing::done, Standing::done, Standing::needed},
         true,
         false,
         Copy::continueTitle,
         {{Mark::notice, Copy::typingTitle, Copy::typingBody},
          {Mark::notice, GlobalKeysCopy::noneTitle, GlobalKeysCopy::noneBody}}},
        {"no xtest",
         noXTest,
         {Standing::done, Standing::done, Standing::done},
         true,
         true,
         Copy::continueTitle,
         {{Mark::notice, Copy::typingTitle, Copy::typingBody}}},
        {"no key grabs",
         noGrab,
         {Standing::done, Standing::done, Standing::done},
         true,
         true,
         Copy::continueTitle,
         {{Mark::notice, GlobalKeysCopy::noneTitle, GlobalKeysCopy::noneBody}}},
    };
    for (const auto &row : rows) {
        const QList<PermissionsScreenRules::Row> made = PermissionsScreenRules::rows(row.facts);
        // Fatal on purpose: the loop below indexes three entries.
        ASSERT_EQ(made.size(), 3) << row.name;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(made[i].standing, row.standings[i]) << row.name << " row " << i;
            // A note is present exactly when the row is not done, so both needed and unavailable
            // rows have to explain themselves.
            EXPECT_EQ(made[i].note.isEmpty(), made[i].standing == Standing::done) << row.name << " row " << i;
        }
        EXPECT_EQ(PermissionsScreenRules::requiredSettled(row.facts), row.settled) << row.name;
        EXPECT_EQ(PermissionsScreenRules::passesAtOnce(row.facts), row.passes) << row.name;
        EXPECT_EQ(PermissionsScreenRules::primaryTitle(row.facts), row.title) << row.name;
        EXPECT_EQ(PermissionsScreenRules::callouts(row.facts, Picker::nextStep), row.callouts) << row.name;
    }
    // Row order is fixed: 0 is the microphone, 1 accessibility, 2 notifications. The loop above
    // only proves that a note exists; these lines pin the text for each unavailable case.
    EXPECT_EQ(PermissionsScreenRules::rows(noInput)[0].note, Copy::microphoneMissing);
    EXPECT_EQ(PermissionsScreenRules::rows(noBus)[1].note, Copy::accessibilityMissing);
    EXPECT_TRUE(PermissionsScreenRules::rows(noBus)[2].optional);
    EXPECT_EQ(PermissionsScreenRules::rows(noNotificationService)[2].note, Copy::notificationsMissing);
    // Texts shown on this platform must not send the user to places that exist only on macOS.
    for (const QString &text : {Copy::relaunchBody, Copy::typingBody, Copy::microphoneSetting,
                                Copy::accessibilitySetting, Copy::notificationsSetting})
        EXPECT_FALSE(text.contains(QLatin1String("macOS")) || text.contains(QLatin1String("System Settings")))
            << text.toStdString();
}

// Varies the key source's availability while all permissions stay granted, so the callouts can
// come only from typing and the global keys. An unknown answer stays silent, because the desktop
// has not replied yet and a notice would be premature.
TEST(PermissionsScreenRules, TheHotKeyCalloutFollowsTheKeySource)
{
    using Availability = GlobalKeysState::Availability;
    namespace Keys = GlobalKeysCopy;
    // The typing notice comes ahead of any key notice, which is why it is the first element in the
    // last row.
    const Callout noTyping{Mark::notice, Copy::typingTitle, Copy::typingBody};
    const struct
    {
        const char *name;
        Availability availability;
        bool typing;
        QList<Callout> callouts;
    } rows[] = {
        {"keys serve", Availability::available, true, {}},
        {"still asking the desktop", Availability::unknown, true, {}},
        {"no keys on GNOME",
         Availability::none,
         true,
         {{Mark::notice, Keys::noneTitle, Keys::noneBody + QStringLiteral(" ") + Keys::gnomeLater}}},
        {"refused", Availability::declined, true, {{Mark::notice, Keys::declinedTitle, Keys::declinedBody}}},
        {"taken without a key",
         Availability::unassigned,
         true,
         {{Mark::notice, Keys::unassignedTitle, Keys::unassignedBody}}},
        {"keys serve, no typing", Availability::available, false, {noTyping}},
        // Two things this session cannot do: each under its own title, never one run on after the other.
        {"refused, no typing",
         Availability::declined,
         false,
         {noTyping, {Mark::notice, Keys::declinedTitle, Keys::declinedBody}}},
    };
    for (const auto &row : rows) {
        PermissionFacts read = facts(Status::granted, Status::granted, Status::granted);
        read.typingAvailable = row.typing;
        // GNOME stands after a colon in the desktop name, so the rule has to find it inside a
        // longer string. Only the "none" row gains the extra GNOME sentence; in the table test
        // above, the same availability with a default desktop name gives the plain body.
        read.globalKeys = {GlobalKeysState::Source::portal, row.availability, QStringLiteral("ubuntu:GNOME")};
        EXPECT_EQ(PermissionsScreenRules::callouts(read, Picker::nextStep), row.callouts) << row.name;
        // True when the expected list holds anything besides the typing notice. For "keys serve,
        // no typing" it is false, as the single callout is about typing; for "refused, no typing"
        // the second callout makes it true.
        const bool keysNotice = std::any_of(row.callouts.begin(), row.callouts.end(),
                                            [](const Callout &callout) { return callout.title != Copy::typingTitle; });
        // The accessibility row and the callouts must not contradict each other, so the row's
        // reason drops the hotkey as soon as a key notice is expected.
        EXPECT_EQ(PermissionsScreenRules::rows(read)[1].why,
                  keysNotice ? Copy::accessibilityWhyWithoutKeys : Copy::accessibilityWhy)
            << row.name << ": the Accessibility row says the hotkey works only where no notice says it doesn't";
    }
}

// A bound key the desktop never delivers: the callout says where another can be picked, since this page
// has no key to change; the other key notices name a desktop setting of their own and get nothing added.
TEST(PermissionsScreenRules, AnUnreachableKeySaysWhereToPickAnother)
{
    namespace Keys = GlobalKeysCopy;
    PermissionFacts read = facts(Status::granted, Status::granted, Status::granted);
    // Availability is "available" here, so the notice comes solely from the last field, the list
    // of bound keys that cannot reach the application and why.
    read.globalKeys = {GlobalKeysState::Source::portal,
                       GlobalKeysState::Availability::available,
                       QStringLiteral("KDE"),
                       {{QStringLiteral("Right Alt"), HoldKeyReach::Why::rightAltIsAltGr}}};
    // The body is three sentences joined by single spaces: why Right Alt fails, the advice to pick
    // another key, and where to do so. Only the last one depends on the picker.
    const QString reason = Keys::rightAltIsAltGrBody.arg(QStringLiteral("Right Alt")) + u' ' + Keys::pickAnother;
    const QString title = Keys::unreachableTitle.arg(QStringLiteral("Right Alt"));
    for (const auto &[picker, where] :
         {std::pair{Picker::nextStep, Copy::pickKeyNextStep}, std::pair{Picker::settings, Copy::pickKeyInSettings}})
        EXPECT_EQ(PermissionsScreenRules::callouts(read, picker),
                  (QList<Callout>{{Mark::notice, title, reason + u' ' + where}}));
    // An unreachable key counts as a hotkey that does not work, even though the source itself
    // reports available.
    EXPECT_EQ(PermissionsScreenRules::rows(read)[1].why, Copy::accessibilityWhyWithoutKeys);

    // Assigning the whole state also empties the list of unreachable keys, which leaves the
    // refusal as the only thing to report. Its body stays unchanged although a picker is passed.
    read.globalKeys = {GlobalKeysState::Source::portal, GlobalKeysState::Availability::declined, QStringLiteral("KDE")};
    EXPECT_EQ(PermissionsScreenRules::callouts(read, Picker::settings),
              (QList<Callout>{{Mark::notice, Keys::declinedTitle, Keys::declinedBody}}));
}

// Covers the step between the service and the rules: PermissionFacts::of() must take over the
// state given to setGlobalKeys(), and a later answer must replace the earlier one completely.
TEST(PermissionsScreenRules, TheServiceCarriesTheKeySourcesAnswer)
{
    InMemoryPermissionProbes probes;
    // Without this the typing notice would join the list and the exact comparisons below would
    // fail.
    probes.postEvents = true;
    PermissionsService service(probes);
    // Refused by the desktop, whatever an X11 display would have allowed.
    service.setGlobalKeys({GlobalKeysState::Source::portal, GlobalKeysState::Availability::declined, {}});
    EXPECT_EQ(PermissionsScreenRules::callouts(PermissionFacts::of(service), Picker::nextStep),
              (QList<Callout>{{Mark::notice, GlobalKeysCopy::declinedTitle, GlobalKeysCopy::declinedBody}}));
    service.setGlobalKeys({GlobalKeysState::Source::portal, GlobalKeysState::Availability::available, {}});
    EXPECT_TRUE(PermissionsScreenRules::callouts(PermissionFacts::of(service), Picker::nextStep).isEmpty());
}

// Holds the probes, clock and coordinator for one widget test and counts the two ways out of the
// page. The usual order is to set the probes, call make(), show the screen and settle(); probes
// changed after that stand for something the user did while the page was open.
class PermissionsScreenTest : public ::testing::Test
{
protected:
    PermissionsScreenTest()
    {
        probes.postEvents = true;
        probes.relaunchEnablesPosting = false; // as on Linux
        // Done before the signal is connected, so that arriving at the permissions step is not
        // counted as an advance.
        onboarding.setStep(OnboardingCoordinator::Step::permissions);
        QObject::connect(&onboarding, &OnboardingCoordinator::stepChanged, [this] { ++advances; });
    }

    // Replaces the service on every call. A screen from an earlier call was built on the old
    // service and must be destroyed first, as the tests that make two screens do. A new service
    // also knows nothing of key answers given to the previous one.
    std::unique_ptr<PermissionsScreen> make()
    {
        service = std::make_unique<PermissionsService>(probes);
        auto screen = std::make_unique<PermissionsScreen>(onboarding, *service, clock, [this] { ++relaunches; });
        screen->resize(760, 640);
        return screen;
    }
    // Lets the notification probe and the pass-at-once turn run.
    void settle()
    {
        // Two rounds, because the result of one turn can queue work for the next: the notification
        // answer arrives first, and the decision to pass follows from it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Takes the suffix of the row's object name: "microphone", "accessibility" or "notifications".
    // It has to match an existing row, as findChild() returns null otherwise. Going through the
    // row is necessary because the Allow buttons share one object name.
    QPushButton *allow(PermissionsScreen &screen, const char *row)
    {
        return screen.findChild<QWidget *>(QStringLiteral("permissionRow-") + QLatin1String(row))
            ->findChild<QPushButton *>(QStringLiteral("allow"));
    }
    // Runs before the fixture's members are destroyed, so detached tasks finish while the probes,
    // clock and service they may use still exist.
    void TearDown() override { EXPECT_TRUE(test::settleDetachedTasks()); }

    InMemoryPermissionProbes probes;
    test::ManualClock clock;
    OnboardingCoordinator onboarding{[] { return true; }, clock};
    // Declared after the probes and therefore destroyed before them, as it is built on them.
    std::unique_ptr<PermissionsService> service;
    int advances = 0;
    int relaunches = 0;
};

TEST_F(PermissionsScreenTest, EverythingGrantedPassesAtOnceOnlyWhileShown)
{
    probes.microphone = Mic::authorized;
    probes.accessibilityEnabled = true;
    probes.notifications = Note::authorized;
    auto screen = make();
    // The notification status is read asynchronously. Settling before show() means the screen
    // already knows that everything is granted when it appears.
    settle(); // the notification reading arrives
    screen->show();
    settle();
    EXPECT_EQ(advances, 1);

    // Hidden before the turn ran: no advance.
    screen.reset();
    auto second = make();
    // The second screen comes with a new service, whose notification reading also has to arrive
    // first; otherwise the missing reading, not the hide, could explain why nothing advanced.
    settle();
    second->show();
    second->hide();
    settle();
    EXPECT_EQ(advances, 1);
}

// Notifications are left unasked, which blocks the immediate pass but not Continue, so the only
// advance is the one made by the click.
TEST_F(PermissionsScreenTest, OptionalNotificationsMissingWaitsForContinue)
{
    probes.microphone = Mic::authorized;
    probes.accessibilityEnabled = true;
    auto screen = make();
    screen->show();
    settle();
    EXPECT_EQ(advances, 0);
    OnbButton *primary = screen->view()->primaryButton();
    EXPECT_TRUE(primary->isEnabled());
    EXPECT_EQ(primary->accessibleName(), Copy::continueTitle);
    // isVisibleTo() asks whether the button would show inside the screen, so the answer does not
    // depend on the state of the top-level window.
    EXPECT_TRUE(allow(*screen, "notifications")->isVisibleTo(screen.get()));
    EXPECT_TRUE(screen->findChild<QWidget *>(QStringLiteral("permissionRow-notifications"))
                    ->findChild<QLabel *>(QStringLiteral("optionalTag"))
                    ->isVisibleTo(screen.get()));
    primary->click();
    EXPECT_EQ(advances, 1);
    EXPECT_EQ(onboarding.step(), OnboardingCoordinator::Step::gesture);
    EXPECT_EQ(relaunches, 0);
    EXPECT_EQ(screen->findChild<OnbWindow *>()->step(), 3);
}

TEST_F(PermissionsScreenTest, AllowFlipsTheAccessibilitySwitchAndTheGrantMeansNoRelaunch)
{
    probes.microphone = Mic::authorized;
    probes.postEvents = false; // no XTest in this session
    auto screen = make();
    screen->show();
    settle();
    OnbButton *primary = screen->view()->primaryButton();
    EXPECT_FALSE(primary->isEnabled());
    // A disabled button ignores click(), so this proves that the step cannot be left while
    // accessibility is still missing.
    primary->click();
    EXPECT_EQ(advances, 0);

    // The switch, the service and the page all update within the click; no events are processed
    // before the checks below.
    allow(*screen, "accessibility")->click();
    EXPECT_EQ(probes.accessibilitySwitches, 1);
    EXPECT_EQ(service->accessibility(), Status::granted);
    // Posting is still impossible after the grant, but the fixture says a relaunch would not
    // enable it. The missing ability therefore appears as the typing notice, and the button
    // continues instead of relaunching.
    EXPECT_FALSE(service->needsRelaunchForAccessibility());
    EXPECT_TRUE(primary->isEnabled());
    EXPECT_EQ(primary->accessibleName(), Copy::continueTitle);
    EXPECT_FALSE(allow(*screen, "accessibility")->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("calloutTitle"))->text(), Copy::typingTitle);
    primary->click();
    EXPECT_EQ(advances, 1);
    EXPECT_EQ(relaunches, 0);
}

// Both required permissions are impossible in this session, so neither row offers Allow and
// Continue is open. Notifications remain ungranted, which keeps the page from passing by itself
// and makes the click responsible for the single advance.
TEST_F(PermissionsScreenTest, UnavailableRowsLetContinueThrough)
{
    probes.audioInput = false;
    probes.accessibilityBus = false;
    auto screen = make();
    screen->show();
    settle();
    EXPECT_FALSE(allow(*screen, "microphone")->isVisibleTo(screen.get()));
    EXPECT_FALSE(allow(*screen, "accessibility")->isVisibleTo(screen.get()));
    auto *note = screen->findChild<QWidget *>(QStringLiteral("permissionRow-microphone"))
                     ->findChild<QLabel *>(QStringLiteral("note"));
    EXPECT_EQ(note->text(), Copy::microphoneMissing);
    screen->view()->primaryButton()->click();
    EXPECT_EQ(advances, 1);
}

TEST_F(PermissionsScreenTest, RefreshesEverySecondWhileShownAndNeverAdvancesFromATick)
{
    auto screen = make();
    screen->show();
    settle();
    EXPECT_TRUE(screen->isPolling());
    probes.microphone = Mic::authorized;
    probes.accessibilityEnabled = true;
    probes.notifications = Note::authorized;
    // Still the old reading: the probes have changed, but no tick has read them yet.
    EXPECT_EQ(service->microphone(), Status::unknown);
    clock.advance(1s);
    // The notification answer arrives later than the tick that asked for it, so it is awaited; the
    // microphone is checked once it is in.
    EXPECT_TRUE(test::processEventsUntil([&] { return service->notifications() == Status::granted; }));
    EXPECT_EQ(service->microphone(), Status::granted);
    EXPECT_TRUE(screen->view()->primaryButton()->isEnabled());
    // The same reading would pass at once when the screen is first shown. During a tick it only
    // enables the button, so the page does not vanish under the user's hand.
    EXPECT_EQ(advances, 0);

    screen->hide();
    EXPECT_FALSE(screen->isPolling());
    settle();
    // The cancelled wait needs a turn of the event loop to leave the clock. A sleep still pending
    // here would mean that polling outlives the visible page.
    EXPECT_EQ(clock.pendingSleeps(), 0);
}

TEST_F(PermissionsScreenTest, ARelaunchIsOfferedOnlyWhereTheProbesSayItHelps)
{
    // This is what separates the case from the one with Allow above: posting is unavailable in
    // both, but here the probes say that starting again would enable it.
    probes.relaunchEnablesPosting = true;
    probes.postEvents = false;
    probes.microphone = Mic::authorized;
    auto screen = make();
    screen->show();
    settle();
    probes.accessibilityEnabled = true;
    // Reads the grant directly instead of advancing the clock, so the relaunch state can be
    // checked on the next line.
    service->refresh();
    ASSERT_TRUE(service->needsRelaunchForAccessibility());
    OnbButton *primary = screen->view()->primaryButton();
    EXPECT_EQ(primary->accessibleName(), Copy::relaunchTitle);
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("calloutTitle"))->text(), Copy::relaunchTitleText);
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("calloutMark"))->text(),
              SymbolGlyphs::text(u"arrow.clockwise.circle.fill"));
    // The primary button now calls the relaunch callback handed over in make() and leaves the
    // onboarding step alone.
    primary->click();
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(advances, 0);
}

// The hot-key callout changes with the key source's answer while the step shows, and the step still
// lets the user through: global keys are no permission to wait for.
TEST_F(PermissionsScreenTest, TheCalloutFollowsTheKeySourceWhileShown)
{
    probes.microphone = Mic::authorized;
    probes.accessibilityEnabled = true;
    auto screen = make();
    screen->show();
    settle();
    // The callout widget exists even while it has nothing to say; it is hidden, not absent. Typing
    // works in this fixture, so the first callout found is the one the key notice will use.
    auto *callout = screen->findChild<QWidget *>(QStringLiteral("permissionsCallout"));
    ASSERT_NE(callout, nullptr);
    EXPECT_FALSE(callout->isVisible()); // still asking the desktop
    const auto text
        = [callout](const char *name) { return callout->findChild<QLabel *>(QString::fromLatin1(name))->text(); };

    // Reaches the visible page through the service's own change notice; neither a tick nor a turn
    // of the event loop is needed.
    service->setGlobalKeys({GlobalKeysState::Source::portal, GlobalKeysState::Availability::unassigned, {}});
    EXPECT_TRUE(callout->isVisible());
    EXPECT_EQ(text("calloutTitle"), GlobalKeysCopy::unassignedTitle);
    EXPECT_EQ(text("calloutBody"), GlobalKeysCopy::unassignedBody);
    EXPECT_TRUE(screen->findChild<QPushButton *>(QStringLiteral("primary"))->isEnabled());

    // The widget pointer from above stays valid: the callout is hidden again, not deleted.
    service->setGlobalKeys({GlobalKeysState::Source::portal, GlobalKeysState::Availability::available, {}});
    EXPECT_FALSE(callout->isVisible());
    screen->hide();
}

// Each thing this session cannot do stands in a callout of its own, marked as a notice: nothing on the
// page reloads, so none carries the relaunch mark.
TEST_F(PermissionsScreenTest, EachMissingAbilityHasItsOwnCalloutMarkedAsANotice)
{
    probes.microphone = Mic::authorized;
    probes.accessibilityEnabled = true;
    probes.postEvents = false;
    auto screen = make();
    screen->show();
    settle();
    service->setGlobalKeys({GlobalKeysState::Source::portal, GlobalKeysState::Availability::declined, {}});
    QList<QWidget *> shown;
    // findChildren() also returns callouts that are currently hidden, so they are filtered out
    // before counting.
    for (QWidget *callout : screen->findChildren<QWidget *>(QStringLiteral("permissionsCallout"))) {
        if (callout->isVisible())
            shown.append(callout);
    }
    ASSERT_EQ(shown.size(), 2);
    const auto text = [](QWidget *callout, const char *name) {
        return callout->findChild<QLabel *>(QString::fromLatin1(name))->text();
    };
    EXPECT_EQ(text(shown[0], "calloutTitle"), Copy::typingTitle);
    EXPECT_EQ(text(shown[0], "calloutBody"), Copy::typingBody);
    EXPECT_EQ(text(shown[1], "calloutTitle"), GlobalKeysCopy::declinedTitle);
    EXPECT_EQ(text(shown[1], "calloutBody"), GlobalKeysCopy::declinedBody);
    // Both notices must be readable at once: the first has to end above the point where the second
    // starts.
    EXPECT_LT(shown[0]->geometry().bottom(), shown[1]->geometry().top());
    for (QWidget *callout : shown)
        EXPECT_NE(text(callout, "calloutMark"), SymbolGlyphs::text(u"arrow.clockwise.circle.fill"));
    screen->hide();
}

// "Pick another key" points at the practice step when it follows, and at Settings when the step was
// opened on its own (nothing follows it here).
TEST_F(PermissionsScreenTest, AnUnreachableKeyPointsWhereItCanBeChanged)
{
    probes.microphone = Mic::authorized;
    probes.accessibilityEnabled = true;
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone);
        // Set before the screen is built. With false the practice step follows and the text points
        // there; with true the text points to Settings.
        onboarding.setPermissionsOnly(alone);
        auto screen = make();
        screen->show();
        settle();
        // Sent again in each pass, since make() has replaced the service and the earlier answer
        // went with it.
        service->setGlobalKeys({GlobalKeysState::Source::portal,
                                GlobalKeysState::Availability::available,
                                QStringLiteral("KDE"),
                                {{QStringLiteral("Right Alt"), HoldKeyReach::Why::rightAltIsAltGr}}});
        const QString body = screen->findChild<QLabel *>(QStringLiteral("calloutBody"))->text();
        EXPECT_TRUE(body.endsWith(alone ? Copy::pickKeyInSettings : Copy::pickKeyNextStep)) << body.toStdString();
        screen->hide();
    }
}

TEST_F(PermissionsScreenTest, NotificationsAllowAsksTheServiceAgain)
{
    auto screen = make();
    screen->show();
    settle();
    // Changed after the first reading, so the service learns of it only because the click makes it
    // ask again; the clock does not move in this test.
    probes.notifications = Note::authorized;
    allow(*screen, "notifications")->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return service->notifications() == Status::granted; }));
    EXPECT_FALSE(allow(*screen, "notifications")->isVisibleTo(screen.get()));
}

// Where nothing on the session bus can show a notification, Allow says so instead of staying as it was.
TEST_F(PermissionsScreenTest, NotificationsAllowWithNoServiceSaysTheDesktopHasNone)
{
    probes.microphone = Mic::authorized;
    probes.accessibilityEnabled = true;
    auto screen = make();
    screen->show();
    settle();
    // Switched off after the page has settled, so the row still offers Allow and the click is what
    // discovers that there is no service.
    probes.notificationService = false;
    allow(*screen, "notifications")->click();
    QWidget *row = screen->findChild<QWidget *>(QStringLiteral("permissionRow-notifications"));
    // The answer comes asynchronously, and the button's disappearance marks its arrival. The
    // labels are checked afterwards, because a vanished button alone could also mean that
    // permission was granted.
    EXPECT_TRUE(test::processEventsUntil([&] { return !allow(*screen, "notifications")->isVisibleTo(screen.get()); }));
    EXPECT_TRUE(row->findChild<QLabel *>(QStringLiteral("unavailable"))->isVisibleTo(screen.get()));
    EXPECT_FALSE(row->findChild<QLabel *>(QStringLiteral("allowed"))->isVisibleTo(screen.get()));
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("note"))->text(), Copy::notificationsMissing);
    EXPECT_NE(service->notifications(), Status::granted);

    // A service that turns up later is asked again on the next tick.
    probes.notificationService = true;
    probes.notifications = Note::authorized;
    clock.advance(1s);
    EXPECT_TRUE(test::processEventsUntil([&] { return service->notifications() == Status::granted; }));
    EXPECT_TRUE(row->findChild<QLabel *>(QStringLiteral("allowed"))->isVisibleTo(screen.get()));
    EXPECT_FALSE(row->findChild<QLabel *>(QStringLiteral("unavailable"))->isVisibleTo(screen.get()));
}

} // namespace
} // namespace quillstead
