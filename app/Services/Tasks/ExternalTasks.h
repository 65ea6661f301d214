#pragma once

#include <QString>

namespace quillstead {

// A task assigned to the user in a connected task tool; only what the chat reads of it.
struct ExternalTask
{
    QString provider; // the integration's provider id
    QString taskId;
    QString title;
    bool operator==(const ExternalTask &) const = default;
};

namespace ExternalTaskDiscuss {

// The prompt that asks the assistant about a task. Until the tasks screen words it: the title.
inline QString seed(const ExternalTask &task, const QString &providerName)
{
    Q_UNUSED(providerName);
    return task.title;
}

} // namespace ExternalTaskDiscuss

namespace ExternalTasksStore {

// A provider's display name. Until the tasks screen names them: the id itself.
inline QString providerName(const QString &provider)
{
    return provider;
}

} // namespace ExternalTasksStore

} // namespace quillstead
