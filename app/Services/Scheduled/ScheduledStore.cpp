#include "app/Services/Scheduled/ScheduledStore.h"

#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/FailureSentence.h"

#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <utility>

namespace quillstead {

namespace {

QString descriptionOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CronJobsClientError &error) {
        return error.description();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("?");
}

// What the user reads of a failure; its description is for the log.
QString shownText(const std::exception_ptr &failure)
{
    return FailureSentence::of(failure).value_or(FailureSentence::somethingWentWrong);
}

// What the user reads of the failure, its description logged; nothing when the call succeeded.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<void> request)
{
    std::exception_ptr failure;
    try {
        co_await std::move(request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::nullopt;
    qCWarning(Log::scheduledStore, "request failed err=%s", qUtf8Printable(descriptionOf(failure)));
    co_return shownText(failure);
}

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("?") : text;
}

} // namespace

ScheduledStore::ScheduledStore(CronJobsClient &client, QObject *parent)
    : QObject(parent)
    , m_client(client)
{
}

ScheduledStore::~ScheduledStore() = default;

ScheduledStore *ScheduledStore::registered()
{
    return SharedInstance<ScheduledStore>::find();
}

int ScheduledStore::activeCount() const
{
    return static_cast<int>(
        std::count_if(m_jobs.cbegin(), m_jobs.cend(), [](const CronJob &job) { return job.enabled; }));
}

QList<CronJob> ScheduledStore::sorted(QList<CronJob> jobs)
{
    std::stable_sort(jobs.begin(), jobs.end(), [](const CronJob &a, const CronJob &b) {
        if (a.featured != b.featured)
            return a.featured;
        return a.createdAt > b.createdAt;
    });
    return jobs;
}

quint64 ScheduledStore::generation()
{
    return m_scope.current() + m_resets;
}

void ScheduledStore::empty()
{
    m_jobs.clear();
    m_loading = false;
    m_refreshesRunning = 0;
    m_lastError.reset();
    Q_EMIT changed();
}

void ScheduledStore::clear()
{
    ++m_resets;
    empty();
}

void ScheduledStore::setError(const QString &text)
{
    m_lastError = text;
    Q_EMIT changed();
}

QCoro::Task<void> ScheduledStore::refresh()
{
    qCInfo(Log::scheduledStore, "refresh: start");
    const QPointer<ScheduledStore> self(this);
    const quint64 generation = this->generation();
    ++m_refreshesRunning;
    m_loading = true;
    Q_EMIT changed();
    std::optional<QList<CronJob>> listed;
    std::exception_ptr failure;
    try {
        QList<CronJob> jobs = co_await m_client.list();
        listed = std::move(jobs);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != this->generation())
        co_return;
    if (listed) {
        m_jobs = sorted(std::move(*listed));
        m_lastError.reset();
        const auto featured
            = std::count_if(m_jobs.cbegin(), m_jobs.cend(), [](const CronJob &job) { return job.featured; });
        qCInfo(Log::scheduledStore, "refresh: ok jobs=%lld active=%d featured_count=%lld",
               static_cast<long long>(m_jobs.size()), activeCount(), static_cast<long long>(featured));
    } else {
        m_lastError = shownText(failure);
        qCCritical(Log::scheduledStore, "refresh: failed err=%s", qUtf8Printable(orUnknown(descriptionOf(failure))));
    }
    // Overlapping refreshes: the list is the last answer's, the flag falls when the last one ends.
    m_refreshesRunning = std::max(0, m_refreshesRunning - 1);
    m_loading = m_refreshesRunning > 0;
    Q_EMIT changed();
}

QCoro::Task<void> ScheduledStore::setEnabled(QString jobId, bool enabled)
{
    const QPointer<ScheduledStore> self(this);
    const quint64 generation = this->generation();
    QJsonObject fields;
    fields.insert(QStringLiteral("enabled"), enabled);
    const std::optional<QString> failure = co_await failureOf(m_client.update(jobId, fields));
    if (!self || generation != this->generation())
        co_return;
    if (failure) {
        setError(*failure);
        co_return;
    }
    const auto job = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const CronJob &j) { return j.id == jobId; });
    if (job == m_jobs.end())
        co_return;
    job->enabled = enabled;
    Q_EMIT changed();
}

QCoro::Task<bool> ScheduledStore::runNow(QString jobId)
{
    qCInfo(Log::scheduledStore, "runNow tapped jobId=%s", qUtf8Printable(jobId));
    const QPointer<ScheduledStore> self(this);
    const quint64 generation = this->generation();
    const std::optional<QString> failure = co_await failureOf(m_client.runNow(jobId));
    if (!self || generation != this->generation())
        co_return false;
    if (failure) {
        setError(*failure);
        qCCritical(Log::scheduledStore, "runNow: failed jobId=%s err=%s", qUtf8Printable(jobId),
                   qUtf8Printable(orUnknown(*failure)));
        co_return false;
    }
    qCInfo(Log::scheduledStore, "runNow: server accepted jobId=%s", qUtf8Printable(jobId));
    co_return true;
}

QCoro::Task<void> ScheduledStore::deleteJob(QString jobId)
{
    const QPointer<ScheduledStore> self(this);
    const quint64 generation = this->generation();
    const std::optional<QString> failure = co_await failureOf(m_client.deleteJob(jobId));
    if (!self || generation != this->generation())
        co_return;
    if (failure) {
        setError(*failure);
        co_return;
    }
    if (m_jobs.removeIf([&](const CronJob &job) { return job.id == jobId; }) > 0)
        Q_EMIT changed();
}

QCoro::Task<bool> ScheduledStore::update(QString jobId, QString name, QString prompt, QString cronExpr,
                                         QString timezone)
{
    const QPointer<ScheduledStore> self(this);
    const quint64 generation = this->generation();
    const QJsonObject fields{{QStringLiteral("name"), name},
                             {QStringLiteral("prompt"), prompt},
                             {QStringLiteral("cron_expr"), cronExpr},
                             {QStringLiteral("timezone"), timezone}};
    const std::optional<QString> failure = co_await failureOf(m_client.update(jobId, fields));
    if (!self || generation != this->generation())
        co_return !failure;
    if (failure) {
        setError(*failure);
        co_return false;
    }
    const auto job = std::find_if(m_jobs.begin(), m_jobs.end(), [&](const CronJob &j) { return j.id == jobId; });
    if (job != m_jobs.end()) {
        job->name = name;
        job->prompt = prompt;
        job->cronExpr = cronExpr;
        job->timezone = timezone;
        Q_EMIT changed();
    }
    co_await refresh();
    co_return true;
}

QCoro::Task<bool> ScheduledStore::reset(QString jobId, QString timezone)
{
    const QPointer<ScheduledStore> self(this);
    const quint64 generation = this->generation();
    const std::optional<QString> failure = co_await failureOf(m_client.reset(jobId, timezone));
    if (!self || generation != this->generation())
        co_return !failure;
    if (failure) {
        setError(*failure);
        co_return false;
    }
    co_await refresh();
    co_return true;
}

} // namespace quillstead
