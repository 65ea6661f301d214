/*
 * Checks the permission logic from its small rules up to the real Linux probes. The tracker and
 * the relaunch policy are tested alone first, then PermissionsService over in-memory probes whose
 * fields the tests change between calls to refresh(), and last the Linux probes against a private
 * session bus. The service takes a first look while it is constructed, so what the probes say
 * before that point decides whether a later grant counts as made during the run. Notification
 * answers arrive through the event loop, which is why those tests wait for a condition.
 */
#include "app/Services/Account/PermissionsService.h"
#include "tests/app/Services/Messaging/FakeNotificationServer.h"
#include "tests/support/LoadedLibraries.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace quillstead;
using Status = PermissionsService::Status;
using Mic = PermissionProbes::MicrophoneAuthorization;
using Note = PermissionProbes::NotificationAuthorization;

// A grant outlives two failed checks in a row and is lost on the third, so a brief hiccup does not
// look like a withdrawal. Before a first success there is nothing to hold on to, and a single
// failure reads as not granted.
TEST(AccessibilityGrantTracker, IgnoresTwoFailuresAfterASuccessAndDropsOnTheThird)
{
    AccessibilityGrantTracker tracker;
    EXPECT_FALSE(tracker.record(false)); // never trusted: not granted
    EXPECT_TRUE(tracker.record(true));
    EXPECT_TRUE(tracker.record(false));
    EXPECT_TRUE(tracker.record(false));
    EXPECT_TRUE(tracker.record(true)); // a success in between resets the count
    EXPECT_TRUE(tracker.record(false));
    EXPECT_TRUE(tracker.record(false));
    EXPECT_FALSE(tracker.record(false));
    // The pair is whether a success was ever seen and how many failures have followed it: after
    // the last success came three, so the tracker ends at true and 3.
    EXPECT_EQ(tracker, (AccessibilityGrantTracker{true, 3}));
}

// Each row runs evaluate() once from a given policy and checks the new policy, the asked-already
// flag and how often each callback ran. The counts matter as much as the verdict, since a needless
// request could put a system prompt before the person.
TEST(AccessibilityRelaunchPolicy, VerdictTable)
{
    const struct
    {
        const char *name;
        // The first value says whether this process has seen itself without the grant, the second
        // whether a relaunch is called for. Without the first, a grant is taken to date from the
        // start and posting is not even looked at, unless a relaunch verdict already stands, as in
        // the last row.
        AccessibilityRelaunchPolicy before;
        bool granted;
        bool canPost;
        // This goes in and comes out: evaluate() sets it once it has asked, and a caller that
        // keeps it is not asked for again. With it set and posting still impossible, the verdict
        // is a relaunch with no further request.
        bool requested;
        bool requestAnswer;
        AccessibilityRelaunchPolicy after;
        bool requestedAfter;
        int preflights;
        int requests;
    } rows[] = {
        {"notGranted", {false, true}, false, false, false, false, {true, false}, false, 0, 0},
        {"grantedFromTheStart", {false, false}, true, false, false, false, {false, false}, false, 0, 0},
        {"grantedAndCanPost", {true, true}, true, true, true, false, {true, false}, true, 1, 0},
        {"grantedCannotPostAlreadyAsked", {true, false}, true, false, true, true, {true, true}, true, 1, 0},
        {"grantedCannotPostAskRefused", {true, false}, true, false, false, false, {true, true}, true, 1, 1},
        {"grantedCannotPostAskAllowed", {true, false}, true, false, false, true, {true, false}, true, 1, 1},
        {"relaunchVerdictHeldWithoutSawFlag", {false, true}, true, false, true, false, {false, true}, true, 1, 0},
    };
    for (const auto &row : rows) {
        AccessibilityRelaunchPolicy policy = row.before;
        // evaluate() writes to this flag and to the policy, so both are copied out of the constant
        // row first.
        bool requested = row.requested;
        int preflights = 0, requests = 0;
        // Both callbacks count the call and then return the row's answer through the comma
        // operator. In "grantedCannotPostAskAllowed" the preflight says no, the request says yes,
        // both counts reach 1 and no relaunch is needed.
        policy.evaluate(
            row.granted, requested, [&] { return ++preflights, row.canPost; },
            [&] { return ++requests, row.requestAnswer; });
        EXPECT_EQ(policy, row.after) << row.name;
        EXPECT_EQ(requested, row.requestedAfter) << row.name;
        EXPECT_EQ(preflights, row.preflights) << row.name;
        EXPECT_EQ(requests, row.requests) << row.name;
    }
}

