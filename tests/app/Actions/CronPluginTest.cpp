#include "app/Actions/CronPlugin.h"

#include "app/Services/LocalSources/EventKitService.h"
#include "core/Actions/Appliers/CronJobsClient.h"
#include "core/Services/Contacts/ContactResolving.h"
#include "platform/Calendar/InMemoryCalendarStore.h"
#include "tests/core/Actions/Appliers/AppliersFixture.h"

#include <QTimeZone>

using namespace quillstead;

namespace {

// Hands the plugin whatever job list the running test has put in `loaded`, so a test controls
// which jobs count as known at the moment of proposing.
class LoadedJobs final : public ScheduledJobsSource
{
public:
    QList<CronJob> loaded;
    QList<CronJob> jobs() const override { return loaded; }
};

// Fills just the fields these tests depend on. A `runKind` of nullopt stands for a job that
// carries no kind at all, which differs from an empty string.
CronJob job(const char *id, const char *timezone, std::optional<QString> runKind)
{
    CronJob value;
    value.id = QString::fromLatin1(id);
    value.timezone = QString::fromLatin1(timezone);
    value.runKind = std::move(runKind);
    return value;
}

class CronPluginTest : public test::AppliersFixture
{
protected:
    // The members above `plugin` are built first because C++ initialises in declaration order and
    // the plugin's constructor takes them. Moving `plugin` up would hand it objects that do not
    // exist yet.
    LoadedJobs jobs;
    ProposalAppliers appliers{base(), base(), ProviderHosts{base(), base()}};
    ContactResolverRegistry resolver;
    EventKitService eventKit{std::make_unique<InMemoryCalendarStore>()};
    // The job source is passed as a callback returning the address of `jobs`, so a list assigned
    // to `jobs.loaded` inside a test body is seen although the plugin was built earlier.
    CronPlugin plugin{
        {.appliers = appliers, .resolver = resolver, .eventKit = eventKit, .scheduledJobs = [this] { return &jobs; }}};

