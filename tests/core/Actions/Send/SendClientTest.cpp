/*
 * Tests the client that posts a confirmed draft to the send route and returns the decoded result
 * or throws a SendError. The fixture pairs a local backend, whose answers can be scripted, with a
 * token provider that counts its calls. Together they show what was sent, how often, and with
 * which token. The tests cover the encoded body, the mapping of answers to errors, the single
 * retry after a 401, and the refusals that happen before anything is sent.
 */
#include "core/Actions/Send/SendClient.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedChatBackend.h"
#include "tests/support/ScopedPolicyStore.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/SendRoutes.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace quillstead;
using Kind = SendClient::SendError::Kind;
using devbackend::ScriptedAnswer;

namespace {

// A threaded Slack reply. Its target has an id and a channel but no name or email, so it also
// shows that absent target fields are left out of the JSON.
SendClient::Request reply()
{
    SendClient::Request request(SendClient::Provider::slack,
                                {QStringLiteral("U1"), std::nullopt, std::nullopt, QStringLiteral("C9")},
                                QStringLiteral("On my way"));
    request.threadTs = QStringLiteral("171.2");
    return request;
}

QJsonObject parsed(const std::string &body)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
}

class SendClientTest : public ::testing::Test
{
protected:
    // Must stay ahead of the two members below, which are initialised from it.
    test::ScopedChatBackend chat;
    devbackend::DevBackend &backend = chat.backend;
    const bool started = chat.started;
    test::ScopedTokenProvider tokens;
    // Refusals make the shared store refetch.
    test::ScopedPolicyStore policy;

    // Answers are used one per request. When they run out the backend replies normally, which the
    // retry test counts on: it scripts a single 401 and lets the resend succeed.
    void script(std::vector<ScriptedAnswer> answers)
    {
        devbackend::scriptSendAnswers(backend, "POST /v1/send", std::move(answers));
    }
    std::vector<devbackend::SeenRequest> sends() const
    {
        std::vector<devbackend::SeenRequest> out;
        for (const auto &request : backend.requests()) {
            if (request.path == "/v1/send")
                out.push_back(request);
        }
        return out;
    }
    // Uses a new client for each call, so nothing held by one client carries over to the next row
    // of a table.
    std::optional<SendClient::SendError> failureOf(SendClient::Request request, PolicyContext context = {})
    {
        SendClient client;
        return test::failureOf<SendClient::SendError>(client.send(std::move(request), context));
    }
};

TEST_F(SendClientTest, SendsTheRequestAndReturnsTheDecodedResult)
{
    ASSERT_TRUE(started);
    SendClient::Request request(
        SendClient::Provider::gmail,
        {QStringLiteral("ann@x.org"), QStringLiteral("Ann"), QStringLiteral("ann@x.org"), std::nullopt},
        QStringLiteral("Hi"));
    request.subject = QString(); // present and empty: still sent
    request.inReplyToMessageId = QStringLiteral("<m1>");
    request.cc = QStringList{QStringLiteral("b@x.org"), QStringLiteral("c@x.org")};
    request.bookingChipsHTML = QStringLiteral("<b>chips</b>");
    request.account = QStringLiteral("me@x.org");
    SendClient client;
    const SendClient::Result result = test::waitForTask(client.send(request));
    EXPECT_EQ(result,
              (SendClient::Result{true, QStringLiteral("gmail"), QStringLiteral("dev-message-1"),
                                  QStringLiteral("ann@x.org")}));

    const auto seen = sends();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].headers.find("Authorization")->second, "Bearer id-1");
    EXPECT_EQ(seen[0].headers.find("Content-Type")->second, "application/json");
    // The request never sets user_confirmed; encoding adds it. The empty subject is present, while
    // thread_ts and the target's channel_id, which have no value, are missing altogether.
    EXPECT_EQ(parsed(seen[0].body),
              QJsonDocument::fromJson(R"({"provider":"gmail","draft":"Hi","user_confirmed":true,"subject":"",
                  "target":{"id":"ann@x.org","name":"Ann","email":"ann@x.org"},"in_reply_to_message_id":"<m1>",
                  "cc":["b@x.org","c@x.org"],"booking_chips_html":"<b>chips</b>","account":"me@x.org"})")
                  .object());
}

TEST_F(SendClientTest, AnEmptyCcListIsLeftOut)
{
    SendClient::Request request = reply();
    // Set but empty, like the subject in the test above, yet treated differently: an empty list is
    // dropped from the body and an empty subject is kept.
    request.cc = QStringList();
    EXPECT_EQ(parsed(request.encode().toStdString()),
              QJsonDocument::fromJson(R"({"provider":"slack","draft":"On my way","user_confirmed":true,
                  "target":{"id":"U1","channel_id":"C9"},"thread_ts":"171.2"})")
                  .object());
}

