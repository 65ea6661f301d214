/*
 * Tests the store of saved skills over a real client and a development backend, with a fake in
 * place of the scheduled jobs. Records seeded in the backend become visible only after a refresh,
 * while create, update and remove change the published list directly. Some work runs on after a
 * call returns, so tests settle it before reading requests or errors. Starter items are on through
 * a "suggestion:" trigger with their id, except the daily catch-up, which is on through its job.
 */
#include "app/Services/Skills/SavedSkillsStore.h"
#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Actions/Skills/SkillsBackendClient.h"
#include "core/Services/Async/Async.h"
#include "tests/support/FakeScheduledJobs.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/IntegrationRoutes.h"
#include "tools/devbackend/SkillsRoutes.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using devbackend::ScriptedAnswer;

using test::FakeScheduledJobs;

// A starter entry.
class Item final : public EnableableSkill
{
public:
    // The store finds an item's skill by this id, so the other texts can repeat it or stay empty.
    explicit Item(QString id)
        : m_id(std::move(id))
    {
    }
    QString id() const override { return m_id; }
    QString title() const override { return m_id; }
    QString description() const override { return {}; }
    QString instructions() const override { return {}; }
    std::optional<QString> defaultCron() const override { return std::nullopt; }
    std::optional<QString> cronPrompt() const override { return std::nullopt; }

private:
    QString m_id;
};

// Sets just the fields that decide which job is the catch-up and whether it is on; the rest keep
// their defaults.
CronJob job(const char *id, bool enabled, bool featured, std::optional<QString> runKind)
{
    CronJob job;
    job.id = QLatin1String(id);
    job.enabled = enabled;
    job.featured = featured;
    job.runKind = std::move(runKind);
    return job;
}

class SavedSkillsStoreTest : public ::testing::Test
{
protected:
    // The client needs the URL of a running backend and the store needs the client, so both are
    // built here, in this order, instead of as plain members.
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        client.emplace(backend.baseUrl());
        store.emplace(scheduled.storeDependencies(*client, clock));
    }
    // Runs while the client and backend still exist; a refresh or touch left over would otherwise
    // outlive them.
    void TearDown() override { settle(); }

    // Lets the background refreshes and touches finish.
    void settle() { test::settleDetachedTasks(); }

    // Changes the backend only. Seeding an id that is already there adds a second record, which
    // the removal test relies on.
    void seed(const char *id, const char *name, QJsonArray triggers = {})
    {
        devbackend::seedSkillRecord(
            backend, "id-1",
            QJsonObject{{QStringLiteral("id"), QLatin1String(id)},
                        {QStringLiteral("name"), QLatin1String(name)},
                        {QStringLiteral("description"), QStringLiteral("d")},
                        {QStringLiteral("instructions"), QStringLiteral("i")},
                        {QStringLiteral("triggers"), triggers},
                        {QStringLiteral("created_at"), QStringLiteral("2026-05-04T09:00:00.000Z")},
                        {QStringLiteral("updated_at"), QStringLiteral("2026-05-04T09:00:00.000Z")}});
    }
    QStringList ids() const
    {
        QStringList ids;
        for (const Skill &skill : store->skills())
            ids.append(skill.id);
        return ids;
    }
    std::vector<std::string> targets() { return devbackend::skillsTargets(backend); }

    devbackend::DevBackend backend;
    test::ScopedTokenProvider tokens;
    test::ManualClock clock;
    FakeScheduledJobs scheduled;
    std::optional<SkillsBackendClient> client;
    // Declared after the client, scheduled jobs, clock and backend it works with, so it is
    // destroyed before them.
    std::optional<SavedSkillsStore> store;
};

TEST_F(SavedSkillsStoreTest, RefreshPublishesTheListAndKeepsItOnFailure)
{
    seed("a", "alpha");
    seed("b", "beta");
    test::waitForTask(store->refresh());
    EXPECT_EQ(ids(), (QStringList{"a", "b"}));
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(store->lastError(), std::nullopt);

    // Only the next list request gets this answer; the refresh after it succeeds again, which
    // shows that a success clears the error.
    devbackend::scriptSkillsAnswers(backend, "GET /chat/skills", {{500, "oops"}});
    test::waitForTask(store->refresh());
    EXPECT_EQ(ids(), (QStringList{"a", "b"}));
    EXPECT_EQ(store->lastError(), QStringLiteral("The server had a problem — try again in a moment."));
    EXPECT_FALSE(store->isLoading());

    test::waitForTask(store->refresh());
    EXPECT_EQ(store->lastError(), std::nullopt);

    // Not configured: nothing changes.
    SkillsBackendClient unconfigured{QString()};
    SavedSkillsStore idle({.client = &unconfigured, .scheduled = &scheduled, .clock = &clock});
    // The capture has to begin before the refresh, or the message would be missed.
    test::LogCapture logs("com.quillstead.skills-store");
    test::waitForTask(idle.refresh());
    EXPECT_FALSE(idle.isLoading());
    EXPECT_TRUE(idle.skills().isEmpty());
    EXPECT_EQ(logs.messages(),
              QStringList{QStringLiteral("refresh: not configured (no CHAT_API_BASE_URL) — skipping")});
}

