/*
 * Covers the route from a chat reply or a due reminder to a desktop notification, and for some
 * reminders on to a message as well. The first fixture uses a recording notifier, in-memory
 * permissions and a manual clock, so showing, muting and asking for permission are decided without
 * a desktop. The second adds a real DesktopNotificationCenter with a schedule on disk, to test
 * firing and restarting. The last test swaps the doubles for the real notifier and talks to a fake
 * server over D-Bus. Work finishes on the event loop, so each check comes after events have been
 * processed.
 */
#include "app/Services/Messaging/NotificationService.h"

#include "core/Chat/Model/ChatSession.h"
#include "platform/Notifications/DesktopNotificationCenter.h"
#include "platform/Notifications/DesktopNotifier.h"
#include "platform/Permissions/PermissionProbes.h"
#include "tests/app/Services/Messaging/FakeNotificationServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingReminderSender.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

ChatSession thread(std::optional<ThreadChannel> channel)
{
    ChatSession session;
    session.id = QStringLiteral("t1");
    session.channel = channel;
    return session;
}

class NotificationServiceTest : public ::testing::Test
{
protected:
    // The lambda reads looking through this when the service asks, not when it is built, so a
    // change to the field takes effect at the next call.
    NotificationService service()
    {
        return NotificationService({&notifier, &permissions, [this] { return looking; }});
    }

    // Handling one event can queue another, so a single round may not be enough. The count is
    // fixed so that the call also returns when nothing is shown, which the rows without a
    // notification need.
    static void pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    test::ScopedManualClock clock;
    RecordingDesktopNotifier notifier;
    InMemoryPermissionProbes permissions;
    bool looking = false;
};

