#include "core/Chat/Transport/ChatSessionsClient.h"
#include "core/Chat/Model/ChatModels.h"
#include "core/Chat/Model/LocalAttachmentID.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using Client = ChatSessionsClient;
using Error = ChatSessionsClient::ClientError;

namespace {

// For calls that are meant to fail: gives back the client's error so that its kind or status can
// be compared. The task is moved on because a QCoro task cannot be copied.
template <typename T>
Error failure(QCoro::Task<T> task)
{
    return failureOf<Error>(std::move(task)).value();
}

// Has a fraction of 789 milliseconds, so a timestamp that loses it on the way does not compare
// equal.
const QDateTime t0(QDate(2026, 2, 3), QTime(4, 5, 6, 789), Qt::UTC);

ChatSession session(const QString &id)
{
    ChatSession s;
    s.id = id;
    s.title = QStringLiteral("Trip");
    s.createdAt = t0;
    s.updatedAt = t0.addSecs(60);
    return s;
}

// One server id and one local id, so a listing shows whether the local one was held back on
// upload.
ChatMessage message(const QString &sessionId, const QString &id)
{
    return ChatMessage(id, sessionId, MessageRole::user, QStringLiteral("hello"), MessageStatus::sent, t0,
                       {QStringLiteral("file-1"), LocalAttachmentID::mint()});
}

// Each test gets a new backend and a new token provider, so nothing uploaded in one test is seen
// by another.
class ChatSessionsAgainstTheStandIn : public ::testing::Test
{
protected:
    // The backend has to be running before a test asks for its address, which client() does on
    // each call.
    ChatSessionsAgainstTheStandIn() { backend.start(); }
    Client client() const { return Client(backend.baseUrl()); }

    devbackend::DevBackend backend;
    ScopedTokenProvider tokenScope;
    // Refers into tokenScope, so it must be declared after it: members are initialised in the
    // order of declaration.
    ScriptedTokenProvider &tokens = tokenScope.provider;
};

TEST_F(ChatSessionsAgainstTheStandIn, RoundTripsSessionsAndMessagesWithIdsAsOnePathSegment)
{
    // Contains a slash, a space, a question mark, a hash and a percent sign. Unescaped, these
    // would split the path, begin a query or fragment, or look like an escape. The message id
    // "m/1" tests the same for the last segment.
    const QString awkward = QStringLiteral("proj/Q3 plan?x=1#a%");
    ChatSession project = session(awkward);
    project.channel = ThreadChannel::project;
    project.status = ThreadStatus::active;
    waitForTask(client().uploadSession(project));
    waitForTask(client().uploadMessage(message(awkward, QStringLiteral("m/1"))));
    waitForTask(client().uploadMessage(message(awkward, QStringLiteral("m2"))));

    const auto sessions = waitForTask(client().listSessions());
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].id, awkward);
    EXPECT_EQ(sessions[0].title_plaintext, QStringLiteral("Trip"));
    EXPECT_EQ(sessions[0].created_at, QStringLiteral("2026-02-03T04:05:06.789Z"));
    EXPECT_EQ(sessions[0].channel, QStringLiteral("project"));

    waitForTask(client().deleteMessage(awkward, QStringLiteral("m/1")));
    const auto page = waitForTask(client().listMessagesPage(awkward, QString()));
    ASSERT_EQ(page.messages.size(), 1);
    EXPECT_EQ(page.messages[0].id, QStringLiteral("m2"));
    EXPECT_EQ(page.messages[0].session_id, awkward);
    EXPECT_EQ(page.messages[0].attachment_ids, QStringList{QStringLiteral("file-1")}); // local ids stay here
    // The deletion is reported beside the remaining messages, which is how another device would
    // learn of it.
    EXPECT_EQ(page.deleted_ids, QStringList{QStringLiteral("m/1")});
    // The messages were created at 04:05:06.789, 211 milliseconds before this time, so none is
    // left to list.
    EXPECT_TRUE(waitForTask(client().listMessages(awkward, QStringLiteral("2026-02-03T04:05:07.000Z"))).isEmpty());

    // Deleting the same message again is not passed over: the 404 reaches the caller as an error
    // with its status.
    EXPECT_EQ(failure(client().deleteMessage(awkward, QStringLiteral("m/1"))).status(), 404);
    waitForTask(client().deleteSession(awkward));
    EXPECT_TRUE(waitForTask(client().listSessions()).isEmpty());

    for (const auto &seen : backend.requests())
        EXPECT_EQ(seen.headers.find("Authorization")->second, "Bearer id-1");
}

