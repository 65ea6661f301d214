/*
 * Exercises the two halves of sending a Slack message, propose() turning tag fields into a card
 * and send() posting that card, against a local backend that records calls and can be given
 * scripted answers. A scripted resolver supplies contacts, and an in-memory directory supplies the
 * members of two workspaces. Whether a token is cached matters: proposals made before fetchToken()
 * skip the workspace check, while send() obtains a token itself. Tests therefore judge a result
 * both by the returned payload and by which calls the backend saw. The closing test checks the
 * recognition of member ids without any of this setup.
 */
#include "app/Actions/SlackPlugin.h"
#include "core/Actions/Plugins/PluginDispatch.h"
#include "core/Services/Config/AppConfig.h"
#include "tests/support/InMemorySlackDirectory.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedContactResolver.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/SlackRoutes.h"

#include <gtest/gtest.h>

using namespace quillstead;
using test::ScriptedContactResolver;
using Rendering = SlackWorkspaceDirectory::Rendering;

namespace {

const QString otherTeam = QStringLiteral("T0OTHER001");
// The same person has one id in each workspace. Tests put the foreign id on a card or in a tag and
// expect this one to be used, with the shared display name as the link.
const QString marloHere = QStringLiteral("U0MARLO001");
const QString marloThere = QStringLiteral("U0MARLO002");

// Adds a Slack id to a scripted contact. Passing nullopt gives a contact who resolves but cannot
// be reached on Slack, which leads to a different refusal from an unknown name.
ResolvedContact slackContact(QString id, QString name, std::optional<QString> slackId)
{
    ResolvedContact contact = ScriptedContactResolver::contact(std::move(id), std::move(name));
    contact.slackUserId = std::move(slackId);
    return contact;
}

// Each test gets a fresh backend, so call counts start at zero. The resolver and directory come
// before the plugin because it is constructed from them.
class SlackPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so no test runs against a
        // backend that is not up.
        ASSERT_TRUE(backend.start());
        // The base URL is read after the start, which is why config is an optional filled here and
        // not a plain member. Both services point at the one backend, so token requests and Slack
        // calls land in the same record.
        config.emplace(QHash<QString, QString>{{AppConfig::IntegrationsApiBaseUrl, backend.baseUrl()},
                                               {AppConfig::SlackApiBaseUrl, backend.baseUrl()}});
        resolver.answers.insert(QStringLiteral("Marlo"),
                                ContactResolution::resolved(
                                    slackContact(QStringLiteral("c-marlo"), QStringLiteral("Marlo Vance"), marloHere)));
        directory.members = {{marloHere, devbackend::slackDevTeam, QStringLiteral("Marlo Vance")},
                             {marloThere, otherTeam, QStringLiteral("Marlo Vance")}};
    }

    PlanParseResult<SlackProposalPayload> propose(TagFields fields)
    {
        return test::waitForTask(plugin.propose(std::move(fields)));
    }
    SlackProposalPayload send(SlackProposalPayload payload)
    {
        return test::waitForTask(plugin.send(std::move(payload)));
    }
    // Makes a card without going through propose(), so send() can be given targets that a proposal
    // would have corrected, such as an id of the other workspace.
    static SlackProposalPayload card(QString target, QString displayName, QString body = QStringLiteral("Hi"))
    {
        SlackProposalPayload payload;
        payload.target = std::move(target);
        payload.displayName = std::move(displayName);
        payload.body = std::move(body);
        return payload;
    }
    // Returns copies in the order of the calls, matched on the exact path. The result is a
    // snapshot: calls made afterwards need a new query.
    std::vector<devbackend::RecordedSlackCall> callsTo(const std::string &path)
    {
        std::vector<devbackend::RecordedSlackCall> found;
        for (const devbackend::RecordedSlackCall &call : devbackend::slackCalls(backend))
            if (call.path == path)
                found.push_back(call);
        return found;
    }

    devbackend::DevBackend backend;
    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider signIn;
    std::optional<test::ScopedAppConfig> config;
    ScriptedContactResolver resolver;
    test::InMemorySlackDirectory directory;
    SlackPlugin plugin{resolver, directory};
};

