#pragma once

#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Actions/Skills/SkillsServices.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillstead {

class Clock;
class CronJobsClient;

// What the new-skill form holds and does, apart from its widgets: the texts, the schedule switch and
// cadence, and the save. Creating with a schedule makes the job first, so the skill can carry its
// "cron_job:" trigger; a skill the store then refuses has its job deleted in the background.
// Editing changes the four texts and never a job: the triggers field holds the phrases a person
// typed, and the schedule links stay on the skill, shown as the schedule in words. The form never closes itself: `saved` tells its
// presenter. Main thread.
class NewSkillFormModel : public QObject
{
    Q_OBJECT
public:
    enum class ScheduleChoice { daily7am, weekdays9am, hourly, fridays4pm };
    static const QList<ScheduleChoice> &scheduleChoices();
    static QString label(ScheduleChoice choice);
    static QString cronExpr(ScheduleChoice choice);

    struct Dependencies
    {
        SkillsStore *store = nullptr;
        // The new job's id; throws on failure (worded by `jobErrorText`).
        std::function<QCoro::Task<QString>(QString name, QString cronExpr, QString timezone, QString prompt)> createJob;
        // Never throws; its outcome is not examined.
        std::function<QCoro::Task<std::optional<QString>>(QString jobId)> deleteJob;
        // The text a failed job creation shows; none gives "Couldn't create the schedule.".
        std::function<std::optional<QString>(const std::exception_ptr &)> jobErrorText;
        std::function<void(const QString &event, const QVariantMap &properties)> capture;
        std::function<QString()> timeZoneId;
        // A job the helpers screen has loaded; none when it is not known.
        std::function<std::optional<CronJob>(const QString &jobId)> loadedJob;
        const Clock *clock = nullptr;
    };

    NewSkillFormModel(Dependencies dependencies, std::optional<Skill> editing, QObject *parent = nullptr);
    // The application's: jobs through `cronJobs` (enabled, the device's time zone), the store, the
    // shared analytics. Both outlive the form.
    static Dependencies live(CronJobsClient &cronJobs, SkillsStore &store);

    const std::optional<Skill> &editing() const { return m_editing; }
    QString name;
    QString description;
    QString instructions;
    QString triggersDraft; // comma-separated
    bool scheduleOn = false;
    ScheduleChoice whenChoice = ScheduleChoice::daily7am;

    bool saving() const { return m_saving; }
    const std::optional<QString> &localError() const { return m_localError; }
    // The form's own error, else the store's.
    std::optional<QString> shownError() const;

    // The three texts trimmed are not empty; triggers are optional.
    bool canSave() const;
    // The draft split at commas, each piece trimmed, empty ones dropped; case and duplicates kept.
    static QStringList parsedTriggers(const QString &draft);
    // An edited skill's schedule, from its first link: "Weekdays · 9:00 AM", or "Runs on its own
    // schedule." when the job is not known; none for a skill on call.
    std::optional<QString> scheduleText() const;
    // "Name", "When to use", "Instructions", or a title beginning "Triggers": the field is exactly empty.
    bool placeholderVisible(const QString &title) const;

    // Does nothing unless canSave(). Returns when the save has ended either way.
    QCoro::Task<void> save();

Q_SIGNALS:
    void changed();
    void saved(const quillstead::Skill &skill);

private:
    QCoro::Task<void> createSkill(QString name, QString description, QString instructions, QStringList triggers,
                                  int userTriggers, std::optional<QString> jobId);
    void finish(std::optional<QString> error);

    Dependencies m_deps;
    std::optional<Skill> m_editing;
    QStringList m_scheduleLinks; // the edited skill's "cron_job:" triggers, in order
    bool m_saving = false;
    std::optional<QString> m_localError;
};

} // namespace quillstead
