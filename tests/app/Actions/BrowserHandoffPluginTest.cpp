/*
 * Ends browser hand-off sessions through the plugin against a local development backend and checks
 * what the card says afterwards. The plugin asks a function for the instance's host and the token
 * provider for the sign-in, so a test can take away either one without touching the backend. The
 * backend counts how often each session was ended, which shows whether a request really got there.
 * The last test checks the error texts by themselves, without a server.
 */
#include "app/Actions/BrowserHandoffPlugin.h"
#include "app/Actions/ApplicationPlugins.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/HandoffRoutes.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

using devbackend::HandoffScript;
using Kind = BrowserHandoffError::Kind;

// Long enough to pass as an id, with both an underscore and a hyphen in it.
const QString sessionId = QStringLiteral("hand_off-0123456789");

// Starts in the executing state with an old error, so a successful apply has to clear the error
// and not merely leave it unset.
BrowserHandoffProposalPayload card(QString id = sessionId)
{
    BrowserHandoffProposalPayload payload;
    payload.handoffId = std::move(id);
    payload.site = QStringLiteral("code.example");
    payload.reason = QStringLiteral("A human check needs your hand.");
    payload.status = ProposalStatus::executing;
    payload.errorMessage = QStringLiteral("an earlier failure");
    return payload;
}

class BrowserHandoffPluginTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // backend.
    void SetUp() override { ASSERT_TRUE(backend.start()); }

    // Builds a new plugin for each call and waits for the task before returning, because the
    // plugin is a local that must outlive the work it started.
    ProposalApplication apply(BrowserHandoffProposalPayload payload, bool knownHost = true)
    {
        // The port is known once the backend has started, so the address is put together here and
        // not in a member.
        const QString host = QStringLiteral("127.0.0.1:%1").arg(backend.port());
        // The function owns copies of what it captures. An empty result stands for an assistant
        // without an instance.
        BrowserHandoffPlugin plugin(
            [host, knownHost] { return knownHost ? std::optional<QString>(host) : std::nullopt; });
        return test::waitForTask(plugin.apply(std::move(payload), {}));
    }

    devbackend::DevBackend backend;
    test::ScopedTokenProvider tokens;
};

TEST_F(BrowserHandoffPluginTest, TheMakerServesItAndItsTagOnlyProposes)
{
    const std::unique_ptr<ActionPlugin> made = ApplicationPlugins::make(QStringLiteral("browser_handoff"));
    ASSERT_TRUE(dynamic_cast<BrowserHandoffPlugin *>(made.get()));
    EXPECT_EQ(test::waitForTask(made->execute({{"handoff_id", sessionId}}, {})),
              ActionExecution::failed(QString(), "browser_handoff plugin uses propose/apply path"));
    // The refused execute must not have reached the backend: a tag in a reply can propose ending a
    // session but not end it.
    EXPECT_EQ(devbackend::handoffEndCount(backend, sessionId), 0);
}

TEST_F(BrowserHandoffPluginTest, DoneEndsTheSessionOnce)
{
    const ProposalApplication applied = apply(card());
    EXPECT_EQ(applied.status, ProposalStatus::applied);
    EXPECT_EQ(applied.error, std::nullopt);
    ASSERT_TRUE(applied.payload);
    // The outcome and the payload are checked separately, since the payload is the card's own
    // record of the status and the error.
    const auto &written = std::get<BrowserHandoffProposalPayload>(*applied.payload);
    EXPECT_EQ(written.status, ProposalStatus::applied);
    EXPECT_EQ(written.errorMessage, std::nullopt);
    // Exactly one end request: applying neither skips the call nor repeats it.
    EXPECT_EQ(devbackend::handoffEndCount(backend, sessionId), 1);
}

// A session that is already over counts as success, because what the user asked for is already so.
// Other failures have to leave a text that says what to do.
TEST_F(BrowserHandoffPluginTest, InstanceAnswersDecideTheCard)
{
    struct Row
    {
        const char *name;
        // None for the rows that fail before any answer of the backend matters.
        std::optional<HandoffScript> script;
        bool knownHost;
        bool signedIn;
        std::optional<QString> error; // none: applied
    };
    // A 404 and a 502 are both read as already over and give an applied card without an error,
    // while serverError fails it.
    const Row rows[] = {
        {"already over (404)", HandoffScript::notFound, true, true, std::nullopt},
        {"already over (502)", HandoffScript::badGateway, true, true, std::nullopt},
        {"instance fails", HandoffScript::serverError, true, true,
         QStringLiteral("Couldn't end the hand-off. The server had a problem — try again in a moment.")},
        {"no instance", std::nullopt, false, true, QStringLiteral("Ondi isn't deployed yet.")},
        {"signed out", std::nullopt, true, false, QStringLiteral("Sign in to Ondi first.")},
    };
    int index = 0;
    for (const Row &row : rows) {
        // A session of its own per row: an ended one answers 404 to everything after.
        const QString id = QStringLiteral("session-of-row-%1").arg(++index);
        if (row.script)
            devbackend::scriptHandoffAnswers(backend, {*row.script});
        // Set anew for every row, so that the signed-out row cannot affect another one. An empty
        // token is what signed out means to the plugin.
        tokens.provider.accessToken = row.signedIn ? std::optional<QString>(QStringLiteral("access-1")) : std::nullopt;
        const ProposalApplication applied = apply(card(id), row.knownHost);
        // The expected status follows from the error column: no text means applied, a text means
        // failed.
        EXPECT_EQ(applied.status, row.error ? ProposalStatus::failed : ProposalStatus::applied) << row.name;
        EXPECT_EQ(applied.error, row.error) << row.name;
    }
}

TEST(BrowserHandoffPlugin, FailureTexts)
{
    struct Row
    {
        BrowserHandoffError error;
        // None means that the error is not shown as a failure, which is the case for a session
        // that has already ended.
        std::optional<QString> text;
    };
    const Row rows[] = {
        // Why and what to do: the status and the transport's own words go to the log.
        {BrowserHandoffError::of(Kind::http, 503),
         QStringLiteral("Couldn't end the hand-off. The server isn't available right now — try again in a moment.")},
        {BrowserHandoffError::of(Kind::transport, 0, QStringLiteral("Connection refused")),
         QStringLiteral("Couldn't end the hand-off. Couldn't reach the server — check your connection and try again.")},
        {BrowserHandoffError::of(Kind::ended), std::nullopt},
        {BrowserHandoffError::of(Kind::notSignedIn), QStringLiteral("Sign in to Ondi first.")},
        {BrowserHandoffError::of(Kind::noAssistant), QStringLiteral("Ondi isn't deployed yet.")},
        {BrowserHandoffError::of(Kind::badResponse),
         QStringLiteral("Couldn't end the hand-off. The server gave an answer Ondi couldn't read — try again.")},
    };
    // The error's own description is printed on a mismatch, as these rows have no name.
    for (const Row &row : rows)
        EXPECT_EQ(BrowserHandoffPlugin::failureText(row.error), row.text) << row.error.what();
}

} // namespace
