/*
 * Exercises the cron job row parser and the client that lists, creates, edits, runs, resets and
 * deletes jobs through POSTs to one path. The parser test works on hand-built JSON without a
 * server. The client tests run against the fixture's backend, which by default keeps a small job
 * table and, where a test calls script(), gives the queued replies instead. Assertions look at
 * both sides: the JSON body that went out, and the value or failure text that came back.
 */
#include "core/Actions/Appliers/CronJobsClient.h"

#include "tests/core/Actions/Appliers/AppliersFixture.h"

using namespace quillstead;

namespace {

class CronJobsClientTest : public test::AppliersFixture
{
protected:
    // Built from base(), which is usable here because the fixture's base class is constructed
    // before this member.
    CronJobsClient client{base()};

    // All actions share one path, so this is the body of the latest call of any kind, list()
    // included. Read it before the next list(), and only after a request has been sent, since
    // back() needs a non-empty sequence.
    QJsonObject lastBody() const { return jsonOf(seen("/v1/internal/cron-job").back().body); }
};

// Holds the keys the parser tests treat as present, and leaves out run_kind, last_run_at, featured
// and customized. An unchanged row must therefore parse with those absent or false.
QJsonObject fullRow(const char *id)
{
    return QJsonObject{{"job_id", id},
                       {"name", "Brief"},
                       {"cron_expr", "0 8 * * 1-5"},
                       {"timezone", "Europe/Berlin"},
                       {"prompt", "Summarise"},
                       {"enabled", true},
                       {"session_id", "s1"},
                       {"created_at", "2026-01-01T00:00:00Z"}};
}

// Separates two kinds of bad value: a missing or mistyped required key drops the row, while a
// mistyped optional key keeps the row and reads as absent or false.
TEST(CronJobTest, RowsThatBreakARuleAreDropped)
{
    struct Row
    {
        const char *name;
        std::function<void(QJsonObject &)> change;
        bool kept;
    };
    const std::vector<Row> rows{
        {"complete", [](QJsonObject &) {}, true},
        {"no session id", [](QJsonObject &o) { o.remove("session_id"); }, false},
        {"no created_at", [](QJsonObject &o) { o.remove("created_at"); }, false},
        {"enabled as text", [](QJsonObject &o) { o["enabled"] = "true"; }, false},
        {"enabled as number", [](QJsonObject &o) { o["enabled"] = 1; }, false},
        {"null name", [](QJsonObject &o) { o["name"] = QJsonValue::Null; }, false},
        {"numeric id", [](QJsonObject &o) { o["job_id"] = 7; }, false},
        {"optional of another type reads as absent", [](QJsonObject &o) { o["last_run_at"] = 5; }, true},
        {"null optional", [](QJsonObject &o) { o["run_kind"] = QJsonValue::Null; }, true},
        {"featured as text reads as false", [](QJsonObject &o) { o["featured"] = "yes"; }, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh row each time, so one case's removal or retyping does not leak into the next.
        QJsonObject object = fullRow("j1");
        row.change(object);
        const std::optional<CronJob> job = CronJob::parse(object);
        ASSERT_EQ(job.has_value(), row.kept);
        // None of the kept cases carries a usable optional value, so the same four expectations
        // fit them all, including last_run_at as 5 and featured as "yes".
        if (job) {
            EXPECT_FALSE(job->featured);
            EXPECT_FALSE(job->customized);
            EXPECT_FALSE(job->lastRunAt.has_value());
            EXPECT_FALSE(job->runKind.has_value());
        }
    }
    QJsonObject managed = fullRow("default-catchup");
    managed["run_kind"] = "catchup";
    managed["featured"] = true;
    managed["customized"] = true;
    managed["next_fire_at"] = "2026-01-16T07:00:00Z";
    managed["last_status"] = "ok";
    // value() throws if the row is dropped, so a parse failure ends the test here instead of
    // reading an empty optional.
    const CronJob job = CronJob::parse(managed).value();
    EXPECT_EQ(job.runKind, QStringLiteral("catchup"));
    EXPECT_TRUE(job.featured && job.customized);
    EXPECT_EQ(job.nextFireAt, QStringLiteral("2026-01-16T07:00:00Z"));
    EXPECT_EQ(job.lastStatus, QStringLiteral("ok"));
    EXPECT_EQ(job.cronExpr, QStringLiteral("0 8 * * 1-5"));
}

// The steps build on each other and cannot be reordered. The table starts with one managed job,
// and a created job is listed after it, so front() stays default-catchup and back() is the new
// one.
TEST_F(CronJobsClientTest, TheJobTableThroughEveryAction)
{
    const QList<CronJob> start = test::waitForTask(client.list());
    ASSERT_EQ(start.size(), 1);
    EXPECT_EQ(start.front().id, QStringLiteral("default-catchup"));
    EXPECT_TRUE(start.front().runKind.has_value());

    const QString id
        = test::waitForTask(client.create(QStringLiteral("Brief"), QStringLiteral("0 8 * * 1-5"),
                                          QStringLiteral("Europe/Berlin"), QStringLiteral("Summarise"), true));
    EXPECT_EQ(lastBody(),
              (QJsonObject{{"action", "create"},
                           {"name", "Brief"},
                           {"cron_expr", "0 8 * * 1-5"},
                           {"timezone", "Europe/Berlin"},
                           {"prompt", "Summarise"},
                           {"enabled", true}}));
    // Update fields travel flat beside action and job_id, not in a nested object.
    test::waitForTask(client.update(id, QJsonObject{{"enabled", false}}));
    EXPECT_EQ(lastBody(), (QJsonObject{{"action", "update"}, {"job_id", id}, {"enabled", false}}));
    test::waitForTask(client.runNow(id));
    EXPECT_EQ(lastBody(), (QJsonObject{{"action", "run_now"}, {"job_id", id}}));
    // The job was disabled before run_now, yet its last status is "ok": in this table a manual run
    // does not depend on enabled.
    QList<CronJob> jobs = test::waitForTask(client.list());
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_FALSE(jobs.back().enabled);
    EXPECT_EQ(jobs.back().lastStatus, QStringLiteral("ok"));

    // Editing a managed job marks it customized. The reset further down clears that mark and also
    // takes over the time zone passed with it.
    test::waitForTask(client.update(QStringLiteral("default-catchup"), QJsonObject{{"prompt", "Only Slack"}}));
    EXPECT_TRUE(test::waitForTask(client.list()).front().customized);
    test::waitForTask(client.reset(QStringLiteral("default-catchup"), QStringLiteral("Asia/Tokyo")));
    EXPECT_EQ(lastBody(),
              (QJsonObject{{"action", "reset"}, {"job_id", "default-catchup"}, {"timezone", "Asia/Tokyo"}}));
    jobs = test::waitForTask(client.list());
    EXPECT_FALSE(jobs.front().customized);
    EXPECT_EQ(jobs.front().timezone, QStringLiteral("Asia/Tokyo"));

    test::waitForTask(client.deleteJob(id));
    EXPECT_EQ(lastBody(), (QJsonObject{{"action", "delete"}, {"job_id", id}}));
    EXPECT_EQ(test::waitForTask(client.list()).size(), 1);
    // The id was just deleted, so the table refuses it. The failure text is the status followed by
    // the reply body unchanged.
    EXPECT_EQ(clientFailureOf(client.runNow(id)), QStringLiteral(R"(HTTP 404: {"error":"job not found"})"));
}

TEST_F(CronJobsClientTest, AnUpdateFieldNamedActionReplacesIt)
{
    // The scripted reply stands in for the job table, which starts without a j1. The caller's
    // fields are laid over the client's own keys, so the body goes out with the caller's action.
    script("POST", "/v1/internal/cron-job", {{200, "{}"}});
    test::waitForTask(client.update(QStringLiteral("j1"), QJsonObject{{"action", "delete"}}));
    EXPECT_EQ(lastBody(), (QJsonObject{{"action", "delete"}, {"job_id", "j1"}}));
}

// Covers how a reply becomes a failure text: a 2xx reply of the wrong shape gives a decode error,
// and another status gives "HTTP", the code and the start of the body.
TEST_F(CronJobsClientTest, AnswerRulesAndTheirTexts)
{
    const std::string html = "<html>" + std::string(2000, 'x') + "</html>";
    // 511 letters plus the two bytes of é make 513. Cutting at 512 leaves half a character, which
    // is not valid UTF-8, and the whole excerpt then reads as empty.
    const std::string cutInsideACharacter = std::string(511, 'a') + "\xc3\xa9";
    struct Row
    {
        const char *name;
        int status;
        std::string body;
        // Chooses the call under test: list() when true, runNow() when false.
        bool listing;
        QString failure;
    };
    // A single non-object entry in jobs fails the whole list, unlike an object that breaks a row
    // rule, which CronJob::parse merely drops.
    const std::vector<Row> rows{
        {"no jobs", 200, R"({"ok":true})", true, QStringLiteral("Decode failed: missing jobs array")},
        {"jobs holding text", 200, R"({"jobs":[{"job_id":"a"},"b"]})", true,
         QStringLiteral("Decode failed: missing jobs array")},
        {"array answer to a list", 200, "[]", true, QStringLiteral("Decode failed: response is not a JSON object")},
        {"array answer to run now", 200, "[]", false, QStringLiteral("Decode failed: response is not a JSON object")},
        {"not JSON", 200, "ok", false, QStringLiteral("Decode failed: response is not a JSON object")},
        {"long refusal keeps 512 bytes", 500, html, false,
         QStringLiteral("HTTP 500: ") + QString::fromStdString(html.substr(0, 512))},
        {"a refusal cut inside a character reads empty", 502, cutInsideACharacter, false, QStringLiteral("HTTP 502: ")},
        {"forbidden", 403, R"({"error":"policy"})", false, QStringLiteral(R"(HTTP 403: {"error":"policy"})")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        script("POST", "/v1/internal/cron-job", {{row.status, row.body}});
        const std::optional<QString> failure
            = row.listing ? clientFailureOf(client.list()) : clientFailureOf(client.runNow(QStringLiteral("j1")));
        EXPECT_EQ(failure, row.failure);
    }
    // An empty array is a valid answer with no jobs, distinct from the missing array refused
    // above.
    script("POST", "/v1/internal/cron-job", {{200, R"({"jobs":[]})"}});
    EXPECT_TRUE(test::waitForTask(client.list()).isEmpty());
    // A 200 is not enough for create, which has to return the new id; update accepted a bare {} in
    // the test before.
    script("POST", "/v1/internal/cron-job", {{200, R"({"ok":true})"}});
    EXPECT_EQ(clientFailureOf(client.create("n", "* * * * *", "UTC", "p", true)),
              QStringLiteral("Decode failed: missing job_id"));
}

TEST_F(CronJobsClientTest, A401RefreshesOnceThenTheSessionExpires)
{
    // One refresh result and one token pair for each of the two calls below.
    tokens.provider.refreshResults = {true, true};
    tokens.provider.refreshedTokens
        = {{QStringLiteral("id-2"), QStringLiteral("a-2")}, {QStringLiteral("id-3"), QStringLiteral("a-3")}};
    // Only the first attempt is refused. The retry falls through to the job table, which knows
    // default-catchup, and must carry the refreshed id token.
    script("POST", "/v1/internal/cron-job", {{401, "{}"}});
    test::waitForTask(client.runNow(QStringLiteral("default-catchup")));
    EXPECT_EQ(seen("/v1/internal/cron-job").back().headers.find("Authorization")->second, "Bearer id-2");
    EXPECT_EQ(tokens.provider.sessionExpiredMarks, 0);

    // Here the retry is refused too. The client gives up after that single refresh and marks the
    // session expired once; the total of two refreshes is one per call.
    script("POST", "/v1/internal/cron-job", {{401, "{}"}, {401, "{}"}});
    EXPECT_EQ(clientFailureOf(client.list()), QStringLiteral("Not signed in"));
    EXPECT_EQ(tokens.provider.sessionExpiredMarks, 1);
    EXPECT_EQ(tokens.provider.forcedRefreshes, 2);
}

TEST_F(CronJobsClientTest, NothingIsSentWithoutABaseOrASignIn)
{
    // Compared with the count at the end, so requests made earlier by the fixture would not
    // matter.
    const size_t before = backend.requests().size();
    for (const QString &unusable : {QStringLiteral("https://REPLACE_ME.example"), QStringLiteral("   ")}) {
        CronJobsClient unconfigured(unusable);
        EXPECT_EQ(clientFailureOf(unconfigured.list()), QStringLiteral("API base URL not configured"));
    }
    // The client has a usable base now, so the missing id token is what stops the call.
    tokens.provider.idToken.reset();
    EXPECT_EQ(clientFailureOf(client.deleteJob(QStringLiteral("j1"))), QStringLiteral("Not signed in"));
    EXPECT_EQ(backend.requests().size(), before);
}

} // namespace
