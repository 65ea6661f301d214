/*
 * Runs the Teams plugin against a local backend that answers in place of Microsoft Graph, with
 * scripted tokens and contacts, and compares the result, the recorded requests and the contact
 * confirmations. A send takes its steps in order: check the fields, get a token, settle the
 * recipient's directory id, read the sender's own id, create the chat, post the message. The tests
 * pin that order through the routes reached and the tokens asked for. Tables that reach the
 * backend replace it for each row, since its requests pile up. The last test goes through the
 * application's dispatch and token service instead.
 */
#include "app/Actions/TeamsPlugin.h"
#include "app/Actions/ApplicationPlugins.h"
#include "app/Actions/MicrosoftTokenService.h"
#include "core/Actions/Plugins/PluginDispatch.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Config/SharedInstance.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedContactResolver.h"
#include "tests/support/ScriptedProviderTokens.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/TeamsRoutes.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using devbackend::ProviderFailure;
using devbackend::TeamsRoute;
using test::ScriptedContactResolver;

// The backend can be replaced within a test, but the scripted tokens and contacts live as long as
// the fixture. What they have recorded survives fresh(), so a table that checks those records
// clears them itself for each row.
class TeamsPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This value comes back as "tenant" in the metadata of a successful send.
        tokens.minted.tenantId = QStringLiteral("tenant-1");
        fresh();
    }

    // A new stand-in: no chats, no scripted failures, one known user.
    void fresh()
    {
        // The new backend has its own base URL, request log and scripted failures. Anything set on
        // the old one is lost, so per-row scripting must come after this call.
        server = std::make_unique<devbackend::DevBackend>();
        ASSERT_TRUE(server->start());
        devbackend::addTeamsUser(*server, QStringLiteral("ann@x.test"), QStringLiteral("u-ann"));
    }

    // Builds a plugin for each call, so it picks up the base URL of the current backend. The
    // plugin is a local that stays alive until waitForTask has the result.
    ActionExecution execute(TagFields fields)
    {
        // The base URL is passed with a trailing slash, while the expected bind URLs hold a single
        // one before "v1.0", so the plugin must not double it.
        TeamsPlugin plugin(tokens, resolver, server->baseUrl() + u'/');
        return test::waitForTask(plugin.execute(std::move(fields), {}));
    }

    // Requests come in the order they arrived, which the tests rely on when they index into them.
    std::vector<devbackend::RecordedTeamsRequest> requests() { return devbackend::teamsRequests(*server); }

    // Reduces the requests to their routes, so that one comparison checks which calls were made,
    // how many and in what order.
    QList<TeamsRoute> routes()
    {
        QList<TeamsRoute> seen;
        for (const auto &request : requests())
            seen.append(request.route);
        return seen;
    }

    // Held by pointer so that fresh() can swap it.
    std::unique_ptr<devbackend::DevBackend> server;
    test::ScriptedProviderTokens tokens;
    ScriptedContactResolver resolver;
};

// Builds the reference by which a chat member names a user: the id u-9 gives the host followed by
// /v1.0/users('u-9').
QString bindOf(const QString &host, const QString &id)
{
    return host + QStringLiteral("/v1.0/users('") + id + QStringLiteral("')");
}

