#include "core/Services/Tasks/ExternalTasksCopy.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

std::optional<ExternalTask> decoded(const char *json)
{
    JsonTree tree;
    if (!tree.read(QByteArray(json), nullptr) || !tree.root().isObject())
        return std::nullopt;
    try {
        return ExternalTask::decode(JsonReader(tree.root(), DateForm::Iso8601));
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

ExternalTask task(const char *provider, const char *id, qint64 priority = 0, const char *updatedAt = "")
{
    ExternalTask t;
    t.provider = QString::fromLatin1(provider);
    t.taskId = QString::fromLatin1(id);
    t.priority = priority;
    t.updatedAt = QString::fromLatin1(updatedAt);
    return t;
}

TEST(ExternalTaskTest, DecodingFillsDefaultsAndFailsOnMissingIdsOrWrongTypes)
{
    const auto minimal = decoded(R"({"provider":"linear","id":"A1"})");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(*minimal, task("linear", "A1"));
    EXPECT_EQ(minimal->id(), QStringLiteral("linear:A1"));
    EXPECT_TRUE(minimal->isDateOnlyDeadline());

    const std::pair<const char *, bool> rows[] = {
        {R"({"provider":"linear"})", false},
        {R"({"provider":null,"id":"A1"})", false},
        {R"({"provider":"linear","id":"A1","title":5})", false},
        {R"({"provider":"linear","id":"A1","context":{"label":"x"}})", false},
        {R"({"provider":"linear","id":"A1","context":null})", true},
        {R"({"provider":"linear","id":"A1","priority":2.5})", false},
        {R"({"provider":"linear","id":"A1","key":"","unknown":[1]})", true},
    };
    for (const auto &[json, decodes] : rows)
        EXPECT_EQ(decoded(json).has_value(), decodes) << json;
    EXPECT_EQ(decoded(R"({"provider":"linear","id":"A1","key":""})")->key, QString());

    const std::pair<const char *, qint64> priorities[] = {{"7", 0}, {"-1", 0}, {"4", 4}, {"null", 0}};
    for (const auto &[value, expected] : priorities) {
        const QByteArray json = QByteArray(R"({"provider":"p","id":"1","priority":)") + value + "}";
        EXPECT_EQ(decoded(json.constData())->priority, expected) << value;
    }
}

TEST(ExternalTaskTest, TheDeadlineIsDueAtOrTheEndOfTheDueDayInTheZone)
{
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime endOfDay(QDate(2025, 3, 7), QTime(23, 59, 59), berlin);
    struct Row
    {
        const char *name;
        std::optional<QString> dueDate;
        std::optional<QString> dueAt;
        std::optional<QDateTime> expected;
    };
    const Row rows[] = {
        {"padded", QStringLiteral("2025-03-07"), std::nullopt, endOfDay},
        {"unpadded", QStringLiteral("2025-3-7"), std::nullopt, endOfDay},
        {"a piece that is no number", QStringLiteral("2025-03-07-b"), std::nullopt, endOfDay},
        {"two numbers", QStringLiteral("2025-03"), std::nullopt, std::nullopt},
        {"with a time", QStringLiteral("2025-03-07T10:00"), std::nullopt, std::nullopt},
        {"month 13", QStringLiteral("2025-13-01"), std::nullopt, std::nullopt},
        {"day 40", QStringLiteral("2025-02-40"), std::nullopt, std::nullopt},
        {"30 February", QStringLiteral("2025-02-30"), std::nullopt, std::nullopt},
        {"year 0", QStringLiteral("0-01-01"), std::nullopt, std::nullopt},
        {"year out of range", QStringLiteral("99999-01-01"), std::nullopt, std::nullopt},
        {"a number beyond 64 bits", QStringLiteral("2025-99999999999999999999-03-07"), std::nullopt, endOfDay},
        {"due at with fraction", std::nullopt, QStringLiteral("2025-03-07T10:00:00.250Z"),
         QDateTime(QDate(2025, 3, 7), QTime(10, 0, 0, 250), Qt::UTC)},
        {"due at whole second", std::nullopt, QStringLiteral("2025-03-07T10:00:00Z"),
         QDateTime(QDate(2025, 3, 7), QTime(10, 0), Qt::UTC)},
        {"unreadable due at wins", QStringLiteral("2025-03-07"), QStringLiteral("next week"), std::nullopt},
        {"none", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Row &row : rows) {
        ExternalTask t = task("linear", "A1");
        t.dueDate = row.dueDate;
        t.dueAtISO = row.dueAt;
        EXPECT_EQ(t.dueAt(berlin), row.expected) << row.name;
    }
}

TEST(ExternalTaskTest, PriorityTextGlyphAndTheUndatedOrder)
{
    struct Row
    {
        qint64 priority;
        const char *label;
        std::optional<QString> display;
        std::optional<PriorityMark> mark;
    };
    const Row rows[] = {
        {2, "", QStringLiteral("High"), PriorityMark::up},
        {1, "", QStringLiteral("Urgent"), PriorityMark::up},
        {3, "", QStringLiteral("Medium"), PriorityMark::roundedSquare},
        {4, "Someday", QStringLiteral("Someday"), PriorityMark::down},
        {4, "", QStringLiteral("Low"), PriorityMark::down},
        {0, "Whenever", std::nullopt, std::nullopt},
        {7, "", QStringLiteral("Low"), std::nullopt},
    };
    for (const Row &row : rows) {
        ExternalTask t = task("p", "1", row.priority);
        t.priorityLabel = QString::fromLatin1(row.label);
        EXPECT_EQ(t.priorityDisplay(), row.display) << row.priority;
        EXPECT_EQ(t.priorityMark(), row.mark) << row.priority;
    }

    const QList<ExternalTask> byPriority = ExternalTaskOrdering::undated({task("p", "none", 0), task("p", "medium", 3),
                                                                          task("p", "urgent", 1)});
    EXPECT_EQ(byPriority[0].taskId, QStringLiteral("urgent"));
    EXPECT_EQ(byPriority[2].taskId, QStringLiteral("none"));
    const QList<ExternalTask> byUpdate = ExternalTaskOrdering::undated(
        {task("p", "march2", 2, "2025-03-02T10:00:00Z"), task("p", "march5", 2, "2025-03-05T10:00:00Z"),
         task("p", "tieA", 3, "x"), task("p", "tieB", 3, "x")});
    EXPECT_EQ(byUpdate[0].taskId, QStringLiteral("march5"));
    EXPECT_EQ(byUpdate[2].taskId, QStringLiteral("tieA"));
    EXPECT_EQ(byUpdate[3].taskId, QStringLiteral("tieB"));
    EXPECT_FALSE(ExternalTaskOrdering::undatedSortedByPriority({}));
    EXPECT_FALSE(ExternalTaskOrdering::undatedSortedByPriority({task("p", "1"), task("p", "2")}));
    EXPECT_TRUE(ExternalTaskOrdering::undatedSortedByPriority({task("p", "1"), task("p", "2", 4)}));

    EXPECT_EQ(TasksLaneFilters::fromRawValue(QStringLiteral("For you")), std::nullopt);
    EXPECT_EQ(TasksLaneFilters::fromRawValue(QStringLiteral("for_you")), TasksLaneFilter::forYou);
    EXPECT_EQ(TasksLaneFilters::title(TasksLaneFilter::waiting), QStringLiteral("Waiting on others"));
}

TEST(ExternalTaskTest, EncodingLeavesOutAbsentOptionalsOnly)
{
    ExternalTask t = task("linear", "A1", 2);
    t.context = ExternalTask::Context{QStringLiteral("Doc"), QStringLiteral("https://d.test")};
    const QByteArray json = JsonEncoder(DateForm::Iso8601).encode(t);
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(object.keys(), (QStringList{"account", "context", "created_at", "id", "priority", "priority_label",
                                          "provider", "title", "updated_at", "url"}));
    EXPECT_EQ(decoded(json.constData()), t);
}

TEST(ProviderTasksLoadTest, RepliesBecomeLoads)
{
    const QByteArray oneGoodOneBad = R"({"source":"live","tasks":[{"provider":"p","id":"1"},{"provider":"p"}]})";
    struct Row
    {
        const char *name;
        int status;
        QByteArray body;
        ProviderTasksLoad expected;
    };
    const Row rows[] = {
        {"403 unreadable", 403, "<html>", ProviderTasksLoad::failed(true)},
        {"401", 401, oneGoodOneBad, ProviderTasksLoad::failed(false)},
        {"no answer", -1, {}, ProviderTasksLoad::failed(false)},
        {"live drops the bad task", 200, oneGoodOneBad, ProviderTasksLoad::live({task("p", "1")})},
        {"partial without tasks", 200, R"({"source":"partial"})", ProviderTasksLoad::partial({})},
        {"tasks without source", 200, R"({"tasks":[]})", ProviderTasksLoad::failed(false)},
        {"not connected drops tasks", 200, R"({"source":"not_connected","tasks":[{"provider":"p","id":"1"}]})",
         ProviderTasksLoad::notConnected()},
        {"other source", 200, R"({"source":"Live"})", ProviderTasksLoad::failed(false)},
        {"array body", 200, "[]", ProviderTasksLoad::failed(false)},
        {"tasks not a list", 200, R"({"source":"live","tasks":{}})", ProviderTasksLoad::failed(false)},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ProviderTasksLoad::from(row.status, row.body), row.expected) << row.name;
}

TEST(ProviderTasksLoadTest, TheAggregateAnswersTheScreensQuestionsAndTakesEdits)
{
    const ExternalTasksLoad empty = ExternalTasksLoad::empty();
    EXPECT_TRUE(empty.tasks().isEmpty());
    EXPECT_FALSE(empty.isDegraded());
    EXPECT_TRUE(empty.reconnectProviders().isEmpty());
    EXPECT_TRUE(empty.isNotConnected());

    const ExternalTask notionTask = task("notion", "n1");
    const ExternalTasksLoad mixed{{{QStringLiteral("linear"), ProviderTasksLoad::failed(true)},
                                   {QStringLiteral("notion"), ProviderTasksLoad::partial({notionTask})}}};
    EXPECT_EQ(mixed.degradedProviders(), (QStringList{"linear", "notion"}));
    EXPECT_EQ(mixed.reconnectProviders(), QStringList{"linear"});
    EXPECT_TRUE(mixed.isDegraded());
    EXPECT_FALSE(mixed.isNotConnected());
    EXPECT_EQ(mixed.tasks(), QList{notionTask});

    const ExternalTask jiraTask = task("jira", "j1");
    const ExternalTasksLoad added = mixed.adding(jiraTask);
    EXPECT_EQ(added.entries.last(), (ExternalTasksLoad::Entry{QStringLiteral("jira"), ProviderTasksLoad::live({jiraTask})}));
    EXPECT_EQ(added.adding(jiraTask), added);
    EXPECT_EQ(added.removing(jiraTask).load(QStringLiteral("jira")), ProviderTasksLoad::live({}));
    EXPECT_EQ(mixed.adding(task("linear", "l1")).load(QStringLiteral("linear")),
              ProviderTasksLoad::live({task("linear", "l1")}));
    EXPECT_EQ(mixed.removing(task("slack", "x")), mixed);
    EXPECT_EQ(ProviderTasksLoad::notConnected().removing(QStringLiteral("p:1")), ProviderTasksLoad::notConnected());
    EXPECT_EQ(ProviderTasksLoad::live({task("p", "1"), task("p", "1")}).removing(QStringLiteral("p:1")),
              ProviderTasksLoad::live({}));
}

TEST(ExternalTaskCompletionTest, RepliesBecomeOutcomesWithTheirTexts)
{
    using O = ExternalTaskCompleteOutcome;
    const std::tuple<int, QByteArray, O> rows[] = {
        {200, R"({"already":true})", O::alreadyDone},
        {200, "", O::done},
        {200, R"({"ok":false})", O::done},
        {200, R"({"already":"yes"})", O::done},
        {403, R"({"error":"not_assigned_to_you"})", O::notAssignedToYou},
        {403, "", O::reauthRequired},
        {403, R"({"error":"other"})", O::reauthRequired},
        {404, R"({"error":"not_connected"})", O::notConnected},
        {404, R"({"error":"gone"})", O::failed},
        {500, R"({"error":"not_connected"})", O::failed},
    };
    for (const auto &[status, body, outcome] : rows)
        EXPECT_EQ(ExternalTaskCompletion::from(status, body), outcome) << status << " " << body.constData();

    const QString linear = QStringLiteral("Linear");
    EXPECT_EQ(ExternalTaskCompletion::failureCopy(O::done, linear), std::nullopt);
    EXPECT_EQ(ExternalTaskCompletion::failureCopy(O::notAssignedToYou, linear),
              QStringLiteral("This isn't assigned to you anymore."));
    EXPECT_EQ(ExternalTaskCompletion::failureCopy(O::notConnected, linear),
              QStringLiteral("Linear isn't connected \u2014 connect it on the Integrations page."));
    EXPECT_EQ(ExternalTaskCompletion::failureCopy(O::reauthRequired, linear), QStringLiteral("Linear needs you to reconnect it."));
    EXPECT_EQ(ExternalTaskCompletion::failureCopy(O::failed, linear),
              QStringLiteral("Couldn't mark it done in Linear \u2014 try again."));
}

TEST(ExternalTasksCopyTest, BannersHintsAndTheChatSeed)
{
    EXPECT_EQ(ExternalTasksCopy::list({"A"}, QStringLiteral("and")), QStringLiteral("A"));
    EXPECT_EQ(ExternalTasksCopy::list({"A", "B"}, QStringLiteral("and")), QStringLiteral("A and B"));
    EXPECT_EQ(ExternalTasksCopy::list({"A", "B", "C"}, QStringLiteral("or")), QStringLiteral("A, B or C"));

    const auto name = [](const QString &id) { return id.left(1).toUpper() + id.mid(1); };
    const QString hint = QStringLiteral("use Integrations in the sidebar");
    using Entry = ExternalTasksLoad::Entry;
    const Entry linearReauth{QStringLiteral("linear"), ProviderTasksLoad::failed(true)};
    const Entry notionReauth{QStringLiteral("notion"), ProviderTasksLoad::failed(true)};
    const Entry notionPartial{QStringLiteral("notion"), ProviderTasksLoad::partial({})};
    const Entry jiraFailed{QStringLiteral("jira"), ProviderTasksLoad::failed(false)};
    const Entry asanaLive{QStringLiteral("asana"), ProviderTasksLoad::live({})};
    const std::pair<ExternalTasksLoad, std::optional<QString>> banners[] = {
        {ExternalTasksLoad::empty(), std::nullopt},
        {ExternalTasksLoad{{asanaLive}}, std::nullopt},
        {ExternalTasksLoad{{linearReauth}},
         QStringLiteral("Linear needs reconnecting \u2014 use Integrations in the sidebar. Showing your other tasks.")},
        {ExternalTasksLoad{{linearReauth, notionReauth}},
         QStringLiteral("Linear and Notion need reconnecting \u2014 use Integrations in the sidebar. Showing your other tasks.")},
        {ExternalTasksLoad{{linearReauth, notionPartial}},
         QStringLiteral("Linear needs reconnecting \u2014 use Integrations in the sidebar. Showing your other tasks.")},
        {ExternalTasksLoad{{notionPartial, asanaLive, jiraFailed}},
         QStringLiteral("Couldn't load all of Notion and Jira. Showing what loaded.")},
    };
    for (const auto &[load, text] : banners)
        EXPECT_EQ(ExternalTasksCopy::banner(load, name, hint), text) << text.value_or(QStringLiteral("none")).toStdString();

    const QString where = QStringLiteral("from Integrations in the sidebar");
    EXPECT_EQ(ExternalTasksCopy::connectHint({}, where),
              QStringLiteral("Connect a task tool from Integrations in the sidebar and tasks assigned to you show up "
                             "here. Things you tell Ondi you'll do show up here too."));
    EXPECT_TRUE(ExternalTasksCopy::connectHint({"Linear", "Notion"}, where).startsWith(QStringLiteral("Connect Linear or Notion from")));

    ExternalTask full = task("linear", "A1", 2);
    full.key = QStringLiteral("A-1");
    full.title = QStringLiteral("Fix login");
    full.state = QStringLiteral("In Progress");
    full.dueDate = QStringLiteral("2025-03-07");
    full.dueAtISO = QStringLiteral("2025-03-08T10:00:00Z");
    full.url = QStringLiteral("https://linear.test/A-1");
    EXPECT_EQ(ExternalTaskDiscuss::seed(full, QStringLiteral("Linear")),
              QStringLiteral("About my Linear issue A-1 \u2014 \"Fix login\"\n"
                             "Status: In Progress \u00b7 Priority: High \u00b7 Due: 2025-03-07\n"
                             "https://linear.test/A-1\n"
                             "(Look it up with linear_search if you need the details.)\n"));

    ExternalTask bare = task("notion", "n1");
    bare.key = QString();
    bare.title = QStringLiteral("Plan");
    bare.state = QString();
    bare.workspace = QString();
    bare.context = ExternalTask::Context{QString(), QStringLiteral("https://x.test")};
    EXPECT_EQ(ExternalTaskDiscuss::seed(bare, QStringLiteral("Notion")),
              QStringLiteral("About my Notion task \u2014 \"Plan\"\n"
                             "Linked to: \n"
                             "(Look it up in Notion if you need the details.)\n"));
    bare.context.reset();
    EXPECT_EQ(ExternalTaskDiscuss::seed(bare, QStringLiteral("Notion")),
              QStringLiteral("About my Notion task \u2014 \"Plan\"\n(Look it up in Notion if you need the details.)\n"));
}

} // namespace
} // namespace quillstead
