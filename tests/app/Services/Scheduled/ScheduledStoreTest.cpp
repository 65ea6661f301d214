/*
 * Tests a store of scheduled jobs against a scripted backend that answers POST requests on a
 * single path. A test queues the backend's answers, waits for a store call to finish, then
 * compares the list, the last error and the requests sent. The jobs are built by one helper and
 * turned into the backend's JSON by another, so the same values serve as input and as expectation.
 * Two rules run through the cases: a failed call leaves the list as it was, and the list changes
 * after the server has accepted. The last case checks which objects the process-wide lookups
 * return once the application's own holder exists.
 */
#include "app/Services/Scheduled/ScheduledStore.h"

#include "app/Actions/LiveScheduledJobs.h"
#include "core/Services/Account/AccountScope.h"
#include "tests/core/Actions/Appliers/AppliersFixture.h"
#include "tests/support/LogCapture.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace quillstead;

namespace {

// Name and session follow from the id, so job("a", ...) has the name "a" and the session "s-a".
// Tests rely on this: a refused rename is recognised by the name still being equal to the id. The
// creation time is kept as the given text and is not checked to be a date.
CronJob job(const char *id, bool featured, const char *createdAt, bool enabled = true)
{
    CronJob made;
    made.id = QString::fromLatin1(id);
    made.name = made.id;
    made.cronExpr = QStringLiteral("0 8 * * *");
    made.timezone = QStringLiteral("Europe/Berlin");
    made.prompt = QStringLiteral("Do it");
    made.sessionId = QStringLiteral("s-") + made.id;
    made.createdAt = QString::fromLatin1(createdAt);
    made.featured = featured;
    made.enabled = enabled;
    return made;
}

QStringList idsOf(const QList<CronJob> &jobs)
{
    QStringList ids;
    for (const CronJob &each : jobs)
        ids.append(each.id);
    return ids;
}

// Rows are written in the order of the given list, which makes that order the server order the
// store receives. The fields go out under the backend's snake_case keys, and an empty list still
// yields an object with an empty "jobs" array, which counts as a good answer.
std::string listAnswer(const QList<CronJob> &jobs)
{
    QJsonArray rows;
    for (const CronJob &each : jobs) {
        rows.append(QJsonObject{{QStringLiteral("job_id"), each.id},
                                {QStringLiteral("name"), each.name},
                                {QStringLiteral("cron_expr"), each.cronExpr},
                                {QStringLiteral("timezone"), each.timezone},
                                {QStringLiteral("prompt"), each.prompt},
                                {QStringLiteral("enabled"), each.enabled},
                                {QStringLiteral("session_id"), each.sessionId},
                                {QStringLiteral("created_at"), each.createdAt},
                                {QStringLiteral("featured"), each.featured}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("jobs"), rows}}).toJson(QJsonDocument::Compact).toStdString();
}

struct SortRow
{
    // Becomes the suffix of the generated test name, so it must be unique among the rows and hold
    // just letters, digits or underscores, as GoogleTest demands.
    const char *name;
    QList<CronJob> server;
    QStringList expected;
};

class ScheduledStoreSortTest : public ::testing::TestWithParam<SortRow>
{
};

TEST_P(ScheduledStoreSortTest, FeaturedFirstThenNewestWithTiesInServerOrder)
{
    EXPECT_EQ(idsOf(ScheduledStore::sorted(GetParam().server)), GetParam().expected);
}

// In the first row the two featured jobs lead although ordinaryNew (2026-02-01) is newer than
// featuredOld (2026-01-02): the date orders jobs within a group, not across groups. In the second,
// "b" and "a" share one date and stay in the order b, a, which an unstable sort or a tie-break on
// the id would not guarantee.
INSTANTIATE_TEST_SUITE_P(
    Rows, ScheduledStoreSortTest,
    ::testing::Values(SortRow{"featuredThenNewest",
                              {job("ordinaryOld", false, "2026-01-01"), job("featuredOld", true, "2026-01-02"),
                               job("ordinaryNew", false, "2026-02-01"), job("featuredNew", true, "2026-02-02")},
                              {"featuredNew", "featuredOld", "ordinaryNew", "ordinaryOld"}},
                      SortRow{
                          "tiesKeepServerOrder",
                          {job("b", false, "2026-01-01"), job("a", false, "2026-01-01"), job("c", true, "2026-01-01")},
                          {"c", "b", "a"}},
                      // Text comparison, not dates: a longer text with the same prefix sorts after.
                      SortRow{"createdAtComparedAsText",
                              {job("short", false, "2026-01-01"), job("long", false, "2026-01-01T00:00:00Z")},
                              {"long", "short"}},
                      SortRow{"empty", {}, {}}),
    [](const ::testing::TestParamInfo<SortRow> &info) { return std::string(info.param.name); });

class ScheduledStoreTest : public test::AppliersFixture
{
protected:
    // Queues one answer for one request. Answers are used up in the order they were scripted, so a
    // call that sends two requests needs two of them queued beforehand.
    void answerList(const QList<CronJob> &jobs) { script("POST", path, {{200, listAnswer(jobs)}}); }
    void refuseNext(int status = 500, std::string body = "boom") { script("POST", path, {{status, std::move(body)}}); }
    // The actions the store sent, in order.
    QStringList actions() const
    {
        QStringList sent;
        for (const auto &request : seen(path))
            sent.append(jsonOf(request.body).value(QStringLiteral("action")).toString());
        return sent;
    }
    // The size check catches a job that was dropped while the answer was read, before a test
    // builds on the list. ASSERT_EQ needs a function returning void, and when it fails it leaves
    // this helper, not the calling test.
    void load(const QList<CronJob> &jobs)
    {
        answerList(jobs);
        test::waitForTask(store.refresh());
        ASSERT_EQ(store.jobs().size(), jobs.size());
    }