// With the "microsoft:" prefix the rest of the field is taken as the directory id, so neither the
// contacts nor the user route are needed.
TEST_F(TeamsPluginTest, AnExplicitIdIsSentToWithoutALookUpInTheChatOfTheTwoOwners)
{
    // The blanks around both values are there to be trimmed: the result names "microsoft:u-9",
    // prefix kept, and the posted text is "Ship it?".
    const ActionExecution sent = execute({{"to", " microsoft:u-9 "}, {"body", " Ship it? "}});
    const auto requests = this->requests();
    // Fatal, because the checks below index the three requests by position.
    ASSERT_EQ(routes(), (QList<TeamsRoute>{TeamsRoute::me, TeamsRoute::chats, TeamsRoute::messages}));
    // The backend forms this id from the sender's and the recipient's ids, so it also shows that
    // the chat was made for the right pair.
    const QString chatId = QStringLiteral("19:me-user-id_u-9@unq.gbl.spaces");
    EXPECT_EQ(sent,
              (ActionExecution{true,
                               "_\u2713 Teams message sent to microsoft:u-9_",
                               {{"recipient", "microsoft:u-9"}, {"tenant", "tenant-1"}, {"chat_id", chatId}}}));
    EXPECT_EQ(requests[0].bearer, "ms-token");
    // The sender comes first and the recipient second; the checks below depend on that order.
    const QJsonArray members = requests[1].body.value(u"members").toArray();
    ASSERT_EQ(members.size(), 2);
    const QString host = server->baseUrl();
    EXPECT_EQ(members[0].toObject(),
              (QJsonObject{{"@odata.type", "#microsoft.graph.aadUserConversationMember"},
                           {"roles", QJsonArray{"owner"}},
                           {"user@odata.bind", bindOf(host, "me-user-id")}}));
    EXPECT_EQ(members[1].toObject().value(u"user@odata.bind"), bindOf(host, "u-9"));
    EXPECT_EQ(requests[1].body.value(u"chatType"), QStringLiteral("oneOnOne"));
    // Compares the whole body, so an extra field or a content type other than text would fail.
    EXPECT_EQ(requests[2].body, (QJsonObject{{"body", QJsonObject{{"contentType", "text"}, {"content", "Ship it?"}}}}));
    // The chat id's ":" and "@" stay inside its one segment.
    EXPECT_EQ(QString::fromStdString(requests[2].target).count(u'/'), 4);
    // An explicit id is neither looked up among the contacts nor confirmed to them afterwards.
    EXPECT_TRUE(resolver.resolveCalls.isEmpty());
    EXPECT_TRUE(resolver.confirmations.isEmpty());
}

// Covers the ways a "to" value can be read: an address, a contact name with one, several or no
// matches, and a bare prefix. Each row checks the outcome, the calls it cost and what was reported
// back to the resolver.
TEST_F(TeamsPluginTest, RecipientOutcomes)
{
    ResolvedContact directoryOnly = ScriptedContactResolver::contact("microsoft:u-dir", "Dir Person", "dir@x.test");
    resolver.answers.insert("Dir", ContactResolution::resolved(directoryOnly));
    // c-ann is no directory id, so the plugin has to look up the address and gets u-ann from it.
    resolver.answers.insert(
        "Ann", ContactResolution::resolved(ScriptedContactResolver::contact("c-ann", "Ann Lee", "ann@x.test")));
    resolver.answers.insert(
        "Outsider", ContactResolution::resolved(ScriptedContactResolver::contact("c-out", "Out Sider", "out@y.test")));
    resolver.answers.insert("Nomail", ContactResolution::resolved(ScriptedContactResolver::contact("c-no", "No Mail")));
    // Five matches against three shown: the message names Bo A, Bo B and Bo C, while the
    // "candidates" metadata still says 5.
    QList<ResolvedContact> five;
    for (const char *name : {"Bo A", "Bo B", "Bo C", "Bo D", "Bo E"})
        five.append(ScriptedContactResolver::contact(name, name));
    resolver.answers.insert("Bo", ContactResolution::needsDisambiguation(five));
    // A request to disambiguate with no candidates still counts as ambiguous, with an empty list
    // of names and a count of 0, not as "not_found".
    resolver.answers.insert("Nobody", ContactResolution::needsDisambiguation({}));

    const QString notInTenant = QStringLiteral("User not in this Microsoft tenant.");
    struct Row
    {
        const char *name;
        QString to;
        ActionExecution expected; // a success's tenant and chat id are checked elsewhere
        QList<TeamsRoute> routes;
        // A confirmation holds the name as typed, the channel and the directory id. It is expected
        // only where a contact name led to a sent message; a typed address is sent to without one.
        QList<ScriptedContactResolver::Recorded> confirmations;
    };
    const QList<TeamsRoute> send{TeamsRoute::me, TeamsRoute::chats, TeamsRoute::messages};
    const QList<TeamsRoute> lookupAndSend{TeamsRoute::user, TeamsRoute::me, TeamsRoute::chats, TeamsRoute::messages};
    // "Zed" has no scripted answer and is therefore not found. "microsoft:" with nothing after it
    // holds no id, so it goes to the contacts as a name. A typed address appears in the result in
    // the letter case it was typed in.
    const Row rows[] = {
        {"known address",
         "ANN@x.test",
         {true, "_\u2713 Teams message sent to ANN@x.test_", {{"recipient", "ANN@x.test"}}},
         lookupAndSend,
         {}},
        {"unknown address",
         "zed@x.test",
         {false,
          "_\u2717 zed@x.test isn't a known Microsoft user in this tenant_",
          {{"error", "graph_lookup_failed"}, {"detail", notInTenant}}},
         {TeamsRoute::user},
         {}},
        {"contact with a directory id needs no look-up",
         "Dir",
         {true, "_\u2713 Teams message sent to Dir Person_", {{"recipient", "Dir Person"}}},
         send,
         {{"Dir", "teams", "u-dir"}}},
        {"contact found by address",
         "Ann",
         {true, "_\u2713 Teams message sent to Ann Lee_", {{"recipient", "Ann Lee"}}},
         lookupAndSend,
         {{"Ann", "teams", "u-ann"}}},
        {"contact outside the tenant",
         "Outsider",
         {false,
          "_\u2717 Out Sider isn't in your Microsoft tenant_",
          {{"error", "graph_lookup_failed"}, {"detail", notInTenant}}},
         {TeamsRoute::user},
         {}},
        {"contact without an address",
         "Nomail",
         {false, "_\u2717 No Mail has no Microsoft address on file_", {{"error", "no_email"}, {"contact", "c-no"}}},
         {},
         {}},
        {"five namesakes",
         "Bo",
         {false,
          "_\u26A0 Multiple matches for Bo: Bo A, Bo B, Bo C. Be more specific._",
          {{"error", "ambiguous"}, {"candidates", "5"}}},
         {},
         {}},
        {"no candidates",
         "Nobody",
         {false,
          "_\u26A0 Multiple matches for Nobody: . Be more specific._",
          {{"error", "ambiguous"}, {"candidates", "0"}}},
         {},
         {}},
        {"not found",
         "Zed",
         ActionExecution::failed("_\u2717 Couldn't find Zed in your contacts_", "not_found"),
         {},
         {}},
        {"bare prefix is a name",
         "microsoft:",
         ActionExecution::failed("_\u2717 Couldn't find microsoft: in your contacts_", "not_found"),
         {},
         {}},
    };
    for (const Row &row : rows) {
        fresh();
        // The resolver outlives fresh(), so the confirmations of the previous row must be cleared
        // by hand.
        resolver.confirmations.clear();
        ActionExecution result = execute({{"to", row.to}, {"body", "Hi"}});
        // Metadata is compared exactly, so these two keys are taken out first; in rows that failed
        // they are absent and the removal does nothing.
        result.metadata.remove("tenant");
        result.metadata.remove("chat_id");
        EXPECT_EQ(result, row.expected) << row.name;
        EXPECT_EQ(routes(), row.routes) << row.name;
        EXPECT_EQ(resolver.confirmations, row.confirmations) << row.name;
    }
}

