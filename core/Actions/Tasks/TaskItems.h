#pragma once

// The task list: every open ask the chat holds (drafts and mail or Slack proposals that carry task
// fields, personal tasks) with the tasks connected task tools assigned to the user, in two lanes and
// in due buckets. Nothing is stored: each read derives the list, and TaskListCache spares the work
// while its inputs stay the same. Main thread.

#include "core/Chat/Model/ChatMessage.h"
#include "core/Chat/Model/ChatWireEnums.h"
#include "core/Services/Tasks/ExternalTask.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace quillstead {

enum class TaskLane { forYou, waiting };
// Declaration order is the display and sort order.
enum class TaskBucket { overdue, today, thisWeek, later, noDeadline, done };

namespace TaskLanes {
const QList<TaskLane> &allCases();
QString rawValue(TaskLane lane);
std::optional<TaskLane> fromRawValue(const QString &raw);
} // namespace TaskLanes

namespace TaskBuckets {
const QList<TaskBucket> &allCases();
QString rawValue(TaskBucket bucket);
std::optional<TaskBucket> fromRawValue(const QString &raw);
// The explanation under a bucket group's title, possibly empty; no lane reads as waiting.
// `prioritized`: the group's undated external tasks are ordered by priority.
QString hint(TaskBucket bucket, std::optional<TaskLane> lane, bool prioritized);
} // namespace TaskBuckets

struct TaskItem
{
    // The message's id, or the external task's "provider:taskId".
    QString id;
    // Empty for an external task.
    QString threadId;
    QString recipient;
    ThreadChannel channel = ThreadChannel::assistant;
    QString ask;
    std::optional<QDateTime> dueAt;
    std::optional<QDateTime> completedAt;
    QDateTime createdAt;
    TaskLane lane = TaskLane::forYou;
    std::optional<ExternalTask> external;

    bool isDone() const { return completedAt.has_value(); }
    bool operator==(const TaskItem &) const = default;
};

// The moments a bucket is judged against: now, the last second of today and of the sixth day after.
struct TaskTimeContext
{
    QDateTime now;
    QDateTime endOfToday;
    QDateTime endOfThisWeek;
    bool operator==(const TaskTimeContext &) const = default;
};

namespace TaskCalendar {
// Day arithmetic in `zone`, so days of 23 or 25 hours count as one day.
QDateTime endOfDay(const QDateTime &date, const QTimeZone &zone);
// The end of the sixth day after the date's day: a rolling week that starts today.
QDateTime endOfWeek(const QDateTime &date, const QTimeZone &zone);
TaskTimeContext context(const QDateTime &now, const QTimeZone &zone);
} // namespace TaskCalendar

namespace TaskRules {

using ProviderName = std::function<QString(const QString &provider)>;

// What one message contributes; none for kinds without task fields, a missing or undecodable payload.
std::optional<TaskItem> chatItem(const ChatMessage &message);
TaskItem externalItem(const ExternalTask &task, const ProviderName &providerName, const QTimeZone &zone);
TaskBucket bucket(const TaskItem &item, const TaskTimeContext &time);
// Chat tasks in message order, then external tasks in load order, stably sorted by bucket, deadline,
// then newest first (external pairs by priority and update).
QList<TaskItem> build(const QList<ChatMessage> &messages, const QList<ExternalTask> &external,
                      const ProviderName &providerName, const TaskTimeContext &time, const QTimeZone &zone);

struct Counts
{
    int overdue = 0;
    int today = 0;
    int open = 0;
    int done = 0;
    int pressing() const { return overdue + today; }
};
Counts counts(const QList<TaskItem> &items, const TaskTimeContext &time);

} // namespace TaskRules

// The last derived list and the time context of the current minute. The key hashes every message's
// id and payload and every field of every external task, so an edit anywhere shows at once; it does
// not cover the time: a cached list keeps the order its build gave it until an input changes.
class TaskListCache
{
public:
    explicit TaskListCache(TaskRules::ProviderName providerName);

    // One context per clock minute: every caller within a minute sees the same now.
    const TaskTimeContext &timeContext(const QDateTime &now, const QTimeZone &zone);
    const QList<TaskItem> &tasks(const QList<ChatMessage> &messages, const QList<ExternalTask> &external,
                                 const QDateTime &now, const QTimeZone &zone);
    // How many times the list was built (the cache's own check).
    int builds() const { return m_builds; }

    static size_t key(const QList<ChatMessage> &messages, const QList<ExternalTask> &external);

private:
    TaskRules::ProviderName m_providerName;
    std::optional<size_t> m_key;
    QList<TaskItem> m_items;
    std::optional<qint64> m_minute;
    std::optional<QTimeZone> m_zone;
    TaskTimeContext m_time;
    int m_builds = 0;
};

} // namespace quillstead
