/*
 * Builds task lists from chat messages and external tasks at one fixed instant in Berlin, then
 * checks what the task rules, the list cache and the tasks screen make of them. Small factories
 * fill in messages and tasks, TaskRules::build turns them into sorted TaskItem values, and a
 * TaskTimeContext for the same instant decides each item's bucket. The screen tests feed those
 * built lists to TasksScreenRules, so a change in bucketing or order shows up there too. The
 * factories' default times matter: messages are created at the fixed instant, external tasks
 * earlier, on 1 March.
 */
#include "core/Actions/Tasks/TaskItems.h"
#include "core/Actions/Tasks/TasksScreenRules.h"

#include "core/Chat/Payloads/DelegationPayloads.h"
#include "core/Chat/Payloads/EmailProposalPayload.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Payloads/ReminderProposalPayload.h"
#include "core/Chat/Payloads/SlackProposalPayload.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Day and week edges are midnights in this zone, so the tests pass it explicitly and do not depend
// on the zone of the machine that runs them.
const QTimeZone berlin("Europe/Berlin");

// The text needs an offset or a Z, because Qt reads a time without one as local time. 10:00+01:00
// becomes 09:00 UTC; comparisons are between instants, so the conversion does not affect them.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// Wednesday 10:00 in Berlin.
const QDateTime now = at("2026-03-04T10:00:00+01:00");

// The kind and the payload type are given separately and nothing here checks that they agree, so
// each caller has to pair them. The thread id is derived from the message id: "mine" lives in
// "thread-mine".
template <typename Payload>
ChatMessage message(const QString &id, MessageKind kind, const Payload &payload, QDateTime created = now)
{
    return ChatMessage(id, QStringLiteral("thread-") + id, MessageRole::assistant, QStringLiteral("card"),
                       MessageStatus::sent, created, {}, std::nullopt, std::nullopt, kind,
                       ProposalPayloadKinds::encode(ChatPayload(payload)));
}

// An ask alone gives an open task without a deadline. The braces fill TaskMeta by position, so the
// order ask, due, completed has to follow the struct.
TaskMeta meta(const QString &ask, std::optional<QDateTime> due = std::nullopt,
              std::optional<QDateTime> completed = std::nullopt)
{
    return TaskMeta{ask, due, completed};
}

// Passing nullopt as the task gives an ordinary draft, which the rules must leave out of the task
// list.
ChatMessage draft(const QString &id, ThreadChannel channel, std::optional<TaskMeta> task, QDateTime created = now)
{
    DraftPayload payload;
    payload.channel = channel;
    payload.recipient = QStringLiteral("Priya");
    payload.body = QStringLiteral("hello");
    payload.taskMeta = task;
    return message(id, MessageKind::draft, payload, created);
}

// A completed task without a deadline needs an explicit nullopt for due, because the two optional
// dates are told apart by position only.
ChatMessage personal(const QString &id, const QString &ask, std::optional<QDateTime> due = std::nullopt,
                     std::optional<QDateTime> completed = std::nullopt, QDateTime created = now)
{
    return message(id, MessageKind::personalTask, PersonalTaskPayload{meta(ask, due, completed)}, created);
}

// No due date is set, so these tasks land in the bucket without a deadline unless a test fills in
// dueDate.
ExternalTask external(const QString &provider, const QString &id, qint64 priority = 0,
                      const QString &updatedAt = QStringLiteral("2026-03-01T00:00:00Z"))
{
    ExternalTask task;
    task.provider = provider;
    task.taskId = id;
    task.title = QStringLiteral("Task ") + id;
    task.priority = priority;
    // Every external task gets the same creation time, so sorting them against each other falls
    // through to priority and then to updatedAt. The milliseconds also exercise parsing of
    // fractional seconds.
    task.createdAt = QStringLiteral("2026-03-01T09:30:00.123Z");
    task.updatedAt = updatedAt;
    return task;
}

// Stands in for the provider name lookup that the rules and the cache take as a callback. The
// prefix makes a looked-up name distinguishable from the raw provider string.
QString name(const QString &provider)
{
    return QStringLiteral("Name of ") + provider;
}

// Uses the same instant and zone as the contexts most tests create themselves, so the order of the
// list agrees with the buckets they check.
QList<TaskItem> build(const QList<ChatMessage> &messages, const QList<ExternalTask> &tasks = {})
{
    return TaskRules::build(messages, tasks, name, TaskCalendar::context(now, berlin), berlin);
}

