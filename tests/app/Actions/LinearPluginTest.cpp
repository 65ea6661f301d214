/*
 * Runs LinearPlugin against a DevBackend and checks two things: the requests that reach the
 * create-issue route and the card that comes back. The fixture points the plugin's services at the
 * backend, apply() builds a new plugin for each card and waits for it, and creates() reads the
 * backend's request log. Answers are scripted on the route before the call that uses them, so a
 * test queues one for each card it applies. Tests in which nothing may be sent script no answer
 * and expect the log to stay empty.
 */
#include "app/Actions/LinearPlugin.h"
#include "app/Actions/ApplicationPlugins.h"
#include "tests/support/IntegrationsPluginServices.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/IntegrationRoutes.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Used both to script answers and to filter the log, so the two can't drift apart.
const std::string createPath = "/integrations/linear/create-issue";

// The smallest card the tests use: description, priority, assigneeId and accountKey stay unset.
// Its account, "Acme", never goes on the wire; the "account" field sent to the backend is filled
// from accountKey.
LinearIssueProposalPayload issue()
{
    LinearIssueProposalPayload payload;
    payload.teamId = QStringLiteral("team-1");
    payload.team = QStringLiteral("Platform");
    payload.title = QStringLiteral("Fix login");
    payload.account = QStringLiteral("Acme");
    return payload;
}

class LinearPluginTest : public ::testing::Test
{
protected:
    LinearPluginTest()
    {
        backend.start();
        environment.useBase(backend.baseUrl());
    }

    // Takes the card by value, so the caller's copy keeps its old state. The outcome is reported
    // twice, on the application and inside the written payload, and the two checks here hold them
    // equal for every card a test applies.
    LinearIssueProposalPayload apply(LinearIssueProposalPayload approved)
    {
        LinearPlugin plugin(environment.services());
        const ProposalApplication applied = test::waitForTask(plugin.apply(std::move(approved), PolicyContext()));
        EXPECT_TRUE(applied.payload);
        LinearIssueProposalPayload written = std::get<LinearIssueProposalPayload>(*applied.payload);
        EXPECT_EQ(applied.status, written.status);
        EXPECT_EQ(applied.error, written.errorMessage);
        return written;
    }
    // Copies in the order of arrival, whatever answer each request got. Requests to other paths
    // are left out.
    std::vector<devbackend::SeenRequest> creates() const
    {
        std::vector<devbackend::SeenRequest> found;
        for (const auto &request : backend.requests()) {
            if (request.path == createPath)
                found.push_back(request);
        }
        return found;
    }

    // Members are destroyed in reverse order, so the services in environment go before the backend
    // they point at.
    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider tokens;
    devbackend::DevBackend backend;
    test::IntegrationsPluginServices environment;
};

// Even complete fields must not create an issue through execute(): the tag answers with a fixed
// refusal, and only apply() may send.
TEST_F(LinearPluginTest, TheMakerServesItAndItsTagOnlyProposes)
{
    const std::unique_ptr<ActionPlugin> made = ApplicationPlugins::make(QStringLiteral("linear_issue"));
    // The cast gives null both for a missing plugin and for one of another type, so one check
    // covers both.
    EXPECT_NE(dynamic_cast<LinearPlugin *>(made.get()), nullptr);
    LinearPlugin plugin(environment.services());
    EXPECT_EQ(test::waitForTask(plugin.execute({{"team_id", "t"}, {"title", "x"}}, {})),
              ActionExecution::failed(QString(), "linear_issue plugin uses propose/apply path"));
    EXPECT_TRUE(creates().empty());
}

TEST_F(LinearPluginTest, SendsOnlyTheSetFieldsWithTheStoredAccessToken)
{
    // Neither answer carries an issue, so both cards come back failed; this test looks only at the
    // request bodies.
    devbackend::scriptIntegrationAnswers(backend, "POST", createPath, {{200, "{}"}, {200, "{}"}});
    apply(issue());
    LinearIssueProposalPayload full = issue();
    full.description = QStringLiteral("Steps");
    // Zero counts as a set value: the second body must carry "priority": 0, while the first, with
    // no priority, must leave the key out.
    full.priority = 0;
    full.assigneeId = QStringLiteral("u-1");
    full.accountKey = QStringLiteral("acct-1");
    apply(full);
    const auto sent = creates();
    // Fatal, because the checks below index into the list.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].headers.find("Authorization")->second, "Bearer access-1");
    // Compared as parsed objects, so key order doesn't matter, but an extra or missing key fails.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(sent[0].body)).object(),
              (QJsonObject{{"team_id", "team-1"}, {"title", "Fix login"}}));
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(sent[1].body)).object(),
              (QJsonObject{{"team_id", "team-1"},
                           {"title", "Fix login"},
                           {"description", "Steps"},
                           {"priority", 0},
                           {"assignee_id", "u-1"},
                           {"account", "acct-1"}}));
}