    const std::string path = "/v1/internal/cron-job";
    // The order of these members matters: the store is built from the client, so the client must
    // be declared first, and it is then also destroyed after the store.
    CronJobsClient client{base()};
    ScheduledStore store{client};
};

TEST_F(ScheduledStoreTest, RefreshPublishesTheSortedListAndAFailureKeepsIt)
{
    answerList({});
    test::waitForTask(store.refresh());
    EXPECT_TRUE(store.jobs().isEmpty());
    EXPECT_FALSE(store.lastError());

    // "daily" comes first despite being a year older because it is featured, and the active count
    // is 1 because "old" is disabled.
    load({job("old", false, "2026-01-01", false), job("daily", true, "2025-01-01")});
    EXPECT_EQ(idsOf(store.jobs()), (QStringList{"daily", "old"}));
    EXPECT_EQ(store.activeCount(), 1);

    refuseNext(500, "<html>down</html>");
    // Created after the successful refreshes and before the failing one, so that the failure's
    // message falls within the capture.
    test::LogCapture log("com.quillstead.scheduled-store");
    test::waitForTask(store.refresh());
    EXPECT_EQ(idsOf(store.jobs()), (QStringList{"daily", "old"}));
    EXPECT_EQ(store.lastError(), QStringLiteral("The server had a problem — try again in a moment."));
    EXPECT_TRUE(log.messages().join(u'\n').contains(QStringLiteral("HTTP 500: <html>down</html>")))
        << "the server's answer stays in the log";
    EXPECT_FALSE(store.isLoading());

    // Only a successful refresh clears the error.
    answerList({job("daily", true, "2025-01-01")});
    test::waitForTask(store.refresh());
    EXPECT_FALSE(store.lastError());
}

// Status 200 and valid JSON are not enough: without a "jobs" key the answer is an error, not an
// empty list. Otherwise such an answer would wipe the jobs on display.
TEST_F(ScheduledStoreTest, AnAnswerWithoutJobsIsAFailureThatKeepsTheList)
{
    load({job("a", false, "2026-01-01")});
    script("POST", path, {{200, "{\"items\": []}"}});
    test::waitForTask(store.refresh());
    EXPECT_EQ(idsOf(store.jobs()), QStringList{"a"});
    EXPECT_EQ(store.lastError(), QStringLiteral("The server gave an answer Ondi couldn't read — try again."));
}

// A list of a job that lacks `key`, then a sound one.
std::string withoutKey(const CronJob &bad, const char *key)
{
    // Starts from a complete answer and takes one key out, so the missing key is the sole reason
    // for the row to be rejected.
    QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(listAnswer({bad}))).object();
    QJsonArray rows = answer.value(QStringLiteral("jobs")).toArray();
    QJsonObject row = rows.first().toObject();
    row.remove(QLatin1String(key));
    // The sound row stands after the bad one, which shows that reading goes on past a rejected
    // row.
    const QJsonArray kept{
        row,
        QJsonDocument::fromJson(QByteArray::fromStdString(listAnswer({job("kept", false, "2026-01-01")})))
            .object()
            .value(QStringLiteral("jobs"))
            .toArray()
            .first()};
    return QJsonDocument(QJsonObject{{QStringLiteral("jobs"), kept}}).toJson(QJsonDocument::Compact).toStdString();
}

