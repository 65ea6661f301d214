/*
 * Turns a derived task list and a time context into what the tasks screen shows: labels, figures
 * and groups. TaskRules::bucket judges each item's status, and buckets(filter) then decides
 * whether the item belongs, for count and groups alike, so a chip's number equals the summed
 * totals of the groups in the same lanes. That equality needs both calls to get the same list and
 * the same time context. Apart from constant lists built on first use, nothing is kept between
 * calls.
 */
#include "core/Actions/Tasks/TasksScreenRules.h"

#include <array>

namespace quillstead::TasksScreenRules {

const QList<TasksFilter> &filters()
{
    static const QList<TasksFilter> all{TasksFilter::open, TasksFilter::today, TasksFilter::thisWeek,
                                        TasksFilter::done};
    return all;
}

QString rawValue(TasksFilter filter)
{
    switch (filter) {
    case TasksFilter::open:
        return QStringLiteral("open");
    case TasksFilter::today:
        return QStringLiteral("today");
    case TasksFilter::thisWeek:
        return QStringLiteral("thisWeek");
    case TasksFilter::done:
        return QStringLiteral("done");
    }
    return {};
}

// Compares with the rawValue of each filter in filters(), case included: "thisWeek" is found,
// while "thisweek" and an empty string give none. A filter left out of filters() could be written
// but not read back.
std::optional<TasksFilter> filterFromRaw(const QString &raw)
{
    for (TasksFilter filter : filters())
        if (rawValue(filter) == raw)
            return filter;
    return std::nullopt;
}

QString chipTitle(TasksFilter filter)
{
    switch (filter) {
    case TasksFilter::open:
        return QStringLiteral("Open");
    case TasksFilter::today:
        return QStringLiteral("Today");
    case TasksFilter::thisWeek:
        return QStringLiteral("This week");
    case TasksFilter::done:
        return QStringLiteral("Done");
    }
    return {};
}

const QList<TaskBucket> &buckets(TasksFilter filter)
{
    // The sets overlap: an overdue task is in open, today and thisWeek, so chip counts can't be
    // added up. The lists are static because the function returns references, which a plain local
    // would leave dangling.
    static const QList<TaskBucket> open{TaskBucket::overdue, TaskBucket::today, TaskBucket::thisWeek, TaskBucket::later,
                                        TaskBucket::noDeadline};
    static const QList<TaskBucket> today{TaskBucket::overdue, TaskBucket::today};
    static const QList<TaskBucket> thisWeek{TaskBucket::overdue, TaskBucket::today, TaskBucket::thisWeek};
    static const QList<TaskBucket> done{TaskBucket::done};
    switch (filter) {
    case TasksFilter::open:
        return open;
    case TasksFilter::today:
        return today;
    case TasksFilter::thisWeek:
        return thisWeek;
    case TasksFilter::done:
        return done;
    }
    return open;
}

QList<TaskLane> lanesInView(TasksLaneFilter lane)
{
    switch (lane) {
    case TasksLaneFilter::all:
        return {TaskLane::forYou, TaskLane::waiting};
    case TasksLaneFilter::forYou:
        return {TaskLane::forYou};
    case TasksLaneFilter::waiting:
        return {TaskLane::waiting};
    }
    return {};
}

QString laneTitle(TaskLane lane)
{
    return lane == TaskLane::forYou ? QStringLiteral("For you") : QStringLiteral("Waiting on others");
}

QString groupTitle(TaskBucket bucket)
{
    switch (bucket) {
    case TaskBucket::overdue:
        return QStringLiteral("Overdue");
    case TaskBucket::today:
        return QStringLiteral("Due today");
    case TaskBucket::thisWeek:
        return QStringLiteral("This week");
    case TaskBucket::later:
        return QStringLiteral("Later");
    case TaskBucket::noDeadline:
        return QStringLiteral("No deadline");
    case TaskBucket::done:
        return QStringLiteral("Done");
    }
    return {};
}

QString subtitle(const QList<TaskItem> &all, const TaskTimeContext &time)
{
    const TaskRules::Counts counts = TaskRules::counts(all, time);
    const QString separator = QStringLiteral(" \u00B7 ");
    // The open count is reached only when both pressing counts are zero: with 1 overdue, 0 today
    // and 5 open the text is just "1 overdue".
    if (counts.overdue > 0 && counts.today > 0)
        return QString::number(counts.overdue) + QStringLiteral(" overdue") + separator + QString::number(counts.today)
            + QStringLiteral(" due today");
    if (counts.overdue > 0)
        return QString::number(counts.overdue) + QStringLiteral(" overdue");
    if (counts.today > 0)
        return QString::number(counts.today) + QStringLiteral(" due today");
    if (counts.open > 0)
        return QString::number(counts.open) + QStringLiteral(" open") + separator + QStringLiteral("nothing pressing");
    return QStringLiteral("All clear");
}

QString Hero::attentionWords() const
{
    return attention() == 1 ? QStringLiteral("needs attention") : QStringLiteral("need attention");
}

Hero hero(const QList<TaskItem> &all, const TaskTimeContext &time)
{
    Hero result;
    for (const TaskItem &item : all) {
        const TaskBucket bucket = TaskRules::bucket(item, time);
        if (!item.isDone())
            ++(item.lane == TaskLane::forYou ? result.forYou : result.waiting);
        // An overdue task raises both figures: one overdue and two due today give overdue 1 and
        // today 3, across both lanes.
        if (bucket == TaskBucket::overdue)
            ++result.overdue;
        if (bucket == TaskBucket::overdue || bucket == TaskBucket::today)
            ++result.today;
    }
    return result;
}

int count(TasksFilter filter, const QList<TaskItem> &all, TasksLaneFilter lane, const TaskTimeContext &time)
{
    const QList<TaskLane> lanes = lanesInView(lane);
    const QList<TaskBucket> &shown = buckets(filter);
    int result = 0;
    for (const TaskItem &item : all)
        if (lanes.contains(item.lane) && shown.contains(TaskRules::bucket(item, time)))
            ++result;
    return result;
}

QList<Group> groups(const QList<TaskItem> &all, TaskLane lane, TasksFilter filter, bool unfolded,
                    const TaskTimeContext &time)
{
    // One pass over pointers: each item's bucket is judged once and no item is copied.
    struct Split
    {
        QList<const TaskItem *> all;
        QList<const TaskItem *> chat;
        QList<const TaskItem *> external;
        bool prioritized = false;
    };
    const QList<TaskBucket> &shown = buckets(filter);
    // Indexed by the bucket's enum value, overdue 0 to done 5, so the size must grow with
    // TaskBucket; a seventh bucket in a filter's set would index past the end.
    std::array<Split, 6> split;
    for (const TaskItem &item : all) {
        if (item.lane != lane)
            continue;
        const TaskBucket bucket = TaskRules::bucket(item, time);
        if (!shown.contains(bucket))
            continue;
        Split &into = split[size_t(bucket)];
        into.all.append(&item);
        if (item.external) {
            into.external.append(&item);
            // One external task with a priority above zero marks the whole bucket, and later tasks
            // can't unmark it.
            into.prioritized = into.prioritized || item.external->priority > 0;
        } else {
            into.chat.append(&item);
        }
    }
    QList<Group> result;
    // Walking the filter's buckets gives the groups their display order, whatever order the items
    // came in.
    for (TaskBucket bucket : shown) {
        const Split &parts = split[size_t(bucket)];
        if (parts.all.isEmpty())
            continue;
        Group group;
        group.bucket = bucket;
        group.total = int(parts.all.size());
        group.hint = TaskBuckets::hint(bucket, lane, parts.prioritized);
        // Only external tasks count towards the cap, and exactly the cap does not fold. Chat tasks
        // stay visible however many there are.
        group.folds = bucket == TaskBucket::noDeadline && parts.external.size() > ExternalTaskOrdering::undatedCap;
        if (group.folds) {
            // Chat tasks move ahead of the external ones here, whatever their order in the list;
            // each part keeps its own order.
            group.first = parts.chat + parts.external.mid(0, ExternalTaskOrdering::undatedCap);
            const QList<const TaskItem *> rest = parts.external.mid(ExternalTaskOrdering::undatedCap);
            // folds and total are the same in either state: with 3 external tasks beyond the cap,
            // hidden is 3 while folded, then 0 with those 3 in later.
            group.hidden = unfolded ? 0 : int(rest.size());
            if (unfolded)
                group.later = rest;
        } else {
            group.first = parts.all;
        }
        result.append(group);
    }
    return result;
}

} // namespace quillstead::TasksScreenRules