// Keeps the list's order, so comparing the result checks sorting as well as membership.
QStringList ids(const QList<TaskItem> &items)
{
    QStringList out;
    for (const TaskItem &item : items)
        out.append(item.id);
    return out;
}

// Overload for the groups, which hold pointers to items; the list they were grouped from has to be
// alive while this runs.
QStringList ids(const QList<const TaskItem *> &items)
{
    QStringList out;
    for (const TaskItem *item : items)
        out.append(item->id);
    return out;
}

} // namespace

// Eight messages go in and five tasks come out: the draft without task data, the reminder and the
// undecodable Slack message drop out.
TEST(TaskItems, MessagesBecomeTasksByKindWithTheirLaneAndRecipient)
{
    EmailProposalPayload mail;
    // The recipient has an address but no display name. The task must show an empty recipient and
    // not fall back to the address.
    mail.to = {QStringLiteral("a@b.co"), QString()};
    // A rejected proposal still counts as a task and still waits on the other side; its status
    // does not remove it.
    mail.status = ProposalStatus::rejected;
    mail.taskMeta = meta(QStringLiteral("send the deck"));
    SlackProposalPayload slack;
    slack.displayName = QStringLiteral("Sam");
    slack.taskMeta = meta(QStringLiteral("approve the PR"));
    ReminderProposalPayload reminder;
    reminder.message = QStringLiteral("not a task");
    QList<ChatMessage> messages{
        draft(QStringLiteral("d-assistant"), ThreadChannel::assistant, meta(QStringLiteral("a"))),
        draft(QStringLiteral("d-imessage"), ThreadChannel::imessage, meta(QStringLiteral("b"))),
        draft(QStringLiteral("d-none"), ThreadChannel::slack, std::nullopt),
        message(QStringLiteral("mail"), MessageKind::emailProposal, mail),
        message(QStringLiteral("slack"), MessageKind::slackProposal, slack),
        message(QStringLiteral("reminder"), MessageKind::reminderProposal, reminder),
        personal(QStringLiteral("mine"), QStringLiteral("stretch")),
    };
    // A Slack payload that does not decode costs only its own task.
    ChatMessage broken = messages[4];
    // The copy is of index 4, the Slack message, so inserting anything before it in the list above
    // would break a different kind. It needs its own id to be told apart from the intact one.
    broken.id = QStringLiteral("broken");
    // The JSON is cut off before its closing brace, and displayName holds a number where the
    // payload has text.
    broken.payload = QByteArray("{\"displayName\": 3");
    messages.append(broken);

    const QList<TaskItem> items = build(messages);
    // Indexing by id makes the checks below independent of sort order, which has its own test.
    QHash<QString, TaskItem> byId;
    for (const TaskItem &item : items)
        byId.insert(item.id, item);
    // The set comparison fails on a missing task as well as on an extra one. The parentheses
    // around the expected set keep the macro from splitting it at its commas.
    EXPECT_EQ(QSet<QString>(byId.keyBegin(), byId.keyEnd()),
              (QSet<QString>{"d-assistant", "d-imessage", "mail", "slack", "mine"}));
    // Among drafts the channel picks the lane: one addressed to the assistant is for the user, one
    // to iMessage waits on someone else.
    EXPECT_EQ(byId["d-assistant"].lane, TaskLane::forYou);
    EXPECT_EQ(byId["d-imessage"].lane, TaskLane::waiting);
    EXPECT_EQ(byId["mail"].lane, TaskLane::waiting);
    EXPECT_EQ(byId["mail"].recipient, QString()) << "an empty display name stays empty";
    EXPECT_EQ(byId["mail"].channel, ThreadChannel::email);
    EXPECT_EQ(byId["slack"].recipient, QStringLiteral("Sam"));
    EXPECT_EQ(byId["mine"].recipient, QStringLiteral("You"));
    EXPECT_EQ(byId["mine"].lane, TaskLane::forYou);
    EXPECT_EQ(byId["mine"].threadId, QStringLiteral("thread-mine"));
}

