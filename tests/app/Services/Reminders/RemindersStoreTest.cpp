/*
 * Checks a reminder list merged from three places: pending desktop notifications, the computer's
 * own reminder list and repeating jobs on a server. Each place has an in-memory or scripted
 * counterpart that the tests fill and inspect directly, while the store is driven through its
 * public coroutines. An action goes to the place its reminder came from; a refusal there leaves
 * the reminder as it was and sets the store's last error. Repeating reminders go to local
 * notifications or to the server depending on the channel. The manual clock decides what is
 * overdue and where a snooze starts.
 */
#include "app/Services/Reminders/RemindersStore.h"

#include "app/Services/LocalSources/EventKitService.h"
#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Actions/Appliers/LocalNotificationCenter.h"
#include "core/Actions/Appliers/NotificationSchedule.h"
#include "core/Services/Config/NotificationHub.h"
#include "platform/Calendar/InMemoryCalendarStore.h"
#include "platform/Notifications/DesktopNotificationCenter.h"
#include "platform/Notifications/DesktopNotifier.h"
#include "tests/core/Actions/Appliers/AppliersFixture.h"

#include <QFile>
#include <QJsonArray>

using namespace quillstead;
using namespace quillstead::Reminders;

namespace {

QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// Fails the add with the given number (1 = first) and lets the others through.
class FailingNthCenter final : public LocalNotificationCenter
{
public:
    InMemoryLocalNotificationCenter inner;
    // Counted from 1, so the default of 0 never matches and no add fails.
    int failAt = 0;
    int adds = 0;

    QCoro::Task<bool> requestAuthorization() override { return inner.requestAuthorization(); }
    QCoro::Task<AuthorizationStatus> authorizationStatus() override { return inner.authorizationStatus(); }
    QCoro::Task<void> add(LocalNotificationRequest request) override
    {
        // A refused add is counted too, so the failure strikes once and the next add goes through.
        // It is thrown before the inner centre sees the request, which leaves the pending list
        // untouched.
        if (++adds == failAt)
            throw LocalNotificationError(QStringLiteral("the centre is full"));
        return inner.add(std::move(request));
    }
    QCoro::Task<QList<LocalNotificationRequest>> pendingRequests() override { return inner.pendingRequests(); }
    QCoro::Task<void> removePendingRequests(QStringList identifiers) override
    {
        return inner.removePendingRequests(std::move(identifiers));
    }
};

class RemindersStoreTest : public test::AppliersFixture
{
protected:
    RemindersStoreTest()
    {
        // The 42 seconds matter: they show which times are cut to whole minutes.
        clock.setNow(utc("2026-03-02T09:15:42Z")); // Monday
        center.inner.status = LocalNotificationCenter::AuthorizationStatus::authorized;
    }

    // The store gets plain pointers to the fixture's members and callbacks that capture the
    // fixture, so it must be destroyed before the fixture; the tests hold it in a local variable.
    // Passing false leaves the job client null.
    std::unique_ptr<RemindersStore> makeStore(bool withBackend = true)
    {
        RemindersStore::Environment environment;
        environment.notifications = &center;
        environment.cronJobs = withBackend ? &cronJobs : nullptr;
        environment.eventKit = &eventKit;
        environment.clock = &clock;
        environment.zone = QTimeZone("Europe/Berlin");
        environment.oneOff = [this](ReminderProposalPayload payload) { return runOneOff(std::move(payload)); };
        environment.ensureAuthorized = [this]() { return authorize(); };
        return std::make_unique<RemindersStore>(std::move(environment));
    }

    QCoro::Task<ReminderProposalPayload> runOneOff(ReminderProposalPayload payload)
    {
        // Kept before the answer is filled in, so oneOffs shows the payload as the store sent it.
        oneOffs.append(payload);
        payload.status = oneOffAnswer;
        payload.errorMessage = oneOffError;
        co_return payload;
    }
    QCoro::Task<void> authorize()
    {
        ++authorizations;
        co_return;
    }