// Several platform answers fold into three statuses: a restricted microphone is denied, since the
// person gets no sound either way, and provisional or ephemeral notifications already count as
// granted.
TEST(PermissionsService, StatusMappings)
{
    EXPECT_EQ(PermissionsService::microphoneStatus(Mic::notDetermined), Status::unknown);
    EXPECT_EQ(PermissionsService::microphoneStatus(Mic::restricted), Status::denied);
    EXPECT_EQ(PermissionsService::microphoneStatus(Mic::denied), Status::denied);
    EXPECT_EQ(PermissionsService::microphoneStatus(Mic::authorized), Status::granted);
    EXPECT_EQ(PermissionsService::notificationStatus(Note::notDetermined), Status::unknown);
    EXPECT_EQ(PermissionsService::notificationStatus(Note::denied), Status::denied);
    EXPECT_EQ(PermissionsService::notificationStatus(Note::provisional), Status::granted);
    EXPECT_EQ(PermissionsService::notificationStatus(Note::ephemeral), Status::granted);
}

// With the probes at their defaults nothing has been asked or refused, so the statuses start as
// unknown. Unknown is not a grant, so allGranted() stays false, and no relaunch is suggested for a
// permission that was never given.
TEST(PermissionsService, UnavailableProbesReadUnknownNotDenied)
{
    InMemoryPermissionProbes probes;
    PermissionsService service(probes);
    EXPECT_EQ(service.microphone(), Status::unknown);
    EXPECT_EQ(service.accessibility(), Status::unknown);
    EXPECT_EQ(service.notifications(), Status::unknown);
    EXPECT_FALSE(service.allGranted());
    EXPECT_FALSE(service.needsRelaunchForAccessibility());
}

TEST(PermissionsService, AGrantThatCannotPostNeedsARelaunchAndAsksOnlyOnce)
{
    InMemoryPermissionProbes probes;
    probes.microphone = Mic::authorized;
    PermissionsService service(probes); // started without accessibility
    // The spy is attached after construction and counts only changes that come from the refreshes
    // below.
    QSignalSpy relaunchChanges(&service, &PermissionsService::needsRelaunchForAccessibilityChanged);

    probes.accessibilityEnabled = true;
    service.refresh();
    EXPECT_TRUE(service.needsRelaunchForAccessibility());
    EXPECT_EQ(probes.postEventRequests, 1);
    // Granted in full although a relaunch is pending and notifications are still unknown:
    // allGranted() depends on neither of them.
    EXPECT_TRUE(service.allGranted());

    service.refresh();
    EXPECT_TRUE(service.needsRelaunchForAccessibility());
    EXPECT_EQ(probes.postEventRequests, 1);
    EXPECT_EQ(relaunchChanges.count(), 1); // assigned on change only

    // Once posting works the verdict is withdrawn without any restart, and that is the second and
    // last change signalled.
    probes.postEvents = true;
    service.refresh();
    EXPECT_FALSE(service.needsRelaunchForAccessibility());
    EXPECT_EQ(relaunchChanges.count(), 2);
}

