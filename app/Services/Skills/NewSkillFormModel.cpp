/*
 * Carries the new-skill form from its typed texts to a stored skill. save() takes one of two
 * paths: an edited skill goes to the store's update with its schedule links put back, while a new
 * one may first get a cron job, whose id becomes a trigger, and then passes to createSkill. Both
 * paths end in finish(), which lowers the saving flag, and emit saved only on success. The form
 * can be destroyed during any wait, so a QPointer is tested before members are used again.
 */
#include "app/Services/Skills/NewSkillFormModel.h"

#include "app/Services/Skills/SavedSkillsStore.h"
#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Actions/Reminders/CronFormat.h"
#include "core/Services/Async/Async.h"
#include "core/Services/Async/Clock.h"
#include "core/Services/Diagnostics/Analytics.h"
#include "core/Services/Diagnostics/Logger.h"
#include "core/Services/Http/FailureSentence.h"

#include <QPointer>
#include <QTimeZone>

#include <algorithm>
#include <exception>

namespace quillstead {

namespace {

bool isScheduleTrigger(const QString &trigger)
{
    return trigger.startsWith(SkillTriggers::scheduleMarkerPrefix);
}

// Schedule links are left out: "invoice", "billing", "cron_job:42" gives 2.
qsizetype userTriggerCount(const QStringList &triggers)
{
    return std::count_if(triggers.begin(), triggers.end(), [](const QString &t) { return !isScheduleTrigger(t); });
}

// The texts are taken by value so that the coroutine's frame owns them while the call is under
// way; the client is only pointed to and has to outlive it.
QCoro::Task<QString> createEnabledJob(CronJobsClient *cronJobs, QString name, QString cronExpr, QString timezone,
                                      QString prompt)
{
    QString id = co_await cronJobs->create(name, cronExpr, timezone, prompt, true);
    co_return id;
}

// Needs a non-null failure, since it is rethrown to find its type. Only a CronJobsClientError is
// logged and worded here; for another exception the empty result leaves the wording to the caller.
std::optional<QString> jobErrorTextOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CronJobsClientError &error) {
        qCWarning(Log::cronPlugin).noquote() << "create cron failed:" << error.description();
        return QStringLiteral("Couldn't create the schedule. ") + FailureSentence::of(error);
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<CronJob> loadedJobOf(const QString &jobId)
{
    const ScheduledJobsSource *source = ScheduledJobsSource::registered();
    // With no source registered the loop runs over an empty list, so the job simply counts as not
    // known.
    for (const CronJob &job : source ? source->jobs() : QList<CronJob>()) {
        if (job.id == jobId)
            return job;
    }
    return std::nullopt;
}

} // namespace

NewSkillFormModel::Dependencies NewSkillFormModel::live(CronJobsClient &cronJobs, SkillsStore &store)
{
    CronJobsClient *jobs = &cronJobs;
    // The clock is not set here and stays null, which makes the form take its times from
    // Clock::shared().
    return Dependencies{
        .store = &store,
        .createJob = [jobs](QString name, QString cronExpr, QString timezone,
                            QString prompt) { return createEnabledJob(jobs, name, cronExpr, timezone, prompt); },
        .deleteJob = [jobs](QString jobId) { return SavedSkillsStore::deleteJobLogged(jobs, std::move(jobId)); },
        .jobErrorText = &jobErrorTextOf,
        .capture
        = [](const QString &event, const QVariantMap &properties) { Analytics::shared().capture(event, properties); },
        .timeZoneId = [] { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); },
        .loadedJob = &loadedJobOf,
    };
}

const QList<NewSkillFormModel::ScheduleChoice> &NewSkillFormModel::scheduleChoices()
{
    static const QList<ScheduleChoice> choices
        = {ScheduleChoice::daily7am, ScheduleChoice::weekdays9am, ScheduleChoice::hourly, ScheduleChoice::fridays4pm};
    return choices;
}

QString NewSkillFormModel::label(ScheduleChoice choice)
{
    // The job is made in this computer's zone, so no zone is named.
    return CronFormat::humanize(cronExpr(choice), {}, QLocale(), QTimeZone::systemTimeZone());
}

