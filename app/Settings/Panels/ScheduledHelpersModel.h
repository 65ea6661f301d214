#pragma once

// The scheduled helpers tab's state apart from its widgets: the user's jobs, oldest first, as the
// server last listed them, the load error, the job whose switch or deletion is in flight, and the
// failure of the last switch or deletion (kept past the reload that follows it, until the next
// refresh or a successful change). Nothing changes before the server answered. Main thread.

#include "core/Actions/Appliers/CronJobsClient.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quillstead {

// The scheduled-job calls of the panel. Each throws CronJobsClientError or another failure.
class ScheduledHelpersService
{
public:
    virtual ~ScheduledHelpersService() = default;
    virtual QCoro::Task<QList<CronJob>> list() = 0;
    virtual QCoro::Task<void> setEnabled(QString jobId, bool enabled) = 0;
    virtual QCoro::Task<void> remove(QString jobId) = 0;
};

class LiveScheduledHelpersService final : public ScheduledHelpersService
{
public:
    explicit LiveScheduledHelpersService(CronJobsClient &client)
        : m_client(client)
    {
    }
    QCoro::Task<QList<CronJob>> list() override { return m_client.list(); }
    QCoro::Task<void> setEnabled(QString jobId, bool enabled) override;
    QCoro::Task<void> remove(QString jobId) override { return m_client.deleteJob(std::move(jobId)); }

private:
    CronJobsClient &m_client;
};

namespace ScheduledHelpersCopy {

inline const QString failed = QStringLiteral("Something went wrong. Try again.");

// A client failure's sentence, else `failed`.
QString failureText(const std::exception_ptr &failure);
// A failed switch or deletion of the helper `name`: what failed, then why.
QString deleteFailed(const QString &name, const std::exception_ptr &failure);
QString switchFailed(const QString &name, bool enabled, const std::exception_ptr &failure);

} // namespace ScheduledHelpersCopy

class ScheduledHelpersModel final : public QObject
{
    Q_OBJECT
public:
    explicit ScheduledHelpersModel(ScheduledHelpersService &service, QObject *parent = nullptr);

    const QList<CronJob> &jobs() const { return m_jobs; }
    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &actionError() const { return m_actionError; }
    const std::optional<QString> &pendingJobId() const { return m_pendingJobId; }

    // By `createdAt` compared as text, ascending; equal stamps keep the server's order.
    static QList<CronJob> sorted(QList<CronJob> jobs);

    QCoro::Task<void> refresh();
    // The change, then a reload whatever it did.
    QCoro::Task<void> toggleEnabled(QString jobId, bool enabled);
    QCoro::Task<void> remove(QString jobId);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> reload(bool keepActionError);
    // `failed` words the change's failure for the helper's name.
    QCoro::Task<void> change(QString jobId, QCoro::Task<void> call,
                             std::function<QString(const QString &, const std::exception_ptr &)> failed);
    QString nameOf(const QString &jobId) const;

    ScheduledHelpersService &m_service;
    QList<CronJob> m_jobs;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_actionError;
    std::optional<QString> m_pendingJobId;
};

} // namespace quillstead
