#pragma once

// The tasks connected task tools assigned to the user: fetched per provider, polled every 300 s while
// the main window runs, refreshed on request with a busy state of at least 3 s, and completed on the
// user's behalf (the task leaves at once and comes back with a message when the provider refuses).
// Sign-out resets it; a fetch started before the reset publishes nothing. Main thread.

#include "core/Services/Async/Cancellation.h"
#include "core/Services/Tasks/ExternalTasksLoad.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <optional>

namespace quillstead {

class Clock;
class ExternalTasksClient;

class ExternalTasksStore : public QObject
{
    Q_OBJECT
public:
    struct CompletionError
    {
        QString taskId;
        QString message;
        // Which refusal it was: a connection that needs mending is told apart from any other failure.
        ExternalTaskCompleteOutcome outcome = ExternalTaskCompleteOutcome::failed;
        bool operator==(const CompletionError &) const = default;
    };

    struct Environment
    {
        // None when the client cannot ask now.
        std::function<QCoro::Task<std::optional<ExternalTasksLoad>>(QStringList)> fetch;
        std::function<QCoro::Task<ExternalTaskCompleteOutcome>(ExternalTask)> complete;
        // The providers to fetch, asked afresh on every fetch.
        std::function<QStringList()> taskProviders;
        // Refreshes the provider catalogue before each polled fetch.
        std::function<QCoro::Task<void>()> catalogRefresh;
        // The desktop asks for less motion: no done beat before a task leaves.
        std::function<bool()> reduceMotion;
        Clock *clock = nullptr; // not owned; null: the shared clock
    };

    static constexpr std::chrono::milliseconds pollInterval{300'000};
    static constexpr std::chrono::milliseconds refreshFloor{3'000};
    static constexpr std::chrono::milliseconds doneBeat{330};
    static constexpr std::chrono::milliseconds returnBeat{260};

    explicit ExternalTasksStore(Environment environment, QObject *parent = nullptr);
    // The application's wiring over `client` (not owned): the catalogue's task providers and its refresh.
    static Environment live(ExternalTasksClient &client);
    // The application's store, or nullptr before it is installed (SharedInstance<ExternalTasksStore>).
    static ExternalTasksStore *registered();

    // The catalogue's name for a provider id, else one made from its words ("google-tasks": "Google Tasks").
    static QString providerName(const QString &provider);

    const ExternalTasksLoad &load() const { return m_load; }
    const QSet<QString> &completing() const { return m_completing; }
    const QSet<QString> &justCompleted() const { return m_justCompleted; }
    const std::optional<CompletionError> &completionError() const { return m_completionError; }
    bool refreshing() const { return m_refreshing; }
    bool polling() const { return m_polling; }

    // One fetch unless one runs (the call then returns at once).
    QCoro::Task<void> refresh();
    // The refresh control's: `refreshing` stays true for at least refreshFloor.
    QCoro::Task<void> refreshNow();
    // Catalogue refresh and fetch at once, then every pollInterval until `token` is cancelled; returns
    // at once when a loop already runs.
    QCoro::Task<void> runPolling(CancellationToken token);
    // Forgets every loaded and per-task state; a running fetch publishes nothing when it ends.
    void reset();
    // True when the provider confirmed the task done.
    QCoro::Task<bool> complete(ExternalTask task);
    // The user went to mend the failure (its connection): the task is offered as usual again.
    void clearCompletionError();

Q_SIGNALS:
    // Any of the published members changed.
    void changed();

private:
    Clock &clock() const;
    void setLoad(const ExternalTasksLoad &load);

    Environment m_environment;
    ExternalTasksLoad m_load;
    QSet<QString> m_completing;
    QSet<QString> m_justCompleted;
    std::optional<CompletionError> m_completionError;
    bool m_inFlight = false;
    bool m_refreshing = false;
    bool m_polling = false;
    quint64 m_generation = 0;
};

} // namespace quillstead