TEST(PermissionsService, RefreshLogsItsFlagsAsWords)
{
    InMemoryPermissionProbes probes;
    PermissionsService service(probes);
    // Capturing starts after the service is built, so its first look is not in the log. The line
    // expected below also shows that the status follows the trust flag alone: it ends in "granted"
    // while canPost is false.
    test::LogCapture log("com.quillstead.perms");
    probes.accessibilityEnabled = true;
    service.refresh();
    EXPECT_TRUE(
        log.messages().contains(QStringLiteral("accessibility refresh: axTrusted=true canPost=false → granted")))
        << log.messages().join(QLatin1Char('\n')).toStdString();
}

TEST(PermissionsService, GrantedFromTheStartNeedsNoRelaunchUntilAnInsertionIsRefused)
{
    InMemoryPermissionProbes probes;
    probes.accessibilityEnabled = true;
    // The grant is in place before the service exists, so its first look never records a missing
    // grant. That separates this test from the one where the grant arrives later and calls for a
    // relaunch at once.
    PermissionsService service(probes);
    service.refresh();
    EXPECT_FALSE(service.needsRelaunchForAccessibility());
    // One preflight comes from the look during construction and one from refresh(); a third would
    // mean that the relaunch policy had asked as well.
    EXPECT_EQ(probes.postEventPreflights, 2); // only the log lines ask, once per refresh

    // A refused insertion is stronger evidence than the policy's own reasoning: the grant is there
    // but typing failed, so the route is a relaunch even for a process that was granted from the
    // start.
    EXPECT_EQ(service.noteInsertionPostDenied(), AccessibilityLostRoute::relaunch);
    EXPECT_TRUE(service.needsRelaunchForAccessibility());

    probes.accessibilityEnabled = false;
    // It takes three refreshes because the tracker forgives two failures; after only two the grant
    // would still stand and the next refusal would again lead to a relaunch.
    for (int i = 0; i < 3; ++i)
        service.refresh();
    // With the grant truly gone a restart is no cure, so the route changes to asking for the grant
    // and the earlier relaunch verdict is cleared.
    EXPECT_EQ(service.noteInsertionPostDenied(), AccessibilityLostRoute::grant);
    EXPECT_FALSE(service.needsRelaunchForAccessibility());
    EXPECT_TRUE(service.relaunchPolicy().sawNotGrantedThisProcess);
}

TEST(PermissionsService, MicrophoneRequestAndNotifications)
{
    InMemoryPermissionProbes probes;
    probes.notifications = Note::authorized;
    PermissionsService service(probes);
    // The notification status is not ready when the constructor returns; the event loop has to
    // turn before the probe's answer arrives.
    EXPECT_TRUE(test::processEventsUntil([&] { return service.notifications() == Status::granted; }));

    // The probe refuses by default, and that moves the status to denied. The denial does not block
    // a second request: it reaches the probe again, is allowed this time, and leaves the count at
    // 2.
    EXPECT_FALSE(QCoro::waitFor(service.requestMicrophone()));
    EXPECT_EQ(service.microphone(), Status::denied);
    probes.microphoneRequestAnswer = true;
    EXPECT_TRUE(QCoro::waitFor(service.requestMicrophone()));
    EXPECT_EQ(service.microphone(), Status::granted);
    EXPECT_EQ(probes.microphoneRequests, 2);
}

TEST(PermissionsService, ARelaunchIsNeverAskedForWhereItCannotAddPosting)
{
    InMemoryPermissionProbes probes;
    probes.relaunchEnablesPosting = false; // posting comes with the session, as with XTest
    probes.microphone = Mic::authorized;
    PermissionsService service(probes);
    QSignalSpy relaunchChanges(&service, &PermissionsService::needsRelaunchForAccessibilityChanged);

    probes.accessibilityEnabled = true; // granted during the run, still no posting
    // Repeated looks must not build up to a relaunch verdict, and the request for posting must not
    // be made at all.
    for (int i = 0; i < 3; ++i)
        service.refresh();
    EXPECT_EQ(service.accessibility(), Status::granted);
    EXPECT_FALSE(service.needsRelaunchForAccessibility());
    EXPECT_EQ(probes.postEventRequests, 0);
    // The same call gives the relaunch route when a restart can add posting. Here it cannot, so
    // the person is sent to the grant although accessibility already reads as granted.
    EXPECT_EQ(service.noteInsertionPostDenied(), AccessibilityLostRoute::grant);
    EXPECT_FALSE(service.needsRelaunchForAccessibility());
    EXPECT_EQ(relaunchChanges.count(), 1); // the refused insertion assigns it, still false
    EXPECT_FALSE(service.typingAvailable());
}