TEST_F(SendClientTest, AnswerTable)
{
    struct Row
    {
        const char *name;
        ScriptedAnswer answer;
        // No kind means that the send is expected to return a result instead of throwing.
        std::optional<Kind> kind;
        int status;
    };
    // An ok of false is still a result, so callers have to look at the flag as well as catch
    // errors. A missing message_id is accepted, but one of the wrong type spoils the whole answer.
    // The error carries a status only for the http kind; the others hold 0, even for a 403 or a
    // 413.
    const Row rows[] = {
        {"ok false is a result", {200, R"({"ok":false,"provider":"slack"})"}, std::nullopt, 0},
        {"2xx without provider", {200, R"({"ok":true})"}, Kind::badResponse, 0},
        {"2xx message id a number", {201, R"({"ok":true,"provider":"slack","message_id":3})"}, Kind::badResponse, 0},
        {"2xx not JSON", {200, "sent"}, Kind::badResponse, 0},
        {"403 policy", {403, R"({"error":"policy_blocked"})"}, Kind::policyBlocked, 0},
        {"403 other", {403, R"({"error":"recipient_not_allowed"})"}, Kind::recipientNotAllowed, 0},
        {"413", {413, "{}"}, Kind::draftTooLarge, 0},
        {"500", {500, "{}"}, Kind::http, 500},
        {"503 policy unavailable", {503, R"({"error":"policy_unavailable"})"}, Kind::http, 503},
    };
    for (const Row &row : rows) {
        script({row.answer});
        SendClient client;
        try {
            const SendClient::Result result = test::waitForTask(client.send(reply()));
            // Reached only when nothing was thrown, so this is what catches a row that should have
            // failed but returned a result.
            EXPECT_FALSE(row.kind) << row.name;
            EXPECT_FALSE(result.ok) << row.name;
            EXPECT_FALSE(result.messageId) << row.name;
        } catch (const SendClient::SendError &error) {
            // Guards the dereference of the kind below and shows the error's text if a row that
            // should succeed throws.
            ASSERT_TRUE(row.kind) << row.name << ": " << error.what();
            EXPECT_EQ(error, SendClient::SendError(*row.kind, row.status)) << row.name;
            EXPECT_EQ(error.status(), row.status) << row.name;
        }
    }
}

TEST_F(SendClientTest, A401RenewsTheTokenOnceAndResends)
{
    // The refresh succeeds once and swaps id-1 for id-2. With no second success queued, the test
    // also depends on the client refreshing just once.
    tokens.provider.refreshResults = {true};
    tokens.provider.refreshedTokens = {{QStringLiteral("id-2"), QStringLiteral("access-2")}};
    script({{401, "{}"}});
    SendClient client;
    const SendClient::Result result = test::waitForTask(client.send(reply()));
    EXPECT_EQ(result.provider, QStringLiteral("slack"));
    const auto seen = sends();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].headers.find("Authorization")->second, "Bearer id-1");
    EXPECT_EQ(seen[1].headers.find("Authorization")->second, "Bearer id-2");
    // The resend differs only in its token; the draft must go out again unchanged.
    EXPECT_EQ(seen[1].body, seen[0].body);
    // The token is asked for again after the refresh, once for each request, so the new one is
    // picked up.
    EXPECT_EQ(tokens.provider.idTokenCalls, 2);
    EXPECT_EQ(tokens.provider.sessionExpiredMarks, 0);
}

TEST_F(SendClientTest, ARefusalThatPersistsExpiresTheSession)
{
    struct Row
    {
        const char *name;
        std::deque<bool> refreshes;
        std::vector<ScriptedAnswer> answers;
        size_t sent;
    };
    // In the first row the refresh works but the new token is refused too: two requests, and no
    // third try. In the second the refresh itself fails, so there is nothing to resend with and
    // one request is all.
    const Row rows[] = {
        {"401 twice", {true}, {{401, "{}"}, {401, "{}"}}, 2},
        {"refresh fails", {false}, {{401, "{}"}}, 1},
    };
    for (const Row &row : rows) {
        backend.clearRequests();
        // The provider outlives each row, so the count must return to zero or the second row would
        // see 2.
        tokens.provider.sessionExpiredMarks = 0;
        tokens.provider.refreshResults = row.refreshes;
        script(row.answers);
        EXPECT_EQ(failureOf(reply())->kind(), Kind::notSignedIn) << row.name;
        EXPECT_EQ(tokens.provider.sessionExpiredMarks, 1) << row.name;
        EXPECT_EQ(sends().size(), row.sent) << row.name;
    }
}

TEST_F(SendClientTest, NothingIsSentWithoutBaseOrToken)
{
    {
        SendClient client{QString()};
        // The configuration is checked before sign-in, so a missing base is reported as such
        // whether or not anyone is signed in.
        EXPECT_EQ(test::failureOf<SendClient::SendError>(client.send(reply()))->kind(), Kind::notConfigured);
        EXPECT_EQ(tokens.provider.idTokenCalls, 0); // before any token is asked for
    }
    {
        // Text that is present but can't serve as an address gets the same answer as no base at
        // all.
        SendClient client{QStringLiteral("not a url")};
        EXPECT_EQ(test::failureOf<SendClient::SendError>(client.send(reply()))->kind(), Kind::notConfigured);
    }
    tokens.provider.idToken.reset();
    EXPECT_EQ(failureOf(reply())->kind(), Kind::notSignedIn);
    // Checked once at the end, so it covers all three attempts above.
    EXPECT_TRUE(sends().empty());
}

TEST_F(SendClientTest, APolicyRefusalLandsInTheContextPassedAndRefetches)
{
    script({{403, R"({"error":"policy_blocked","reason":"Slack is off","provider":"slack"})"}});
    const PolicyContext context = PolicyContext::fresh();
    EXPECT_EQ(failureOf(reply(), context)->kind(), Kind::policyBlocked);
    // An assertion, because the next line dereferences the recorded block.
    ASSERT_TRUE(context.recorder()->blocked());
    // The provider comes from the answer's body, so the recorder knows which service was refused,
    // something the error's kind doesn't say.
    EXPECT_EQ(context.recorder()->blocked()->provider, QStringLiteral("slack"));
    EXPECT_EQ(policy.fetches, 1);
}

} // namespace