    // Puts a request straight into the inner centre, past the add counter, so failAt counts only
    // what the store itself schedules. The reminder's text travels as the body, both visible and
    // in userInfo; the visible title is just Reminder.
    void addPending(const char *id, const char *title, QDateTime at, const QString &channel = Channel::push)
    {
        LocalNotificationRequest request;
        request.identifier = QString::fromUtf8(id);
        request.title = QStringLiteral("Reminder");
        request.body = QString::fromUtf8(title);
        request.userInfo = {{NotificationKeys::kind, NotificationKeys::kindReminder},
                            {NotificationKeys::channel, channel},
                            {NotificationKeys::body, QString::fromUtf8(title)}};
        request.trigger = at;
        center.inner.requests.append(request);
    }
    void addListItem(const char *id, const char *title, QDateTime due)
    {
        // value(0) gives a default list when the calendar has none, where an index would be out of
        // range.
        calendar->stored.append(
            {QString::fromUtf8(id), QString::fromUtf8(title), due, false, std::nullopt, 0, calendar->lists.value(0)});
    }
    QStringList pendingIds() const
    {
        QStringList ids;
        for (const LocalNotificationRequest &request : center.inner.requests)
            ids.append(request.identifier);
        return ids;
    }
    // Returns a reference into the store's list, so a test that compares before and after an
    // action must take a copy first. A missing id is recorded as a failure and a static empty
    // reminder returned, which keeps the reference valid and lets the test go on.
    const Reminder &only(const RemindersStore &store, const char *id)
    {
        for (const Reminder &reminder : store.reminders()) {
            if (reminder.id == QLatin1String(id))
                return reminder;
        }
        ADD_FAILURE() << "no reminder " << id;
        static const Reminder none;
        return none;
    }
    // Needs at least one request to that path, and has to be read before the next refresh, which
    // posts its own request for the jobs to the same path.
    QJsonObject lastCronBody() const { return jsonOf(seen("/v1/internal/cron-job").back().body); }

    FailingNthCenter center;
    CronJobsClient cronJobs{base()};
    // Owned by eventKit, which takes the pointer in the next member, so this one has to be
    // declared first. The copy kept here is for filling and inspecting the calendar.
    InMemoryCalendarStore *calendar = new InMemoryCalendarStore;
    EventKitService eventKit{std::unique_ptr<CalendarStore>(calendar)};
    QList<ReminderProposalPayload> oneOffs;
    ProposalStatus oneOffAnswer = ProposalStatus::applied;
    std::optional<QString> oneOffError;
    int authorizations = 0;
};

} // namespace

TEST_F(RemindersStoreTest, RefreshMergesEverySourceFoldsAndSorts)
{
    // n-dup and a-dup fall in the same minute, 10:00, and their titles differ only in case, so
    // they fold into one entry; it keeps the notification's id and lists the other place among its
    // sources.
    addPending("n-late", "Pay rent", utc("2026-03-04T08:00:00Z"));
    addPending("n-dup", "Dentist", utc("2026-03-03T10:00:20Z"));
    addListItem("a-dup", "dentist", utc("2026-03-03T10:00:40Z"));
    addListItem("a-own", "Buy milk", utc("2026-03-02T07:00:00Z"));
    auto store = makeStore();
    EXPECT_TRUE(test::waitForTask(
        store->createRecurring(QStringLiteral("Water"), QStringLiteral("0 8 * * *"), QStringLiteral("calendar"))));

    QStringList ids;
    for (const Reminder &reminder : store->reminders())
        ids.append(reminder.id);
    // The stand-in's reminder job next runs in January: overdue on this clock.
    EXPECT_EQ(ids, (QStringList{"job-1", "a-own", "n-dup", "n-late"}));
    EXPECT_EQ(only(*store, "n-dup").sources, QStringList{appleSource});
    EXPECT_EQ(only(*store, "job-1").recurrence, QStringLiteral("Daily \u00B7 8:00 AM"));
    EXPECT_EQ(only(*store, "job-1").fireDate, utc("2026-01-16T08:00:00Z"));
    EXPECT_FALSE(store->isLoading());
    // Only a-own is due on 2 March; the job from January is overdue but not of today. Both are
    // past due at 09:15:42, which gives the two pressing ones.
    EXPECT_EQ(store->todayCount(), 1);
    EXPECT_EQ(store->pressingCount(), 2);
    ASSERT_EQ(store->needsAttention().size(), 2);
    EXPECT_EQ(store->needsAttention().back().id, QStringLiteral("a-own"));

    // A failing job list leaves the rest standing.
    script("POST", "/v1/internal/cron-job", {{500, "{}"}});
    test::waitForTask(store->refresh());
    // Four entries less the job: the failed source yields nothing, and the other two are still
    // read.
    EXPECT_EQ(store->reminders().size(), 3);
}

