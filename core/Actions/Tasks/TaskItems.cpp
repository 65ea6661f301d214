/*
 * Turns chat messages and tasks from outside providers into one sorted list of task items, and
 * sorts deadlines into buckets. TaskCalendar first fixes the moments that end today and the coming
 * week; TaskRules::build() then makes items from both sources, gives each a bucket against those
 * moments and orders them. TaskListCache sits on top and repeats that work only when a fingerprint
 * of the input changes. The time context is kept separately, because it ages by the minute while
 * the input may stay the same.
 */
#include "core/Actions/Tasks/TaskItems.h"

#include "core/Chat/Payloads/DelegationPayloads.h"
#include "core/Chat/Payloads/EmailProposalPayload.h"
#include "core/Chat/Payloads/ProposalPayloadKinds.h"
#include "core/Chat/Payloads/SlackProposalPayload.h"
#include "core/Chat/Payloads/TaskPayloads.h"
#include "core/Chat/Presentation/PayloadFingerprint.h"
#include "core/Services/Coding/ChatDateCoding.h"

#include <QHashFunctions>

#include <algorithm>
#include <vector>

namespace quillstead {

namespace TaskLanes {

const QList<TaskLane> &allCases()
{
    static const QList<TaskLane> cases{TaskLane::forYou, TaskLane::waiting};
    return cases;
}

// Whatever is not forYou is written as "waiting", so a third lane would need its own branch here.
QString rawValue(TaskLane lane)
{
    return lane == TaskLane::forYou ? QStringLiteral("for_you") : QStringLiteral("waiting");
}

// Searches by way of rawValue(), so reading and writing use the same spelling. The match is exact,
// and unknown text gives no lane.
std::optional<TaskLane> fromRawValue(const QString &raw)
{
    for (TaskLane lane : allCases())
        if (rawValue(lane) == raw)
            return lane;
    return std::nullopt;
}

} // namespace TaskLanes

namespace TaskBuckets {

// fromRawValue() finds only what is listed here, so a new bucket has to be added to this list as
// well as to rawValue().
const QList<TaskBucket> &allCases()
{
    static const QList<TaskBucket> cases{TaskBucket::overdue, TaskBucket::today,      TaskBucket::thisWeek,
                                         TaskBucket::later,   TaskBucket::noDeadline, TaskBucket::done};
    return cases;
}

QString rawValue(TaskBucket bucket)
{
    switch (bucket) {
    case TaskBucket::overdue:
        return QStringLiteral("overdue");
    case TaskBucket::today:
        return QStringLiteral("today");
    case TaskBucket::thisWeek:
        return QStringLiteral("thisWeek");
    case TaskBucket::later:
        return QStringLiteral("later");
    case TaskBucket::noDeadline:
        return QStringLiteral("noDeadline");
    case TaskBucket::done:
        return QStringLiteral("done");
    }
    return {};
}

std::optional<TaskBucket> fromRawValue(const QString &raw)
{
    for (TaskBucket bucket : allCases())
        if (rawValue(bucket) == raw)
            return bucket;
    return std::nullopt;
}

// An empty string means there is no hint to show. `prioritized` matters in one case only: the
// noDeadline bucket of the forYou lane.
QString hint(TaskBucket bucket, std::optional<TaskLane> lane, bool prioritized)
{
    // An absent lane compares unequal to forYou, so it gets the same wording as the waiting lane.
    const bool forYou = lane == TaskLane::forYou;
    switch (bucket) {
    case TaskBucket::overdue:
        return forYou ? QString() : QStringLiteral("Past deadline \u2014 recipient hasn't delivered");
    case TaskBucket::today:
        return QStringLiteral("Deadline lands today");
    case TaskBucket::thisWeek:
        return {};
    case TaskBucket::later:
        return QStringLiteral("Out beyond a week");
    case TaskBucket::noDeadline:
        if (forYou)
            return prioritized ? QStringLiteral("Sorted by priority") : QString();
        return QStringLiteral("Open ask with no specific deadline");
    case TaskBucket::done:
        return QStringLiteral("Marked complete");
    }
    return {};
}

} // namespace TaskBuckets

namespace TaskCalendar {

// The last whole second of the local day: any time on a Tuesday gives Tuesday 23:59:59 in `zone`.
// It steps back from the start of the next day rather than adding 24 hours, because a day with a
// clock change is shorter or longer. If that start can't be worked out, the date comes back
// unchanged.
QDateTime endOfDay(const QDateTime &date, const QTimeZone &zone)
{
    const QDateTime local = date.toTimeZone(zone);
    const QDateTime next = local.date().addDays(1).startOfDay(zone);
    return next.isValid() ? next.addSecs(-1) : date;
}

// The end of a seven-day span that begins today, not of the calendar week: from a Wednesday it
// reaches the next Tuesday, 23:59:59. The start of the sixth day ahead is worked out first, as the
// fallback for when the start of the seventh is invalid.
QDateTime endOfWeek(const QDateTime &date, const QTimeZone &zone)
{
    const QDate day = date.toTimeZone(zone).date();
    const QDateTime sixth = day.addDays(6).startOfDay(zone);
    if (!sixth.isValid())
        return date;
    const QDateTime next = day.addDays(7).startOfDay(zone);
    return next.isValid() ? next.addSecs(-1) : sixth;
}

TaskTimeContext context(const QDateTime &now, const QTimeZone &zone)
{
    // In UTC: a moment with a zone attached converts through the zone on every comparison.
    return {now.toUTC(), endOfDay(now, zone).toUTC(), endOfWeek(now, zone).toUTC()};
}

} // namespace TaskCalendar

namespace TaskRules {

namespace {

// What the different payload kinds have in common once decoded; chatItem() needs nothing else from
// them.
struct Parsed
{
    QString recipient;
    ThreadChannel channel;
    TaskMeta meta;
};

// Gives nothing for a payload that can't be decoded, for a kind that is not listed, and for a
// proposal without task data. An ordinary draft is therefore not shown as a task.
std::optional<Parsed> parse(MessageKind kind, const QByteArray &data)
{
    switch (kind) {
    case MessageKind::draft: {
        const std::optional<DraftPayload> draft = ProposalPayloadKinds::decodeAs<DraftPayload>(data);
        if (!draft || !draft->taskMeta)
            return std::nullopt;
        return Parsed{draft->recipient, draft->channel, *draft->taskMeta};
    }
    case MessageKind::emailProposal: {
        const std::optional<EmailProposalPayload> mail = ProposalPayloadKinds::decodeAs<EmailProposalPayload>(data);
        if (!mail || !mail->taskMeta)
            return std::nullopt;
        return Parsed{mail->to.displayName, ThreadChannel::email, *mail->taskMeta};
    }
    case MessageKind::slackProposal: {
        const std::optional<SlackProposalPayload> slack = ProposalPayloadKinds::decodeAs<SlackProposalPayload>(data);
        if (!slack || !slack->taskMeta)
            return std::nullopt;
        return Parsed{slack->displayName, ThreadChannel::slack, *slack->taskMeta};
    }
    case MessageKind::personalTask: {
        const std::optional<PersonalTaskPayload> task = ProposalPayloadKinds::decodeAs<PersonalTaskPayload>(data);
        if (!task)
            return std::nullopt;
        // The payload is itself the task data, so there is no taskMeta to test. The assistant
        // channel is what makes chatItem() choose the forYou lane.
        return Parsed{QStringLiteral("You"), ThreadChannel::assistant, *task};
    }
    default:
        return std::nullopt;
    }
}

// A priority of 0 ranks as 5, so it comes after 1 to 4; the other values rank as themselves, the
// smaller first.
int priorityRank(qint64 priority)
{
    return priority == 0 ? 5 : int(priority);
}

// True when a comes strictly before b.
bool before(const TaskItem &a, TaskBucket bucketA, const TaskItem &b, TaskBucket bucketB)
{
    // This compares the enum's values, so the order of buckets in the list is that of TaskBucket's
    // declaration and not that of allCases().
    if (bucketA != bucketB)
        return bucketA < bucketB;
    // Makes a difference only inside the done bucket, where dated and undated items mix. The
    // noDeadline bucket has no dated items, and the remaining buckets have no undated ones.
    if (a.dueAt.has_value() != b.dueAt.has_value())
        return a.dueAt.has_value();
    if (a.dueAt && *a.dueAt != *b.dueAt)
        return *a.dueAt < *b.dueAt;
    if (!a.external || !b.external)
        return a.createdAt > b.createdAt;
    const int rankA = priorityRank(a.external->priority);
    const int rankB = priorityRank(b.external->priority);
    if (rankA != rankB)
        return rankA < rankB;
    return a.external->updatedAt > b.external->updatedAt;
}

} // namespace

std::optional<TaskItem> chatItem(const ChatMessage &message)
{
    // Without a kind there is no telling how to decode the payload, so a message needs both to
    // become a task.
    if (!message.payload || !message.kind)
        return std::nullopt;
    const std::optional<Parsed> parsed = parse(*message.kind, *message.payload);
    if (!parsed)
        return std::nullopt;
    TaskItem item;
    item.id = message.id;
    item.threadId = message.sessionId;
    item.recipient = parsed->recipient;
    item.channel = parsed->channel;
    item.ask = parsed->meta.ask;
    item.dueAt = parsed->meta.dueAt;
    item.completedAt = parsed->meta.completedAt;
    item.createdAt = message.createdAt;
    // The lane follows from the channel alone: a task of the assistant channel is the user's own,
    // and on any other channel the user is waiting for the recipient.
    item.lane = parsed->channel == ThreadChannel::assistant ? TaskLane::forYou : TaskLane::waiting;
    return item;
}

// completedAt is not set here, so an external task is sorted by its due date and not as done. The
// whole task is kept in `external`, from which before() reads the priority and the update time.
TaskItem externalItem(const ExternalTask &task, const ProviderName &providerName, const QTimeZone &zone)
{
    TaskItem item;
    item.id = task.id();
    item.recipient = task.workspace ? *task.workspace : providerName(task.provider);
    // A provider that is not the wire name of a channel falls back to the assistant channel.
    item.channel = fromWire<ThreadChannel>(task.provider).value_or(ThreadChannel::assistant);
    item.ask = task.title;
    // `zone` takes part in reading the due date. A task that yields none keeps dueAt empty and
    // ends up in the noDeadline bucket.
    if (const std::optional<QDateTime> due = task.dueAt(zone))
        item.dueAt = due->toUTC();
    // The distant past: an unreadable creation time sorts after its bucket's others.
    item.createdAt
        = ChatDateCoding::date(QStringView(task.createdAt)).value_or(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    item.lane = TaskLane::forYou;
    item.external = task;
    return item;
}

// The order of the tests matters: a completed item is done even if its deadline has passed, and
// each later test relies on the earlier ones having failed. At 14:00 on a Wednesday, a deadline of
// 13:59 is overdue, 14:00 and 23:59:59 are today, next Tuesday 23:59:59 is thisWeek, and next
// Wednesday 00:00 is later.
TaskBucket bucket(const TaskItem &item, const TaskTimeContext &time)
{
    if (item.completedAt)
        return TaskBucket::done;
    if (!item.dueAt)
        return TaskBucket::noDeadline;
    if (*item.dueAt < time.now)
        return TaskBucket::overdue;
    if (*item.dueAt <= time.endOfToday)
        return TaskBucket::today;
    if (*item.dueAt <= time.endOfThisWeek)
        return TaskBucket::thisWeek;
    return TaskBucket::later;
}

QList<TaskItem> build(const QList<ChatMessage> &messages, const QList<ExternalTask> &external,
                      const ProviderName &providerName, const TaskTimeContext &time, const QTimeZone &zone)
{
    // Keeps the bucket beside its item while sorting, so that it is worked out once per item and
    // not in every comparison. It is dropped from the result.
    struct Keyed
    {
        TaskItem item;
        TaskBucket bucket;
    };
    std::vector<Keyed> keyed;
    // Room for every external task and a few from the chat. More chat tasks than that only make
    // the vector grow.
    keyed.reserve(size_t(external.size()) + 16);
    for (const ChatMessage &message : messages)
        if (std::optional<TaskItem> item = chatItem(message)) {
            // The bucket has to be taken before the item is moved into the vector.
            const TaskBucket b = bucket(*item, time);
            keyed.push_back({std::move(*item), b});
        }
    for (const ExternalTask &task : external) {
        TaskItem item = externalItem(task, providerName, zone);
        const TaskBucket b = bucket(item, time);
        keyed.push_back({std::move(item), b});
    }
    // Stable, so items that before() treats as equal keep the order of the input, with chat tasks
    // ahead of external ones.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed &a, const Keyed &b) { return before(a.item, a.bucket, b.item, b.bucket); });
    QList<TaskItem> items;
    items.reserve(qsizetype(keyed.size()));
    for (Keyed &entry : keyed)
        items.append(std::move(entry.item));
    return items;
}

// `open` counts everything that is not done, overdue and today included. One item each in overdue,
// today, later and done gives overdue 1, today 1, done 1 and open 3.
Counts counts(const QList<TaskItem> &items, const TaskTimeContext &time)
{
    Counts result;
    for (const TaskItem &item : items) {
        switch (bucket(item, time)) {
        case TaskBucket::overdue:
            ++result.overdue;
            break;
        case TaskBucket::today:
            ++result.today;
            break;
        case TaskBucket::done:
            ++result.done;
            // Goes on with the loop, not just out of the switch, and so skips the increment of
            // `open` below.
            continue;
        default:
            break;
        }
        ++result.open;
    }
    return result;
}

} // namespace TaskRules

TaskListCache::TaskListCache(TaskRules::ProviderName providerName)
    : m_providerName(std::move(providerName))
{
}

// Recomputed when the minute or the zone changes. Calls at 12:00:10 and 12:00:50 fall in the same
// minute, so the second still gets a `now` of 12:00:10. The reference is to a member that a later
// call may overwrite.
const TaskTimeContext &TaskListCache::timeContext(const QDateTime &now, const QTimeZone &zone)
{
    const qint64 minute = now.toSecsSinceEpoch() / 60;
    if (m_minute != minute || m_zone != zone) {
        m_time = TaskCalendar::context(now, zone);
        m_minute = minute;
        m_zone = zone;
    }
    return m_time;
}

// The clock is not part of the key, so passing time alone does not rebuild the list. The returned
// reference is to the cached list, whose contents are replaced when a later call finds changed
// input.
const QList<TaskItem> &TaskListCache::tasks(const QList<ChatMessage> &messages, const QList<ExternalTask> &external,
                                            const QDateTime &now, const QTimeZone &zone)
{
    const size_t current = key(messages, external);
    if (m_key == current)
        return m_items;
    m_items = TaskRules::build(messages, external, m_providerName, timeContext(now, zone), zone);
    // Stored only after the new list is in place: if the build throws, the old list and its key
    // still belong together.
    m_key = current;
    ++m_builds;
    return m_items;
}

// Folds every field into one running hash, with the messages' fingerprint as the start, so the
// order of the tasks counts too. Only this number is compared, not the lists themselves. A field
// of ExternalTask that build() comes to use must be added here, or a change in it would leave the
// old list in the cache.
size_t TaskListCache::key(const QList<ChatMessage> &messages, const QList<ExternalTask> &external)
{
    size_t seed = payloadFingerprint(messages);
    // Hashes presence apart from the text, so that an absent value and a present but empty one
    // count as different.
    const auto optional = [&seed](const std::optional<QString> &value) {
        seed = qHashMulti(seed, value.has_value(), value.value_or(QString()));
    };
    for (const ExternalTask &task : external) {
        seed = qHashMulti(seed, task.provider, task.taskId, task.account, task.title, task.url, task.priority,
                          task.priorityLabel, task.createdAt, task.updatedAt);
        optional(task.key);
        optional(task.state);
        optional(task.dueDate);
        optional(task.dueAtISO);
        optional(task.workspace);
        seed = qHashMulti(seed, task.context.has_value(), task.context ? task.context->label : QString(),
                          task.context ? task.context->url : QString());
    }
    return seed;
}

} // namespace quillstead