TEST_F(SlackPluginTest, ProposalTargets)
{
    resolver.displayNames.insert(QStringLiteral("C0GENERAL1"), QStringLiteral("general"));
    // Scripted for the row with two @ signs. One is stripped, the remaining "@Marlo" is looked up
    // and not found, and the refusal quotes it with its @. The row with a single @ looks up
    // "Marlo" and succeeds.
    resolver.answers.insert(QStringLiteral("@Marlo"), ContactResolution::notFound());
    resolver.answers.insert(QStringLiteral("Kit"),
                            ContactResolution::resolved(slackContact("c-kit", "Kit Aldo", std::nullopt)));
    resolver.answers.insert(QStringLiteral("Sam"),
                            ContactResolution::needsDisambiguation(
                                {slackContact("1", "Sam A", "U0SAMAAAA1"), slackContact("2", "Sam B", "U0SAMBBBB1"),
                                 slackContact("3", "Sam C", "U0SAMCCCC1"), slackContact("4", "Sam D", "U0SAMDDDD1")}));
    struct Row
    {
        const char *name;
        TagFields fields;
        QString target; // empty: an error line
        QString displayOrLine;
    };
    // Without a token, ids are accepted unchecked, and one that nobody can name gets a label by
    // kind: U0NOBODY01 becomes "Slack user U0NOBODY01" and C0NOWHERE1 "Slack conversation
    // C0NOWHERE1". Names must resolve to a contact with a Slack id. A missing recipient and a
    // missing message are reported together when both are absent.
    const std::vector<Row> rows{
        {"a channel by name", {{"to", " #general "}, {"body", "Hi"}}, "#general", "#general"},
        {"a channel id named by the resolver", {{"to", "C0GENERAL1"}, {"body", "Hi"}}, "C0GENERAL1", "general"},
        {"an unknown member id", {{"to", "U0NOBODY01"}, {"body", "Hi"}}, "U0NOBODY01", "Slack user U0NOBODY01"},
        {"an unknown conversation id",
         {{"to", "C0NOWHERE1"}, {"body", "Hi"}},
         "C0NOWHERE1",
         "Slack conversation C0NOWHERE1"},
        {"one leading @ goes", {{"to", "@Marlo"}, {"body", "Hi"}}, marloHere, "Marlo Vance"},
        {"only one @ goes",
         {{"to", "@@Marlo"}, {"body", "Hi"}},
         "",
         "_\u2717 Couldn't find @Marlo in your Slack workspace \u2014 not in your synced directory_"},
        {"a person without a Slack id",
         {{"to", "Kit"}, {"body", "Hi"}},
         "",
         "_\u2717 Kit Aldo isn't in your Slack workspace_"},
        {"four namesakes name three",
         {{"to", "Sam"}, {"body", "Hi"}},
         "",
         "_\u26a0 Multiple Slack matches for Sam: Sam A, Sam B, Sam C. Be more specific._"},
        {"a blank body", {{"to", "Marlo"}, {"body", " \n "}}, "", "_\u2717 Slack draft failed: missing message_"},
        {"no to", {{"body", "Hi"}}, "", "_\u2717 Slack draft failed: missing recipient_"},
        {"neither", {}, "", "_\u2717 Slack draft failed: missing recipient and message_"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const PlanParseResult<SlackProposalPayload> result = propose(row.fields);
        // An empty target marks a row that expects a refusal, whose text is then in displayOrLine.
        if (row.target.isEmpty()) {
            ASSERT_TRUE(result.errorLine());
            EXPECT_EQ(*result.errorLine(), row.displayOrLine);
        } else {
            ASSERT_TRUE(result.payload());
            EXPECT_EQ(result.payload()->target, row.target);
            EXPECT_EQ(result.payload()->displayName, row.displayOrLine);
        }
    }
    // Checked once after all rows: with no token cached, neither good nor refused proposals
    // contact Slack.
    EXPECT_EQ(devbackend::slackCalls(backend).size(), 0u);
}

TEST_F(SlackPluginTest, TheCardKeepsTheFieldsAsTheTagWroteThem)
{
    const auto result = propose({{"to", "Marlo"},
                                 {"body", " See @Kit \n"},
                                 {"thread_ts", "  "},
                                 {"reply_preview", " earlier "},
                                 {"context", "Work"},
                                 {"task_ask", "Send Q2 deck"}});
    ASSERT_TRUE(result.payload());
    const SlackProposalPayload &payload = *result.payload();
    EXPECT_EQ(payload.body, QStringLiteral("See @Kit"));
    // A thread_ts of blanks counts as absent and does not become an empty thread id.
    EXPECT_EQ(payload.threadTs, std::nullopt);
    EXPECT_EQ(payload.replyPreview, QStringLiteral("earlier"));
    EXPECT_EQ(payload.context, QStringLiteral("Work"));
    EXPECT_EQ(payload.status, ProposalStatus::pending);
    EXPECT_EQ(payload.account, std::nullopt);
    EXPECT_TRUE(payload.taskMeta);
    ASSERT_EQ(resolver.resolveCalls.size(), 1);
    // The resolver is given the trimmed body as its hint. The context field reaches it as a
    // category, while the card keeps the text "Work" as written.
    EXPECT_EQ(resolver.resolveCalls[0].contextHint, QStringLiteral("See @Kit"));
    EXPECT_EQ(resolver.resolveCalls[0].category, MessageCategory::work);
    // Without a token: every workspace's directory and nobody excluded but the recipient.
    ASSERT_EQ(directory.rewrites.size(), 1);
    EXPECT_EQ(directory.rewrites[0].teamId, std::nullopt);
    EXPECT_EQ(directory.rewrites[0].selfUserId, std::nullopt);
    EXPECT_EQ(directory.rewrites[0].recipientUserId, marloHere);
    // A card is rendered for reading; the rewrite done by send() asks for markup instead.
    EXPECT_EQ(directory.rewrites[0].rendering, Rendering::readable);
}

TEST_F(SlackPluginTest, WithATokenCachedTheWorkspaceOfTheTargetIsChecked)
{
    // Caching a token tells the plugin which workspace it sends from. Without this line the
    // foreign ids below would pass unchecked.
    test::waitForTask(plugin.fetchToken(std::nullopt));
    // The name is what allows a switch between workspaces: the foreign id resolves to "Marlo
    // Vance", and the member of that name in the sending workspace supplies marloHere. The lone
    // member gets no display name in the resolver, so there is nothing to search by.
    resolver.displayNames.insert(marloThere, QStringLiteral("Marlo Vance"));
    resolver.answers.insert(QStringLiteral("Remy"),
                            ContactResolution::resolved(slackContact("c-remy", "Remy", QStringLiteral("U0REMYTHR1"))));
    directory.members.append({QStringLiteral("U0REMYTHR1"), otherTeam, QStringLiteral("Remy")});
    directory.members.append({QStringLiteral("U0LONEONE1"), otherTeam, QStringLiteral("Lone")});
    struct Row
    {
        const char *name;
        QString to;
        QString target; // empty: the line
        QString line;
    };
    // Remy has a name but no namesake in the sending workspace, so the contact is refused by name;
    // the lone member is refused by id. Ids that already belong to the sending workspace are left
    // alone.
    const std::vector<Row> rows{
        {"an id of another workspace whose name is here", marloThere, marloHere, {}},
        {"an id of another workspace without a name",
         "U0LONEONE1",
         {},
         "_\u2717 Slack user U0LONEONE1 isn't in the Slack workspace you're sending from_"},
        {"an id of this workspace", marloHere, marloHere, {}},
        {"a contact whose id is here", "Marlo", marloHere, {}},
        {"a contact whose id is elsewhere and nobody here",
         "Remy",
         {},
         "_\u2717 Remy isn't in the Slack workspace you're sending from_"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto result = propose({{"to", row.to}, {"body", "Hi"}});
        if (row.target.isEmpty()) {
            ASSERT_TRUE(result.errorLine());
            EXPECT_EQ(*result.errorLine(), row.line);
        } else {
            ASSERT_TRUE(result.payload());
            EXPECT_EQ(result.payload()->target, row.target);
        }
    }
    // Guards the back() calls that follow. With a token cached, the rewrite is limited to the
    // sending workspace and leaves out the user's own id, where the test without a token saw both
    // unset.
    ASSERT_FALSE(directory.rewrites.isEmpty());
    EXPECT_EQ(directory.rewrites.back().teamId, devbackend::slackDevTeam);
    EXPECT_EQ(directory.rewrites.back().selfUserId, devbackend::slackDevSelf);
}

// A member id nobody here can name is asked of Slack, so the card names the person; Slack not knowing
// them either leaves the id said to be Slack's, never alone.
TEST_F(SlackPluginTest, WithATokenCachedAnUnnamedMemberIsNamedBySlack)
{
    test::waitForTask(plugin.fetchToken(std::nullopt));
    // Gives the backend a name for an id that neither the resolver nor the directory knows, so the
    // name on the card can come only from Slack.
    devbackend::setSlackUserName(backend, QStringLiteral("U0JORDAN01"), QStringLiteral("Jordan Lee"));
    const struct
    {
        const char *to;
        const char *shown;
    } rows[] = {{"U0JORDAN01", "Jordan Lee"}, {"U0NOBODY01", "Slack user U0NOBODY01"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.to);
        const auto result = propose({{"to", row.to}, {"body", "Hi"}});
        // Both rows must yield a card. An id missing from the directory is not treated as
        // belonging to another workspace, so it is labelled instead of refused.
        ASSERT_TRUE(result.payload());
        EXPECT_EQ(result.payload()->target, QString::fromLatin1(row.to));
        EXPECT_EQ(result.payload()->displayName, QString::fromUtf8(row.shown));
    }
    const std::vector<devbackend::RecordedSlackCall> asked = callsTo("/api/users.info");
    // One lookup per row, including the row for which Slack has no name.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].bearer, "xoxp-dev-1");
    EXPECT_TRUE(callsTo("/api/chat.postMessage").empty()) << "a proposal posts nothing";
}

TEST_F(SlackPluginTest, AChannelIsPostedToAsStored)
{
    SlackProposalPayload payload = card(QStringLiteral("#general"), QStringLiteral("#general"));
    // Set but empty, unlike an unset optional. The exact comparison of the posted body below shows
    // that no thread_ts key is sent for it.
    payload.threadTs = QString();
    const SlackProposalPayload sent = send(payload);
    EXPECT_EQ(sent.status, ProposalStatus::applied);
    EXPECT_EQ(sent.errorMessage, std::nullopt);
    // A channel is addressed directly; opening a conversation first is for people only.
    EXPECT_TRUE(callsTo("/api/conversations.open").empty());
    const std::vector<devbackend::RecordedSlackCall> posts = callsTo("/api/chat.postMessage");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].bearer, "xoxp-dev-1");
    EXPECT_EQ(posts[0].body, (QJsonObject{{"channel", "#general"}, {"text", "Hi"}}));
    // No contact was chosen for a channel, so there is no choice to confirm.
    EXPECT_TRUE(resolver.confirmations.isEmpty());
}