TEST_F(ChatSessionsAgainstTheStandIn, RoutesATranscriptToAProject)
{
    const auto result = waitForTask(
        client().routeProject(QStringLiteral("book flights for the Lisbon offsite"), QStringLiteral("assistant"),
                              {{QStringLiteral("p1"), QStringLiteral("Budget"), t0},
                               {QStringLiteral("p2"), QStringLiteral("Lisbon offsite"), t0}}));
    // The title of p2 occurs in the transcript and that of p1 does not.
    EXPECT_EQ(result.suggested_project_id, QStringLiteral("p2"));
    EXPECT_DOUBLE_EQ(result.confidence, 0.9);
    const QJsonObject sent
        = QJsonDocument::fromJson(QByteArray::fromStdString(backend.requests().back().body)).object();
    EXPECT_EQ(sent.value(QStringLiteral("current_thread_id")).toString(), QStringLiteral("assistant"));
    EXPECT_EQ(sent.value(QStringLiteral("projects"))
                  .toArray()
                  .at(1)
                  .toObject()
                  .value(QStringLiteral("updated_at"))
                  .toString(),
              QStringLiteral("2026-02-03T04:05:06.789Z"));
}

// Answers are scripted by method and path, which allows replies a working backend would not give.
// The log capture lets a test count the lines a failed read leaves behind.
class ChatSessionsClientTest : public ::testing::Test
{
protected:
    Client client() const { return Client(server.url().toString()); }

    LoopbackServer server;
    ScopedTokenProvider tokenScope;
    ScriptedTokenProvider &tokens = tokenScope.provider;
    LogCapture log{"com.quillstead.chat"};
};

TEST_F(ChatSessionsClientTest, SinceIsSentOnlyWhenGivenAndPercentEncoded)
{
    // Scripted once, yet it answers all three requests below.
    server.enqueue("GET", "/chat/sessions/s1/messages", ScriptedResponse::json(200, R"({"messages":[]})"));
    waitForTask(client().listMessagesPage(QStringLiteral("s1"), std::nullopt));
    // An empty string counts as not given, the same as nullopt, so no bare "since" parameter is
    // sent.
    waitForTask(client().listMessagesPage(QStringLiteral("s1"), QString()));
    const auto page
        = waitForTask(client().listMessagesPage(QStringLiteral("s1"), QStringLiteral("2026-01-01T00:00:00+01:00")));
    EXPECT_TRUE(page.deleted_ids.isEmpty());
    const auto seen = server.requests();
    EXPECT_TRUE(seen[0].params.empty());
    EXPECT_TRUE(seen[1].params.empty());
    EXPECT_EQ(seen[2].params.find("since")->second, "2026-01-01T00:00:00+01:00"); // "+" survived as %2B
    for (const auto &request : seen) {
        EXPECT_EQ(request.header("Content-Type"), "");
        EXPECT_EQ(request.header("X-Ondi-Client"), "");
    }
}

TEST_F(ChatSessionsClientTest, DecodesRecordsStrictlyAndLogsAFailedRead)
{
    // An unknown key, a null status, a missing body and an unreadable date all pass, because the
    // client returns wire records and leaves their conversion to others.
    server.enqueue("GET", "/chat/sessions/s/messages", ScriptedResponse::json(200, R"({"messages":[
        {"id":"a","session_id":"s","role":"user","created_at":"x","attachment_ids":[],"extra":1,"status":null}]})"));
    const auto page = waitForTask(client().listMessagesPage(QStringLiteral("s"), std::nullopt));
    ASSERT_EQ(page.messages.size(), 1);
    EXPECT_EQ(page.messages[0].status, std::nullopt);
    EXPECT_EQ(page.messages[0].body_plaintext, std::nullopt);

    // The first answer is JSON but its record has no role; the second is not JSON at all. Both
    // must surface as badResponse, with one log line each.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"/chat/sessions/t/messages",
         R"({"messages":[{"id":"a","session_id":"s","created_at":"x","attachment_ids":[]}]})"},
        {"/chat/sessions", "not json"},
    };
    server.enqueue("GET", bad[0].first, ScriptedResponse::json(200, bad[0].second));
    server.enqueue("GET", bad[1].first, ScriptedResponse::json(200, bad[1].second));
    EXPECT_EQ(failure(client().listMessagesPage(QStringLiteral("t"), std::nullopt)).kind(), Error::Kind::badResponse);
    EXPECT_EQ(failure(client().listSessions()).kind(), Error::Kind::badResponse);
    EXPECT_EQ(log.messages().filter(QStringLiteral("ChatSessionsClient decode failed: ")).size(), 2);

    // The routing answer throws its decoding error itself, without a log line.
    server.enqueue("POST", "/v1/route-project", ScriptedResponse::json(200, R"({"suggested_project_id":"p"})"));
    // This answer has neither confidence nor reason. RouteProjectResult::read would fill in
    // defaults, but the client's own decoding insists on a complete answer.
    EXPECT_THROW(waitForTask(client().routeProject(QStringLiteral("t"), QStringLiteral("c"), {})), DecodingError);
    EXPECT_EQ(log.messages().filter(QStringLiteral("ChatSessionsClient decode failed: ")).size(), 2);
    // With no projects the key is still sent, holding an empty array. A missing key would read as
    // undefined and not compare equal.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(server.requests().back().body))
                  .object()
                  .value(QStringLiteral("projects")),
              QJsonArray());
}