// Values that come from a reply or from Graph become parts of a URL path. The tests count slashes
// to show that such a value cannot add a path level.
TEST_F(TeamsPluginTest, AddressesAndChatIdsStayOneSegment)
{
    // A slash in the address is encoded: Graph sees one unknown user, never another resource.
    EXPECT_EQ(execute({{"to", "../../me@x.test"}, {"body", "Hi"}}).metadata.value("error"),
              QStringLiteral("graph_lookup_failed"));
    auto seen = requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(QString::fromStdString(seen[0].target).section(u'?', 0, 0).count(u'/'), 3);

    struct Row
    {
        const char *name;
        QString chatId;
        QString line;
        std::string messageTarget; // empty: no message was posted
    };
    // Percent-encoding leaves dots as they are, so a bare ".." would still mean the parent path
    // and has to be refused. In "../me" the slash becomes %2F, which makes the whole id one
    // ordinary segment.
    const Row rows[] = {
        {"a dot-dot id is never sent",
         "..",
         "_\u2717 Teams to microsoft:u-9 failed: Teams gave an unexpected answer — try again._",
         {}},
        // Encoded, the slash reaches the chat of that id and nothing above it.
        {"a slashed id stays in its segment", "../me", "_\u2713 Teams message sent to microsoft:u-9_",
         "/v1.0/chats/..%2Fme/messages"},
    };
    for (const Row &row : rows) {
        fresh();
        // Must follow fresh(), because it sets the id on the backend that this row will use.
        devbackend::setNextTeamsChatId(*server, row.chatId);
        const ActionExecution result = execute({{"to", "microsoft:u-9"}, {"body", "Hi"}});
        EXPECT_EQ(result.resultLine, row.line) << row.name;
        seen = requests();
        ASSERT_FALSE(seen.empty()) << row.name;
        // If the last request is not a message, the send stopped earlier and the empty string
        // stands for that. For ".." the last request is the one that created the chat.
        EXPECT_EQ(seen.back().route == TeamsRoute::messages ? seen.back().target : std::string(), row.messageTarget)
            << row.name;
    }
}