TEST(PermissionsService, AvailabilityFollowsTheProbesAndSignalsOnlyChanges)
{
    InMemoryPermissionProbes probes;
    // Posting is off in the in-memory probes by default, so it is switched on to let the test
    // start with all three available.
    probes.postEvents = true;
    PermissionsService service(probes);
    EXPECT_TRUE(service.microphoneAvailable());
    EXPECT_TRUE(service.accessibilityAvailable());
    EXPECT_TRUE(service.typingAvailable());

    QSignalSpy changes(&service, &PermissionsService::availabilityChanged);
    service.refresh();
    EXPECT_EQ(changes.count(), 0);
    // Three answers change between two looks, yet one refresh gives one signal: listeners should
    // read all the availability values again when it comes.
    probes.audioInput = false;
    probes.accessibilityBus = false;
    probes.postEvents = false;
    service.refresh();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(service.microphoneAvailable());
    EXPECT_FALSE(service.accessibilityAvailable());
    EXPECT_FALSE(service.typingAvailable());
}

// This state is pushed in through setGlobalKeys() by whoever runs the key source. Setting an equal
// value is silent and refresh() leaves it alone, so three calls in a row add up to one signal. The
// signal is the one shared with the probe-based availability.
TEST(PermissionsService, TheGlobalKeysAreTheKeySourcesAnswerAndSignalOnlyChanges)
{
    using Availability = GlobalKeysState::Availability;
    InMemoryPermissionProbes probes;
    PermissionsService service(probes);
    EXPECT_EQ(service.globalKeys(), GlobalKeysState{}); // nothing answered yet: still asking

    QSignalSpy changes(&service, &PermissionsService::availabilityChanged);
    const GlobalKeysState refused{GlobalKeysState::Source::portal, Availability::declined, QStringLiteral("KDE")};
    service.setGlobalKeys(refused);
    service.setGlobalKeys(refused);
    service.refresh(); // the probes have no say in it
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(service.globalKeys(), refused);
    service.setGlobalKeys({GlobalKeysState::Source::portal, Availability::available, QStringLiteral("KDE")});
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(service.globalKeys().availability, Availability::available);
}

TEST(PermissionsService, TheAccessibilitySwitchIsFlippedAndReadBack)
{
    InMemoryPermissionProbes probes;
    PermissionsService service(probes);
    // A switch that does not take leaves the answer false and the status unknown, not denied.
    probes.accessibilitySwitchWorks = false;
    EXPECT_FALSE(service.enableAccessibility());
    EXPECT_EQ(service.accessibility(), Status::unknown);
    probes.accessibilitySwitchWorks = true;
    QSignalSpy changes(&service, &PermissionsService::accessibilityChanged);
    EXPECT_TRUE(service.enableAccessibility());
    EXPECT_EQ(service.accessibility(), Status::granted); // re-probed, not assumed
    // Both attempts reached the probe, so a failed one does not stop the next.
    EXPECT_EQ(probes.accessibilitySwitches, 2);
    EXPECT_GE(changes.count(), 1);
}