TEST_F(ChatSessionsClientTest, A401RefreshesOnceAndRetriesWithTheNewToken)
{
    server.enqueue("DELETE", "/chat/sessions/s", ScriptedResponse::json(401, "{}"));
    server.enqueue("DELETE", "/chat/sessions/s", ScriptedResponse::json(204, ""));
    // One successful refresh, after which the provider hands out id-2. The retry has to ask for
    // the token again; reusing the one it already had would send id-1 twice.
    tokens.refreshResults = {true};
    tokens.refreshedTokens = {{QStringLiteral("id-2"), QStringLiteral("access-2")}};
    waitForTask(client().deleteSession(QStringLiteral("s")));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer id-1");
    EXPECT_EQ(seen[1].header("Authorization"), "Bearer id-2");
    EXPECT_EQ(tokens.forcedRefreshes, 1);
    // The retry succeeded, so the 401 before it must not count as the end of the session.
    EXPECT_EQ(tokens.sessionExpiredMarks, 0);
}

TEST_F(ChatSessionsClientTest, A401ThatPersistsExpiresTheSession)
{
    // The single scripted 401 answers each request to this path, so the retry after the refresh is
    // refused as well.
    server.enqueue("GET", "/chat/sessions", ScriptedResponse::json(401, "{}"));
    tokens.refreshResults = {true};
    EXPECT_EQ(failure(client().listSessions()).kind(), Error::Kind::notSignedIn);
    EXPECT_EQ(tokens.forcedRefreshes, 1);
    EXPECT_EQ(tokens.sessionExpiredMarks, 1);
    // The first request and one retry. A second 401 ends the attempt and does not start another
    // refresh.
    EXPECT_EQ(server.count("GET", "/chat/sessions"), 2);

    // No refresh left to succeed.
    EXPECT_EQ(failure(client().listSessions()).kind(), Error::Kind::notSignedIn);
    EXPECT_EQ(server.count("GET", "/chat/sessions"), 3); // no second request without a refresh
    // The session is marked as expired once for each failed call, also when the refresh itself is
    // what failed.
    EXPECT_EQ(tokens.sessionExpiredMarks, 2);
}

TEST_F(ChatSessionsClientTest, StatusesAndRefusals)
{
    server.enqueue("DELETE", "/chat/sessions/s/messages/m", ScriptedResponse::json(404, "{}"));
    EXPECT_EQ(failure(client().deleteMessage(QStringLiteral("s"), QStringLiteral("m"))).status(), 404);
    // An upload counts as successful on a 204 with an empty body, so the client must not try to
    // decode it.
    server.enqueue("POST", "/chat/sessions", ScriptedResponse::json(204, ""));
    waitForTask(client().uploadSession(session(QStringLiteral("s"))));

    EXPECT_FALSE(Client(QString()).isConfigured());
    EXPECT_EQ(failure(Client(QString()).listSessions()).kind(), Error::Kind::notConfigured);
    // Nothing is expected to listen on port 1, so the connection fails and is reported as network,
    // apart from errors that carry an HTTP status.
    EXPECT_EQ(failure(Client(QStringLiteral("http://127.0.0.1:1")).listSessions()).kind(), Error::Kind::network);
    tokens.idToken.reset();
    EXPECT_EQ(failure(client().listSessions()).kind(), Error::Kind::notSignedIn);
    // Just the delete and the upload arrived. Without an id token the client gives up before
    // sending anything.
    EXPECT_EQ(server.requests().size(), 2u);
}

} // namespace
