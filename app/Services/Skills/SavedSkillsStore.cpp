/*
 * Keeps the account's saved skills in memory and passes each change through the skills client,
 * turning exceptions into an error text for the user and a fuller one for the log. An operation
 * notes generation() before it waits and leaves the state alone if that number has moved since, so
 * a late answer cannot refill a store that was reset. Skills tied to a cron job are switched off
 * job first. Daily Catchup is the exception throughout: its state is that of a job, not of a saved
 * skill.
 */
#include "app/Services/Skills/SavedSkillsStore.h"

#include "app/Services/Account/SeedDefaultsClient.h"
#include "core/Actions/Skills/SkillsBackendClient.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/FailureSentence.h"

#include <QJsonArray>
#include <QVariant>

#include <exception>
#include <utility>

namespace quillstead {

// isEnabled() and disable() compare an item's id with this to choose the job-based path.
const QString SavedSkillsStore::dailyCatchupItemId = QStringLiteral("inbox-zero");
const QString SavedSkillsStore::limitReachedText = QStringLiteral("You've hit the per-account helper limit.");
const QString SavedSkillsStore::notProvisionedText = QStringLiteral("Daily Catchup hasn't been provisioned yet.");
const QString SavedSkillsStore::turnOffFailedLead = QStringLiteral("Couldn't turn off this helper. ");

namespace {

// A failed operation as the store reports it: the user's text (the skills client's own, else the
// sentence of a failed call), the full description for the log, and whether it was the skill limit.
struct FailureTexts
{
    QString user;
    QString log;
    bool limitReached = false;
};

FailureTexts textsOf(const std::exception_ptr &failure)
{
    // Rethrowing is how the type inside the pointer is found, so it must not be null. The first
    // matching handler is used, which is why the general ones stand below the specific ones.
    try {
        std::rethrow_exception(failure);
    } catch (const SkillsClient::ClientError &error) {
        return {error.errorDescription().value_or(FailureSentence::of(error)), error.caseText(),
                error.kind() == SkillsClient::ClientError::Kind::limitReached};
    } catch (const ClientFailure &error) {
        return {FailureSentence::of(error), QString::fromUtf8(error.what())};
    } catch (const std::exception &error) {
        return {FailureSentence::somethingWentWrong, QString::fromUtf8(error.what())};
    } catch (...) {
    }
    return {FailureSentence::somethingWentWrong, QStringLiteral("unknown")};
}

// How a client call ended: its failure, or null when it succeeded. (A task cannot carry an
// exception_ptr itself: QCoro keeps its own in the same variant.)
struct CallOutcome
{
    std::exception_ptr failure;
};

// Turns a throw into a value, so that callers can first check whether they are still current and
// only then decide what to do with the failure.
QCoro::Task<CallOutcome> outcomeOf(QCoro::Task<void> call)
{
    CallOutcome outcome;
    try {
        co_await std::move(call);
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

std::optional<QStringList> stringList(const QVariant &value)
{
    const QVariantList items = value.toList();
    // Tells a missing field from an empty list, which toList() alone would not: a missing one
    // gives no result and leaves a skill's triggers alone, while an empty list clears them. One
    // item that is not a string rejects the whole list.
    if (value.typeId() != QMetaType::QStringList && value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList texts;
    for (const QVariant &item : items) {
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        texts.append(item.toString());
    }
    return texts;
}

QCoro::Task<void> seedDefaults()
{
    co_await SeedDefaultsClient::shared().seed();
}

} // namespace

// Here an empty result means success; a text means that the job could not be deleted, worded for
// the user.
QCoro::Task<std::optional<QString>> SavedSkillsStore::deleteJobLogged(CronJobsClient *cronJobs, QString jobId)
{
    std::exception_ptr failure;
    try {
        co_await cronJobs->deleteJob(jobId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::nullopt;
    const FailureTexts texts = textsOf(failure);
    qCWarning(Log::skillsStore, "delete job %s failed: %s", qUtf8Printable(jobId), qUtf8Printable(texts.log));
    co_return texts.user;
}

SavedSkillsStore::Dependencies SavedSkillsStore::live(CronJobsClient &cronJobs)
{
    CronJobsClient *jobs = &cronJobs;
    return Dependencies{
        .client = &SkillsBackendClient::shared(),
        .deleteJob = [jobs](QString jobId) { return deleteJobLogged(jobs, std::move(jobId)); },
        .seedDefaults = &seedDefaults,
    };
}

SavedSkillsStore::SavedSkillsStore(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
}

SavedSkillsStore::~SavedSkillsStore() = default;

SavedSkillsStore *SavedSkillsStore::registered()
{
    return SharedInstance<SavedSkillsStore>::find();
}

ScheduledJobsControl *SavedSkillsStore::scheduled() const
{
    // Looked up on each call when none was injected, so a control registered after this store was
    // built is still found.
    return m_deps.scheduled ? m_deps.scheduled : SharedInstance<ScheduledJobsControl>::find();
}

void SavedSkillsStore::setLastError(std::optional<QString> text)
{
    m_lastError = std::move(text);
    Q_EMIT changed();
}

void SavedSkillsStore::clear()
{
    m_skills.clear();
    m_loading = false;
    m_lastError.reset();
    Q_EMIT changed();
}

void SavedSkillsStore::reset()
{
    // Raised before clearing so that calls already waiting find a different generation when they
    // resume.
    ++m_resets;
    clear();
}

quint64 SavedSkillsStore::generation()
{
    // A move in either part changes the sum: with the scope at 3, one reset takes it from 3 to 4,
    // and work begun at 3 is out of date.
    return m_scope.current() + m_resets;
}

QCoro::Task<void> SavedSkillsStore::refresh()
{
    // Returns before the loading flag is raised, leaving the present list and error as they are.
    if (!m_deps.client->isConfigured()) {
        qCInfo(Log::skillsStore, "refresh: not configured (no CHAT_API_BASE_URL) — skipping");
        co_return;
    }
    qCInfo(Log::skillsStore, "refresh: start");
    m_loading = true;
    Q_EMIT changed();
    const QPointer<SavedSkillsStore> self(this);
    const quint64 generation = this->generation();
    // Kept apart from an empty list: an account without skills yields a list of 0, a failed call
    // yields none.
    std::optional<QList<Skill>> listed;
    std::exception_ptr failure;
    try {
        QList<Skill> skills = co_await m_deps.client->list();
        listed = std::move(skills);
    } catch (...) {
        failure = std::current_exception();
    }
    // An outdated answer writes neither the list nor the error, as reset() may have emptied both
    // in the meantime.
    if (!self || generation != this->generation())
        co_return;
    if (listed) {
        m_skills = std::move(*listed);
        m_lastError.reset();
        qCInfo(Log::skillsStore, "refresh: ok count=%lld", static_cast<long long>(m_skills.size()));
    } else {
        // The skills loaded earlier stay in place on failure; only the error text changes.
        const FailureTexts texts = textsOf(failure);
        m_lastError = texts.user;
        qCCritical(Log::skillsStore, "refresh: failed err=%s", qUtf8Printable(texts.log));
    }
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<bool> SavedSkillsStore::create(Skill skill)
{
    const QPointer<SavedSkillsStore> self(this);
    const quint64 generation = this->generation();
    const CallOutcome called = co_await outcomeOf(m_deps.client->create(std::move(skill)));
    const std::exception_ptr failure = called.failure;
    // Even when the state is no longer this call's to change, the result still says whether the
    // skill was created. The new-skill form relies on it to decide whether its job must be
    // deleted.
    if (!self || generation != this->generation())
        co_return !failure;
    if (failure) {
        const FailureTexts texts = textsOf(failure);
        setLastError(texts.limitReached ? limitReachedText : texts.user);
        co_return false;
    }
    // Awaited, so the reloaded list is in place when the caller goes on. A refresh that fails sets
    // the error text but does not turn the creation into a failure.
    co_await refresh();
    co_return true;
}

QCoro::Task<bool> SavedSkillsStore::update(QString id, QVariantMap fields)
{
    const QPointer<SavedSkillsStore> self(this);
    const quint64 generation = this->generation();
    const CallOutcome called = co_await outcomeOf(m_deps.client->update(id, QJsonObject::fromVariantMap(fields)));
    const std::exception_ptr failure = called.failure;
    if (!self || generation != this->generation())
        co_return !failure;
    if (failure) {
        setLastError(textsOf(failure).user);
        co_return false;
    }
    // Patches the copy in memory so that the edit shows before the reload below has answered. A
    // field missing from the map has no string type and leaves the skill's value untouched.
    for (Skill &skill : m_skills) {
        if (skill.id != id)
            continue;
        if (fields.value(QStringLiteral("name")).typeId() == QMetaType::QString)
            skill.name = fields.value(QStringLiteral("name")).toString();
        if (fields.value(QStringLiteral("description")).typeId() == QMetaType::QString)
            skill.description = fields.value(QStringLiteral("description")).toString();
        if (fields.value(QStringLiteral("instructions")).typeId() == QMetaType::QString)
            skill.instructions = fields.value(QStringLiteral("instructions")).toString();
        if (const std::optional<QStringList> triggers = stringList(fields.value(QStringLiteral("triggers"))))
            skill.triggers = *triggers;
        skill.updatedAt = (m_deps.clock ? *m_deps.clock : Clock::shared()).now();
        Q_EMIT changed();
        break;
    }
    // Not awaited, unlike in create(): the patched skill is already visible, and the caller need
    // not wait for the list to come back.
    detach(refresh(), "SkillsStore.update.refresh");
    co_return true;
}

QCoro::Task<bool> SavedSkillsStore::remove(QString id)
{
    const QPointer<SavedSkillsStore> self(this);
    const quint64 generation = this->generation();
    const CallOutcome called = co_await outcomeOf(m_deps.client->remove(id));
    const std::exception_ptr failure = called.failure;
    if (!self || generation != this->generation())
        co_return !failure;
    if (failure) {
        setLastError(textsOf(failure).user);
        co_return false;
    }
    // Taken out only after the client call has succeeded, so a refused removal leaves the skill in
    // view. No reload follows.
    m_skills.removeIf([&](const Skill &skill) { return skill.id == id; });
    Q_EMIT changed();
    co_return true;
}

void SavedSkillsStore::touch(const QString &name)
{
    // The client wants an id, so the name is resolved against the loaded list; the first match is
    // used, and an unknown name does nothing.
    for (const Skill &skill : std::as_const(m_skills)) {
        if (skill.name == name) {
            detach(m_deps.client->touch(skill.id), "SkillsStore.touch");
            return;
        }
    }
}

std::optional<Skill> SavedSkillsStore::enabledSkill(const EnableableSkill &item) const
{
    const QString marker = item.triggerMarker();
    for (const Skill &skill : m_skills) {
        // The marker must equal a whole trigger; one that merely contains it does not count.
        if (skill.triggers.contains(marker))
            return skill;
    }
    return std::nullopt;
}

std::optional<CronJob> SavedSkillsStore::dailyCatchupJob(const QList<CronJob> &jobs)
{
    // Two passes give the run kind priority over position: with a featured job first and a
    // "catchup" job second, the second is returned. The featured flag matters only when no job has
    // that run kind.
    for (const CronJob &job : jobs) {
        if (job.runKind == QStringLiteral("catchup"))
            return job;
    }
    for (const CronJob &job : jobs) {
        if (job.featured)
            return job;
    }
    return std::nullopt;
}

bool SavedSkillsStore::isEnabled(const EnableableSkill &item) const
{
    if (item.id() == dailyCatchupItemId) {
        const ScheduledJobsControl *jobs = scheduled();
        // Without a jobs control, or before its jobs are loaded, Daily Catchup reads as off.
        const std::optional<CronJob> job = jobs ? dailyCatchupJob(jobs->jobs()) : std::nullopt;
        return job && job->enabled;
    }
    return enabledSkill(item).has_value();
}

QCoro::Task<bool> SavedSkillsStore::disable(const EnableableSkill &item)
{
    if (item.id() == dailyCatchupItemId) {
        const bool switched = co_await setDailyCatchup(false);
        co_return switched;
    }
    const std::optional<Skill> skill = enabledSkill(item);
    // Nothing to switch off counts as success, so a repeated call does no harm.
    if (!skill)
        co_return true;
    const QPointer<SavedSkillsStore> self(this);
    // The skill is a copy, so its id and triggers stay valid through the waits even if m_skills is
    // replaced by a refresh.
    if (const std::optional<QString> jobId = SkillTriggers::scheduledJobId(skill->triggers)) {
        // A job left running keeps its skill: the skill is how the user turns it off.
        const std::optional<QString> failure = co_await m_deps.deleteJob(*jobId);
        if (!self)
            co_return false;
        if (failure) {
            setLastError(turnOffFailedLead + *failure);
            co_return false;
        }
    }
    // remove() sets its own error text when it fails, so only its result is passed on.
    const bool removed = co_await remove(skill->id);
    co_return removed;
}

QCoro::Task<bool> SavedSkillsStore::setDailyCatchup(bool enabled)
{
    const QPointer<SavedSkillsStore> self(this);
    ScheduledJobsControl *jobs = scheduled();
    // Jobs that are already loaded are used as they are; an empty list may just mean that none
    // were fetched yet.
    if (jobs && jobs->jobs().isEmpty())
        co_await jobs->refresh();
    std::optional<CronJob> job = jobs ? dailyCatchupJob(jobs->jobs()) : std::nullopt;
    if (!job) {
        // Seeding returns no result and may do nothing for an account already seeded. Whether it
        // worked shows only in the jobs, hence the refresh and the second lookup, in that order.
        co_await m_deps.seedDefaults();
        if (jobs)
            co_await jobs->refresh();
        job = jobs ? dailyCatchupJob(jobs->jobs()) : std::nullopt;
    }
    if (!self)
        co_return false;
    if (!job) {
        setLastError(notProvisionedText);
        co_return false;
    }
    // A job was found, which is possible only with a control, so jobs is not null here.
    co_await jobs->setEnabled(job->id, enabled);
    co_return true;
}

} // namespace quillstead