TEST_F(RemindersStoreTest, CallsDuringARefreshCostOneMorePassAndAllWaitForIt)
{
    auto store = makeStore();
    int passes = 0;
    // Counting the changes seen while loading counts the passes, as each one gives a single such
    // signal.
    QObject::connect(store.get(), &RemindersStore::changed, [&] {
        if (store->isLoading())
            ++passes;
    });
    auto first = store->refresh();
    auto second = store->refresh();
    auto third = store->refresh();
    auto fourth = store->refresh();
    // The last call is awaited first. The three joined calls share one extra pass, and none may
    // return after just the pass that was already running, since that one may have read the
    // sources before they asked.
    test::waitForTask(std::move(fourth));
    EXPECT_EQ(passes, 2) << "a joined call returns only after the extra pass";
    test::waitForTask(std::move(first));
    test::waitForTask(std::move(second));
    test::waitForTask(std::move(third));
    EXPECT_EQ(passes, 2);
    test::waitForTask(store->refresh());
    EXPECT_EQ(passes, 3) << "a call after the last pass starts a new one";
}

TEST_F(RemindersStoreTest, SnoozeMovesFromTheLaterOfDueAndNow)
{
    addPending("soon", "Soon", utc("2026-03-02T09:25:42Z"));
    addPending("overdue", "Overdue", utc("2026-03-02T07:15:42Z"));
    addListItem("listed", "Listed", utc("2026-03-02T08:00:00Z"));
    auto store = makeStore();
    test::waitForTask(store->refresh());

    // soon is still ahead, so the hour is added to its due time: 09:25:42 becomes 10:25:42.
    // overdue and listed are past, so the hour counts from now, 09:15:42, which gives 10:15:42;
    // the list then drops the seconds.
    test::waitForTask(store->snooze(QStringLiteral("soon"), 3600));
    test::waitForTask(store->snooze(QStringLiteral("overdue"), 3600));
    test::waitForTask(store->snooze(QStringLiteral("listed"), 3600));
    EXPECT_EQ(only(*store, "soon").fireDate, utc("2026-03-02T10:25:42Z"));
    EXPECT_EQ(only(*store, "overdue").fireDate, utc("2026-03-02T10:15:42Z"));
    EXPECT_EQ(only(*store, "listed").fireDate, utc("2026-03-02T10:15:00Z")) << "the list keeps whole minutes";
    EXPECT_EQ(only(*store, "soon").status, Status::snoozed);
    ASSERT_FALSE(calendar->changes.isEmpty());
    EXPECT_EQ(calendar->changes.back().first, QStringLiteral("listed"));

    // The replacement keeps the identifier; the snooze survives a refresh through the stored state.
    EXPECT_EQ(pendingIds().count(QStringLiteral("soon")), 1);
    test::waitForTask(store->refresh());
    EXPECT_EQ(only(*store, "soon").status, Status::snoozed);
    EXPECT_EQ(only(*store, "soon").fireDate, utc("2026-03-02T10:25:42Z"));
    EXPECT_FALSE(store->lastError().has_value());
}

TEST_F(RemindersStoreTest, ARefusedRescheduleKeepsTheOldRequestAndPutsTheReminderBack)
{
    addPending("soon", "Soon", utc("2026-03-02T09:25:42Z"));
    auto store = makeStore();
    test::waitForTask(store->refresh());
    const Reminder before = only(*store, "soon");

    // Makes the very next add fail, whatever the count is so far.
    center.failAt = center.adds + 1;
    test::waitForTask(store->snooze(QStringLiteral("soon"), 3600));
    EXPECT_EQ(store->lastError(), QStringLiteral("Couldn't schedule: the centre is full"));
    EXPECT_EQ(only(*store, "soon"), before);
    EXPECT_EQ(pendingIds(), QStringList{"soon"});
    // The list is built again from the pending requests and the stored state, so a snooze written
    // despite the refusal would show up here.
    test::waitForTask(store->refresh());
    EXPECT_EQ(only(*store, "soon"), before) << "nothing snoozed was remembered";

    test::waitForTask(store->editChannel(QStringLiteral("soon"), Channel::imessage));
    EXPECT_EQ(center.inner.requests.front().userInfo.value(NotificationKeys::channel), Channel::imessage);
    // Changing the channel replaces the request but must leave its time alone.
    EXPECT_EQ(center.inner.requests.front().trigger, LocalNotificationTrigger(utc("2026-03-02T09:25:42Z")));
}

