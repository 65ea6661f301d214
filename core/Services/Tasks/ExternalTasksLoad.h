#pragma once

// What fetching external tasks gave, per provider and for all of them, with the two edits the tasks
// screen makes while a task is being marked done; and the outcome of marking one done.

#include "core/Services/Tasks/ExternalTask.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace quillstead {

class ProviderTasksLoad
{
public:
    enum class Kind { live, partial, failed, notConnected };

    static ProviderTasksLoad live(QList<ExternalTask> tasks) { return {Kind::live, std::move(tasks), false}; }
    static ProviderTasksLoad partial(QList<ExternalTask> tasks) { return {Kind::partial, std::move(tasks), false}; }
    static ProviderTasksLoad failed(bool reauth) { return {Kind::failed, {}, reauth}; }
    static ProviderTasksLoad notConnected() { return {Kind::notConnected, {}, false}; }

    // The assigned-tasks reply: 403 needs reconnecting, other non-200s and unreadable bodies fail,
    // tasks that do not decode are dropped, and "source" decides the case.
    static ProviderTasksLoad from(int status, const QByteArray &data);

    Kind kind() const { return m_kind; }
    bool reauth() const { return m_reauth; }
    // live and partial: their tasks; otherwise none.
    const QList<ExternalTask> &tasks() const { return m_tasks; }
    bool isDegraded() const { return m_kind == Kind::partial || m_kind == Kind::failed; }
    bool needsReconnect() const { return m_kind == Kind::failed && m_reauth; }

    // By task `id()`.
    ProviderTasksLoad removing(const QString &taskId) const;
    ProviderTasksLoad adding(const ExternalTask &task) const;

    bool operator==(const ProviderTasksLoad &) const = default;

private:
    ProviderTasksLoad(Kind kind, QList<ExternalTask> tasks, bool reauth)
        : m_kind(kind)
        , m_tasks(std::move(tasks))
        , m_reauth(reauth)
    {
    }
    Kind m_kind;
    QList<ExternalTask> m_tasks;
    bool m_reauth;
};

struct ExternalTasksLoad
{
    struct Entry
    {
        QString provider;
        ProviderTasksLoad load;
        bool operator==(const Entry &) const = default;
    };

    // In the order the providers were asked.
    QList<Entry> entries;

    static ExternalTasksLoad empty() { return {}; }

    QList<ExternalTask> tasks() const;
    // Every entry not connected, and so also no entries at all.
    bool isNotConnected() const;
    QStringList degradedProviders() const;
    QStringList reconnectProviders() const;
    bool isDegraded() const { return !degradedProviders().isEmpty(); }
    std::optional<ProviderTasksLoad> load(const QString &provider) const;

    ExternalTasksLoad removing(const ExternalTask &task) const;
    ExternalTasksLoad adding(const ExternalTask &task) const;

    bool operator==(const ExternalTasksLoad &) const = default;
};

enum class ExternalTaskCompleteOutcome { done, alreadyDone, notAssignedToYou, notConnected, reauthRequired, failed };

namespace ExternalTaskCompletion {

ExternalTaskCompleteOutcome from(int status, const QByteArray &data);
bool succeeded(ExternalTaskCompleteOutcome outcome);
// None for a success.
std::optional<QString> failureCopy(ExternalTaskCompleteOutcome outcome, const QString &providerName);
// When the connection itself refused ("Reconnect", "Connect"): the control that leads to where
// connections are managed, since marking done again cannot succeed before that. None otherwise.
std::optional<QString> connectionAction(ExternalTaskCompleteOutcome outcome);

} // namespace ExternalTaskCompletion

} // namespace quillstead
