#pragma once

// The application's one task list: the chat's messages with the registered external tasks store's
// tasks, derived through one process-wide cache so the tasks screen, the sidebar and the front door
// share the work. Main thread.

#include "core/Actions/Tasks/TaskItems.h"

namespace quillstead::TaskList {

TaskListCache &cache();
// Now on the shared clock, in the system's zone; one context per clock minute.
const TaskTimeContext &timeContext();
// With the registered external tasks store's tasks.
const QList<TaskItem> &tasks(const QList<ChatMessage> &messages);
const QList<TaskItem> &tasks(const QList<ChatMessage> &messages, const QList<ExternalTask> &external);
TaskRules::Counts counts(const QList<ChatMessage> &messages);

} // namespace quillstead::TaskList