// Switched on from here while this process was out of the tree: its windows join it only after a
// restart, so one is offered; not when they were read already, nor when the switch was refused.
TEST(PermissionsService, SwitchingAccessibilityOnOffersARestartWhenOurWindowsAreNotRead)
{
    // In the first row the switch worked and our windows were not being read, so a restart is
    // offered; in the second they were read already, and in the third nothing was switched on.
    const struct
    {
        bool switchWorks, windowsRead, relaunch;
    } rows[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto &row : rows) {
        InMemoryPermissionProbes probes;
        // This rules out the other ground for a relaunch, a missing right to post, so the verdict
        // can come only from the windows.
        probes.relaunchEnablesPosting = false;
        probes.accessibilitySwitchWorks = row.switchWorks;
        probes.ownWindowsRead = row.windowsRead;
        PermissionsService service(probes);
        service.enableAccessibility();
        EXPECT_EQ(service.needsRelaunchForAccessibility(), row.relaunch) << row.switchWorks << row.windowsRead;
        // refresh() evaluates the relaunch question again; an offer made by the switch has to
        // survive that, and none may appear where none was made.
        service.refresh();
        EXPECT_EQ(service.needsRelaunchForAccessibility(), row.relaunch) << "still, on the next look";
    }
}

TEST(PermissionsService, ANotificationRequestSetsGrantedOrDenied)
{
    InMemoryPermissionProbes probes;
    PermissionsService service(probes);
    // Without a request the same probes read unknown; being asked and not allowing is what makes
    // it denied.
    EXPECT_FALSE(QCoro::waitFor(service.requestNotifications()));
    EXPECT_EQ(service.notifications(), Status::denied);
    // An earlier denial is not kept against a new request: the probe is asked again and its
    // present answer wins.
    probes.notifications = Note::authorized;
    EXPECT_TRUE(QCoro::waitFor(service.requestNotifications()));
    EXPECT_EQ(service.notifications(), Status::granted);
}

namespace {

// The accessibility bus's status object, served from its own thread and connection so the probes'
// blocking calls reach it.
class FakeAccessibilityBus final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled WRITE setEnabled)
public:
    // The bus calls run on the thread the object was moved to while the test reads from its own,
    // so the value both use is atomic.
    bool isEnabled() const { return m_enabled.load(); }
    void setEnabled(bool enabled) { m_enabled.store(enabled); }

private:
    std::atomic<bool> m_enabled = false;
};

} // namespace

// Listing the microphones loads the media module (Qt Multimedia, the sound server's client): the
// service made at start, refreshed as the window comes up, must not.
TEST(LinuxPermissionProbes, TheMediaModuleLoadsOnlyOnceTheMicrophoneIsAskedFor)
{
    const char *module = "libquillstead_media.so";
    // A loaded library belongs to the whole process, so the check that it is absent means
    // something only if no earlier test brought it in.
    if (test::libraryLoaded(module))
        GTEST_SKIP() << "an earlier test of this process loaded it";
    LinuxPermissionProbes probes;
    PermissionsService service(probes);
    service.refresh();
    // Handing over the key state and reading the relaunch verdict are part of the half that must
    // leave the module alone, together with construction and refresh().
    service.setGlobalKeys({GlobalKeysState::Source::x11, GlobalKeysState::Availability::available, QString()});
    EXPECT_FALSE(service.needsRelaunchForAccessibility());
    EXPECT_FALSE(test::libraryLoaded(module));

    // Asking whether a microphone is available is what loads the module, so this line has to stay
    // below the check that it is absent.
    const bool available = service.microphoneAvailable();
    ASSERT_TRUE(test::libraryLoaded(module)) << "no module found: the first half shows nothing";
    // With these probes a microphone reads as granted exactly when one is available, whichever of
    // the two holds on the machine running the test.
    EXPECT_EQ(service.microphone() == PermissionsService::Status::granted, available);
    test::settleDetachedTasks(); // the notification questions, while the probes they ask are here
}

