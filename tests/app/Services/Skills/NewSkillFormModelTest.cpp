/*
 * Drives the form for creating and editing a skill against a fake store, a manual clock and a
 * recorded pair of job functions. A save with a schedule creates the job first, then stores the
 * skill with a "cron_job:" trigger naming that job; if the store refuses, the job is deleted again
 * in the background. Editing goes through the store's update instead and leaves the jobs alone.
 * The fixture's job log is shared by the forms of a test, so call lists and events build up until
 * a test clears them.
 */
#include "app/Services/Skills/NewSkillFormModel.h"
#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Services/Async/Async.h"
#include "tests/support/FakeSkills.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <stdexcept>

namespace quillstead {
namespace {

using Choice = NewSkillFormModel::ScheduleChoice;

// Shared record of what the form asked for: job calls as text in the order made, and captured
// analytics events.
struct Jobs
{
    std::optional<QString> nextId = QStringLiteral("j9"); // none: the creation fails
    QStringList calls;
    QList<QVariantMap> events;
};

// The texts are taken by value so the coroutine owns them for as long as it runs; the Jobs object
// is only pointed to and must outlive the task.
QCoro::Task<QString> createJob(Jobs *jobs, QString name, QString cron, QString zone, QString prompt)
{
    // Logged before the failure check, so a creation that fails still shows up as one call.
    jobs->calls.append(QStringLiteral("create %1|%2|%3|%4").arg(name, cron, zone, prompt));
    if (!jobs->nextId)
        throw std::runtime_error("HTTP 500");
    co_return *jobs->nextId;
}

QCoro::Task<std::optional<QString>> deleteJob(Jobs *jobs, QString id)
{
    jobs->calls.append(QStringLiteral("delete ") + id);
    co_return std::nullopt;
}

class NewSkillFormModelTest : public ::testing::Test
{
protected:
    // Every lambda points at the fixture's own job log, so dependencies made by separate calls, or
    // copied and altered, still record in one place. The loadedJob lookup is left unset; the test
    // that needs it adds it.
    NewSkillFormModel::Dependencies deps()
    {
        Jobs *j = &jobs;
        return {
            .store = &store,
            .createJob = [j](QString n, QString c, QString z, QString p) { return createJob(j, n, c, z, p); },
            .deleteJob = [j](QString id) { return deleteJob(j, id); },
            .jobErrorText = [](const std::exception_ptr &) { return std::optional<QString>(); },
            .capture =
                [j](const QString &event, const QVariantMap &properties) {
                    // The event name is folded into its properties, so one map comparison checks
                    // both.
                    QVariantMap recorded = properties;
                    recorded.insert(QStringLiteral("event"), event);
                    j->events.append(recorded);
                },
            .timeZoneId = [] { return QStringLiteral("Europe/Berlin"); },
            .clock = &clock,
        };
    }
    // Deliberately untidy input: blanks around the name, a newline after the instructions, and
    // triggers with empty parts and a repeat. The draft parses to digest, Weekly, digest, which
    // makes three triggers.
    void fill(NewSkillFormModel &form)
    {
        form.name = QStringLiteral(" Weekly digest ");
        form.description = QStringLiteral("Use on Mondays");
        form.instructions = QStringLiteral("Summarise\n");
        form.triggersDraft = QStringLiteral(" digest,, Weekly ,digest, ");
    }
    // Needed before checking anything the form does after save() has finished, such as deleting an
    // orphaned job.
    void settle() { test::settleDetachedTasks(); }

