/*
 * Keeps the loaded external tasks and runs fetching, polling and completion as coroutines over the
 * functions in Environment. Polling and the manual refresh both go through refresh(), which lets
 * one fetch run at a time and publishes through setLoad(). complete() edits the load directly: the
 * task is taken out before the provider's answer is awaited and put back when the call fails.
 * After a suspension a QPointer tells whether the store still exists, and m_generation, raised by
 * reset(), tells whether the load still belongs to the same session.
 */
#include "app/Services/Tasks/ExternalTasksStore.h"

#include "core/Actions/Integrations/IntegrationsCatalog.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Tasks/ExternalTasksClient.h"
#include "platform/Desktop/ReducedMotion.h"

#include <QPointer>

#include <utility>

namespace quillstead {

namespace {

// A free coroutine keeps its parameters in its own frame, so `client` and `providers` survive the
// suspension. A lambda coroutine would reach its captures through the closure object, which has to
// outlive it.
QCoro::Task<std::optional<ExternalTasksLoad>> fetchWith(ExternalTasksClient *client, QStringList providers)
{
    co_return co_await client->fetchAssigned(std::move(providers));
}

QCoro::Task<ExternalTaskCompleteOutcome> completeWith(ExternalTasksClient *client, ExternalTask task)
{
    co_return co_await client->complete(std::move(task));
}

QCoro::Task<void> refreshCatalog()
{
    co_await IntegrationsCatalogStore::shared().refresh();
}

} // namespace

ExternalTasksStore::ExternalTasksStore(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    // These three functions are called without a test, so an empty one is replaced here. `fetch`
    // and `complete` may stay empty: refresh() and complete() check them and return early.
    if (!m_environment.taskProviders)
        m_environment.taskProviders = [] { return QStringList(); };
    if (!m_environment.catalogRefresh)
        m_environment.catalogRefresh = []() -> QCoro::Task<void> { co_return; };
    if (!m_environment.reduceMotion)
        m_environment.reduceMotion = [] { return false; };
}

ExternalTasksStore::Environment ExternalTasksStore::live(ExternalTasksClient &client)
{
    Environment environment;
    // The closures copy this pointer, so the client must outlive each store built from the
    // environment.
    ExternalTasksClient *pointer = &client;
    environment.fetch = [pointer](QStringList providers) { return fetchWith(pointer, std::move(providers)); };
    environment.complete = [pointer](ExternalTask task) { return completeWith(pointer, std::move(task)); };
    environment.taskProviders = [] {
        QStringList ids;
        for (const IntegrationsCatalog::Entry &entry : IntegrationsCatalogStore::shared().entries())
            if (entry.servesTasks)
                ids.append(entry.id);
        return ids;
    };
    environment.catalogRefresh = refreshCatalog;
    environment.reduceMotion = ReducedMotion::requested;
    return environment;
}

ExternalTasksStore *ExternalTasksStore::registered()
{
    return SharedInstance<ExternalTasksStore>::find();
}

QString ExternalTasksStore::providerName(const QString &provider)
{
    for (const IntegrationsCatalog::Entry &entry : IntegrationsCatalogStore::shared().entries())
        if (entry.id == provider)
            return entry.displayName;
    return IntegrationsCatalog::defaultDisplayName(provider);
}

Clock &ExternalTasksStore::clock() const
{
    return m_environment.clock ? *m_environment.clock : Clock::shared();
}

void ExternalTasksStore::setLoad(const ExternalTasksLoad &load)
{
    // A poll that brings the same tasks emits nothing, so listeners are not woken every interval.
    if (load == m_load)
        return;
    m_load = load;
    Q_EMIT changed();
}

QCoro::Task<void> ExternalTasksStore::refresh()
{
    if (m_inFlight || !m_environment.fetch)
        co_return;
    // The flag belongs to the fetch of the current generation. reset() clears it so that a new
    // fetch can start at once, which is why an outdated fetch returns below without touching it:
    // it could otherwise clear the flag of its successor.
    m_inFlight = true;
    const quint64 generation = m_generation;
    const QPointer<ExternalTasksStore> self(this);
    std::optional<ExternalTasksLoad> result = co_await m_environment.fetch(m_environment.taskProviders());
    // A reset while the fetch ran belongs to another account (or none): drop what it brought.
    if (!self || generation != m_generation)
        co_return;
    m_inFlight = false;
    // No result keeps the load already shown; the flag is down by now, so the next call may fetch
    // again.
    if (!result)
        co_return;
    setLoad(*result);
    if (result->isDegraded())
        qCCritical(Log::externalTasks, "assigned-tasks degraded: %s",
                   qPrintable(result->degradedProviders().join(QLatin1Char(','))));
}

QCoro::Task<void> ExternalTasksStore::refreshNow()
{
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    Q_EMIT changed();
    const qint64 started = clock().monotonicMs();
    const QPointer<ExternalTasksStore> self(this);
    co_await refresh();
    if (!self)
        co_return;
    // The wait fills up what the fetch left of the floor: after a fetch of 1,200 ms it sleeps
    // 1,800 ms, after one of 4,000 ms the rest is -1,000 and it does not sleep. When another fetch
    // is already running, refresh() returns at once and nearly the whole floor is slept.
    const qint64 remaining = refreshFloor.count() - (clock().monotonicMs() - started);
    if (remaining > 0) {
        co_await clock().sleep(std::chrono::milliseconds(remaining));
        if (!self)
            co_return;
    }
    m_refreshing = false;
    Q_EMIT changed();
}

QCoro::Task<void> ExternalTasksStore::runPolling(CancellationToken token)
{
    if (m_polling)
        co_return;
    m_polling = true;
    const QPointer<ExternalTasksStore> self(this);
    co_await m_environment.catalogRefresh();
    if (!self)
        co_return;
    // The first fetch comes before the token is looked at. The loop condition then tests `self`
    // first, since the store may have gone during this await.
    co_await refresh();
    while (self && !token.isCancelled()) {
        // The sleep takes the token too, and the check after it keeps a cancelled loop from
        // fetching once more.
        co_await clock().sleep(pollInterval, token);
        if (!self || token.isCancelled())
            break;
        co_await m_environment.catalogRefresh();
        if (!self)
            break;
        co_await refresh();
    }
    if (self)
        m_polling = false;
}

void ExternalTasksStore::reset()
{
    // Raised first, this number outdates the fetches and completions still suspended. m_refreshing
    // and m_polling are left alone because the coroutines that set them also clear them, and the
    // polling loop carries on after a reset.
    ++m_generation;
    m_inFlight = false;
    m_load = ExternalTasksLoad::empty();
    m_completing.clear();
    m_justCompleted.clear();
    m_completionError.reset();
    Q_EMIT changed();
}

void ExternalTasksStore::clearCompletionError()
{
    if (!m_completionError)
        return;
    m_completionError.reset();
    Q_EMIT changed();
}

QCoro::Task<bool> ExternalTasksStore::complete(ExternalTask task)
{
    const QString id = task.id();
    if (m_completing.contains(id) || !m_environment.complete)
        co_return false;
    // While the id is in this set a second call for the same task returns false. It stays there
    // through the return beat, until the task is back in the load.
    m_completing.insert(id);
    m_completionError.reset();
    Q_EMIT changed();
    const quint64 generation = m_generation;
    const QPointer<ExternalTasksStore> self(this);
    // Started now so the provider call overlaps the done beat; awaited once the task has left.
    QCoro::Task<ExternalTaskCompleteOutcome> call = m_environment.complete(task);
    // Asked once, so that the done beat and the return beat follow the same answer.
    const bool reduceMotion = m_environment.reduceMotion();
    if (!reduceMotion) {
        m_justCompleted.insert(id);
        Q_EMIT changed();
        // The task is still in the load during this beat, marked by its id in m_justCompleted.
        // With a call of 500 ms the task leaves at 330 ms, the answer comes at 500 ms, and a
        // failure brings the task back at about 760 ms.
        co_await clock().sleep(doneBeat);
        if (!self)
            co_return false;
    }
    // After a reset the load is no longer the one this task came from, and the id marks were
    // cleared there.
    if (generation == m_generation) {
        m_load = m_load.removing(task);
        m_justCompleted.remove(id);
        Q_EMIT changed();
    }
    const ExternalTaskCompleteOutcome outcome = co_await std::move(call);
    if (!self)
        co_return false;
    const bool current = generation == m_generation;
    switch (outcome) {
    case ExternalTaskCompleteOutcome::done:
    case ExternalTaskCompleteOutcome::alreadyDone:
        Analytics::shared().capture(QStringLiteral("external_task_completed"),
                                    {{QStringLiteral("provider"), task.provider}});
        m_completing.remove(id);
        Q_EMIT changed();
        co_return true;
    // Gives false like a failure, but the task stays out of the load and no error is set.
    case ExternalTaskCompleteOutcome::notAssignedToYou:
        m_completing.remove(id);
        Q_EMIT changed();
        co_return false;
    case ExternalTaskCompleteOutcome::notConnected:
    case ExternalTaskCompleteOutcome::reauthRequired:
    case ExternalTaskCompleteOutcome::failed:
        break;
    }
    if (!reduceMotion) {
        co_await clock().sleep(returnBeat);
        if (!self)
            co_return false;
    }
    // Signed out meanwhile: the task belongs to the old account and stays gone.
    if (current && generation == m_generation) {
        const QString message
            = ExternalTaskCompletion::failureCopy(outcome, providerName(task.provider)).value_or(QString());
        // The error and the returned task are set together and announced by the single changed()
        // below, so listeners do not see one without the other.
        m_completionError = CompletionError{id, message, outcome};
        m_load = m_load.adding(task);
        qCCritical(Log::externalTasks, "complete-task failed: %s %s", qPrintable(task.provider),
                   outcome == ExternalTaskCompleteOutcome::notConnected         ? "notConnected"
                       : outcome == ExternalTaskCompleteOutcome::reauthRequired ? "reauthRequired"
                                                                                : "failed");
    }
    m_completing.remove(id);
    Q_EMIT changed();
    co_return false;
}

} // namespace quillstead