TEST_F(SavedSkillsStoreTest, CreateUpdateRemoveAndTheirErrors)
{
    const Skill made
        = Skill{QStringLiteral("n1"), QStringLiteral("new"), QStringLiteral("d"), QStringLiteral("i"), {}, 0,
                std::nullopt,         clock.now(),           clock.now(),         std::nullopt};
    EXPECT_TRUE(test::waitForTask(store->create(made)));
    EXPECT_EQ(ids(), QStringList{"n1"}); // published before create returned

    // Answers are used up in order: the first create gets 409, shown as the helper limit, the
    // second gets 500, shown as a server problem.
    devbackend::scriptSkillsAnswers(backend, "POST /chat/skills", {{409, "{}"}, {500, "oops"}});
    EXPECT_FALSE(test::waitForTask(store->create(made)));
    EXPECT_EQ(store->lastError(), QStringLiteral("You've hit the per-account helper limit."));
    EXPECT_FALSE(test::waitForTask(store->create(made)));
    EXPECT_EQ(store->lastError(), QStringLiteral("The server had a problem — try again in a moment."));

    // Moves the clock past the creation time, so updatedAt shows whether the update stamped the
    // skill.
    clock.setNow(clock.now().addSecs(60));
    // The trigger list mixes a text with a number. It is sent to the backend unchanged, but the
    // local skill keeps its empty list while the name, which is valid, is applied.
    const QVariantMap fields{{QStringLiteral("name"), QStringLiteral("renamed")},
                             {QStringLiteral("triggers"), QVariantList{QStringLiteral("x"), 3}},
                             {QStringLiteral("extra"), true}};
    EXPECT_TRUE(test::waitForTask(store->update(QStringLiteral("n1"), fields)));
    ASSERT_EQ(store->skills().size(), 1);
    EXPECT_EQ(store->skills()[0].name, QStringLiteral("renamed"));
    EXPECT_TRUE(store->skills()[0].triggers.isEmpty()); // not all texts: not applied locally
    EXPECT_EQ(store->skills()[0].updatedAt, clock.now());
    // Kept in a local variable because begin() and end() must come from the same container, and
    // patch points into it afterwards.
    const auto sent = backend.requests();
    const auto patch = std::find_if(sent.begin(), sent.end(), [](const auto &r) { return r.method == "PATCH"; });
    ASSERT_NE(patch, sent.end());
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(patch->body)).object().value(u"triggers"),
              QJsonArray({QStringLiteral("x"), 3}));
    settle();
    EXPECT_EQ(store->lastError(), std::nullopt); // the background refresh succeeded

    // An unknown id: the backend's 404 is the error; nothing else changes.
    EXPECT_FALSE(test::waitForTask(store->update(QStringLiteral("ghost"), fields)));
    EXPECT_EQ(store->lastError(), QStringLiteral("The server couldn't find it — it may have been deleted."));

    // An id the backend accepts but the list lacks still returns true and refreshes.
    devbackend::scriptSkillsAnswers(backend, "PATCH /chat/skills/{id}", {{200, "{}"}});
    const std::size_t before = targets().size();
    EXPECT_TRUE(test::waitForTask(store->update(QStringLiteral("ghost"), fields)));
    settle();
    // The two additional requests are the PATCH and the list refresh that follows it in the
    // background, hence the settle before counting.
    EXPECT_EQ(targets().size(), before + 2);
    EXPECT_EQ(targets().back(), "/chat/skills");

    // The backend already has n1 from the create above, so the refreshed list now holds the id
    // twice.
    seed("n1", "twin");
    test::waitForTask(store->refresh());
    EXPECT_EQ(ids(), (QStringList{"n1", "n1"}));
    // The first removal fails and must leave both entries alone; the second succeeds and takes
    // both, since entries are dropped by id.
    devbackend::scriptSkillsAnswers(backend, "DELETE /chat/skills/{id}", {{500, "no"}, {200, "{}"}});
    EXPECT_FALSE(test::waitForTask(store->remove(QStringLiteral("n1"))));
    EXPECT_EQ(ids(), (QStringList{"n1", "n1"}));
    EXPECT_TRUE(test::waitForTask(store->remove(QStringLiteral("n1"))));
    EXPECT_TRUE(ids().isEmpty());
}

