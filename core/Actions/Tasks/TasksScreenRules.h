#pragma once

// What the tasks screen decides without drawing: its status filters and the buckets each shows, the
// lanes a lane switch puts in view, the header's summary, the hero's figures, the chip counts, the
// group titles and the folding of a long undated group. Pure.

#include "core/Actions/Tasks/TaskItems.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

enum class TasksFilter { open, today, thisWeek, done };

namespace TasksScreenRules {

const QList<TasksFilter> &filters();
QString rawValue(TasksFilter filter);
std::optional<TasksFilter> filterFromRaw(const QString &raw);
QString chipTitle(TasksFilter filter);
// The buckets the filter shows, in display order (also what its chip counts).
const QList<TaskBucket> &buckets(TasksFilter filter);
QList<TaskLane> lanesInView(TasksLaneFilter lane);
QString laneTitle(TaskLane lane);
QString groupTitle(TaskBucket bucket);

// "1 overdue · 2 due today", "3 open · nothing pressing", "All clear".
QString subtitle(const QList<TaskItem> &all, const TaskTimeContext &time);

struct Hero
{
    int forYou = 0;
    int waiting = 0;
    int overdue = 0;
    // What the Today chip counts: due today or overdue, so the two never disagree side by side.
    int today = 0;
    int attention() const { return today; }
    // "needs attention" for exactly one, "need attention" otherwise.
    QString attentionWords() const;
    bool forYouAccented() const { return forYou > 0; }
    bool overdueAccented() const { return overdue > 0; }
    bool todayAccented() const { return today > 0 && overdue == 0; }
};
Hero hero(const QList<TaskItem> &all, const TaskTimeContext &time);

// The tasks of the lanes in view that the filter shows (its chip's count).
int count(TasksFilter filter, const QList<TaskItem> &all, TasksLaneFilter lane, const TaskTimeContext &time);

// One bucket group of a lane: a no-deadline group with more than the cap of external tasks shows its
// chat tasks, then the first external ones, and folds the rest behind its toggle. The items point into
// the list the groups were made from (valid while it is).
struct Group
{
    TaskBucket bucket = TaskBucket::noDeadline;
    QList<const TaskItem *> first;
    QList<const TaskItem *> later; // shown below the toggle once unfolded
    int total = 0;
    bool folds = false;
    int hidden = 0; // while folded
    QString hint;
};
// The lane's groups from the whole list; empty when no item of the lane lies in a bucket the filter
// shows (the lane's empty view).
QList<Group> groups(const QList<TaskItem> &all, TaskLane lane, TasksFilter filter, bool unfolded,
                    const TaskTimeContext &time);

} // namespace TasksScreenRules

} // namespace quillstead