// Three providers cover three channel outcomes: linear has its own channel, log maps to project,
// and asana ends up under assistant. For log the workspace "Acme" is shown in place of the
// looked-up name.
TEST(TaskItems, ExternalTasksTakeTheirChannelNameAndCreationTime)
{
    ExternalTask linear = external(QStringLiteral("linear"), QStringLiteral("1"));
    ExternalTask log = external(QStringLiteral("log"), QStringLiteral("2"));
    log.workspace = QStringLiteral("Acme");
    // Has no fractional seconds, unlike the factory's default, so both forms of timestamp are
    // parsed in this test.
    log.createdAt = QStringLiteral("2025-06-01T09:30:00Z");
    ExternalTask other = external(QStringLiteral("asana"), QStringLiteral("3"));
    // Not a date at all; the task must still be built, with a time that sorts as very old. The
    // check below sets only an upper bound, so the exact fallback date is not fixed here.
    other.createdAt = QStringLiteral("last tuesday");

    const TaskItem a = TaskRules::externalItem(linear, name, berlin);
    EXPECT_EQ(a.channel, ThreadChannel::linear);
    EXPECT_EQ(a.recipient, QStringLiteral("Name of linear"));
    EXPECT_EQ(a.lane, TaskLane::forYou);
    EXPECT_EQ(a.id, QStringLiteral("linear:1"));
    EXPECT_EQ(a.createdAt, at("2026-03-01T09:30:00.123Z"));
    const TaskItem b = TaskRules::externalItem(log, name, berlin);
    EXPECT_EQ(b.channel, ThreadChannel::project);
    EXPECT_EQ(b.recipient, QStringLiteral("Acme"));
    EXPECT_EQ(b.createdAt, at("2025-06-01T09:30:00Z"));
    const TaskItem c = TaskRules::externalItem(other, name, berlin);
    EXPECT_EQ(c.channel, ThreadChannel::assistant);
    EXPECT_LT(c.createdAt, at("1900-01-01T00:00:00Z")) << "an unreadable creation time is the distant past";
}

// Each pair of neighbouring rows sits one second either side of an edge. Overdue means strictly
// before now, and a day ends at 23:59:59, so 00:00:00 already belongs to the next one.
TEST(TaskItems, BucketsAtTheirEdges)
{
    const TaskTimeContext time = TaskCalendar::context(now, berlin);
    struct Row
    {
        const char *name;
        std::optional<QDateTime> due;
        std::optional<QDateTime> completed;
        TaskBucket bucket;
    };
    // Now is 4 March, so the week covers today and six more days and ends on 10 March at 23:59:59.
    // In the last row the deadline is three days past, yet completion wins.
    const Row rows[] = {
        {"no deadline", std::nullopt, std::nullopt, TaskBucket::noDeadline},
        {"a second ago", now.addSecs(-1), std::nullopt, TaskBucket::overdue},
        {"exactly now", now, std::nullopt, TaskBucket::today},
        {"last second of today", at("2026-03-04T23:59:59+01:00"), std::nullopt, TaskBucket::today},
        {"midnight tomorrow", at("2026-03-05T00:00:00+01:00"), std::nullopt, TaskBucket::thisWeek},
        {"end of the sixth day after", at("2026-03-10T23:59:59+01:00"), std::nullopt, TaskBucket::thisWeek},
        {"a second later", at("2026-03-11T00:00:00+01:00"), std::nullopt, TaskBucket::later},
        {"completed and overdue", now.addDays(-3), now, TaskBucket::done},
    };
    for (const Row &row : rows) {
        // Only the two dates are set, which shows that the bucket needs nothing else from the
        // item.
        TaskItem item;
        item.dueAt = row.due;
        item.completedAt = row.completed;
        EXPECT_EQ(TaskRules::bucket(item, time), row.bucket) << row.name;
    }
}

// Guards against counting the week in seconds. Six times 24 hours after Friday 23:59:59+01:00 is
// 00:59:59+02:00 on 3 April, an hour into the wrong day; six calendar days give 2 April 23:59:59.
TEST(TaskItems, TheWeekCountsCalendarDaysAcrossAClockChange)
{
    // Berlin moves to summer time on Sunday 29 March 2026: that day has 23 hours.
    const QDateTime friday = at("2026-03-27T12:00:00+01:00");
    const TaskTimeContext time = TaskCalendar::context(friday, berlin);
    EXPECT_EQ(time.endOfToday, at("2026-03-27T23:59:59+01:00"));
    EXPECT_EQ(time.endOfThisWeek, at("2026-04-02T23:59:59+02:00"));
}