TEST_F(SavedSkillsStoreTest, TouchFindsTheFirstExactName)
{
    // Three names, two of them equal: "report" must reach b, the earlier one in the list, and
    // never c. Names are compared with case and blanks intact, so "REPORT" and " report" touch
    // nothing.
    seed("a", "Report");
    seed("b", "report");
    seed("c", "report");
    test::waitForTask(store->refresh());
    backend.clearRequests();
    const struct
    {
        const char *name;
        std::vector<std::string> touched;
    } rows[] = {
        {"REPORT", {}},  {" report", {}}, {"report", {"/chat/skills/b/touch"}}, {"Report", {"/chat/skills/a/touch"}},
        {"missing", {}},
    };
    for (const auto &row : rows) {
        backend.clearRequests();
        store->touch(QString::fromUtf8(row.name));
        // touch() gives nothing to wait for, so its request is only certain to be recorded once
        // detached tasks are done.
        settle();
        std::vector<std::string> touched;
        // Every request is collected, not just touches, so a name without a match must cause no
        // traffic at all.
        for (const auto &request : backend.requests())
            touched.push_back(request.path);
        EXPECT_EQ(touched, row.touched) << row.name;
    }
}

TEST_F(SavedSkillsStoreTest, StarterItemsAreOnByTheirMarkerAndTurnOffJobFirst)
{
    // The marker has to equal "suggestion:" plus the id exactly. s2 has a trailing blank in its
    // marker, so digest resolves to s3 although s2 comes earlier and bears the same name.
    seed("s1", "zero", QJsonArray{QStringLiteral("suggestion:inbox-zero")});
    seed("s2", "digest", QJsonArray{QStringLiteral("suggestion:digest "), QStringLiteral("x")});
    seed("s3", "digest",
         QJsonArray{QStringLiteral("cron_job:j1"), QStringLiteral("suggestion:digest"), QStringLiteral("cron_job:j2")});
    test::waitForTask(store->refresh());

    EXPECT_TRUE(store->isEnabled(Item(QStringLiteral("digest"))));
    EXPECT_EQ(store->enabledSkill(Item(QStringLiteral("digest")))->id, QStringLiteral("s3"));
    EXPECT_FALSE(store->isEnabled(Item(QStringLiteral("other"))));

    backend.clearRequests();
    // Turning off an item that is not on counts as success and reaches neither the backend nor the
    // jobs.
    EXPECT_TRUE(test::waitForTask(store->disable(Item(QStringLiteral("other")))));
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_TRUE(scheduled.calls.isEmpty());

    EXPECT_TRUE(test::waitForTask(store->disable(Item(QStringLiteral("digest")))));
    // s3 carries two job links; the deletion is asked for the first one, j1, and then the skill
    // itself goes.
    EXPECT_EQ(scheduled.calls, QStringList{QStringLiteral("deleteJob j1")});
    EXPECT_EQ(ids(), (QStringList{"s1", "s2"}));
    EXPECT_FALSE(store->isEnabled(Item(QStringLiteral("digest"))));
}

// A job that could not be deleted keeps running: its skill stays, so the user can turn it off again.
// What the helpers screen shows is a sentence; the client's own text and the server's answer go to the log.
TEST_F(SavedSkillsStoreTest, AJobThatCouldNotBeDeletedKeepsItsSkillAndSaysWhyInWords)
{
    CronJobsClient cronJobs(backend.baseUrl());
    SavedSkillsStore::Dependencies live = scheduled.storeDependencies(*client, clock);
    // Replaces the fake's deletion with the live one, so that a real HTTP failure passes through
    // the wording and logging code.
    live.deleteJob = [jobs = &cronJobs](QString jobId) { return SavedSkillsStore::deleteJobLogged(jobs, jobId); };
    // Replaces the fixture's store, which is why the refresh comes afterwards: the new one starts
    // with an empty list.
    store.emplace(std::move(live));
    seed("s3", "digest", QJsonArray{QStringLiteral("cron_job:j1"), QStringLiteral("suggestion:digest")});
    test::waitForTask(store->refresh());
    devbackend::scriptIntegrationAnswers(backend, "POST", "/v1/internal/cron-job", {{500, "boom"}});
    // Drops the refresh request, leaving only what disable() sends to be compared.
    backend.clearRequests();
    test::LogCapture logs("com.quillstead.skills-store");

    EXPECT_FALSE(test::waitForTask(store->disable(Item(QStringLiteral("digest")))));
    std::vector<std::string> sent;
    for (const auto &request : backend.requests())
        sent.push_back(request.method + ' ' + request.path);
    EXPECT_EQ(sent, std::vector<std::string>{"POST /v1/internal/cron-job"}); // the skill was not deleted
    EXPECT_EQ(ids(), QStringList{"s3"});
    EXPECT_TRUE(store->isEnabled(Item(QStringLiteral("digest"))));
    // The message joins what failed with the reason, so the status and the body "boom" stay out of
    // it.
    EXPECT_EQ(store->lastError(),
              QStringLiteral("Couldn't turn off this helper. The server had a problem — try again in a moment."));
    EXPECT_TRUE(logs.messages().join(u'\n').contains(QStringLiteral("HTTP 500: boom")));
}