TEST_F(SlackPluginTest, APersonGetsADirectConversationAndTheChoiceIsConfirmed)
{
    // The card carries the foreign id on purpose, and no token is fetched beforehand: send() must
    // obtain one and do the workspace check itself.
    SlackProposalPayload payload = card(marloThere, QStringLiteral("Marlo Vance"), QStringLiteral("Deck?"));
    payload.threadTs = QStringLiteral("1700000000.000100");
    const SlackProposalPayload sent = send(payload);
    ASSERT_EQ(sent.status, ProposalStatus::applied);
    // The id belongs to another workspace: the same name here gets the message.
    const std::vector<devbackend::RecordedSlackCall> opened = callsTo("/api/conversations.open");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].body, (QJsonObject{{"users", marloHere}}));
    const std::vector<devbackend::PostedSlackMessage> posts = devbackend::slackPosts(backend);
    ASSERT_EQ(posts.size(), 1u);
    // The post goes to the direct conversation opened for marloHere, not to the member id, and
    // keeps the thread of the card.
    EXPECT_EQ(posts[0].channel, QStringLiteral("D0MARLO001"));
    EXPECT_EQ(posts[0].threadTs, QStringLiteral("1700000000.000100"));
    ASSERT_TRUE(plugin.lastPosted());
    EXPECT_EQ(plugin.lastPosted()->ts, posts[0].ts);
    // The confirmation records the id the card held, not the one that replaced it for sending. The
    // directory rewrite below likewise gets the card's id as recipient.
    EXPECT_EQ(resolver.confirmations,
              (QList<ScriptedContactResolver::Recorded>{
                  {QStringLiteral("Marlo Vance"), QStringLiteral("slack"), marloThere}}));
    ASSERT_EQ(directory.rewrites.size(), 1);
    EXPECT_EQ(directory.rewrites[0].rendering, Rendering::markup);
    EXPECT_EQ(directory.rewrites[0].recipientUserId, marloThere);
}