TEST_F(NotificationServiceTest, ExternalRepliesShowOnlyWhereTheUserIsNotLooking)
{
    const QDateTime now = clock.clock.now();
    struct Row
    {
        const char *name;
        std::optional<ThreadChannel> channel;
        // Two separate reasons to stay quiet: activeThread is passed with the call, while looking
        // is answered by the callback. The rows set one at a time, so each must be enough alone.
        bool activeThread = false;
        bool looking = false;
        std::optional<QDateTime> mutedUntil;
        std::optional<bool> sound;
        std::optional<DesktopNotification> shown;
    };
    // An unset sound counts as on, and only an explicit false turns it off. The mute is compared
    // with the clock: now plus 60 seconds still silences the reply, now minus 60 no longer does.
    const std::vector<Row> rows{
        {"slack thread", ThreadChannel::slack, false, false, std::nullopt, std::nullopt,
         DesktopNotification{QStringLiteral("Marlo \u00B7 Slack"), QStringLiteral("hi"), true}},
        {"no channel is the assistant's", std::nullopt, false, false, std::nullopt, std::nullopt,
         DesktopNotification{QStringLiteral("Marlo \u00B7 Ondi"), QStringLiteral("hi"), true}},
        {"sound switched off", ThreadChannel::slack, false, false, std::nullopt, false,
         DesktopNotification{QStringLiteral("Marlo \u00B7 Slack"), QStringLiteral("hi"), false}},
        {"the thread on screen", ThreadChannel::slack, true, false, std::nullopt, std::nullopt, std::nullopt},
        {"application in front with a window active", ThreadChannel::slack, false, true, std::nullopt, std::nullopt,
         std::nullopt},
        {"muted until later", ThreadChannel::slack, false, false, now.addSecs(60), std::nullopt, std::nullopt},
        {"mute ended", ThreadChannel::slack, false, false, now.addSecs(-60), std::nullopt,
         DesktopNotification{QStringLiteral("Marlo \u00B7 Slack"), QStringLiteral("hi"), true}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The notifier is shared by the rows, so what an earlier row showed has to go before this
        // one is counted.
        notifier.shown.clear();
        looking = row.looking;
        NotificationService notifications = service();
        ChatSession session = thread(row.channel);
        session.notificationMutedUntil = row.mutedUntil;
        session.notificationSoundEnabled = row.sound;
        notifications.notifyExternalReply(session, QStringLiteral("Marlo"), QStringLiteral("hi"), row.activeThread);
        pump();
        EXPECT_EQ(notifier.shown.size(), row.shown ? 1 : 0);
        // The size check above does not stop the test, so front() needs its own guard against an
        // empty list. The remaining rows still run after a mismatch.
        if (row.shown && !notifier.shown.isEmpty()) {
            EXPECT_EQ(notifier.shown.front(), *row.shown);
        }
    }
}

TEST_F(NotificationServiceTest, PermissionIsAskedOncePerRun)
{
    permissions.notifications = PermissionProbes::NotificationAuthorization::authorized;
    NotificationService notifications = service();
    notifications.requestAuthorizationIfNeeded();
    pump();
    EXPECT_TRUE(notifications.isAuthorized());
    // Later answers are not asked for: the first one stands for the run.
    permissions.notifications = PermissionProbes::NotificationAuthorization::denied;
    // The probe would now answer denied. Both ways of asking are tried again, and neither may
    // replace the first answer.
    test::waitForTask(notifications.ensureAuthorized());
    notifications.requestAuthorizationIfNeeded();
    pump();
    EXPECT_TRUE(notifications.isAuthorized());
}

// Adds a scheduling center that can be closed and opened again within a test, as an application
// restart would do it.
class IMessageReminderTest : public NotificationServiceTest
{
protected:
    // The center goes first, while the notifier and clock it was given pointers to still exist.
    // The rounds after it let events already queued run before the fixture is destroyed.
    void TearDown() override
    {
        center.reset();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void open()
    {
        // The schedule file lies in the fixture's directory, so a second open() in the same test
        // reads what the first center left there.
        center = std::make_unique<DesktopNotificationCenter>(DesktopNotificationCenter::Options{
            dir.filePath(QStringLiteral("schedule.json")), &notifier, nullptr, &clock.clock, QTimeZone::utc()});
        // Connected before start(), so that nothing the start sets off can pass unseen.
        notifications.watchReminders(*center);
        center->start();
    }
    // The user info marks the request as a reminder and names its channel, which decides whether
    // it is also sent as a message. The fire time is counted from the manual clock, so only
    // advance() brings it closer.
    void addReminder(const QString &id, const QString &channel, int inSeconds)
    {
        LocalNotificationRequest request{id,
                                         QStringLiteral("Reminder"),
                                         QStringLiteral("Pay rent"),
                                         true,
                                         {{QStringLiteral("quillstead.kind"), QStringLiteral("reminder")},
                                          {QStringLiteral("quillstead.reminder.channel"), channel},
                                          {QStringLiteral("quillstead.reminder.body"), QStringLiteral("Pay rent")}},
                                         clock.clock.now().addSecs(inSeconds)};
        test::waitForTask(center->add(std::move(request)));
    }
    // Moves the manual clock, then processes events so that whatever became due can run. A step of
    // zero only processes events.
    void advance(std::chrono::milliseconds by)
    {
        clock.clock.advance(by);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    test::TempDir dir;
    test::RecordingReminderSender sender;
    NotificationService notifications{{&notifier, &permissions, [] { return false; }}};
    std::unique_ptr<DesktopNotificationCenter> center;
};

TEST_F(IMessageReminderTest, SentOnceAtFireTimeNeverOnOpeningNorAfterARestart)
{
    open();
    addReminder(QStringLiteral("reminder-1"), QStringLiteral("imessage"), 60);
    addReminder(QStringLiteral("reminder-2"), QStringLiteral("push"), 60);
    advance(30s);
    EXPECT_TRUE(sender.sent.isEmpty());
    advance(30s);
    // Both reminders are due at 30 + 30 = 60 seconds and both are shown, but only the one with the
    // imessage channel may also be sent.
    ASSERT_TRUE(test::processEventsUntil([&] { return notifier.shown.size() == 2; }));
    ASSERT_TRUE(test::processEventsUntil([&] { return !sender.sent.isEmpty(); }));
    // Gives a wrong second send the chance to arrive before the list is compared.
    advance(0s);
    EXPECT_EQ(sender.sent, QStringList{QStringLiteral("Pay rent")});

    // Opening a notification that was already shown must not send its reminder again.
    notifier.simulateOpen(1);
    notifier.simulateOpen(2);
    // Same schedule file, new center: reminders that have fired must not fire again, even after
    // another 60 seconds.
    center.reset();
    open();
    advance(60s);
    EXPECT_EQ(sender.sent, QStringList{QStringLiteral("Pay rent")});
    EXPECT_EQ(notifier.shown.size(), 2);
}

// The notification still appears when the message can't be sent, and the error does not reach the
// event loop's caller.
TEST_F(IMessageReminderTest, AFailedSendIsOnlyLogged)
{
    sender.sendFailure = QStringLiteral("Messages isn't available on this computer.");
    open();
    addReminder(QStringLiteral("reminder-1"), QStringLiteral("imessage"), 1);
    advance(1s);
    ASSERT_TRUE(test::processEventsUntil([&] { return notifier.shown.size() == 1; }));
    EXPECT_TRUE(sender.sent.isEmpty());
}

// Run by CTest under dbus-run-session, which sets QUILLSTEAD_PRIVATE_BUS: a private session bus where
// the fake server may take the notification service's name.
TEST(NotificationServiceOnPrivateBus, RepliesReachTheDesktopServerAndClicksComeBack)
{
    if (qEnvironmentVariableIsEmpty("QUILLSTEAD_PRIVATE_BUS"))
        GTEST_SKIP() << "needs a private session bus (dbus-run-session)";
    test::FakeNotificationServer server;
    ASSERT_TRUE(server.isRegistered());
    FreedesktopNotifier notifier;
    EXPECT_TRUE(test::waitForTask(notifier.isAvailable()));

    LinuxPermissionProbes permissions;
    NotificationService notifications({&notifier, &permissions, [] { return false; }});
    test::waitForTask(notifications.ensureAuthorized());
    EXPECT_TRUE(notifications.isAuthorized());
    ChatSession muted = thread(ThreadChannel::slack);
    muted.notificationSoundEnabled = false;
    notifications.notifyExternalReply(muted, QStringLiteral("Marlo"), QStringLiteral("See you at 5"), false);
    ASSERT_TRUE(test::processEventsUntil([&] { return server.notices.size() == 1; }));
    const test::FakeNotificationServer::Notice &notice = server.notices.front();
    EXPECT_EQ(notice.summary, QStringLiteral("Marlo \u00B7 Slack"));
    EXPECT_EQ(notice.body, QStringLiteral("See you at 5"));
    // A session with its sound off asks the server for silence and names no sound. The
    // notification shown further down, with sound on, names one.
    EXPECT_EQ(notice.hints.value(QStringLiteral("suppress-sound")), QVariant(true));
    EXPECT_FALSE(notice.hints.contains(QStringLiteral("sound-name")));
    // The installed desktop entry, whose name and icon the server shows.
    EXPECT_EQ(notice.hints.value(QStringLiteral("desktop-entry")),
              QVariant(QStringLiteral("com.quillstead.Quillstead")));
    EXPECT_TRUE(notice.actions.contains(QStringLiteral("default")));

    const std::optional<uint> id
        = test::waitForTask(notifier.show({QStringLiteral("Reminder"), QStringLiteral("x"), true}));
    // The reply above was the first notice, so this one gets id 2, the id that is clicked below.
    ASSERT_EQ(id, 2u);
    EXPECT_EQ(server.notices.back().hints.value(QStringLiteral("sound-name")),
              QVariant(QStringLiteral("message-new-instant")));
    std::optional<uint> opened;
    QObject::connect(&notifier, &DesktopNotifier::opened, [&](uint clicked) { opened = clicked; });
    // The click starts at the server and comes back over the bus, so the handler has to be
    // connected already and the test has to wait for it.
    server.click(2);
    ASSERT_TRUE(test::processEventsUntil([&] { return opened.has_value(); }));
    EXPECT_EQ(opened, 2u);
}

} // namespace