// Run by CTest under dbus-run-session (QUILLSTEAD_PRIVATE_BUS), where the fake may take the bus's name.
TEST(LinuxPermissionProbesOnPrivateBus, AllowSetsIsEnabledOnTheAccessibilityBus)
{
    if (qEnvironmentVariableIsEmpty("QUILLSTEAD_PRIVATE_BUS"))
        GTEST_SKIP() << "needs a private session bus (dbus-run-session)";
    LinuxPermissionProbes probes;
    // Remembered before the fake takes the name, because the private bus may or may not offer an
    // accessibility bus of its own; the end of the test compares with this instead of assuming
    // either.
    const bool busBefore = probes.hasAccessibilityBus();

    QThread thread;
    thread.start();
    FakeAccessibilityBus status;
    // Calls to a registered object are handled on the thread it lives on. This thread is blocked
    // while a probe waits for its reply, so an object left here could not answer in time.
    status.moveToThread(&thread);
    const QString connection = QStringLiteral("fake-a11y-bus");
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection);
    // The object is registered before the service name, so a caller that sees the name also finds
    // the object.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/a11y/bus"), &status, QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.a11y.Bus")));

    EXPECT_TRUE(probes.hasAccessibilityBus());
    EXPECT_FALSE(probes.isAccessibilityEnabled());
    EXPECT_TRUE(probes.enableAccessibility());
    // The value is checked on the object itself and then through the probe, so a probe that merely
    // repeated its own wish would be found out.
    EXPECT_TRUE(status.isEnabled());
    EXPECT_TRUE(probes.isAccessibilityEnabled());

    // The name and object leave the bus first, then the connection closes, and the thread stops
    // last. It has to be finished before it is destroyed, as Qt aborts the program when a running
    // QThread is destroyed.
    bus.unregisterService(QStringLiteral("org.a11y.Bus"));
    bus.unregisterObject(QStringLiteral("/org/a11y/bus"));
    QDBusConnection::disconnectFromBus(connection);
    thread.quit();
    thread.wait();
    EXPECT_EQ(probes.hasAccessibilityBus(), busBefore);
    if (!busBefore) {
        EXPECT_FALSE(probes.enableAccessibility()); // nobody answers: refused, not assumed
    }
}

// Under dbus-run-session no notification server runs unless a test starts one.
TEST(LinuxPermissionProbesOnPrivateBus, NotificationsAnswerOnlyWhereAServerIsOnTheBus)
{
    if (qEnvironmentVariableIsEmpty("QUILLSTEAD_PRIVATE_BUS"))
        GTEST_SKIP() << "needs a private session bus (dbus-run-session)";
    LinuxPermissionProbes probes;
    EXPECT_FALSE(test::waitForTask(probes.hasNotificationService()));
    EXPECT_EQ(test::waitForTask(probes.notificationAuthorization()),
              PermissionProbes::NotificationAuthorization::notDetermined);
    {
        // The inner block ends this service before a server appears, so its denied status and the
        // fresh service further down do not mix.
        PermissionsService service(probes);
        ASSERT_TRUE(test::processEventsUntil([&] { return !service.notificationsAvailable(); }));
        // The probe itself reports notDetermined here; a request that finds no server to answer
        // turns the status into denied.
        EXPECT_FALSE(test::waitForTask(service.requestNotifications()));
        EXPECT_EQ(service.notifications(), PermissionsService::Status::denied);
        EXPECT_FALSE(service.notificationsAvailable());
    }

    test::FakeNotificationServer server;
    ASSERT_TRUE(server.isRegistered());
    // The probes object is the one that found no server a moment ago, so its answer has to be
    // asked for anew and not remembered.
    EXPECT_TRUE(test::waitForTask(probes.hasNotificationService()));
    EXPECT_EQ(test::waitForTask(probes.notificationAuthorization()),
              PermissionProbes::NotificationAuthorization::authorized);
    // A fresh service reaches granted without any request, from the authorization it looks up by
    // itself.
    PermissionsService service(probes);
    ASSERT_TRUE(
        test::processEventsUntil([&] { return service.notifications() == PermissionsService::Status::granted; }));
    EXPECT_TRUE(service.notificationsAvailable());
}

#include "PermissionsServiceTest.moc"