// Each sort key is tested by items that tie on the keys before it, so a swapped or missing key
// changes the expected list.
TEST(TaskItems, OrderIsBucketThenDeadlineThenNewestThenPriority)
{
    // The input runs in a different order from the expected result, so a list passed through
    // unsorted fails. The two undated tasks were created on 2 and 3 March.
    const QList<ChatMessage> messages{
        personal(QStringLiteral("older-undated"), QStringLiteral("a"), std::nullopt, std::nullopt, now.addDays(-2)),
        personal(QStringLiteral("newer-undated"), QStringLiteral("b"), std::nullopt, std::nullopt, now.addDays(-1)),
        personal(QStringLiteral("today-late"), QStringLiteral("c"), now.addSecs(7200)),
        personal(QStringLiteral("today-soon"), QStringLiteral("d"), now.addSecs(60)),
        personal(QStringLiteral("overdue"), QStringLiteral("e"), now.addSecs(-60)),
        personal(QStringLiteral("done-undated"), QStringLiteral("f"), std::nullopt, now),
        personal(QStringLiteral("done-dated"), QStringLiteral("g"), now.addDays(-5), now),
    };
    // All four share one creation time, leaving priority and update time to decide. Priority 0
    // means none and goes after 3, so a plain ascending sort would put p0 wrongly first.
    const QList<ExternalTask> tasks{
        external(QStringLiteral("linear"), QStringLiteral("p0"), 0),
        external(QStringLiteral("linear"), QStringLiteral("p3"), 3),
        external(QStringLiteral("linear"), QStringLiteral("p1-old"), 1, QStringLiteral("2026-01-01T00:00:00Z")),
        external(QStringLiteral("linear"), QStringLiteral("p1-new"), 1, QStringLiteral("2026-02-01T00:00:00Z")),
    };
    // In the done bucket the dated task still comes before the undated one, the same deadline rule
    // as among open tasks.
    EXPECT_EQ(ids(build(messages, tasks)),
              (QStringList{"overdue", "today-soon", "today-late", "newer-undated", "older-undated", "linear:p1-new",
                           "linear:p1-old", "linear:p3", "linear:p0", "done-dated", "done-undated"}))
        << "undated chat tasks are newer than the external ones (created 1 March), so they lead their bucket; "
           "between external tasks priority 1 before 3 before none, the later update first";
}

// The four items are one overdue, one due today, one undated and one completed. Open covers the
// first three, and pressing is overdue plus today, 1 + 1 = 2.
TEST(TaskItems, CountsAndEmptyList)
{
    const TaskTimeContext time = TaskCalendar::context(now, berlin);
    EXPECT_TRUE(build({}).isEmpty());
    const TaskRules::Counts none = TaskRules::counts({}, time);
    EXPECT_EQ(none.pressing() + none.open + none.done, 0);

    const QList<TaskItem> items = build({personal(QStringLiteral("o"), QStringLiteral("o"), now.addSecs(-60)),
                                         personal(QStringLiteral("t"), QStringLiteral("t"), now.addSecs(60)),
                                         personal(QStringLiteral("u"), QStringLiteral("u")),
                                         personal(QStringLiteral("d"), QStringLiteral("d"), std::nullopt, now)});
    const TaskRules::Counts counts = TaskRules::counts(items, time);
    EXPECT_EQ(counts.overdue, 1);
    EXPECT_EQ(counts.today, 1) << "today leaves overdue tasks out";
    EXPECT_EQ(counts.pressing(), 2);
    EXPECT_EQ(counts.open, 3);
    EXPECT_EQ(counts.done, 1);
}