TEST_F(ScheduledStoreTest, TheBackendsBadAnswersKeepTheListOrSkipOnlyTheBadJob)
{
    const std::string html = "<html>" + std::string(2000, 'x') + "</html>";
    // No error together with the id "kept" means the answer was accepted minus its bad job; an
    // error together with "a" means the earlier list survived.
    const struct
    {
        const char *name;
        std::vector<devbackend::ScriptedAnswer> answers;
        std::optional<QString> error;
        QStringList ids;
    } rows[] = {
        // The test's token cannot be refreshed, so the first refusal ends the call.
        {"refused", {{401, "{}"}}, QStringLiteral("You're signed out — sign in again to continue."), {"a"}},
        {"a long page of HTML",
         {{500, html}},
         QStringLiteral("The server had a problem — try again in a moment."),
         {"a"}},
        {"an array", {{200, "[]"}}, QStringLiteral("The server gave an answer Ondi couldn't read — try again."), {"a"}},
        {"no jobs",
         {{200, "{\"ok\": true}"}},
         QStringLiteral("The server gave an answer Ondi couldn't read — try again."),
         {"a"}},
        {"a job without its session",
         {{200, withoutKey(job("bad", false, "2026-02-01"), "session_id")}},
         std::nullopt,
         {"kept"}},
        {"a job without its id",
         {{200, withoutKey(job("bad", false, "2026-02-01"), "job_id")}},
         std::nullopt,
         {"kept"}},
    };
    for (const auto &row : rows) {
        // A new store for each row keeps an error or a list from one row out of the next. It first
        // loads "a", so that a kept list can be told from a replaced one.
        ScheduledStore fresh{client};
        answerList({job("a", false, "2026-01-01")});
        test::waitForTask(fresh.refresh());
        script("POST", path, row.answers);
        test::waitForTask(fresh.refresh());
        EXPECT_EQ(fresh.lastError(), row.error) << row.name;
        EXPECT_EQ(idsOf(fresh.jobs()), row.ids) << row.name;
        EXPECT_FALSE(fresh.isLoading()) << row.name;
    }
}

TEST_F(ScheduledStoreTest, LoadingIsTrueOnlyWhileARefreshRuns)
{
    answerList({});
    QList<bool> seenLoading;
    // Records the loading state at each change signal. The first must already read true and the
    // last false, so the flag has to be set before the signal that announces it; signals in
    // between are left open.
    QObject::connect(&store, &ScheduledStore::changed, [&] { seenLoading.append(store.isLoading()); });
    test::waitForTask(store.refresh());
    ASSERT_FALSE(seenLoading.isEmpty());
    EXPECT_TRUE(seenLoading.first());
    EXPECT_FALSE(seenLoading.last());
}