TEST_F(RemindersStoreTest, RecurringRemindersRefuseTimeChanges)
{
    auto store = makeStore();
    EXPECT_TRUE(test::waitForTask(
        store->createRecurring(QStringLiteral("Stretch"), QStringLiteral("30 7 * * 1-5"), Channel::push)));
    // The id is generated when the reminder is made, so it is read from the list.
    const QString group = store->reminders().front().id;
    const Reminder before = store->reminders().front();
    struct Row
    {
        const char *name;
        std::function<QCoro::Task<void>()> call;
        const char *error;
    };
    const std::vector<Row> rows{
        {"snooze", [&] { return store->snooze(group, 60); },
         "Snooze isn't supported on recurring reminders yet \u2014 delete and recreate to change the schedule."},
        {"time", [&] { return store->editTime(group, utc("2026-03-05T10:00:00Z")); },
         "Editing the time on a recurring reminder isn't supported yet \u2014 delete and recreate."},
        {"channel", [&] { return store->editChannel(group, Channel::imessage); },
         "Changing the channel on a recurring reminder isn't supported yet \u2014 delete and recreate."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::waitForTask(row.call());
        EXPECT_EQ(store->lastError(), QString::fromUtf8(row.error));
        // Besides setting the message, the refusal must leave the entry equal to the copy taken
        // before.
        EXPECT_EQ(store->reminders().front(), before);
    }
}

TEST_F(RemindersStoreTest, CompletingAndDeletingReachWhereTheReminderLives)
{
    auto store = makeStore();
    ASSERT_TRUE(test::waitForTask(
        store->createRecurring(QStringLiteral("Stretch"), QStringLiteral("30 7 * * 1-5"), Channel::push)));
    ASSERT_TRUE(test::waitForTask(
        store->createRecurring(QStringLiteral("Standup"), QStringLiteral("0 9 * * 1-5"), Channel::calendar)));
    addListItem("listed", "Listed", utc("2026-03-02T08:00:00Z"));
    test::waitForTask(store->refresh());
    // One request for each day from Monday to Friday. The stand-up lives on the server and the
    // listed item in the calendar, so neither is among them.
    ASSERT_EQ(pendingIds().size(), 5);
    // The group id comes from userInfo because the request identifiers have a weekday suffix
    // added.
    const QString groupId = center.inner.requests.front().userInfo.value(NotificationKeys::recurringId);
    test::waitForTask(store->markComplete(groupId));
    EXPECT_TRUE(pendingIds().isEmpty());
    EXPECT_EQ(only(*store, qPrintable(groupId)).status, Status::completed);

    // Completing a server job switches it off and keeps it; deleting it sends a different action,
    // as the later request shows.
    test::waitForTask(store->markComplete(QStringLiteral("job-1")));
    EXPECT_EQ(lastCronBody().value("action").toString(), QStringLiteral("update"));
    EXPECT_EQ(lastCronBody().value("enabled"), QJsonValue(false));

    test::waitForTask(store->markComplete(QStringLiteral("listed")));
    EXPECT_TRUE(calendar->stored.front().completed);

    // The completed group stays as an orphan of the stored state.
    test::waitForTask(store->refresh());
    EXPECT_EQ(only(*store, qPrintable(groupId)).status, Status::completed);

    test::waitForTask(store->deleteReminder(QStringLiteral("job-1")));
    EXPECT_EQ(lastCronBody().value("action").toString(), QStringLiteral("delete"));
    // The group's requests are already gone, so what has to go here is its stored completed state;
    // left in place, it would bring the entry back on the refresh.
    test::waitForTask(store->deleteReminder(groupId));
    test::waitForTask(store->refresh());
    QStringList ids;
    for (const Reminder &reminder : store->reminders())
        ids.append(reminder.id);
    EXPECT_FALSE(ids.contains(groupId));
    EXPECT_FALSE(ids.contains(QStringLiteral("job-1")));
    EXPECT_FALSE(store->lastError().has_value());
}

TEST_F(RemindersStoreTest, ARefusalWhereTheReminderLivesKeepsItAsItWas)
{
    addListItem("listed", "Listed", utc("2026-03-03T08:00:00Z"));
    auto store = makeStore();
    ASSERT_TRUE(test::waitForTask(
        store->createRecurring(QStringLiteral("Standup"), QStringLiteral("0 9 * * 1-5"), Channel::calendar)));

    calendar->nextFailure = CalendarStoreError(CalendarStoreError::Kind::writeFailed, QStringLiteral("disk full"));
    test::waitForTask(store->markComplete(QStringLiteral("listed")));
    EXPECT_EQ(store->lastError(), QStringLiteral("Couldn't complete in this computer's reminders: disk full"));
    EXPECT_EQ(only(*store, "listed").status, Status::active);

    calendar->nextFailure = CalendarStoreError(CalendarStoreError::Kind::writeFailed, QStringLiteral("locked"));
    test::waitForTask(store->deleteReminder(QStringLiteral("listed")));
    EXPECT_EQ(store->lastError(), QStringLiteral("Couldn't delete from this computer's reminders: locked"));
    EXPECT_EQ(only(*store, "listed").id, QStringLiteral("listed"));

    // Two refusals, one for the update and one for the delete.
    script("POST", "/v1/internal/cron-job", {{500, "down"}, {500, "down"}});
    test::waitForTask(store->markComplete(QStringLiteral("job-1")));
    EXPECT_EQ(store->lastError(),
              QStringLiteral("Couldn't complete: The server had a problem — try again in a moment."));
    EXPECT_EQ(only(*store, "job-1").status, Status::active);
    test::waitForTask(store->deleteReminder(QStringLiteral("job-1")));
    EXPECT_EQ(store->lastError(), QStringLiteral("Couldn't delete: The server had a problem — try again in a moment."));
    EXPECT_EQ(only(*store, "job-1").id, QStringLiteral("job-1"));

    // An id not in the list changes nothing, the error included.
    test::waitForTask(store->markComplete(QStringLiteral("nobody")));
    EXPECT_EQ(store->lastError(), QStringLiteral("Couldn't delete: The server had a problem — try again in a moment."));
}

TEST_F(RemindersStoreTest, ARepeatingReminderWithoutTheServerSaysWhyInASentence)
{
    auto store = makeStore(false);
    // The calendar channel needs the server, so with a null job client the call returns false and
    // sets a sentence the user can read.
    EXPECT_FALSE(test::waitForTask(
        store->createRecurring(QStringLiteral("Standup"), QStringLiteral("0 9 * * 1-5"), Channel::calendar)));
    EXPECT_EQ(store->lastError(),
              QStringLiteral("Ondi isn't set up to reach its server yet — finish setup, then try again."));
}

TEST_F(RemindersStoreTest, RepeatingLocalReminders)
{
    auto store = makeStore();
    ASSERT_TRUE(test::waitForTask(
        store->createRecurring(QStringLiteral("Stretch"), QStringLiteral("30 7 * * 1-5"), Channel::push)));
    EXPECT_EQ(authorizations, 1);
    ASSERT_EQ(center.inner.requests.size(), 5);
    const QString group = center.inner.requests.front().userInfo.value(NotificationKeys::recurringId);
    EXPECT_TRUE(group.startsWith(QStringLiteral("reminder-recurring-")));
    // 19 characters of prefix and 36 of a UUID written without braces.
    EXPECT_EQ(group.size(), 19 + 36);
    // Upper-casing the whole and then putting the prefix back changes nothing only if the UUID's
    // letters are already capitals.
    EXPECT_EQ(group,
              group.toUpper().replace(QStringLiteral("REMINDER-RECURRING-"), QStringLiteral("reminder-recurring-")));
    for (int i = 0; i < 5; ++i) {
        const LocalNotificationRequest &request = center.inner.requests[i];
        // Cron counts Monday as 1, the trigger as 2, so days 1 to 5 become weekdays 2 to 6 and
        // suffixes -w2 to -w6.
        EXPECT_EQ(request.identifier, group + QStringLiteral("-w") + QString::number(i + 2));
        EXPECT_EQ(request.trigger, LocalNotificationTrigger(RepeatingNotificationTime{7, 30, i + 2}));
        EXPECT_EQ(request.userInfo.value(NotificationKeys::recurrence), QStringLiteral("weekdays"));
    }
    // The five requests share one group id and so show as one reminder.
    ASSERT_EQ(store->reminders().size(), 1);
    EXPECT_EQ(store->reminders().front().recurrence, QStringLiteral("Weekdays"));
    EXPECT_EQ(store->reminders().front().kind, Kind::recurring);

    center.inner.requests.clear();
    ASSERT_TRUE(test::waitForTask(
        store->createRecurring(QStringLiteral("Daily"), QStringLiteral("0 9 * * *"), Channel::imessage)));
    ASSERT_EQ(center.inner.requests.size(), 1);
    // A daily pattern needs a single request, so the group id itself serves as identifier, without
    // a weekday suffix.
    EXPECT_EQ(center.inner.requests.front().identifier,
              center.inner.requests.front().userInfo.value(NotificationKeys::recurringId));
    EXPECT_EQ(center.inner.requests.front().userInfo.value(NotificationKeys::channel), Channel::imessage);

    center.inner.requests.clear();
    // Sunday as 7, a step, a day name and a missing fifth field are each refused; nothing is
    // guessed from them.
    for (const char *unsupported : {"0 9 * * 7", "*/15 9 * * *", "0 9 * * MON", "0 9 * *"}) {
        EXPECT_FALSE(test::waitForTask(
            store->createRecurring(QStringLiteral("x"), QString::fromUtf8(unsupported), Channel::push)));
        EXPECT_EQ(store->lastError(), QStringLiteral("Unsupported recurrence pattern.")) << unsupported;
    }

    // The third of five adds fails, so two requests are already pending and have to be taken back.
    center.failAt = center.adds + 3;
    EXPECT_FALSE(test::waitForTask(
        store->createRecurring(QStringLiteral("Stretch"), QStringLiteral("30 7 * * 1-5"), Channel::push)));
    EXPECT_EQ(store->lastError(), QStringLiteral("Couldn't schedule: the centre is full"));
    EXPECT_TRUE(center.inner.requests.isEmpty()) << "nothing of the group stays behind";

    center.inner.status = LocalNotificationCenter::AuthorizationStatus::denied;
    // The pattern is unsupported as well, so the message shows which of the two problems is
    // reported.
    EXPECT_FALSE(
        test::waitForTask(store->createRecurring(QStringLiteral("x"), QStringLiteral("0 9 * * 7"), Channel::push)));
    EXPECT_EQ(store->lastError(), RemindersStore::notificationsDisabled) << "permission is checked first";
}

TEST_F(RemindersStoreTest, OneOffsAndBackendJobs)
{
    auto store = makeStore();
    EXPECT_TRUE(test::waitForTask(
        store->createOneOff(QStringLiteral("Call"), utc("2026-03-02T12:00:00.700Z"), Channel::imessage)));
    ASSERT_EQ(oneOffs.size(), 1);
    // The 0.7 s is dropped, not rounded up.
    EXPECT_EQ(oneOffs.front().whenIso, QStringLiteral("2026-03-02T12:00:00Z"));
    EXPECT_EQ(oneOffs.front().channel, Channel::imessage);
    EXPECT_EQ(oneOffs.front().status, ProposalStatus::pending);

    oneOffAnswer = ProposalStatus::failed;
    oneOffError = QStringLiteral("That time is already in the past.");
    EXPECT_FALSE(
        test::waitForTask(store->createOneOff(QStringLiteral("x"), utc("2026-03-01T12:00:00Z"), Channel::push)));
    EXPECT_EQ(store->lastError(), QStringLiteral("That time is already in the past."));
    // A failure without its own text falls back to a general sentence.
    oneOffError.reset();
    EXPECT_FALSE(
        test::waitForTask(store->createOneOff(QStringLiteral("x"), utc("2026-03-01T12:00:00Z"), Channel::push)));
    EXPECT_EQ(store->lastError(), QStringLiteral("Couldn't schedule reminder."));

    EXPECT_TRUE(test::waitForTask(
        store->createRecurring(QStringLiteral("Standup"), QStringLiteral("0 9 * * 1-5"), Channel::calendar)));
    QJsonObject created;
    // The job list is requested on the same path, so the body wanted is picked by its action and
    // not by its position.
    for (const auto &request : seen("/v1/internal/cron-job")) {
        if (jsonOf(request.body).value("action") == QJsonValue(QStringLiteral("create")))
            created = jsonOf(request.body);
    }
    EXPECT_EQ(created.value("prompt").toString(), QStringLiteral("Remind the user: Standup\nUse channel: calendar."));
    EXPECT_EQ(created.value("timezone").toString(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(created.value("cron_expr").toString(), QStringLiteral("0 9 * * 1-5"));
    EXPECT_EQ(created.value("enabled"), QJsonValue(true));
    EXPECT_EQ(store->lastError(), QStringLiteral("Couldn't schedule reminder.")) << "success leaves an old error";

    // A job_id that is a number, one that is absent and a server error, one for each attempt in
    // this order. The first two count as unreadable although the status is 200.
    script("POST", "/v1/internal/cron-job", {{200, R"({"job_id": 7})"}, {200, "{}"}, {500, "no"}});
    const QString unreadable = QStringLiteral("The server gave an answer Ondi couldn't read — try again.");
    for (const QString &error :
         {unreadable, unreadable, QStringLiteral("The server had a problem — try again in a moment.")}) {
        EXPECT_FALSE(test::waitForTask(store->createRecurring(QStringLiteral("x"), QStringLiteral("0 9 * * *"),
                                                              QStringLiteral("apple_reminders"))));
        EXPECT_EQ(store->lastError(), error);
    }
}

// A reminder another program (a second device's sync) writes into this computer's notifications
// file reaches the list without anyone refreshing it.
TEST_F(RemindersStoreTest, AReminderAnotherProgramSchedulesShowsWithoutARefresh)
{
    NotificationHub hub;
    SharedInstance<NotificationHub>::ScopedOverride installedHub(&hub);
    test::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("schedule.json"));
    RecordingDesktopNotifier notifier;
    // Works on the same path that is written below and shares the manual clock, so its quiet
    // period can be passed without waiting.
    DesktopNotificationCenter desktop({path, &notifier, nullptr, &clock, QTimeZone("Europe/Berlin")});
    desktop.start();
    RemindersStore::Environment environment;
    environment.notifications = &desktop;
    environment.eventKit = &eventKit;
    environment.clock = &clock;
    environment.zone = QTimeZone("Europe/Berlin");
    RemindersStore store(std::move(environment));
    test::waitForTask(store.refresh());
    EXPECT_TRUE(store.reminders().isEmpty());

    LocalNotificationRequest request;
    request.identifier = QStringLiteral("other-device");
    request.title = QStringLiteral("Reminder");
    request.body = QStringLiteral("Call the plumber");
    request.userInfo = {{NotificationKeys::kind, NotificationKeys::kindReminder},
                        {NotificationKeys::channel, Channel::push},
                        {NotificationKeys::body, request.body}};
    request.trigger = utc("2026-03-03T08:00:00Z");
    // Written beside the target and renamed into place, so a reader can't meet a half-written
    // file. QFile::rename doesn't replace an existing file, so this also relies on the centre not
    // having written one yet.
    QFile next(path + QStringLiteral(".tmp"));
    ASSERT_TRUE(next.open(QIODevice::WriteOnly));
    next.write(NotificationScheduleCoding::encode({{request, clock.now(), std::nullopt}}));
    next.close();
    ASSERT_TRUE(QFile::rename(next.fileName(), path));

    // Counted before events are processed. Once the count rises, the centre has noticed the file
    // and begun its quiet wait; moving the clock earlier would miss that wait, which would then
    // last until another advance.
    const int waiting = clock.pendingSleeps();
    ASSERT_TRUE(test::processEventsUntil([&] { return clock.pendingSleeps() > waiting; }, 5000));
    clock.advance(DesktopNotificationCenter::quietAfterChange);
    ASSERT_TRUE(test::processEventsUntil([&] { return !store.reminders().isEmpty(); }, 5000));
    EXPECT_EQ(store.reminders().first().title, QStringLiteral("Call the plumber"));
}
