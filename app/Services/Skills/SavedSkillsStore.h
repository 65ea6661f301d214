#pragma once

#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Actions/Skills/EnableableSkill.h"
#include "core/Actions/Skills/SkillsServices.h"
#include "core/Services/Account/AccountScopeGeneration.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace quillstead {

class Clock;
class SkillsBackendClient;

// What the skills store uses of the scheduled-job store: its jobs, a reload and the switch of one
// job. The helpers' store implements it and registers itself through SharedInstance; until then
// no job is known and a reload does nothing.
class ScheduledJobsControl
{
public:
    virtual ~ScheduledJobsControl() = default;
    // Featured jobs first, then newest first.
    virtual QList<CronJob> jobs() const = 0;
    // Never throws.
    virtual QCoro::Task<void> refresh() = 0;
    // Never throws; a refusal shows in the scheduled-job store's own error.
    virtual QCoro::Task<void> setEnabled(QString jobId, bool enabled) = 0;
};

// The signed-in account's skills as the backend last listed them, published on the main thread,
// with the operations that change them through the skills client. Nothing is persisted. A change
// of the bound account (sign-out included) or reset() empties it, and an answer to a request
// begun before is dropped.
class SavedSkillsStore final : public QObject, public SkillsStore
{
    Q_OBJECT
public:
    struct Dependencies
    {
        SkillsBackendClient *client = nullptr;
        // Deletes a scheduled job: none when done, else what the user reads of the failure; never throws.
        std::function<QCoro::Task<std::optional<QString>>(QString jobId)> deleteJob;
        // Asks the backend once per launch to create the account's default data; never throws.
        std::function<QCoro::Task<void>()> seedDefaults;
        // The scheduled-job store; the registered one when absent.
        ScheduledJobsControl *scheduled = nullptr;
        // Time of the local patch of an update; the shared clock when absent.
        const Clock *clock = nullptr;
    };

    // Defined in the source file: an inline QString is initialised at start by every file that includes this.
    static const QString dailyCatchupItemId;
    static const QString limitReachedText;
    static const QString notProvisionedText;
    // Before the reason a helper's scheduled job could not be deleted, so the helper stays on.
    static const QString turnOffFailedLead;

    explicit SavedSkillsStore(Dependencies dependencies, QObject *parent = nullptr);
    // The application's: the shared skills client, deletions through `cronJobs` (failures logged),
    // the shared seeding client. `cronJobs` outlives the store.
    static Dependencies live(CronJobsClient &cronJobs);
    // Deletes a scheduled job; a failure is logged with the job id and its sentence answered, never thrown.
    static QCoro::Task<std::optional<QString>> deleteJobLogged(CronJobsClient *cronJobs, QString jobId);
    ~SavedSkillsStore() override;

    // The application's store (registered through SharedInstance at start); nullptr before.
    static SavedSkillsStore *registered();

    const QList<Skill> &skills() const { return m_skills; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> lastError() const override { return m_lastError; }

    // Reloads the list; without a configured client it logs and changes nothing. Never throws.
    QCoro::Task<void> refresh();
    // True when the backend accepted it; returns after the refreshed list is published.
    QCoro::Task<bool> create(Skill skill) override;
    // Sends `fields` as they are; "name", "description", "instructions" (texts) and "triggers"
    // (texts only) are also applied to the local copy, whose updatedAt becomes now. A refresh
    // follows in the background.
    QCoro::Task<bool> update(QString id, QVariantMap fields) override;
    // Removes every local skill with that id on success.
    QCoro::Task<bool> remove(QString id);
    // Records a use of the first skill named exactly `name`, in the background; nothing else.
    void touch(const QString &name) override;

    // The first skill whose triggers hold the item's marker.
    std::optional<Skill> enabledSkill(const EnableableSkill &item) const;
    bool isEnabled(const EnableableSkill &item) const;
    // Turns the item off: the daily catch-up job for "inbox-zero"; else the skill's first scheduled
    // job (outcome not examined), then the skill. True when nothing was on.
    QCoro::Task<bool> disable(const EnableableSkill &item);

    // The first job of run kind "catchup", else the first featured job.
    static std::optional<CronJob> dailyCatchupJob(const QList<CronJob> &jobs);

    // Empties the list and the error; answers to requests begun before are dropped.
    void reset();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> setDailyCatchup(bool enabled);
    ScheduledJobsControl *scheduled() const;
    void setLastError(std::optional<QString> text);
    void clear();
    // Changes with every reset and every change of the bound account.
    quint64 generation();

    Dependencies m_deps;
    QList<Skill> m_skills;
    bool m_loading = false;
    std::optional<QString> m_lastError;
    quint64 m_resets = 0;
    AccountScopeGeneration m_scope{[this] { clear(); }};
};

} // namespace quillstead