    test::FakeSkillsStore store;
    test::ManualClock clock;
    Jobs jobs;
};

TEST_F(NewSkillFormModelTest, TriggersChoicesAndPlaceholders)
{
    // Parts are trimmed and empty ones dropped, but repeats and letter case are kept: "A,a,A"
    // stays three triggers.
    const std::pair<const char *, QStringList> drafts[]
        = {{" a , b,,c, ", {"a", "b", "c"}}, {"", {}}, {" , ,", {}}, {"A,a,A", {"A", "a", "A"}}};
    for (const auto &[draft, triggers] : drafts)
        EXPECT_EQ(NewSkillFormModel::parsedTriggers(QString::fromUtf8(draft)), triggers) << draft;

    QStringList labels;
    // Label and cron expression are joined into one line, so the comparison also fixes the order
    // of the choices and that each label keeps its own expression.
    for (const Choice choice : NewSkillFormModel::scheduleChoices())
        labels.append(NewSkillFormModel::label(choice) + QStringLiteral(" = ") + NewSkillFormModel::cronExpr(choice));
    EXPECT_EQ(
        labels,
        (QStringList{QStringLiteral("Every day at 7:00 AM = 0 7 * * *"),
                     QStringLiteral("Every weekday at 9:00 AM = 0 9 * * 1-5"), QStringLiteral("Every hour = 0 * * * *"),
                     QStringLiteral("Every Friday at 4:00 PM = 0 16 * * 5")}));

    NewSkillFormModel form(deps(), std::nullopt);
    // Three blanks separate two rules: the placeholder hides as soon as the field holds any
    // character, while saving needs a name with something other than blanks in it.
    form.name = QStringLiteral("   ");
    form.description = QStringLiteral("d");
    form.instructions = QStringLiteral("i");
    EXPECT_FALSE(form.canSave());
    EXPECT_FALSE(form.placeholderVisible(QStringLiteral("Name"))); // not empty, only blank
    EXPECT_TRUE(form.placeholderVisible(QStringLiteral("Triggers (comma-separated, optional)")));
    EXPECT_FALSE(form.placeholderVisible(QStringLiteral("Other")));
    // save() has to refuse by itself, even if it is called while canSave() is false.
    test::waitForTask(form.save());
    EXPECT_TRUE(store.created.isEmpty());
}

TEST_F(NewSkillFormModelTest, AScheduledSkillMakesItsJobFirst)
{
    NewSkillFormModel form(deps(), std::nullopt);
    fill(form);
    form.scheduleOn = true;
    form.whenChoice = Choice::hourly;
    QList<Skill> saved;
    QObject::connect(&form, &NewSkillFormModel::saved, [&](const Skill &s) { saved.append(s); });
    test::waitForTask(form.save());
    // The name reaches both the job's name and its prompt already trimmed, and the zone is the one
    // the timeZoneId dependency returned.
    EXPECT_EQ(jobs.calls,
              QStringList{QStringLiteral("create Weekly digest|0 * * * *|Europe/Berlin|Apply the \"Weekly "
                                         "digest\" automation now using your saved instructions for it.")});
    ASSERT_EQ(store.created.size(), 1);
    const Skill &skill = store.created[0];
    EXPECT_EQ(skill.name, QStringLiteral("Weekly digest"));
    EXPECT_EQ(skill.instructions, QStringLiteral("Summarise"));
    // The last trigger holds the id the job creation returned, which is why the job must exist
    // before the skill is stored. The typed triggers keep their order and their repeat.
    EXPECT_EQ(skill.triggers, (QStringList{"digest", "Weekly", "digest", "cron_job:j9"}));
    EXPECT_EQ(skill.createdAt, clock.now());
    EXPECT_EQ(saved, QList<Skill>{skill});
    // Four triggers were stored but three are counted: the job link is not something the person
    // typed.
    EXPECT_EQ(jobs.events,
              (QList<QVariantMap>{{{"event", "skill_created"}, {"is_scheduled", true}, {"trigger_count", 3}}}));
    EXPECT_FALSE(form.saving());
}

TEST_F(NewSkillFormModelTest, FailuresAndTheirTexts)
{
    // The job fails: no skill, no deletion, the fallback text.
    jobs.nextId.reset();
    NewSkillFormModel scheduled(deps(), std::nullopt);
    fill(scheduled);
    scheduled.scheduleOn = true;
    test::waitForTask(scheduled.save());
    EXPECT_TRUE(store.created.isEmpty());
    // The fixture's jobErrorText returns nothing for any exception, so the form falls back to its
    // own sentence.
    EXPECT_EQ(scheduled.localError(), QStringLiteral("Couldn't create the schedule."));
    EXPECT_EQ(jobs.calls.size(), 1);

    // The store refuses the skill: its job is deleted in the background; the store's text shows.
    jobs.nextId = QStringLiteral("j2");
    jobs.calls.clear();
    store.succeeds = false;
    store.failureText = QStringLiteral("You've hit the per-account helper limit.");
    // The same form is saved again, so a failed attempt must leave it usable with its fields
    // intact.
    test::waitForTask(scheduled.save());
    // The deletion is not awaited by save(); without this the last logged call could still be the
    // creation.
    settle();
    EXPECT_EQ(jobs.calls.last(), QStringLiteral("delete j2"));
    EXPECT_EQ(scheduled.shownError(), QStringLiteral("You've hit the per-account helper limit."));
    // Neither of the two failed saves may be reported as a created skill.
    EXPECT_TRUE(jobs.events.isEmpty());

    // Without a text of the store: the form's own.
    store.failureText.reset();
    test::FakeSkillsStore silent;
    silent.succeeds = false;
    NewSkillFormModel::Dependencies quiet = deps();
    quiet.store = &silent;
    // This form has no schedule, so the store is the only thing that can fail.
    NewSkillFormModel plain(quiet, std::nullopt);
    fill(plain);
    test::waitForTask(plain.save());
    EXPECT_EQ(plain.localError(), QStringLiteral("Couldn't save this helper."));
}

TEST_F(NewSkillFormModelTest, EditingChangesTheFourTextsOnly)
{
    // Both dates lie three days back, so an updatedAt equal to the clock's time later on can only
    // come from the save.
    const Skill original{QStringLiteral("s1"),
                         QStringLiteral("digest"),
                         QStringLiteral("d"),
                         QStringLiteral("i"),
                         {QStringLiteral("weekly"), QStringLiteral("cron_job:j1")},
                         4,
                         std::nullopt,
                         clock.now().addDays(-3),
                         clock.now().addDays(-3),
                         QStringLiteral("sess")};
    NewSkillFormModel form(deps(), original);
    // The schedule link is no trigger a person types: the field shows the phrases, the link stays.
    EXPECT_EQ(form.triggersDraft, QStringLiteral("weekly"));
    form.scheduleOn = true; // not offered when editing, and never acted on
    QList<Skill> saved;
    QObject::connect(&form, &NewSkillFormModel::saved, [&](const Skill &s) { saved.append(s); });
    test::waitForTask(form.save());
    EXPECT_TRUE(jobs.calls.isEmpty());
    ASSERT_EQ(store.updated.size(), 1);
    EXPECT_EQ(store.updated[0].first, QStringLiteral("s1"));
    // The link is put back behind the typed phrases; sending only the visible field would cut the
    // skill off from its job.
    EXPECT_EQ(store.updated[0].second.value(QStringLiteral("triggers")).toStringList(),
              (QStringList{"weekly", "cron_job:j1"}));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].useCount, 4);
    EXPECT_EQ(saved[0].updatedAt, clock.now());
    // One trigger is counted, the phrase "weekly"; the link again stays out of the count.
    EXPECT_EQ(jobs.events,
              (QList<QVariantMap>{{{"event", "skill_updated"}, {"is_scheduled", true}, {"trigger_count", 1}}}));