TEST_F(ScheduledStoreTest, SwitchChangesTheListOnlyAfterTheServerAccepted)
{
    load({job("a", false, "2026-01-01", true)});

    refuseNext();
    test::waitForTask(store.setEnabled(QStringLiteral("a"), false));
    EXPECT_TRUE(store.jobs().first().enabled);
    EXPECT_EQ(store.lastError(), QStringLiteral("The server had a problem — try again in a moment."));

    script("POST", path, {{200, "{\"ok\": true}"}});
    test::waitForTask(store.setEnabled(QStringLiteral("a"), false));
    EXPECT_FALSE(store.jobs().first().enabled);
    // A success does not clear an earlier failure.
    EXPECT_EQ(store.lastError(), QStringLiteral("The server had a problem — try again in a moment."));
    // The last request is the accepted one, as the refused attempt was sent before it.
    const QJsonObject sent = jsonOf(seen(path).back().body);
    EXPECT_EQ(sent.value(QStringLiteral("job_id")).toString(), QStringLiteral("a"));
    EXPECT_EQ(sent.value(QStringLiteral("enabled")), QJsonValue(false));
}

// The store does not look the id up in its own list before asking the server, and an accepted
// change for an id it lacks is no error.
TEST_F(ScheduledStoreTest, SwitchOfAnUnlistedJobStillAsksAndChangesNothing)
{
    load({job("a", false, "2026-01-01", true)});
    script("POST", path, {{200, "{\"ok\": true}"}});
    test::waitForTask(store.setEnabled(QStringLiteral("elsewhere"), false));
    EXPECT_EQ(actions().back(), QStringLiteral("update"));
    EXPECT_TRUE(store.jobs().first().enabled);
    EXPECT_FALSE(store.lastError());
}

TEST_F(ScheduledStoreTest, DeleteRemovesEveryCopyOfTheIdOnlyOnSuccess)
{
    // The dates descend so that sorting leaves the order a, dup, dup. The refused delete must keep
    // both copies, and the accepted one must remove both, not just the first match.
    load({job("a", false, "2026-01-03"), job("dup", false, "2026-01-02"), job("dup", false, "2026-01-01")});

    refuseNext(404, "{\"error\":\"job not found\"}");
    test::waitForTask(store.deleteJob(QStringLiteral("dup")));
    EXPECT_EQ(idsOf(store.jobs()), (QStringList{"a", "dup", "dup"}));
    EXPECT_EQ(store.lastError(), QStringLiteral("The server couldn't find it — it may have been deleted."));

    script("POST", path, {{200, "{\"ok\": true}"}});
    test::waitForTask(store.deleteJob(QStringLiteral("dup")));
    EXPECT_EQ(idsOf(store.jobs()), QStringList{"a"});
}

TEST_F(ScheduledStoreTest, EditSavesThenRefreshesAndAFailureDoesNotRefresh)
{
    load({job("a", false, "2026-01-01")});

    refuseNext();
    const bool refused = test::waitForTask(store.update(QStringLiteral("a"), QStringLiteral("New"), QStringLiteral("p"),
                                                        QStringLiteral("0 9 * * *"), QStringLiteral("UTC")));
    EXPECT_FALSE(refused);
    EXPECT_EQ(store.jobs().first().name, QStringLiteral("a"));
    EXPECT_EQ(actions(), (QStringList{"list", "update"}));

    // An id not listed still counts as saved and still refreshes.
    script("POST", path, {{200, "{\"ok\": true}"}});
    // Queued behind the update's answer because the update's own refresh will take it. The list
    // becoming "b" proves that this refresh ran.
    answerList({job("b", false, "2026-01-01")});
    const bool saved
        = test::waitForTask(store.update(QStringLiteral("gone"), QStringLiteral("New"), QStringLiteral("p"),
                                         QStringLiteral("0 9 * * *"), QStringLiteral("UTC")));
    EXPECT_TRUE(saved);
    EXPECT_EQ(actions(), (QStringList{"list", "update", "update", "list"}));
    EXPECT_EQ(idsOf(store.jobs()), QStringList{"b"});
    EXPECT_FALSE(store.lastError());
    // Index 2 is the accepted update: 0 is the load's list, 1 the refused update and 3 the refresh
    // that follows.
    const QJsonObject sent = jsonOf(seen(path)[2].body);
    EXPECT_EQ(sent.value(QStringLiteral("name")).toString(), QStringLiteral("New"));
    EXPECT_EQ(sent.value(QStringLiteral("cron_expr")).toString(), QStringLiteral("0 9 * * *"));
    EXPECT_EQ(sent.value(QStringLiteral("timezone")).toString(), QStringLiteral("UTC"));
}