QString NewSkillFormModel::cronExpr(ScheduleChoice choice)
{
    // The fields are minute, hour, day of month, month and weekday: "0 9 * * 1-5" is 9:00 from
    // Monday to Friday, and "0 16 * * 5" is 16:00 on Fridays.
    switch (choice) {
    case ScheduleChoice::daily7am:
        return QStringLiteral("0 7 * * *");
    case ScheduleChoice::weekdays9am:
        return QStringLiteral("0 9 * * 1-5");
    case ScheduleChoice::hourly:
        return QStringLiteral("0 * * * *");
    case ScheduleChoice::fridays4pm:
        return QStringLiteral("0 16 * * 5");
    }
    return {};
}

NewSkillFormModel::NewSkillFormModel(Dependencies dependencies, std::optional<Skill> editing, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_editing(std::move(editing))
{
    if (m_editing) {
        name = m_editing->name;
        description = m_editing->description;
        instructions = m_editing->instructions;
        // Splits the triggers into what a person may edit and what must only be carried along.
        // From "invoice", "cron_job:42", "billing" the field shows "invoice, billing" and
        // m_scheduleLinks keeps "cron_job:42".
        QStringList typed;
        for (const QString &trigger : m_editing->triggers)
            (isScheduleTrigger(trigger) ? m_scheduleLinks : typed).append(trigger);
        triggersDraft = typed.join(QStringLiteral(", "));
    }
}

std::optional<QString> NewSkillFormModel::shownError() const
{
    if (m_localError)
        return m_localError;
    return m_deps.store ? m_deps.store->lastError() : std::nullopt;
}

std::optional<QString> NewSkillFormModel::scheduleText() const
{
    const std::optional<QString> jobId = SkillTriggers::scheduledJobId(m_scheduleLinks);
    if (!jobId)
        return std::nullopt;
    // The job is looked up afresh on each call, so the wording can change once the helpers screen
    // has loaded its jobs.
    const std::optional<CronJob> job = m_deps.loadedJob ? m_deps.loadedJob(*jobId) : std::nullopt;
    return job ? CronFormat::humanize(job->cronExpr, job->timezone, QLocale(), QTimeZone::systemTimeZone())
               : QStringLiteral("Runs on its own schedule.");
}

bool NewSkillFormModel::canSave() const
{
    return !name.trimmed().isEmpty() && !description.trimmed().isEmpty() && !instructions.trimmed().isEmpty();
}

QStringList NewSkillFormModel::parsedTriggers(const QString &draft)
{
    QStringList triggers;
    // SkipEmptyParts drops only pieces of no length; one made of spaces is dropped after trimming.
    // "a, ,b,," gives "a" and "b".
    for (const QString &piece : draft.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            triggers.append(trimmed);
    }
    return triggers;
}

bool NewSkillFormModel::placeholderVisible(const QString &title) const
{
    // Tested without trimming, unlike canSave(): a single space hides the placeholder but still
    // does not allow a save.
    if (title == QLatin1String("Name"))
        return name.isEmpty();
    if (title == QLatin1String("When to use"))
        return description.isEmpty();
    if (title == QLatin1String("Instructions"))
        return instructions.isEmpty();
    if (title.startsWith(QLatin1String("Triggers")))
        return triggersDraft.isEmpty();
    return false;
}

// Ends a save for the widgets. A null error leaves m_localError as it is, which is empty by then
// because save() resets it at the start.
void NewSkillFormModel::finish(std::optional<QString> error)
{
    m_saving = false;
    if (error)
        m_localError = std::move(error);
    Q_EMIT changed();
}

QCoro::Task<void> NewSkillFormModel::save()
{
    if (!canSave())
        co_return;
    // The fields are public and can change during the waits below, so the save works on copies
    // taken now.
    const QString trimmedName = name.trimmed();
    const QString trimmedDescription = description.trimmed();
    const QString trimmedInstructions = instructions.trimmed();
    QStringList triggers = parsedTriggers(triggersDraft);
    m_saving = true;
    m_localError.reset();
    Q_EMIT changed();
    const QPointer<NewSkillFormModel> self(this);

    if (m_editing) {
        // The typed phrases alone would drop the schedule links from the skill, as the triggers go
        // out as one whole list. The links end up last, whatever their earlier place.
        triggers += m_scheduleLinks;
        const QVariantMap fields{{QStringLiteral("name"), trimmedName},
                                 {QStringLiteral("description"), trimmedDescription},
                                 {QStringLiteral("instructions"), trimmedInstructions},
                                 {QStringLiteral("triggers"), triggers}};
        SkillsStore *store = m_deps.store;
        const bool updated = co_await store->update(m_editing->id, fields);
        if (!self)
            co_return;
        if (!updated) {
            finish(store->lastError().value_or(QStringLiteral("Couldn't save changes.")));
            co_return;
        }
        // Starting from the edited skill keeps its id and the other fields that the form does not
        // show.
        Skill skill = *m_editing;
        skill.name = trimmedName;
        skill.description = trimmedDescription;
        skill.instructions = trimmedInstructions;
        skill.triggers = triggers;
        skill.updatedAt = (m_deps.clock ? *m_deps.clock : Clock::shared()).now();
        finish(std::nullopt);
        if (m_deps.capture)
            m_deps.capture(QStringLiteral("skill_updated"),
                           {{QStringLiteral("is_scheduled"), userTriggerCount(triggers) != triggers.size()},
                            {QStringLiteral("trigger_count"), int(userTriggerCount(triggers))}});
        Q_EMIT saved(skill);
        co_return;
    }

    // Counted before the job's marker is appended, so the analytics figure covers the typed
    // phrases only.
    const int userTriggers = int(triggers.size());
    std::optional<QString> jobId;
    // The job has to exist first because its id is part of the trigger stored with the skill. If
    // it cannot be made, no skill is created.
    if (scheduleOn) {
        const QString prompt = QStringLiteral("Apply the \"") + trimmedName
            + QStringLiteral("\" automation now using your saved instructions for it.");
        const QString timeZone = m_deps.timeZoneId ? m_deps.timeZoneId() : QString();
        std::exception_ptr failure;
        try {
            QString created = co_await m_deps.createJob(trimmedName, cronExpr(whenChoice), timeZone, prompt);
            jobId = std::move(created);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // No id means that the catch above ran, so failure is not null when jobErrorText rethrows
        // it.
        if (!jobId) {
            const std::optional<QString> text = m_deps.jobErrorText ? m_deps.jobErrorText(failure) : std::nullopt;
            finish(text.value_or(QStringLiteral("Couldn't create the schedule.")));
            co_return;
        }
        triggers.append(SkillTriggers::scheduleMarkerPrefix + *jobId);
    }
    co_await createSkill(trimmedName, trimmedDescription, trimmedInstructions, triggers, userTriggers, jobId);
}

QCoro::Task<void> NewSkillFormModel::createSkill(QString name, QString description, QString instructions,
                                                 QStringList triggers, int userTriggers, std::optional<QString> jobId)
{
    const QPointer<NewSkillFormModel> self(this);
    const Skill skill = Skill::makeNew(name, description, instructions, triggers, std::nullopt,
                                       (m_deps.clock ? *m_deps.clock : Clock::shared()).now());
    SkillsStore *store = m_deps.store;
    // Copied out of the form, as is the store pointer, because the clean-up after the wait must
    // work even when the form is gone.
    const std::function<QCoro::Task<std::optional<QString>>(QString)> deleteJob = m_deps.deleteJob;
    const bool created = co_await store->create(skill);
    // Comes before the test of self on purpose: a job whose skill was refused would otherwise keep
    // running with no skill linking to it, just because the form was closed.
    if (!created && jobId && deleteJob)
        detach(deleteJob(*jobId), "NewSkillForm.deleteJob");
    if (!self)
        co_return;
    if (!created) {
        finish(store->lastError().value_or(QStringLiteral("Couldn't save this helper.")));
        co_return;
    }
    finish(std::nullopt);
    if (m_deps.capture)
        m_deps.capture(
            QStringLiteral("skill_created"),
            {{QStringLiteral("is_scheduled"), jobId.has_value()}, {QStringLiteral("trigger_count"), userTriggers}});
    // Emitted last, with the saving flag already down; no member is used after it, so a listener
    // may dispose of the form.
    Q_EMIT saved(skill);
}

} // namespace quillstead