TEST_F(LinearPluginTest, AnswersDecideTheCard)
{
    struct Row
    {
        const char *name;
        int status;
        std::string body;
        ProposalStatus result;
        // Empty for the created row, which must also wipe the earlier failure text put on the card
        // below.
        std::optional<QString> error;
        std::optional<QString> identifier;
        std::optional<QString> url;
    };
    // The text for a 2xx answer that holds no usable issue. It says that nothing confirms the
    // issue, not that the server refused it.
    const QString foreign
        = QStringLiteral("Couldn't create the issue in Linear. Something on the network answered instead of the server "
                         "(a Wi-Fi sign-in page or a "
                         "proxy), so nothing confirms it \u2014 check your connection, then try again.");
    // The status picks the text: 401 and 403 share one, 404 and 429 have their own, and 402 gets
    // the general line for a request that wasn't accepted. A 200 isn't enough by itself: an
    // identifier of two spaces counts as none, so that row fails like the one without JSON. Failed
    // rows keep OLD-1, and only a real identifier replaces it.
    const Row rows[] = {
        {"created", 200, R"({"ok":true,"issue":{"identifier":"ENG-7","url":"https://linear.example/ENG-7"}})",
         ProposalStatus::applied, std::nullopt, QStringLiteral("ENG-7"),
         QStringLiteral("https://linear.example/ENG-7")},
        // A success that carries no issue is not Linear's answer: nothing is known to be made.
        {"2xx without JSON", 201, "created", ProposalStatus::failed, foreign, QStringLiteral("OLD-1"), std::nullopt},
        {"blank identifier", 200, R"({"issue":{"identifier":"  "}})", ProposalStatus::failed, foreign,
         QStringLiteral("OLD-1"), std::nullopt},
        {"401", 401, "{}", ProposalStatus::failed,
         QStringLiteral("Linear rejected the token. Reconnect Linear in Settings."), QStringLiteral("OLD-1"),
         std::nullopt},
        {"403", 403, "{}", ProposalStatus::failed,
         QStringLiteral("Linear rejected the token. Reconnect Linear in Settings."), QStringLiteral("OLD-1"),
         std::nullopt},
        {"404", 404, "{}", ProposalStatus::failed,
         QStringLiteral("Linear isn't connected \u2014 connect Linear in Settings."), QStringLiteral("OLD-1"),
         std::nullopt},
        {"429", 429, "{}", ProposalStatus::failed,
         QStringLiteral("Too many Linear actions \u2014 try again in a minute."), QStringLiteral("OLD-1"),
         std::nullopt},
        {"402", 402, "{}", ProposalStatus::failed,
         QStringLiteral("Couldn't create the issue in Linear. The server didn't accept the request — check the details "
                        "and try again."),
         QStringLiteral("OLD-1"), std::nullopt},
        {"500", 500, "{}", ProposalStatus::failed,
         QStringLiteral("Couldn't create the issue in Linear. The server had a problem — try again in a moment."),
         QStringLiteral("OLD-1"), std::nullopt},
    };
    for (const Row &row : rows) {
        // Queued one at a time, right before the apply that uses it, so each row meets its own
        // answer.
        devbackend::scriptIntegrationAnswers(backend, "POST", createPath, {{row.status, row.body}});
        // A retried card: an earlier failure and an old identifier.
        LinearIssueProposalPayload retried = issue();
        retried.status = ProposalStatus::failed;
        retried.errorMessage = QStringLiteral("an earlier failure");
        retried.issueIdentifier = QStringLiteral("OLD-1");
        const LinearIssueProposalPayload written = apply(retried);
        EXPECT_EQ(written.status, row.result) << row.name;
        EXPECT_EQ(written.errorMessage, row.error) << row.name;
        EXPECT_EQ(written.issueIdentifier, row.identifier) << row.name;
        EXPECT_EQ(written.issueUrl, row.url) << row.name;
        // What the answer doesn't speak of has to survive on the card.
        EXPECT_EQ(written.title, QStringLiteral("Fix login")) << row.name;
    }
}

// Each half removes one precondition and leaves the other in place, so each message can have only
// one cause.
TEST_F(LinearPluginTest, NothingIsSentWithoutABaseOrASignIn)
{
    // The token is still there, so the complaint must come from the base.
    environment.useBase(QStringLiteral("REPLACE_ME"));
    EXPECT_EQ(apply(issue()).errorMessage, QStringLiteral("Ondi isn't deployed yet."));
    // Put back before the token is dropped; otherwise the first message would simply come up
    // again.
    environment.useBase(backend.baseUrl());
    tokens.provider.accessToken.reset();
    EXPECT_EQ(apply(issue()).errorMessage, QStringLiteral("Sign in to Ondi first."));
    EXPECT_TRUE(creates().empty());
}

} // namespace