TEST_F(ScheduledStoreTest, ResetRefreshesOnlyWhenAccepted)
{
    load({job("a", false, "2026-01-01")});
    refuseNext(400, "{\"error\":\"not a managed default\"}");
    const bool refused = test::waitForTask(store.reset(QStringLiteral("a"), QStringLiteral("Europe/Berlin")));
    EXPECT_FALSE(refused);
    EXPECT_EQ(actions(), (QStringList{"list", "reset"}));

    script("POST", path, {{200, "{\"ok\": true}"}});
    // The refresh after the accepted reset uses this second answer; the refused reset above had
    // none queued because it must not send a list request.
    answerList({job("a", true, "2026-01-01")});
    const bool restored = test::waitForTask(store.reset(QStringLiteral("a"), QStringLiteral("Europe/Berlin")));
    EXPECT_TRUE(restored);
    EXPECT_EQ(actions(), (QStringList{"list", "reset", "reset", "list"}));
    EXPECT_EQ(jsonOf(seen(path)[2].body).value(QStringLiteral("timezone")).toString(), QStringLiteral("Europe/Berlin"));
    EXPECT_FALSE(store.lastError());
}

TEST_F(ScheduledStoreTest, RunNowReportsAcceptanceAndKeepsAnEarlierError)
{
    load({job("a", false, "2026-01-01")});
    refuseNext();
    EXPECT_FALSE(test::waitForTask(store.runNow(QStringLiteral("a"))));
    script("POST", path, {{200, "{\"ok\": true}"}});
    EXPECT_TRUE(test::waitForTask(store.runNow(QStringLiteral("a"))));
    EXPECT_EQ(store.lastError(), QStringLiteral("The server had a problem — try again in a moment."));
}

TEST_F(ScheduledStoreTest, ClearingDropsTheListAndAnAnswerToARefreshBegunBefore)
{
    load({job("a", false, "2026-01-01")});
    answerList({job("late", false, "2026-01-01")});
    // A QCoro task starts running when it is called, so the refresh is already under way when
    // clear() comes.
    QCoro::Task<void> running = store.refresh();
    store.clear();
    // Waiting lets the overtaken refresh finish before the checks. Without it the list would be
    // empty merely because "late" had not arrived yet.
    test::waitForTask(std::move(running));
    EXPECT_TRUE(store.jobs().isEmpty());
    EXPECT_FALSE(store.isLoading());
}

TEST_F(ScheduledStoreTest, SignOutEmptiesTheStore)
{
    AccountScope::bind(QStringLiteral("user-1"));
    load({job("a", false, "2026-01-01")});
    // The store is not told directly: it has to empty itself in response to the account ending,
    // and before this call returns, since nothing is awaited before the check.
    AccountScope::clear();
    EXPECT_TRUE(store.jobs().isEmpty());
}

TEST_F(ScheduledStoreTest, TheApplicationsStoreIsWhatEveryReaderFinds)
{
    // The fixture's own store exists at the same time, so the lookups must find the one held by
    // this object. The store answers for the control and the source, while the holder itself
    // answers for ScheduledJobs.
    LiveScheduledJobs live(client);
    EXPECT_EQ(ScheduledStore::registered(), &live.store());
    EXPECT_EQ(SharedInstance<ScheduledJobsControl>::find(), &live.store());
    EXPECT_EQ(ScheduledJobsSource::registered(), &live.store());
    EXPECT_EQ(SharedInstance<ScheduledJobs>::find(), &live);

    test::waitForTask(live.refresh()); // the stand-in's own table: its managed daily catch-up
    const QList<ScheduledJobSummary> jobs = live.jobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().runKind, QStringLiteral("catchup"));
    EXPECT_TRUE(test::waitForTask(live.runNow(jobs.first().id)));
    // The run time is read from a newly fetched list, because the local copy taken above dates
    // from before the run.
    test::waitForTask(live.refresh());
    EXPECT_TRUE(live.jobs().first().lastRunAt.has_value());
}

} // namespace