// Pins the order of the early checks: fields first, then the token, then the account type, and
// only after these the contacts and Graph.
TEST_F(TeamsPluginTest, FailuresBeforeGraph)
{
    struct Row
    {
        const char *name;
        TagFields fields;
        bool refuse;
        QString accountType;
        ActionExecution expected;
        // 0 shows that a missing field stops the send before a token is requested; 1 shows that
        // the refusal came with or after the token.
        int tokenAsks;
    };
    // A recipient of blanks counts as missing, just like an absent body.
    const Row rows[] = {
        {"blank recipient",
         {{"to", " "}, {"body", "Hi"}},
         false,
         "work_school",
         ActionExecution::failed("_\u2717 Teams failed: missing recipient or body_", "missing_fields"),
         0},
        {"no body",
         {{"to", "Ann"}},
         false,
         "work_school",
         ActionExecution::failed("_\u2717 Teams failed: missing recipient or body_", "missing_fields"),
         0},
        {"not connected",
         {{"to", "Ann"}, {"body", "Hi"}},
         true,
         "work_school",
         {false,
          "_\u2717 Microsoft not connected (open Integrations to connect)_",
          {{"error", "no_token"},
           {"detail", TokenMintError(TokenMintError::Kind::notConnected, TokenProvider::microsoft).description()}}},
         1},
        {"personal account",
         {{"to", "microsoft:u-9"}, {"body", "Hi"}},
         false,
         "personal",
         ActionExecution::failed("_\u2717 Teams isn't available on personal Microsoft accounts. Use Outlook instead._",
                                 "personal_account_no_teams"),
         1},
    };
    // The backend is not replaced here: no row may reach it, so one check after the loop covers
    // them all.
    for (const Row &row : rows) {
        tokens.asked.clear();
        tokens.refuse = row.refuse;
        tokens.minted.accountType = row.accountType;
        EXPECT_EQ(execute(row.fields), row.expected) << row.name;
        EXPECT_EQ(tokens.asked.size(), row.tokenAsks) << row.name;
    }
    EXPECT_TRUE(routes().isEmpty());
    // The "not connected" row names Ann, so this also shows that a contact is not resolved until a
    // token is there.
    EXPECT_TRUE(resolver.resolveCalls.isEmpty());
}

// Only the mint's answer that Microsoft is not connected says so; a mint that failed otherwise says why.
TEST_F(TeamsPluginTest, OnlyTheMintsNotConnectedAnswerSaysNotConnected)
{
    using Kind = TokenMintError::Kind;
    struct Row
    {
        const char *name;
        Kind kind;
        // The status appears in the text only for the HTTP failure, as the 503 in the second row.
        int status;
        QString line;
    };
    // The three kinds share the error code "no_token"; only the line shown to the user tells them
    // apart.
    const Row rows[] = {
        {"not connected", Kind::notConnected, 404, "_\u2717 Microsoft not connected (open Integrations to connect)_"},
        {"a failing mint", Kind::http, 503, "_\u2717 Teams failed: Microsoft token endpoint returned HTTP 503._"},
        {"signed out", Kind::notSignedIn, 0, "_\u2717 Teams failed: Sign in to Ondi first._"},
    };
    tokens.refuse = true;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        tokens.refusal = row.kind;
        tokens.refusalStatus = row.status;
        const ActionExecution result = execute({{"to", "microsoft:u-9"}, {"body", "Hi"}});
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.resultLine, row.line);
        EXPECT_EQ(result.metadata.value("error"), "no_token");
    }
    EXPECT_TRUE(routes().isEmpty());
}

