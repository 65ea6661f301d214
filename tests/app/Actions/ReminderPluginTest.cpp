/*
 * Follows a reminder from tag fields through propose() to a payload, and through apply() to a
 * saved list item, a scheduled notification or a failure. The fixture replaces the calendar store
 * and the notification center with in-memory ones, and the tests steer the outcome by changing the
 * store's reminders access or the sender's availability. Times derive from the fixture's clock.
 * The last test swaps in a desktop notification center with a schedule file and moves that clock
 * forward to see the notification shown once.
 */
#include "app/Actions/ReminderPlugin.h"

#include "app/Services/LocalSources/EventKitService.h"
#include "core/Services/Contacts/ContactResolving.h"
#include "platform/Calendar/InMemoryCalendarStore.h"
#include "platform/Notifications/DesktopNotificationCenter.h"
#include "platform/Notifications/DesktopNotifier.h"
#include "tests/core/Actions/Appliers/AppliersFixture.h"
#include "tests/support/RecordingReminderSender.h"

#include <QCoreApplication>

using namespace quillstead;

namespace {

class ReminderPluginTest : public test::AppliersFixture
{
protected:
    // Owned by eventKit through the unique_ptr built on the next line. This raw pointer is kept so
    // that tests can set access and read created items; it must not be deleted and is valid as
    // long as eventKit lives.
    InMemoryCalendarStore *local = new InMemoryCalendarStore;
    EventKitService eventKit{std::unique_ptr<CalendarStore>(local)};
    InMemoryLocalNotificationCenter notifications;
    ContactResolverRegistry resolver;
    test::RecordingReminderSender sender;
    // Takes the address of notifications, so it has to be declared after it. The plugin below in
    // turn refers to appliers, resolver and eventKit, which fixes the order of these members.
    ProposalAppliers appliers{base(), base(), ProviderHosts{base(), base()}, &notifications};
    ReminderPlugin plugin{{.appliers = appliers, .resolver = resolver, .eventKit = eventKit, .notifications = [this] {
                               return &notifications;
                           }}};