// Whatever failed, the user reads why and what to do, never a transport's or a client's own text.
TEST_F(SavedSkillsStoreTest, AListThatGotNoAnswerSaysSoInWords)
{
    SkillsBackendClient unreachable(QStringLiteral("http://127.0.0.1:1"));
    SavedSkillsStore offline({.client = &unreachable, .scheduled = &scheduled, .clock = &clock});
    // The request fails without any HTTP status, a different path from the 500 answers above.
    test::waitForTask(offline.refresh());
    EXPECT_EQ(offline.lastError(), QStringLiteral("Couldn't reach the server — check your connection and try again."));
}

TEST_F(SavedSkillsStoreTest, TheDailyCatchupItemIsTheCatchupJob)
{
    const Item inboxZero(QStringLiteral("inbox-zero"));
    // Not on through a marked skill: only the job counts.
    seed("s1", "zero", QJsonArray{QStringLiteral("suggestion:inbox-zero")});
    test::waitForTask(store->refresh());
    EXPECT_FALSE(store->isEnabled(inboxZero));

    // A job with run kind "catchup" is chosen first, else the first featured one, and only then
    // does its enabled flag count. In the first row c is on although f, featured and off, comes
    // earlier. In the second f is chosen and is off, so g being on does not matter.
    const struct
    {
        const char *name;
        QList<CronJob> jobs;
        bool on;
    } rows[] = {
        {"run kind wins over featured",
         {job("f", false, true, {}), job("c", true, false, QStringLiteral("catchup"))},
         true},
        {"first featured without run kind",
         {job("x", true, false, {}), job("f", false, true, {}), job("g", true, true, {})},
         false},
        {"none", {job("x", true, false, QStringLiteral("digest"))}, false},
    };
    for (const auto &row : rows) {
        scheduled.current = row.jobs;
        EXPECT_EQ(store->isEnabled(inboxZero), row.on) << row.name;
    }

    scheduled.current = {job("x", true, false, {}), job("c", true, false, QStringLiteral("catchup"))};
    EXPECT_TRUE(test::waitForTask(store->disable(inboxZero)));
    // The catch-up job is switched off and kept, unlike the job of an ordinary starter item, which
    // is deleted.
    EXPECT_EQ(scheduled.calls, QStringList{QStringLiteral("setEnabled c off")});
    EXPECT_EQ(ids(), QStringList{"s1"}); // no skill deleted

    scheduled.calls.clear();
    scheduled.current.clear();
    // One list for each refresh. With no job known, disable() refreshes, seeds and refreshes
    // again; both lists are empty here, so it gives up with an error.
    scheduled.afterRefresh = {{}, {}};
    EXPECT_FALSE(test::waitForTask(store->disable(inboxZero)));
    EXPECT_EQ(scheduled.calls, (QStringList{"refresh", "seed", "refresh"}));
    EXPECT_EQ(store->lastError(), QStringLiteral("Daily Catchup hasn't been provisioned yet."));

    scheduled.calls.clear();
    // Now the job appears in the second list, after the seeding, and the same call goes on to
    // switch it off.
    scheduled.afterRefresh = {{}, {job("c", true, false, QStringLiteral("catchup"))}};
    EXPECT_TRUE(test::waitForTask(store->disable(inboxZero)));
    EXPECT_EQ(scheduled.calls, (QStringList{"refresh", "seed", "refresh", "setEnabled c off"}));
}

TEST_F(SavedSkillsStoreTest, ResetEmptiesAndDropsAnswersBegunBefore)
{
    seed("a", "alpha");
    test::waitForTask(store->refresh());
    // A failure is scripted so that a late answer would leave a visible trace in lastError.
    devbackend::scriptSkillsAnswers(backend, "GET /chat/skills", {{500, "late"}});
    bool done = false;
    // Started but not awaited, so that reset() comes while the refresh is still under way.
    auto running = test::markDone(store->refresh(), done);
    store->reset();
    // Runs the event loop until the overtaken refresh has ended. Checking sooner would prove
    // nothing, as its answer might not have arrived yet.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(store->skills().isEmpty());
    EXPECT_EQ(store->lastError(), std::nullopt);
    EXPECT_FALSE(store->isLoading());
}

} // namespace
} // namespace quillstead