// A 401 or 403 while sending drops the token and asks the user to reconnect. A server error keeps
// it, and so does a 401 on the user look-up, which is reported as an unknown recipient.
TEST_F(TeamsPluginTest, GraphRefusals)
{
    // The page serves as a long response body: the error metadata may quote only its first 256
    // characters.
    const std::string page = devbackend::calendarErrorPage();
    struct Row
    {
        const char *name;
        TeamsRoute route;
        ProviderFailure failure;
        QString to;
        QString line;
        QString error;
        bool invalidates;
    };
    const Row rows[] = {
        {"403 on the message", TeamsRoute::messages, ProviderFailure::forbidden, "microsoft:u-9",
         "_\u2717 Microsoft rejected our token. Reconnect Microsoft in the dashboard._", "unauthorized", true},
        {"401 on the own id", TeamsRoute::me, ProviderFailure::unauthorized, "microsoft:u-9",
         "_\u2717 Microsoft rejected our token. Reconnect Microsoft in the dashboard._", "unauthorized", true},
        {"500 on the chat", TeamsRoute::chats, ProviderFailure::serverError, "microsoft:u-9",
         "_\u2717 Teams to microsoft:u-9 failed: Teams had a problem — try again in a moment._",
         "http(500, \"" + QString::fromStdString(page.substr(0, 256)) + "\")", false},
        {"401 on a look-up is a look-up failure", TeamsRoute::user, ProviderFailure::unauthorized, "ann@x.test",
         "_\u2717 ann@x.test isn't a known Microsoft user in this tenant_", "graph_lookup_failed", false},
    };
    for (const Row &row : rows) {
        fresh();
        tokens.invalidated.clear();
        // Scripted on the new backend and for one route only, so the steps before that route still
        // succeed.
        devbackend::scriptTeamsFailures(*server, row.route, {row.failure});
        const ActionExecution result = execute({{"to", row.to}, {"body", "Hi"}});
        EXPECT_FALSE(result.success) << row.name;
        EXPECT_EQ(result.resultLine, row.line) << row.name;
        EXPECT_EQ(result.metadata.value("error"), row.error) << row.name;
        // Invalidation is expected exactly once, with no value given, or not at all; a second call
        // would make the list longer and fail.
        EXPECT_EQ(tokens.invalidated,
                  row.invalidates ? QList<std::optional<QString>>{std::nullopt} : QList<std::optional<QString>>{})
            << row.name;
    }
}

// Ties the tag name "teams" to this plugin in the maker that the dispatch test below also uses.
TEST(TeamsPlugin, TheApplicationsMakerServesTheTag)
{
    const std::unique_ptr<ActionPlugin> plugin = ApplicationPlugins::make(QStringLiteral("teams"));
    ASSERT_TRUE(dynamic_cast<TeamsPlugin *>(plugin.get()));
    // Counts UTF-8 bytes, not characters, so a change to the prompt text that alters its length
    // needs a new number here.
    EXPECT_EQ(plugin->systemPromptFragment().toUtf8().size(), 396);
}

} // namespace
} // namespace quillstead

namespace quillstead {
namespace {

// A Teams draft sent through the application's dispatch: the token from the Microsoft token
// service's mint, Graph on the configured host.
TEST(TeamsPluginDispatch, ADraftReachesTheChatOfItsRecipient)
{
    // One backend plays both roles, token mint and Graph, as the two configured base URLs point to
    // it.
    devbackend::DevBackend backend;
    ASSERT_TRUE(backend.start());
    devbackend::addTeamsUser(backend, QStringLiteral("ann@x.test"), QStringLiteral("u-ann"));
    const test::ScopedAppConfig config{{{AppConfig::IntegrationsApiBaseUrl, backend.baseUrl()},
                                        {AppConfig::MicrosoftGraphBaseUrl, backend.baseUrl()}}};
    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider signIn;
    // Created after the configuration, defaults and sign-in are in place. The override below is
    // declared later and therefore ends first, so it never points to a destroyed service.
    MicrosoftTokenService tokens;
    SharedInstance<MicrosoftTokenService>::ScopedOverride installed{&tokens};

    const PluginDispatch dispatch(&ApplicationPlugins::make);
    const PluginDispatch::Result result
        = test::waitForTask(dispatch.send(ThreadChannel::teams, QStringLiteral("Ann"), QStringLiteral("ann@x.test"),
                                          QStringLiteral("Ship it?"), QStringLiteral("work")));
    EXPECT_EQ(result,
              (PluginDispatch::Result{true, QStringLiteral("_\u2713 Teams message sent to ann@x.test_"), std::nullopt,
                                      std::nullopt}));
    const auto requests = devbackend::teamsRequests(backend);
    // The address costs a look-up ahead of the own id, the chat and the message, which makes 4
    // requests and puts the chat creation at index 2.
    ASSERT_EQ(requests.size(), 4u);
    const QJsonArray members = requests[2].body.value(u"members").toArray();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[1].toObject().value(u"user@odata.bind").toString(), backend.baseUrl() + "/v1.0/users('u-ann')");
    // rfind with position 0 tests for a prefix. The prefix shows that the token came from the
    // backend's mint and not from a scripted provider.
    EXPECT_TRUE(requests[0].bearer.rfind("microsoft-access-", 0) == 0);
}

} // namespace
} // namespace quillstead
