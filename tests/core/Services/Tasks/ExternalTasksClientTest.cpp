/*
 * Checks ExternalTasksClient against a DevBackend that starts fresh for each test. A test usually
 * scripts what the backend answers for a provider, runs the client's task to its end through
 * waitForTask, then compares the result with the requests the backend recorded. Access tokens come
 * from the scripted provider in the fixture, whose counters show how often the client asked for a
 * token or forced a refresh. Scripts have to be set before the call they are meant for.
 */
#include "core/Services/Tasks/ExternalTasksClient.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/TaskRoutes.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using devbackend::AssignedTasksScript;
using devbackend::CompleteTaskScript;
using Answer = AssignedTasksScript::Answer;

class ExternalTasksClientTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a backend
    // that did not start.
    void SetUp() override { ASSERT_TRUE(backend.start()); }

    // An empty optional means there was no load at all, which differs from a load whose providers
    // each failed. The client is passed in so that one test can fetch twice with the same client
    // or use another base URL.
    std::optional<ExternalTasksLoad> fetch(ExternalTasksClient &client, QStringList providers)
    {
        return test::waitForTask(client.fetchAssigned(std::move(providers)));
    }
    // Builds a new client on the running backend for each call. Tests that need another base URL
    // call the client's complete directly.
    ExternalTaskCompleteOutcome complete(const ExternalTask &task)
    {
        ExternalTasksClient client(backend.baseUrl());
        return test::waitForTask(client.complete(task));
    }
    // The id is fixed at T-1, which the body checks below rely on. Without an account argument the
    // account is an empty string, the case in which no account may be sent.
    static ExternalTask taskOf(const char *provider, const char *account = "")
    {
        ExternalTask task;
        task.provider = QString::fromLatin1(provider);
        task.taskId = QStringLiteral("T-1");
        task.account = QString::fromLatin1(account);
        return task;
    }

    // gtest builds a new fixture for each test, so recorded requests and token counters start from
    // nothing.
    devbackend::DevBackend backend;
    test::ScopedTokenProvider tokens;
};

TEST_F(ExternalTasksClientTest, ProviderIdsFollowOneRule)
{
    // The 32 and 33 letter rows pin the length limit from both sides. The row that ends in a
    // newline catches a pattern whose end anchor also matches before a final newline.
    const std::pair<QString, bool> rows[] = {
        {QStringLiteral("linear"), true},   {QStringLiteral("my-tool2"), true},
        {QStringLiteral("Linear"), false},  {QStringLiteral("-abc"), false},
        {QString(33, QLatin1Char('a')), false}, {QString(32, QLatin1Char('a')), true},
        {QString(), false},                 {QStringLiteral("a/b"), false},
        {QStringLiteral("linear\n"), false},
    };
    for (const auto &[id, valid] : rows)
        EXPECT_EQ(ExternalTasksClient::isValidProviderId(id), valid) << id.toStdString();
}

TEST_F(ExternalTasksClientTest, EntriesKeepTheAskedOrderWhenALaterProviderAnswersFirst)
{
    // The second value holds linear's answer back, so notion, with 0, is answered first although
    // it is asked for last.
    devbackend::scriptAssignedTasks(backend, QStringLiteral("linear"), {Answer::live, 150});
    devbackend::scriptAssignedTasks(backend, QStringLiteral("notion"), {Answer::partial, 0});
    // The extra slash at the end of the base must not show up doubled in the request paths checked
    // below.
    ExternalTasksClient client(backend.baseUrl() + QStringLiteral("/"));
    // "Bad Id" breaks the id rule, so it gets neither an entry nor a request: three providers are
    // asked for, two come back.
    const auto load = fetch(client, {QStringLiteral("linear"), QStringLiteral("Bad Id"), QStringLiteral("notion")});
    ASSERT_TRUE(load);
    ASSERT_EQ(load->entries.size(), 2);
    EXPECT_EQ(load->entries[0].provider, QStringLiteral("linear"));
    EXPECT_EQ(load->entries[0].load.kind(), ProviderTasksLoad::Kind::live);
    EXPECT_EQ(load->entries[0].load.tasks().size(), 2);
    EXPECT_EQ(load->entries[1].load.kind(), ProviderTasksLoad::Kind::partial);
    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    // notion was answered (and so recorded) first: both were asked at once.
    EXPECT_EQ(requests[0].path, "/integrations/notion/assigned-tasks");
    EXPECT_EQ(requests[1].path, "/integrations/linear/assigned-tasks");
    EXPECT_EQ(requests[0].headers.find("Authorization")->second, "Bearer access-1");
}

TEST_F(ExternalTasksClientTest, EachProviderFailsOnItsOwn)
{
    devbackend::scriptAssignedTasks(backend, QStringLiteral("linear"), {Answer::forbidden, 0});
    devbackend::scriptAssignedTasks(backend, QStringLiteral("notion"), {Answer::notConnected, 0});
    ExternalTasksClient client(backend.baseUrl());
    // jira has no script here, so its live result rests on the backend's default answer and shows
    // that the two failures beside it do not spread.
    const auto load = fetch(client, {QStringLiteral("linear"), QStringLiteral("notion"), QStringLiteral("jira")});
    ASSERT_TRUE(load);
    // The whole value is compared, not just the kind, because the flag tells a forbidden answer
    // (true) from a request without an answer (false, below).
    EXPECT_EQ(load->load(QStringLiteral("linear")), ProviderTasksLoad::failed(true));
    EXPECT_EQ(load->load(QStringLiteral("notion")), ProviderTasksLoad::notConnected());
    EXPECT_EQ(load->load(QStringLiteral("jira"))->kind(), ProviderTasksLoad::Kind::live);

    // A provider whose request gets no answer.
    ExternalTasksClient unreachable(QStringLiteral("http://127.0.0.1:1"));
    const auto failed = fetch(unreachable, {QStringLiteral("linear")});
    // An unreachable host still yields a load with a failed entry, unlike a missing base or token,
    // which yields none.
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->load(QStringLiteral("linear")), ProviderTasksLoad::failed(false));
}

