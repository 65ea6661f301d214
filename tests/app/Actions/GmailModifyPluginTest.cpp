#include "app/Actions/GmailModifyPlugin.h"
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
using Action = GmailModifyProposalPayload::Action;

namespace {

// Shared by the scripted answers and the request counter, so both refer to the same route.
const std::string modifyPath = "/integrations/google/gmail-modify";

class GmailModifyPluginTest : public ::testing::Test
{
protected:
    // The backend has to be started first, because its base URL is handed to the environment right
    // after.
    GmailModifyPluginTest()
    {
        backend.start();
        environment.useBase(backend.baseUrl());
    }

    // The summary is fixed text and stays the same whatever ids are passed; the request body
    // checked below holds just the action and the ids.
    static GmailModifyProposalPayload payload(QStringList ids, std::optional<QString> threadId)
    {
        return GmailModifyProposalPayload(Action::markRead, std::move(ids), std::move(threadId),
                                          QStringLiteral("Mark 2 emails as read"), ProposalStatus::pending);
    }
    // Builds a new plugin for each call, so services taken from the environment reflect the base a
    // test has set most recently.
    ProposalApplication apply(GmailModifyProposalPayload approved)
    {
        GmailModifyPlugin plugin(environment.services());
        return test::waitForTask(plugin.apply(std::move(approved), PolicyContext()));
    }
    // Counts just the requests to the modify route; each comparison adds 0 or 1. The log grows
    // throughout a test, so callers that apply repeatedly compare counts before and after.
    size_t sent() const
    {
        size_t count = 0;
        for (const auto &request : backend.requests())
            count += request.path == modifyPath;
        return count;
    }

    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider tokens;
    devbackend::DevBackend backend;
    test::IntegrationsPluginServices environment;
};

TEST_F(GmailModifyPluginTest, TheMakerServesItAndItsTagOnlyProposes)
{
    const std::unique_ptr<ActionPlugin> made = ApplicationPlugins::make(QStringLiteral("gmail_modify"));
    EXPECT_NE(dynamic_cast<GmailModifyPlugin *>(made.get()), nullptr);
    // Execute must fail without touching the network, with the reason in the metadata and an empty
    // result line.
    GmailModifyPlugin plugin(environment.services());
    const ActionExecution executed
        = test::waitForTask(plugin.execute({{QStringLiteral("action"), QStringLiteral("archive")}}, {}));
    EXPECT_FALSE(executed.success);
    EXPECT_EQ(executed.resultLine, QString());
    EXPECT_EQ(executed.metadata.value(QStringLiteral("error")),
              QStringLiteral("gmail_modify plugin uses propose/apply path"));
    EXPECT_EQ(sent(), 0u);
}

TEST_F(GmailModifyPluginTest, SendsTheStoredAccessTokenAsItIs)
{
    // The 200 status decides the outcome here: the proposal counts as applied even though the body
    // says "ok" is false, and the reported count of 0 is kept.
    devbackend::scriptIntegrationAnswers(backend, "POST", modifyPath, {{200, R"({"ok":false,"modified":0})"}});
    const ProposalApplication applied = apply(payload({QStringLiteral("m1"), QStringLiteral("m2")}, QString()));
    EXPECT_EQ(applied.status, ProposalStatus::applied);
    ASSERT_TRUE(applied.payload);
    EXPECT_EQ(std::get<GmailModifyProposalPayload>(*applied.payload).modifiedCount, 0);
    const auto request = backend.requests().back();
    EXPECT_EQ(request.headers.find("Authorization")->second, "Bearer access-1");
    // Compares the whole body, so it also proves that the empty thread id passed in is left out
    // and not sent as an empty string.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object(),
              (QJsonObject{{"action", "mark_read"}, {"message_ids", QJsonArray{"m1", "m2"}}}));

    // A refused token is reported, never renewed.
    devbackend::scriptIntegrationAnswers(backend, "POST", modifyPath, {{401, "{}"}});
    // This time the payload has a thread id and no message ids, which is still enough for a
    // request to be made.
    const ProposalApplication refused = apply(payload({}, QStringLiteral("t1")));
    EXPECT_EQ(refused.status, ProposalStatus::failed);
    EXPECT_EQ(refused.error, QStringLiteral("Gmail rejected the token. Reconnect Google in the dashboard."));
    // Both counters stay at zero over the two applies: the plugin uses the stored access token and
    // asks for neither a refresh nor an ID token.
    EXPECT_EQ(tokens.provider.forcedRefreshes, 0);
    EXPECT_EQ(tokens.provider.idTokenCalls, 0);
}

TEST_F(GmailModifyPluginTest, Failures)
{
    // `base` and `stored` are the two preconditions, with nullopt meaning not configured or not
    // signed in. `answer` is set just for rows that get as far as the backend, and `sends` says
    // whether a request is expected.
    struct Row
    {
        const char *name;
        std::optional<QString> base;
        std::optional<QString> stored;
        std::optional<devbackend::ScriptedAnswer> answer;
        QString error;
        bool sends;
    };
    const QString local = backend.baseUrl();
    const QString access = QStringLiteral("access-1");
    // The first three rows fail locally, each with its own message, before a request is made. The
    // others map the HTTP status to a message; the 500 row returns a long page of markup, none of
    // which may show up in the error.
    const std::vector<Row> rows{
        {"no base", std::nullopt, access, std::nullopt, QStringLiteral("Ondi isn't deployed yet."), false},
        {"no stored token", local, std::nullopt, std::nullopt, QStringLiteral("Sign in to Ondi first."), false},
        {"not a URL", QStringLiteral("not a url"), access, std::nullopt, QStringLiteral("Invalid API base URL."),
         false},
        {"404", local, access, devbackend::ScriptedAnswer{404, "{}"},
         QStringLiteral("Google isn't connected \u2014 connect Gmail in Settings."), true},
        {"429", local, access, devbackend::ScriptedAnswer{429, "{}"},
         QStringLiteral("Too many Gmail actions \u2014 try again in a minute."), true},
        {"500 page", local, access, devbackend::ScriptedAnswer{500, std::string(2048, '<')},
         QStringLiteral("Couldn't change the messages in Gmail. The server had a problem — try again in a moment."),
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        environment.useBase(row.base);
        tokens.provider.accessToken = row.stored;
        // Rows that send nothing script nothing, so no unused answer is left waiting for a later
        // row.
        if (row.answer)
            devbackend::scriptIntegrationAnswers(backend, "POST", modifyPath, {*row.answer});
        // Taken before apply because earlier rows have already added requests to the same log.
        const size_t before = sent();
        const ProposalApplication failed = apply(payload({QStringLiteral("m1")}, std::nullopt));
        EXPECT_EQ(failed.status, ProposalStatus::failed);
        EXPECT_EQ(failed.error, row.error);
        EXPECT_EQ(sent() - before, row.sends ? 1u : 0u);
    }
}

// An empty 200 body is accepted, but the count stays unset. That keeps "not reported" apart from
// the reported 0 in the test above.
TEST_F(GmailModifyPluginTest, ASuccessWithoutACountStillApplies)
{
    devbackend::scriptIntegrationAnswers(backend, "POST", modifyPath, {{200, ""}});
    const ProposalApplication applied = apply(payload({QStringLiteral("m1")}, std::nullopt));
    EXPECT_EQ(applied.status, ProposalStatus::applied);
    EXPECT_EQ(std::get<GmailModifyProposalPayload>(*applied.payload).modifiedCount, std::nullopt);
}

} // namespace
