#pragma once

// The signed-in user's scheduled jobs, the one list every view and service reads: featured first,
// then newest first. Operations go through the scheduled-job client and never throw; a failure
// becomes `lastError`, which only a successful refresh clears. The list changes only after the
// server accepted. A change of the bound account (sign-out included) empties it, and answers to
// requests begun before are dropped. Main thread.

#include "app/Services/Skills/SavedSkillsStore.h"
#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Services/Account/AccountScopeGeneration.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace quillstead {

class ScheduledStore final : public QObject, public ScheduledJobsControl, public ScheduledJobsSource
{
    Q_OBJECT
public:
    // `client` is not owned and outlives the store.
    explicit ScheduledStore(CronJobsClient &client, QObject *parent = nullptr);
    ~ScheduledStore() override;

    // The application's store (registered through SharedInstance at start); nullptr before.
    static ScheduledStore *registered();

    QList<CronJob> jobs() const override { return m_jobs; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &lastError() const { return m_lastError; }
    // Jobs switched on.
    int activeCount() const;

    // Not coalesced: each call sends its own list request and the last answer wins.
    QCoro::Task<void> refresh() override;
    QCoro::Task<void> setEnabled(QString jobId, bool enabled) override;
    // True when the server accepted the run; the run's outcome shows at a later refresh.
    QCoro::Task<bool> runNow(QString jobId);
    QCoro::Task<void> deleteJob(QString jobId);
    // True when saved (a refresh follows and is awaited, whatever it does).
    QCoro::Task<bool> update(QString jobId, QString name, QString prompt, QString cronExpr, QString timezone);
    // Restores a managed job's platform settings; true when the server accepted (then refreshed).
    QCoro::Task<bool> reset(QString jobId, QString timezone);

    // Featured before not, then the greater `createdAt` text first; ties keep the server's order.
    static QList<CronJob> sorted(QList<CronJob> jobs);

    // Empties the list and the error; answers to requests begun before are dropped.
    void clear();

Q_SIGNALS:
    // The list, the loading flag or the last error changed.
    void changed();

private:
    void empty();
    void setError(const QString &text);
    // Changes with every reset and every change of the bound account.
    quint64 generation();

    CronJobsClient &m_client;
    QList<CronJob> m_jobs;
    bool m_loading = false;
    int m_refreshesRunning = 0;
    std::optional<QString> m_lastError;
    quint64 m_resets = 0;
    AccountScopeGeneration m_scope{[this] { empty(); }};
};

} // namespace quillstead