    store.succeeds = false;
    test::waitForTask(form.save());
    // A failed edit has its own wording, different from that of a failed creation.
    EXPECT_EQ(form.localError(), QStringLiteral("Couldn't save changes."));
}

TEST_F(NewSkillFormModelTest, AFailedScheduleIsWordedNotQuoted)
{
    CronJobsClient cronJobs(QStringLiteral("http://127.0.0.1:1"));
    // Only the error wording of the live dependencies is exercised; no job is created, so the
    // client never has to reach a server.
    const NewSkillFormModel::Dependencies live = NewSkillFormModel::live(cronJobs, store);
    // The details "down" and "missing job_id" go into the errors and must not turn up in the
    // texts.
    const std::pair<CronJobsClientError, QString> rows[] = {
        {CronJobsClientError::http(500, QStringLiteral("down")),
         QStringLiteral("Couldn't create the schedule. The server had a problem — try again in a moment.")},
        {CronJobsClientError::decode(QStringLiteral("missing job_id")),
         QStringLiteral("Couldn't create the schedule. The server gave an answer Ondi couldn't read — try again.")},
    };
    for (const auto &[error, text] : rows)
        EXPECT_EQ(live.jobErrorText(std::make_exception_ptr(error)), text) << error.description().toStdString();
    // An exception of another kind yields no text, which is the case where the form uses its
    // fallback sentence.
    EXPECT_EQ(live.jobErrorText(std::make_exception_ptr(std::runtime_error("odd"))), std::nullopt);
}

