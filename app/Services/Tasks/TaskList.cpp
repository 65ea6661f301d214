/*
 * Joins chat messages and external tasks into one list by handing both, with the current time and
 * zone, to a single TaskListCache.
 */
#include "app/Services/Tasks/TaskList.h"

#include "app/Services/Tasks/ExternalTasksStore.h"
#include "core/Services/Async/Clock.h"

namespace quillstead::TaskList {

TaskListCache &cache()
{
    // Built on the first call and kept until the process ends; provider names are looked up
    // through the function given here.
    static TaskListCache shared(&ExternalTasksStore::providerName);
    return shared;
}

const TaskTimeContext &timeContext()
{
    return cache().timeContext(Clock::shared().now(), QTimeZone::systemTimeZone());
}

const QList<TaskItem> &tasks(const QList<ChatMessage> &messages)
{
    const ExternalTasksStore *store = ExternalTasksStore::registered();
    // Before a store is registered, the list is derived from the messages alone.
    return tasks(messages, store ? store->load().tasks() : QList<ExternalTask>());
}

const QList<TaskItem> &tasks(const QList<ChatMessage> &messages, const QList<ExternalTask> &external)
{
    return cache().tasks(messages, external, Clock::shared().now(), QTimeZone::systemTimeZone());
}

TaskRules::Counts counts(const QList<ChatMessage> &messages)
{
    const QList<TaskItem> &items = tasks(messages);
    return TaskRules::counts(items, timeContext());
}

} // namespace quillstead::TaskList