TEST_F(ExternalTasksClientTest, A401RefreshesOnceAndRetriesWithoutEndingTheSession)
{
    // Just one successful refresh is scripted. The first fetch uses it for its retry; the second
    // fetch meets its own 401 with none left and ends as failed.
    tokens.provider.refreshResults = {true};
    tokens.provider.refreshedTokens = {{QStringLiteral("id-2"), QStringLiteral("access-2")}};
    devbackend::scriptAssignedTasks(backend, QStringLiteral("linear"), {Answer::unauthorizedOnce, 0});
    ExternalTasksClient client(backend.baseUrl());
    EXPECT_EQ(fetch(client, {QStringLiteral("linear")})->load(QStringLiteral("linear"))->kind(),
              ProviderTasksLoad::Kind::live);
    // The last recorded request is the retry, so it has to carry the refreshed token.
    EXPECT_EQ(backend.requests().back().headers.find("Authorization")->second, "Bearer access-2");

    devbackend::scriptAssignedTasks(backend, QStringLiteral("linear"), {Answer::unauthorizedOnce, 0});
    EXPECT_EQ(fetch(client, {QStringLiteral("linear")})->load(QStringLiteral("linear")), ProviderTasksLoad::failed(false));
    // Two fetches with one 401 each give two forced refreshes, so neither fetch refreshed twice.
    // The session stays unmarked even though the second fetch failed.
    EXPECT_EQ(tokens.provider.forcedRefreshes, 2);
    EXPECT_EQ(tokens.provider.sessionExpiredMarks, 0);
}

TEST_F(ExternalTasksClientTest, NoBaseOrNoTokenMeansNoLoadAndNothingSent)
{
    const std::pair<const char *, QString> bases[] = {
        {"empty", QString()},
        {"placeholder", QStringLiteral("https://REPLACE_INTEGRATIONS_HOST")},
        {"not a URL", QStringLiteral("not a url")},
    };
    for (const auto &[name, base] : bases) {
        ExternalTasksClient client(base);
        EXPECT_EQ(fetch(client, {QStringLiteral("linear")}), std::nullopt) << name;
        EXPECT_EQ(test::waitForTask(client.complete(taskOf("linear"))), ExternalTaskCompleteOutcome::failed) << name;
    }
    // Zero calls prove that an unusable base is noticed before a token is even asked for.
    EXPECT_EQ(tokens.provider.accessTokenCalls, 0);

    // The default constructor reads its base from the app config and must turn a placeholder there
    // into an empty URL.
    test::ScopedAppConfig config({{AppConfig::IntegrationsApiBaseUrl, QStringLiteral("https://REPLACE_ME")}});
    EXPECT_TRUE(ExternalTasksClient().baseURL().isEmpty());

    ExternalTasksClient client(backend.baseUrl());
    // Asking for no providers is a successful, empty load, not a missing one.
    EXPECT_EQ(fetch(client, {}), ExternalTasksLoad::empty());
    tokens.provider.accessToken.reset();
    EXPECT_EQ(fetch(client, {QStringLiteral("linear")}), std::nullopt);
    // Covers the whole test: neither the empty list nor the missing token let a request through to
    // the backend.
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(ExternalTasksClientTest, CompletionsSendTheIdAndTheAccountWhenThereIsOne)
{
    EXPECT_EQ(complete(taskOf("linear")), ExternalTaskCompleteOutcome::done);
    EXPECT_EQ(complete(taskOf("linear", "sam@quillstead.test")), ExternalTaskCompleteOutcome::done);
    // The capital letter breaks the id rule, so this fails without a request, which is why just
    // two are expected below.
    EXPECT_EQ(complete(taskOf("Linear")), ExternalTaskCompleteOutcome::failed);
    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/integrations/linear/complete-task");
    // Comparing parsed objects ignores key order and spacing, yet an unexpected account key would
    // still fail the match.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(requests[0].body)).object(),
              QJsonObject({{QStringLiteral("id"), QStringLiteral("T-1")}}));
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(requests[1].body)).object(),
              QJsonObject({{QStringLiteral("id"), QStringLiteral("T-1")},
                           {QStringLiteral("account"), QStringLiteral("sam@quillstead.test")}}));

    const std::pair<CompleteTaskScript, ExternalTaskCompleteOutcome> outcomes[] = {
        {CompleteTaskScript::already, ExternalTaskCompleteOutcome::alreadyDone},
        {CompleteTaskScript::notAssignedToYou, ExternalTaskCompleteOutcome::notAssignedToYou},
        {CompleteTaskScript::notConnected, ExternalTaskCompleteOutcome::notConnected},
        {CompleteTaskScript::serverError, ExternalTaskCompleteOutcome::failed},
    };
    for (const auto &[script, outcome] : outcomes) {
        // Scripts notion anew on each pass, before the call that should receive the answer.
        devbackend::scriptCompleteTask(backend, QStringLiteral("notion"), script);
        EXPECT_EQ(complete(taskOf("notion")), outcome);
    }
}

} // namespace
} // namespace quillstead