TEST_F(NewSkillFormModelTest, AnEditedScheduledSkillShowsItsScheduleInWords)
{
    struct Row
    {
        const char *name;
        QStringList triggers;
        QString draft;
        std::optional<QString> schedule;
    };
    // A link is recognised by the exact prefix "cron_job:". "Cron_job:j1" is therefore an ordinary
    // phrase: it appears in the field and gives no schedule text. With two links, only j1 decides
    // the text.
    const Row rows[] = {
        {"a known job", {"weekly", "cron_job:j1"}, "weekly", QStringLiteral("Every weekday at 9:00 AM (Tokyo time)")},
        {"a job not loaded", {"cron_job:j2", "digest"}, "digest", QStringLiteral("Runs on its own schedule.")},
        {"two links: the first names the job",
         {"cron_job:j1", "cron_job:j2"},
         "",
         QStringLiteral("Every weekday at 9:00 AM (Tokyo time)")},
        {"on call", {"weekly", "Cron_job:j1"}, "weekly, Cron_job:j1", std::nullopt},
    };
    NewSkillFormModel::Dependencies known = deps();
    // Only j1 is known. Its expression 0 9 * * 1-5 in Asia/Tokyo becomes "Every weekday at 9:00 AM
    // (Tokyo time)"; any other id gives the general sentence.
    known.loadedJob = [](const QString &jobId) -> std::optional<CronJob> {
        if (jobId != QLatin1String("j1"))
            return std::nullopt;
        CronJob job;
        job.cronExpr = QStringLiteral("0 9 * * 1-5");
        job.timezone = QStringLiteral("Asia/Tokyo");
        return job;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Skill skill{QStringLiteral("s1"), QStringLiteral("digest"),
                          QStringLiteral("d"),  QStringLiteral("i"),
                          row.triggers,         0,
                          std::nullopt,         clock.now(),
                          clock.now(),          std::nullopt};
        NewSkillFormModel form(known, skill);
        EXPECT_EQ(form.triggersDraft, row.draft);
        EXPECT_EQ(form.scheduleText(), row.schedule);
        // The person's edits land beside the links, which keep their order.
        form.triggersDraft = QStringLiteral("new");
        // The store is shared by all rows, so the previous row's update has to go before the size
        // is checked.
        store.updated.clear();
        test::waitForTask(form.save());
        ASSERT_EQ(store.updated.size(), 1);
        // The edited phrase comes first and the links follow in their old order. For
        // {"cron_job:j2", "digest"} that gives new, cron_job:j2; for the on-call row just new,
        // since its capitalised entry was a phrase and is replaced.
        QStringList expected{QStringLiteral("new")};
        for (const QString &trigger : row.triggers) {
            if (trigger.startsWith(QLatin1String("cron_job:")))
                expected.append(trigger);
        }
        EXPECT_EQ(store.updated[0].second.value(QStringLiteral("triggers")).toStringList(), expected);
    }
}

} // namespace
} // namespace quillstead