// Hints depend on the bucket first; lane and the prioritized flag matter only in some buckets. An
// empty hint means that no text is shown for that combination.
TEST(TaskItems, HintsByBucketAndLane)
{
    struct Row
    {
        TaskBucket bucket;
        // No value means that no lane is given. For overdue tasks that case has a hint while the
        // forYou lane has none.
        std::optional<TaskLane> lane;
        bool prioritized;
        QString hint;
    };
    // The prioritized flag changes the text for undated tasks in the forYou lane; in the waiting
    // lane the hint about an open ask appears even with the flag set.
    const Row rows[] = {
        {TaskBucket::overdue, TaskLane::forYou, false, QString()},
        {TaskBucket::overdue, std::nullopt, false, QStringLiteral("Past deadline \u2014 recipient hasn't delivered")},
        {TaskBucket::today, TaskLane::forYou, false, QStringLiteral("Deadline lands today")},
        {TaskBucket::thisWeek, TaskLane::waiting, false, QString()},
        {TaskBucket::later, TaskLane::waiting, false, QStringLiteral("Out beyond a week")},
        {TaskBucket::noDeadline, TaskLane::forYou, true, QStringLiteral("Sorted by priority")},
        {TaskBucket::noDeadline, TaskLane::forYou, false, QString()},
        {TaskBucket::noDeadline, TaskLane::waiting, true, QStringLiteral("Open ask with no specific deadline")},
        {TaskBucket::done, TaskLane::forYou, false, QStringLiteral("Marked complete")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(TaskBuckets::hint(row.bucket, row.lane, row.prioritized), row.hint)
            << qPrintable(TaskBuckets::rawValue(row.bucket)) << " prioritized " << row.prioritized;
}

// The builds counter tells a reused list from a rebuilt one, which the returned items alone could
// not show.
TEST(TaskListCache, ReusesTheListUntilAnyInputChanges)
{
    TaskListCache cache(name);
    QList<ChatMessage> messages{personal(QStringLiteral("m"), QStringLiteral("stretch"))};
    QList<ExternalTask> tasks{external(QStringLiteral("linear"), QStringLiteral("1"))};
    cache.tasks(messages, tasks, now, berlin);
    // Five seconds later is still the same clock minute, so the passing of time alone must not
    // cause a rebuild.
    cache.tasks(messages, tasks, now.addSecs(5), berlin);
    EXPECT_EQ(cache.builds(), 1);

    struct Row
    {
        const char *name;
        // Changes the shared lists in place, so the rows add up: each one differs from the row
        // before it in a single input.
        std::function<void(QList<ChatMessage> &, QList<ExternalTask> &)> change;
    };
    // The first row keeps the id, the creation time and the text length and changes one letter, so
    // the cache has to compare payload content, not just sizes or ids.
    const Row rows[] = {
        {"one payload byte", [](auto &m, auto &) { m[0] = personal(QStringLiteral("m"), QStringLiteral("stretcH")); }},
        {"an external title", [](auto &, auto &t) { t[0].title = QStringLiteral("renamed"); }},
        // These once returned the stale list: the card kept showing the old state, link or workspace.
        {"an external state", [](auto &, auto &t) { t[0].state = QStringLiteral("In Progress"); }},
        {"an external link", [](auto &, auto &t) { t[0].url = QStringLiteral("https://example.com/1"); }},
        {"an external workspace", [](auto &, auto &t) { t[0].workspace = QStringLiteral("Acme"); }},
    };
    // Starts at 1 from the calls above and rises by exactly one per row, reaching 6 after the five
    // rows.
    int builds = cache.builds();
    for (const Row &row : rows) {
        row.change(messages, tasks);
        const QList<TaskItem> &items = cache.tasks(messages, tasks, now, berlin);
        EXPECT_EQ(cache.builds(), ++builds) << row.name;
        // The external task is last because both items are undated and the chat task is newer.
        // Comparing the whole task catches a rebuild that carries old fields over.
        EXPECT_EQ(items.last().external, tasks[0]) << row.name;
    }
}

// The context changes with the clock minute and not after sixty seconds: 10:00:55 still shares the
// context of 10:00:05, while 10:01:00, only 55 seconds after the start, gets its own.
TEST(TaskListCache, OneTimeContextPerClockMinute)
{
    TaskListCache cache(name);
    const QDateTime start = at("2026-03-04T10:00:05+01:00");
    const TaskTimeContext first = cache.timeContext(start, berlin);
    EXPECT_EQ(cache.timeContext(start.addSecs(50), berlin).now, first.now);
    EXPECT_EQ(cache.timeContext(start.addSecs(55), berlin).now, start.addSecs(55)) << "the next minute takes a new now";
}

// Walks the header texts and filter counts from an empty list through overdue, mixed, undated and
// completed ones.
TEST(TasksScreenRules, SubtitleHeroAndChipCounts)
{
    const TaskTimeContext time = TaskCalendar::context(now, berlin);
    EXPECT_EQ(TasksScreenRules::subtitle({}, time), QStringLiteral("All clear"));
    EXPECT_EQ(TasksScreenRules::hero({}, time).attentionWords(), QStringLiteral("need attention"));

    const QList<TaskItem> oneOverdue = build({personal(QStringLiteral("o"), QStringLiteral("o"), now.addSecs(-60))});
    EXPECT_EQ(TasksScreenRules::subtitle(oneOverdue, time), QStringLiteral("1 overdue"));
    const TasksScreenRules::Hero single = TasksScreenRules::hero(oneOverdue, time);
    // The verb follows the number: one task "needs" attention, while none or several "need" it.
    EXPECT_EQ(single.attentionWords(), QStringLiteral("needs attention"));
    EXPECT_TRUE(single.overdueAccented());
    EXPECT_FALSE(single.todayAccented());

    const QList<TaskItem> mixed = build({personal(QStringLiteral("o"), QStringLiteral("o"), now.addSecs(-60)),
                                         personal(QStringLiteral("t1"), QStringLiteral("t"), now.addSecs(60)),
                                         personal(QStringLiteral("t2"), QStringLiteral("t"), now.addSecs(120))});
    // The subtitle keeps overdue and due today apart, 1 and 2, while the hero's attention figure
    // below adds them to 3.
    EXPECT_EQ(TasksScreenRules::subtitle(mixed, time), QStringLiteral("1 overdue \u00B7 2 due today"));
    const TasksScreenRules::Hero hero = TasksScreenRules::hero(mixed, time);
    EXPECT_EQ(hero.attention(), 3);
    EXPECT_FALSE(hero.todayAccented()) << "today is not accented while something is overdue";

    QList<ChatMessage> undated;
    for (int i = 0; i < 4; ++i)
        undated.append(personal(QString::number(i), QStringLiteral("u")));
    const QList<TaskItem> four = build(undated);
    EXPECT_EQ(TasksScreenRules::subtitle(four, time), QStringLiteral("4 open \u00B7 nothing pressing"));
    EXPECT_EQ(TasksScreenRules::count(TasksFilter::open, four, TasksLaneFilter::all, time), 4);
    EXPECT_EQ(TasksScreenRules::count(TasksFilter::today, four, TasksLaneFilter::all, time), 0);
    EXPECT_EQ(TasksScreenRules::count(TasksFilter::thisWeek, four, TasksLaneFilter::all, time), 0);

    // An overdue task is counted under Today and This week too, so it cannot disappear when the
    // user narrows the filter.
    EXPECT_EQ(TasksScreenRules::count(TasksFilter::today, oneOverdue, TasksLaneFilter::all, time), 1);
    EXPECT_EQ(TasksScreenRules::count(TasksFilter::thisWeek, oneOverdue, TasksLaneFilter::all, time), 1);
    // The deadline has passed but the task is completed, so it counts as done and not as open.
    const QList<TaskItem> done = build({personal(QStringLiteral("d"), QStringLiteral("d"), now.addSecs(-60), now)});
    EXPECT_EQ(TasksScreenRules::count(TasksFilter::open, done, TasksLaneFilter::all, time), 0);
    EXPECT_EQ(TasksScreenRules::count(TasksFilter::done, done, TasksLaneFilter::all, time), 1);
}

// The hero's Today figure sits beside the Today chip: both count the tasks the Today view lists.
TEST(TasksScreenRules, HeroTodayCountsWhatTheTodayChipShows)
{
    const TaskTimeContext time = TaskCalendar::context(now, berlin);
    // Here today includes overdue tasks, unlike TaskRules::Counts, where the two are separate.
    // Attention must not add the overdue ones again: two overdue tasks give 2 and 2, not 4.
    const struct
    {
        const char *name;
        QList<ChatMessage> messages;
        int today;
        int attention;
    } rows[] = {
        {"two overdue, none due today",
         {personal(QStringLiteral("o1"), QStringLiteral("o"), now.addSecs(-60)),
          personal(QStringLiteral("o2"), QStringLiteral("o"), now.addSecs(-7200))},
         2,
         2},
        {"one overdue, two due today",
         {personal(QStringLiteral("o"), QStringLiteral("o"), now.addSecs(-60)),
          personal(QStringLiteral("t1"), QStringLiteral("t"), now.addSecs(60)),
          personal(QStringLiteral("t2"), QStringLiteral("t"), now.addSecs(120))},
         3,
         3},
        {"one due tomorrow", {personal(QStringLiteral("w"), QStringLiteral("w"), now.addDays(1))}, 0, 0},
        {"an overdue one done", {personal(QStringLiteral("d"), QStringLiteral("d"), now.addSecs(-60), now)}, 0, 0},
    };
    for (const auto &row : rows) {
        const QList<TaskItem> items = build(row.messages);
        const TasksScreenRules::Hero hero = TasksScreenRules::hero(items, time);
        // Compares the two figures with each other first, then with the fixed number, so a failure
        // shows whether they drifted apart or both moved.
        EXPECT_EQ(hero.today, TasksScreenRules::count(TasksFilter::today, items, TasksLaneFilter::all, time))
            << row.name;
        EXPECT_EQ(hero.today, row.today) << row.name;
        EXPECT_EQ(hero.attention(), row.attention) << row.name;
    }
}

// Folding shortens only the undated group and hides only external tasks beyond the third; chat
// tasks stay visible.
TEST(TasksScreenRules, OnlyTheUndatedGroupFoldsItsExternalTasks)
{
    const TaskTimeContext time = TaskCalendar::context(now, berlin);
    // The five tasks tie on priority and both timestamps, so the checks below expect them in id
    // order, which is also the input order.
    QList<ExternalTask> undatedTasks;
    for (int i = 0; i < 5; ++i)
        undatedTasks.append(external(QStringLiteral("linear"), QString::number(i)));
    const QList<TaskItem> items = build(
        {personal(QStringLiteral("c1"), QStringLiteral("a")), personal(QStringLiteral("c2"), QStringLiteral("b"))},
        undatedTasks);

    const QList<TasksScreenRules::Group> folded
        = TasksScreenRules::groups(items, TaskLane::forYou, TasksFilter::open, false, time);
    // Stops the test here if the count is wrong, because the lines below index the first group.
    ASSERT_EQ(folded.size(), 1);
    EXPECT_TRUE(folded[0].folds);
    // The total covers hidden tasks too: 2 chat and 5 external make 7, of which 2 + 3 show and 2
    // are hidden.
    EXPECT_EQ(folded[0].total, 7);
    EXPECT_EQ(folded[0].hidden, 2);
    EXPECT_EQ(ids(folded[0].first), (QStringList{"c1", "c2", "linear:0", "linear:1", "linear:2"}));
    EXPECT_TRUE(folded[0].later.isEmpty());

    // Passing true expands the group: the tasks that were hidden move to later, and first is not
    // extended.
    const QList<TasksScreenRules::Group> open
        = TasksScreenRules::groups(items, TaskLane::forYou, TasksFilter::open, true, time);
    EXPECT_EQ(open[0].hidden, 0);
    EXPECT_EQ(ids(open[0].later), (QStringList{"linear:3", "linear:4"}));

    // Three external tasks are exactly what a folded group shows, so there is nothing to hide and
    // no fold.
    const QList<TaskItem> three = build({}, undatedTasks.mid(0, 3));
    EXPECT_FALSE(TasksScreenRules::groups(three, TaskLane::forYou, TasksFilter::open, false, time)[0].folds);

    QList<ExternalTask> later;
    for (int i = 0; i < 6; ++i) {
        ExternalTask task = external(QStringLiteral("linear"), QString::number(i));
        // 20 April lies well past the end of the week on 10 March, which puts all six tasks in the
        // later bucket.
        task.dueDate = QStringLiteral("2026-04-20");
        later.append(task);
    }
    // The built list is a temporary that ends with this statement and first holds item pointers,
    // so the checks below read its size and not the items behind it.
    const QList<TasksScreenRules::Group> laterGroups
        = TasksScreenRules::groups(build({}, later), TaskLane::forYou, TasksFilter::open, false, time);
    ASSERT_EQ(laterGroups.size(), 1);
    EXPECT_EQ(laterGroups[0].bucket, TaskBucket::later);
    EXPECT_FALSE(laterGroups[0].folds);
    EXPECT_EQ(laterGroups[0].first.size(), 6);

    EXPECT_TRUE(TasksScreenRules::groups(items, TaskLane::forYou, TasksFilter::today, false, time).isEmpty())
        << "a lane with tasks but none the filter shows has no group: the lane's empty view";
}