    PlanParseResult<CronProposalPayload> propose(TagFields fields)
    {
        return test::waitForTask(plugin.propose(std::move(fields)));
    }
    // Starts from a complete, valid tag and lets `extra` replace or add fields, so a row names
    // just what it varies. The spaces in " Brief " are deliberate: successful rows expect "Brief",
    // which checks the trimming.
    static TagFields tag(std::initializer_list<std::pair<QString, QString>> extra)
    {
        TagFields fields{{QStringLiteral("name"), QStringLiteral(" Brief ")},
                         {QStringLiteral("schedule"), QStringLiteral("0 8 * * 1-5")},
                         {QStringLiteral("prompt"), QStringLiteral("Summarise")}};
        for (const auto &[key, value] : extra)
            fields.insert(key, value);
        return fields;
    }
};

TEST_F(CronPluginTest, ShapesAndTargets)
{
    // Both jobs have a zone of their own, but just the first has a run kind. The rows below expect
    // `isManagedDefault` for that one alone, while both zones are inherited.
    jobs.loaded = {job("default-catchup", "Asia/Tokyo", QStringLiteral("catchup")), job("job-9", "UTC", std::nullopt)};
    // Read at run time, so the expected zone matches whatever machine runs the test.
    const QString device = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    struct Row
    {
        const char *name;
        TagFields fields;
        std::optional<QString> error;
        QString timezone;
        bool managed = false;
        std::optional<QString> target;
    };
    // The zone is chosen in order: the tag's own, then that of the known job it targets, then the
    // device's. So default-catchup alone gives Asia/Tokyo, adding Europe/Oslo to the tag gives
    // Oslo, and the unknown job-404 falls back to the device. Schedules need five
    // whitespace-separated numeric-style fields; a sixth field, MON or @daily is refused, and the
    // message quotes the trimmed text.
    const std::vector<Row> rows{
        {"new job in the device zone", tag({}), std::nullopt, device},
        {"minute step passes", tag({{"schedule", "*/15 * * * *"}}), std::nullopt, device},
        {"tab between fields passes", tag({{"schedule", "0\t8 * * *"}}), std::nullopt, device},
        {"day names", tag({{"schedule", "0 8 * * MON"}}),
         QStringLiteral("_✗ Scheduled helper failed: '0 8 * * MON' isn't a valid schedule_")},
        {"named shortcut", tag({{"schedule", " @daily "}}),
         QStringLiteral("_✗ Scheduled helper failed: '@daily' isn't a valid schedule_")},
        {"seconds field", tag({{"schedule", "0 0 8 * * *"}}),
         QStringLiteral("_✗ Scheduled helper failed: '0 0 8 * * *' isn't a valid schedule_")},
        {"blank name", tag({{"name", "   "}}),
         QStringLiteral("_✗ Scheduled helper failed: need name, schedule, and prompt_")},
        {"managed default keeps its zone", tag({{"job_id", " default-catchup "}}), std::nullopt,
         QStringLiteral("Asia/Tokyo"), true, QStringLiteral("default-catchup")},
        {"a zone in the tag wins", tag({{"job_id", "default-catchup"}, {"timezone", "Europe/Oslo"}}), std::nullopt,
         QStringLiteral("Europe/Oslo"), true, QStringLiteral("default-catchup")},
        {"own job is no managed default", tag({{"job_id", "job-9"}}), std::nullopt, QStringLiteral("UTC"), false,
         QStringLiteral("job-9")},
        {"unknown job keeps its id", tag({{"job_id", "job-404"}}), std::nullopt, device, false,
         QStringLiteral("job-404")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = propose(row.fields);
        // Lifts the error line into an optional, so a missing line compares equal to a row that
        // expects none.
        EXPECT_EQ(result.errorLine() ? std::optional<QString>(*result.errorLine()) : std::nullopt, row.error);
        if (row.error)
            continue;
        ASSERT_TRUE(result.payload());
        EXPECT_EQ(result.payload()->name, QStringLiteral("Brief"));
        EXPECT_EQ(result.payload()->timezone, row.timezone);
        EXPECT_EQ(result.payload()->isManagedDefault, row.managed);
        EXPECT_EQ(result.payload()->targetJobId, row.target);
    }
}

TEST_F(CronPluginTest, ApprovingCreatesOrEditsTheJob)
{
    const CronProposalPayload created = *propose(tag({})).payload();
    const ProposalApplication first = test::waitForTask(plugin.apply(created, {}));
    EXPECT_EQ(first.status, ProposalStatus::applied);
    const auto &saved = std::get<CronProposalPayload>(*first.payload);
    ASSERT_TRUE(saved.jobId);
    const QList<CronJob> listed = test::waitForTask(appliers.cronJobs().list());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed.back().id, *saved.jobId);
    EXPECT_EQ(listed.back().cronExpr, QStringLiteral("0 8 * * 1-5"));

    // Proposing an edit of an unknown job succeeds, as the first test shows; it is apply that
    // learns from the server that the job is gone.
    const CronProposalPayload edit = *propose(tag({{"job_id", "job-404"}})).payload();
    const ProposalApplication refused = test::waitForTask(plugin.apply(edit, {}));
    EXPECT_EQ(refused.status, ProposalStatus::failed);
    EXPECT_EQ(refused.error, QStringLiteral("Couldn't save: The server couldn't find it — it may have been deleted."));

    // A 200 answer with valid JSON is still a failure when it holds no job, because the saved id
    // has to come from it.
    script("POST", "/v1/internal/cron-job", {{200, R"({"ok":true})"}});
    const ProposalApplication missing = test::waitForTask(plugin.apply(created, {}));
    EXPECT_EQ(missing.error,
              QStringLiteral("Couldn't save: The server gave an answer Ondi couldn't read — try again."));
    EXPECT_EQ(test::waitForTask(plugin.execute({}, {})),
              ActionExecution::failed(QString(), QStringLiteral("cron plugin uses propose/apply path")));
}

} // namespace