TEST_F(SlackPluginTest, FailedPostsSayWhy)
{
    struct Row
    {
        const char *name;
        std::string path;
        devbackend::ScriptedAnswer answer;
        QString text;
    };
    // A message to a person takes two calls, and each row spoils one of them. An answer counts as
    // Slack's own only if "ok" is a boolean: "yes" is treated like a web page from the network,
    // while {"ok":false} without a code is a refusal without a reason. The last two rows use the
    // same body on both paths: the post lacks its ts, and the opened channel must be an object,
    // not a string.
    const std::vector<Row> rows{
        {"no such channel",
         "/api/chat.postMessage",
         {200, R"({"ok":false,"error":"channel_not_found"})"},
         "Couldn't find Marlo Vance in your Slack \u2014 check the name, or make sure you're a member if it's a "
         "private "
         "channel."},
        {"no code",
         "/api/chat.postMessage",
         {200, R"({"ok":false})"},
         "Slack didn't post it and gave no reason — try again in a moment."},
        {"an ok that is no answer of Slack's",
         "/api/conversations.open",
         {200, R"({"ok":"yes","error":7})"},
         "Slack send failed. Something on the network answered instead of Slack (a Wi-Fi sign-in page or a proxy), "
         "so nothing confirms it — check your connection, then try again."},
        {"other JSON",
         "/api/chat.postMessage",
         {200, R"({"kind":"unrelated","items":[]})"},
         "Slack send failed. Something on the network answered instead of Slack (a Wi-Fi sign-in page or a proxy), "
         "so nothing confirms it — check your connection, then try again."},
        {"500",
         "/api/chat.postMessage",
         {500, "oops"},
         "Slack send failed: Slack had a problem — try again in a moment."},
        {"a page",
         "/api/conversations.open",
         {200, "<html>"},
         "Slack send failed. Something on the network answered instead of Slack (a Wi-Fi sign-in page or a proxy), "
         "so nothing confirms it — check your connection, then try again."},
        {"ok without ts",
         "/api/chat.postMessage",
         {200, R"({"ok":true,"channel":"D1"})"},
         "Slack send failed: Bad response from server."},
        {"ok without the channel object",
         "/api/conversations.open",
         {200, R"({"ok":true,"channel":"D1"})"},
         "Slack send failed: Bad response from server."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The list holds one answer, which this row's send uses up, so the next row finds the
        // backend behaving normally again.
        devbackend::scriptSlackAnswers(backend, "POST", row.path, {row.answer});
        const SlackProposalPayload sent = send(card(marloHere, QStringLiteral("Marlo Vance")));
        EXPECT_EQ(sent.status, ProposalStatus::failed);
        EXPECT_EQ(sent.errorMessage, row.text);
    }
    // Checked after all rows: a failed send confirms no contact, and failures while opening the
    // conversation stop before anything is posted.
    EXPECT_TRUE(resolver.confirmations.isEmpty());
    EXPECT_TRUE(devbackend::slackPosts(backend).empty());
}

TEST_F(SlackPluginTest, ARevokedTokenIsForgottenAndTheNextSendMintsAgain)
{
    // One refusal is scripted, so the second send below gets the backend's normal answer.
    devbackend::scriptSlackAnswers(backend, "POST", "/api/chat.postMessage",
                                   {{200, R"({"ok":false,"error":"invalid_auth"})"}});
    // Puts a token for another workspace in the cache, so the empty cache checked below shows that
    // a refused token clears that entry too. This is the first of the three token requests counted
    // at the end; each send adds one.
    test::waitForTask(plugin.fetchToken(QStringLiteral("T0OTHER001")));
    SlackProposalPayload failed = send(card(QStringLiteral("#general"), QStringLiteral("#general")));
    EXPECT_EQ(failed.errorMessage,
              QStringLiteral("Slack disconnected \u2014 reconnect it in Integrations and try again."));
    EXPECT_TRUE(plugin.tokens().cache().isEmpty());
    // A failed card goes again from the start.
    EXPECT_EQ(send(failed).status, ProposalStatus::applied);
    EXPECT_EQ(callsTo("/integrations/slack/token").size(), 3u);
}

TEST_F(SlackPluginTest, WithoutATokenNothingIsSent)
{
    // A sign-in token for which the backend gives no Slack token, so send() stops before it calls
    // Slack.
    signIn.provider.accessToken = QStringLiteral("expired-1");
    const SlackProposalPayload sent = send(card(QStringLiteral("#general"), QStringLiteral("#general")));
    EXPECT_EQ(sent.status, ProposalStatus::failed);
    EXPECT_EQ(sent.errorMessage, QStringLiteral("Slack not connected (open Integrations to connect)."));
    EXPECT_TRUE(callsTo("/api/chat.postMessage").empty());
}

// Only the backend's refusal to mint a token means Slack is not connected; a backend that fails, answers
// what it cannot read or is asked while signed out says so instead.
TEST_F(SlackPluginTest, ATokenTheBackendCouldNotGiveIsNotCalledNotConnected)
{
    struct Row
    {
        const char *name;
        // When unset, nothing is scripted for the row. The signed-out case needs no answer, as it
        // is the missing sign-in that ends the send.
        std::optional<devbackend::ScriptedAnswer> answer;
        bool signedIn;
        QString text;
    };
    const QString notConnected = QStringLiteral("Slack not connected (open Integrations to connect).");
    // Statuses 404 and 403 are the backend's refusals and share one text. A 503 and an unreadable
    // 200 keep the connection out of it, so the user is not told to reconnect over a passing
    // fault.
    const std::vector<Row> rows{
        {"no Slack connection", devbackend::ScriptedAnswer{404, R"({"error":"not connected"})"}, true, notConnected},
        {"refused", devbackend::ScriptedAnswer{403, "{}"}, true, notConnected},
        {"a failing backend", devbackend::ScriptedAnswer{503, "{}"}, true,
         QStringLiteral("Slack send failed: The server isn't available right now — try again in a moment.")},
        {"an unreadable answer", devbackend::ScriptedAnswer{200, "<html>"}, true,
         QStringLiteral("Slack send failed: Bad response from server.")},
        {"signed out", std::nullopt, false, QStringLiteral("Slack send failed: Not signed in to Ondi.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.answer)
            devbackend::scriptSlackAnswers(backend, "POST", "/integrations/slack/token", {*row.answer});
        // Set on each pass because the rows share the fixture; a signed-out row would otherwise
        // affect the rows after it.
        signIn.provider.accessToken = row.signedIn ? std::optional<QString>(QStringLiteral("access-1")) : std::nullopt;
        const SlackProposalPayload sent = send(card(QStringLiteral("#general"), QStringLiteral("#general")));
        EXPECT_EQ(sent.status, ProposalStatus::failed);
        EXPECT_EQ(sent.errorMessage, row.text);
    }
    EXPECT_TRUE(callsTo("/api/chat.postMessage").empty());
}

TEST_F(SlackPluginTest, RemainingMentionsBecomeMarkupOncePerName)
{
    resolver.answers.insert(QStringLiteral("Kit"),
                            ContactResolution::resolved(slackContact("c-kit", "Kit", "U0KITKIT01")));
    // Remy resolves, but to an id whose directory entry lies in the other workspace. The mention
    // therefore stays plain text, although the lookup succeeded.
    resolver.answers.insert(QStringLiteral("Remy"),
                            ContactResolution::resolved(slackContact("c-remy", "Remy", QStringLiteral("U0REMYTHR1"))));
    directory.members.append({QStringLiteral("U0KITKIT01"), devbackend::slackDevTeam, QStringLiteral("Kit")});
    directory.members.append({QStringLiteral("U0REMYTHR1"), otherTeam, QStringLiteral("Remy")});
    // Covers the forms side by side. Both spellings of Kit become the same markup, and a bare
    // member id after @ is wrapped without a lookup. The group mention, the mail address, existing
    // markup and the name nobody knows are left as they are.
    const QString body
        = QStringLiteral("@here @Kit, @kit and @Remy: mail kit@x.com, see <@U0KITKIT01>, @U0ANYONE12 and @Nobody");
    const SlackProposalPayload sent = send(card(QStringLiteral("#team"), QStringLiteral("#team"), body));
    ASSERT_EQ(sent.status, ProposalStatus::applied);
    EXPECT_EQ(devbackend::slackPosts(backend).at(0).text,
              QStringLiteral("@here <@U0KITKIT01>, <@U0KITKIT01> and @Remy: mail kit@x.com, see <@U0KITKIT01>, "
                             "<@U0ANYONE12> and @Nobody"));
    QStringList asked;
    for (const auto &call : resolver.resolveCalls)
        asked.append(call.query);
    // Kit and kit share one lookup, so names are compared without regard to case. The group
    // mention and the member ids cause none.
    EXPECT_EQ(asked, (QStringList{"Kit", "Remy", "Nobody"}));
}

TEST_F(SlackPluginTest, ExecuteRefusesAReplysTagAndPostsAnApprovedDraft)
{
    // Fields without an idempotency key are refused with an empty result line, and the check below
    // confirms that not even a token was used to call Slack.
    const ActionExecution refused = test::waitForTask(plugin.execute({{"to", "Marlo"}, {"body", "Hi"}}, {}));
    EXPECT_EQ(refused, ActionExecution::failed(QString(), QStringLiteral("slack plugin uses propose/apply path")));
    EXPECT_TRUE(devbackend::slackCalls(backend).empty());

    // The key marks a draft that was approved already, so execute() resolves the recipient and
    // posts in a single call.
    const ActionExecution sent = test::waitForTask(plugin.execute(
        {{"to", "Marlo"}, {"body", "Hi"}, {PluginDispatch::idempotencyKeyField, PluginDispatch::idempotencyKey("m1")}},
        {}));
    ASSERT_TRUE(sent.success) << sent.resultLine.toStdString();
    EXPECT_EQ(sent.resultLine, QStringLiteral("_\u2713 Slack message sent to Marlo Vance_"));
    // The metadata names the opened direct conversation and the timestamp of the post, not the
    // recipient's member id.
    EXPECT_EQ(sent.metadata.value(QStringLiteral("channel")), QStringLiteral("D0MARLO001"));
    EXPECT_EQ(sent.metadata.value(QStringLiteral("ts")), devbackend::slackPosts(backend).at(0).ts);

    // An approved draft can still fail to resolve. The result then carries the same line that a
    // proposal for an unknown name would give.
    const ActionExecution unknown = test::waitForTask(plugin.execute(
        {{"to", "Nobody"}, {"body", "Hi"}, {PluginDispatch::idempotencyKeyField, PluginDispatch::idempotencyKey("m2")}},
        {}));
    EXPECT_FALSE(unknown.success);
    EXPECT_EQ(
        unknown.resultLine,
        QStringLiteral("_\u2717 Couldn't find Nobody in your Slack workspace \u2014 not in your synced directory_"));
}

// Uses plain TEST because dmRecipientId is static and needs no backend, resolver or directory.
TEST(SlackPluginIds, DirectRecipients)
{
    // Accepted ids start with U or W and continue in capitals and digits. Nine characters pass and
    // eight do not; C and D ids name conversations, so they give nullopt. Spaces and tabs around
    // the id are trimmed, but a leading line break is not, which makes the last row fail.
    const std::pair<const char *, std::optional<QString>> rows[] = {
        {"U0123ABCD", QStringLiteral("U0123ABCD")},
        {" \tW0123ABCD\t", QStringLiteral("W0123ABCD")},
        {"C0123ABCD", std::nullopt},
        {"D0123ABCD", std::nullopt},
        {"#general", std::nullopt},
        {"U0123abcd", std::nullopt},
        {"U0123ABC", std::nullopt},
        {"\nU0123ABCD", std::nullopt},
    };
    for (const auto &[target, expected] : rows)
        EXPECT_EQ(SlackPlugin::dmRecipientId(QString::fromUtf8(target)), expected) << target;
}

} // namespace
