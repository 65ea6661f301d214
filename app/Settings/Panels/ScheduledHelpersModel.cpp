/*
 * Loads, switches and deletes the user's scheduled jobs through the service and words whatever
 * goes wrong. A switch or deletion passes through change(), which awaits the call, keeps its
 * failure text and then reloads, so the rows come from a server listing and not from a local edit.
 * State is set before changed() is emitted, so a listener can read it straight from the getters.
 * After an await the coroutines test a QPointer before touching members, since the model may have
 * been destroyed meanwhile.
 */
#include "app/Settings/Panels/ScheduledHelpersModel.h"

#include "core/Services/Http/FailureSentence.h"

#include <QPointer>

#include <algorithm>

namespace quillstead {

QCoro::Task<void> LiveScheduledHelpersService::setEnabled(QString jobId, bool enabled)
{
    return m_client.update(std::move(jobId), QJsonObject{{QStringLiteral("enabled"), enabled}});
}

QString ScheduledHelpersCopy::failureText(const std::exception_ptr &failure)
{
    return FailureSentence::of(failure).value_or(failed);
}

QString ScheduledHelpersCopy::deleteFailed(const QString &name, const std::exception_ptr &failure)
{
    // With the name Digest and a failure that has no sentence of its own this reads: Couldn't
    // delete “Digest”. Something went wrong. Try again.
    return QStringLiteral("Couldn't delete \u201C") + name + QStringLiteral("\u201D. ") + failureText(failure);
}

QString ScheduledHelpersCopy::switchFailed(const QString &name, bool enabled, const std::exception_ptr &failure)
{
    return QStringLiteral("Couldn't switch \u201C") + name
        + (enabled ? QStringLiteral("\u201D on. ") : QStringLiteral("\u201D off. ")) + failureText(failure);
}

ScheduledHelpersModel::ScheduledHelpersModel(ScheduledHelpersService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

QList<CronJob> ScheduledHelpersModel::sorted(QList<CronJob> jobs)
{
    // QString's operator< compares UTF-16 code units; Unicode scalar order differs only past U+FFFF,
    // where surrogates sort below U+E000..U+FFFF: compare code points.
    std::stable_sort(jobs.begin(), jobs.end(), [](const CronJob &a, const CronJob &b) {
        // For example U+FF5E sorts before U+1F600 here, while by code units the latter's leading
        // surrogate 0xD83D would put it first.
        const QList<uint> left = a.createdAt.toUcs4();
        const QList<uint> right = b.createdAt.toUcs4();
        return std::lexicographical_compare(left.cbegin(), left.cend(), right.cbegin(), right.cend());
    });
    return jobs;
}

QCoro::Task<void> ScheduledHelpersModel::refresh()
{
    return reload(false);
}

QCoro::Task<void> ScheduledHelpersModel::reload(bool keepActionError)
{
    const QPointer<ScheduledHelpersModel> self(this);
    m_loading = true;
    m_error.reset();
    if (!keepActionError)
        m_actionError.reset();
    Q_EMIT changed();
    // Stays unset only when list() threw: an empty list is a success and replaces the rows, while
    // a failure leaves the earlier rows in place.
    std::optional<QList<CronJob>> jobs;
    std::exception_ptr failure;
    try {
        jobs = co_await m_service.list();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (jobs)
        m_jobs = sorted(std::move(*jobs));
    else
        m_error = ScheduledHelpersCopy::failureText(failure);
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<void> ScheduledHelpersModel::toggleEnabled(QString jobId, bool enabled)
{
    // Copied first because the order in which arguments are evaluated is unspecified: jobId may
    // already be moved from when the other argument is built.
    const QString id = jobId;
    return change(id, m_service.setEnabled(std::move(jobId), enabled),
                  [enabled](const QString &name, const std::exception_ptr &failure) {
                      return ScheduledHelpersCopy::switchFailed(name, enabled, failure);
                  });
}

QCoro::Task<void> ScheduledHelpersModel::remove(QString jobId)
{
    const QString id = jobId;
    return change(id, m_service.remove(std::move(jobId)), &ScheduledHelpersCopy::deleteFailed);
}

QString ScheduledHelpersModel::nameOf(const QString &jobId) const
{
    for (const CronJob &job : m_jobs) {
        if (job.id == jobId)
            return job.name;
    }
    // An id that is not in the list gives an empty name.
    return QString();
}

QCoro::Task<void> ScheduledHelpersModel::change(
    QString jobId, QCoro::Task<void> call, std::function<QString(const QString &, const std::exception_ptr &)> failed)
{
    const QPointer<ScheduledHelpersModel> self(this);
    // Named as the row read when the change started: the reload may drop or rename it.
    const QString name = nameOf(jobId);
    m_pendingJobId = jobId;
    Q_EMIT changed();
    // Kept for after the handler, because co_await is not allowed inside a catch block.
    std::exception_ptr failure;
    try {
        co_await std::move(call);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The reload starts by clearing the load error: the change's own line outlives it.
    if (failure)
        m_actionError = failed(name, failure);
    else
        m_actionError.reset();
    // Passing true keeps the line set just above. The job stays pending until the reload is done,
    // so its row is not released while it still shows the old state.
    co_await reload(true);
    if (!self)
        co_return;
    m_pendingJobId.reset();
    Q_EMIT changed();
}

} // namespace quillstead