    // The offset is needed because propose() refuses a time without one. With the clock at 12:00
    // UTC this gives a text ending in 06:00:00-07:00, which is 13:00 UTC. The format carries whole
    // seconds, so comparing a trigger with the clock relies on a clock without a fraction.
    QString inAnHour() const { return clock.now().addSecs(3600).toOffsetFromUtc(-7 * 3600).toString(Qt::ISODate); }
    PlanParseResult<ReminderProposalPayload> propose(TagFields fields)
    {
        return test::waitForTask(plugin.propose(std::move(fields)));
    }
    // A missing payload is recorded as a failure and replaced by a default one, so the calling
    // test goes on to its own checks instead of reading an empty optional.
    ReminderProposalPayload applied(ReminderProposalPayload payload)
    {
        const ProposalApplication application = test::waitForTask(plugin.apply(std::move(payload), {}));
        EXPECT_TRUE(application.payload);
        return application.payload ? std::get<ReminderProposalPayload>(*application.payload)
                                   : ReminderProposalPayload();
    }
    // Builds a pending payload directly, bypassing the parsing and channel choice of propose(), so
    // apply() sees exactly the given channel. An empty time stands for an undated reminder.
    static ReminderProposalPayload reminder(QString when, QString channel)
    {
        return ReminderProposalPayload(std::move(when), QStringLiteral("Call Mo"), std::move(channel),
                                       ProposalStatus::pending);
    }
};

TEST_F(ReminderPluginTest, ChannelsAsProposed)
{
    const QString later = inAnHour();
    struct Row
    {
        const char *name;
        TagFields fields;
        CalendarAuthorization reminders;
        std::optional<QString> channel; // of the proposal
        std::optional<QString> error;
    };
    // A push request becomes a list item under undecided or full access and stays push under
    // denied or write-only access. Without channel and time the list is chosen even though access
    // is denied. "Push " shows that the channel is trimmed and compared without regard to case.
    const std::vector<Row> rows{
        {"a nudge goes to the list while its access is undecided",
         {{"when", later}, {"message", "Call Mo"}, {"channel", "Push "}},
         CalendarAuthorization::notDetermined,
         QStringLiteral("apple_reminders"),
         std::nullopt},
        {"and while it is granted",
         {{"when", later}, {"message", "Call Mo"}, {"channel", "push"}},
         CalendarAuthorization::fullAccess,
         QStringLiteral("apple_reminders"),
         std::nullopt},
        {"a nudge stays one where the list is refused",
         {{"when", later}, {"message", "Call Mo"}, {"channel", "push"}},
         CalendarAuthorization::denied,
         QStringLiteral("push"),
         std::nullopt},
        {"write-only access keeps it too",
         {{"when", later}, {"message", "Call Mo"}, {"channel", "push"}},
         CalendarAuthorization::writeOnly,
         QStringLiteral("push"),
         std::nullopt},
        {"no channel and no time: an undated item",
         {{"message", "Buy milk"}},
         CalendarAuthorization::denied,
         QStringLiteral("apple_reminders"),
         std::nullopt},
        {"imessage is kept",
         {{"when", later}, {"message", "Call Mo"}, {"channel", "imessage"}},
         CalendarAuthorization::fullAccess,
         QStringLiteral("imessage"),
         std::nullopt},
        {"unknown channel",
         {{"message", "x"}, {"channel", "sms"}},
         CalendarAuthorization::fullAccess,
         std::nullopt,
         QStringLiteral("_✗ Reminder failed: unknown channel 'sms'_")},
        {"naive time",
         {{"message", "x"}, {"channel", "push"}, {"when", "2026-05-01T09:00:00"}},
         CalendarAuthorization::denied,
         std::nullopt,
         QStringLiteral("_✗ Reminder failed: <when> must be ISO 8601 with a timezone offset_")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one store, so access is set before each proposal; otherwise a row would
        // inherit the previous one's.
        local->remindersAccess = row.reminders;
        const auto result = propose(row.fields);
        // Comparing optionals catches both an unexpected error line and a missing one.
        EXPECT_EQ(result.errorLine() ? std::optional<QString>(*result.errorLine()) : std::nullopt, row.error);
        if (row.channel) {
            ASSERT_TRUE(result.payload());
            EXPECT_EQ(result.payload()->channel, *row.channel);
        }
    }
    EXPECT_EQ(test::waitForTask(plugin.execute({}, {})),
              ActionExecution::failed(QString(), QStringLiteral("reminder plugin uses propose/apply path")));
}

TEST_F(ReminderPluginTest, ListItemsAndTheirNotices)
{
    // Granted: the item is saved, and a dated one gets its notice at the due time.
    ReminderProposalPayload dated = applied(reminder(inAnHour(), QStringLiteral("apple_reminders")));
    EXPECT_EQ(dated.status, ProposalStatus::applied);
    ASSERT_EQ(local->created.size(), 1);
    ASSERT_EQ(notifications.requests.size(), 1);
    EXPECT_EQ(std::get<QDateTime>(notifications.requests.front().trigger), clock.now().addSecs(3600));
    // The payload's channel is the list, yet the notice itself is marked push.
    EXPECT_EQ(notifications.requests.front().userInfo.value(QStringLiteral("quillstead.reminder.channel")),
              QStringLiteral("push"));

    // Without a time there is nothing to trigger on: the created items go from one to two while
    // the requests stay at one.
    ReminderProposalPayload undated = applied(reminder(QString(), QStringLiteral("apple_reminders")));
    EXPECT_EQ(undated.status, ProposalStatus::applied);
    EXPECT_EQ(local->created.size(), 2);
    EXPECT_EQ(notifications.requests.size(), 1);

    // Refused with a future time: a notification instead, and the card says so.
    local->remindersAccess = CalendarAuthorization::denied;
    // Cleared so that the count below covers the fallback alone. The created count still being two
    // shows that nothing reached the list.
    notifications.requests.clear();
    ReminderProposalPayload fallback = applied(reminder(inAnHour(), QStringLiteral("apple_reminders")));
    EXPECT_EQ(fallback.status, ProposalStatus::applied);
    EXPECT_EQ(fallback.channel, QStringLiteral("push"));
    EXPECT_EQ(notifications.requests.size(), 1);
    EXPECT_EQ(local->created.size(), 2);

    // Refused without a usable time: the list's own refusal.
    ReminderProposalPayload refused = applied(reminder(QString(), QStringLiteral("apple_reminders")));
    EXPECT_EQ(refused.status, ProposalStatus::failed);
    EXPECT_EQ(refused.errorMessage, EventKitService::remindersDenied);
}

TEST_F(ReminderPluginTest, IMessageRemindersFailOnApprovalWhereMessagesCannotSend)
{
    // Availability is checked at approval, so the refusal leaves no notification that would come
    // due later without a way to send.
    sender.unavailable = QStringLiteral("Messages isn't available on this computer.");
    ReminderProposalPayload refused = applied(reminder(inAnHour(), QStringLiteral("imessage")));
    EXPECT_EQ(refused.status, ProposalStatus::failed);
    EXPECT_EQ(refused.errorMessage, QStringLiteral("Messages isn't available on this computer."));
    EXPECT_TRUE(notifications.requests.isEmpty());

    sender.unavailable.reset();
    ReminderProposalPayload scheduled = applied(reminder(inAnHour(), QStringLiteral("imessage")));
    EXPECT_EQ(scheduled.status, ProposalStatus::applied);
    ASSERT_EQ(notifications.requests.size(), 1);
    EXPECT_EQ(notifications.requests.front().userInfo.value(QStringLiteral("quillstead.reminder.channel")),
              QStringLiteral("imessage"));
    // Approval only schedules: the message is not sent yet, and the notification carries the
    // imessage channel instead.
    EXPECT_TRUE(sender.sent.isEmpty());
}

TEST_F(ReminderPluginTest, ATimedTagEndsInOneNotificationEvenAcrossARestart)
{
    // The directory and the notifier are declared before the center and so outlive it. Both
    // centers made below use the same schedule file, which is what carries state across the
    // restart.
    test::TempDir dir;
    RecordingDesktopNotifier notifier;
    const auto makeCenter = [&] {
        return std::make_unique<DesktopNotificationCenter>(DesktopNotificationCenter::Options{
            dir.filePath(QStringLiteral("schedule.json")), &notifier, nullptr, &clock, QTimeZone::utc()});
    };
    auto center = makeCenter();
    center->start();
    // With access denied the push channel stays push; under granted access the proposal would turn
    // into a list item.
    local->remindersAccess = CalendarAuthorization::denied;
    // Holds the raw pointer of the first center, so nothing may be applied through it after that
    // center is reset. The plugin's callable instead reads the center variable at the time of the
    // call.
    ProposalAppliers onDesktop{base(), base(), ProviderHosts{base(), base()}, center.get()};
    ReminderPlugin desktop{{.appliers = onDesktop, .resolver = resolver, .eventKit = eventKit, .notifications = [&] {
                                return center.get();
                            }}};

    const auto proposed
        = test::waitForTask(desktop.propose(TagFields{{QStringLiteral("when"), inAnHour()},
                                                      {QStringLiteral("message"), QStringLiteral("Stretch")},
                                                      {QStringLiteral("channel"), QStringLiteral("push")}}));
    ASSERT_TRUE(proposed.payload());
    const ProposalApplication application = test::waitForTask(desktop.apply(*proposed.payload(), {}));
    ASSERT_EQ(application.status, ProposalStatus::applied);

    // Moving the clock does not by itself run handlers. Several rounds of event processing let
    // events posted by earlier handlers run as well.
    const auto pass = [&](std::chrono::milliseconds by) {
        clock.advance(by);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    // The reminder is due after 60 minutes; 61 steps of one minute pass that moment by one.
    for (int minute = 0; minute < 61; ++minute)
        pass(std::chrono::minutes(1));
    ASSERT_TRUE(test::processEventsUntil([&] { return notifier.shown.size() == 1; }));
    EXPECT_EQ(notifier.shown.front().body, QStringLiteral("Stretch"));

    // The old center is destroyed, and pending events are run, before a second one opens the same
    // file.
    center.reset();
    pass(std::chrono::milliseconds(1));
    center = makeCenter();
    center->start();
    // Another hour passes with the count still at one, so the reloaded schedule does not show the
    // delivered notice again.
    pass(std::chrono::hours(1));
    EXPECT_EQ(notifier.shown.size(), 1);
    // Events left by the center run while the notifier and the directory still exist.
    center.reset();
    pass(std::chrono::milliseconds(1));
}

} // namespace
