/*
 * Runs SlackContextClient against a local backend that records requests and can be told what to
 * answer next, with a scripted token provider beside it. A page call decodes its cursor into a
 * position and an optional thread, posts them with a bearer token, and parses the answer into
 * messages plus the cursor for the next older page. The fixture tests follow that path through
 * paging, errors and token refresh. The cursor and parse tests call the static functions directly
 * and need no backend.
 */
#include "core/Chat/Catchup/SlackContextClient.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/SlackSearchRoutes.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Kind = SlackContextError::Kind;
using devbackend::SlackSearchScript;

const QString channel = QStringLiteral("C0CONTEXT");

// Each helper call builds a new client, so anything carried from one call to the next within a
// test lives in the backend's script and request log or in the token provider.
class SlackContextClientTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a backend
    // that did not start.
    void SetUp() override { ASSERT_TRUE(backend.start()); }

    // For calls that must succeed. The limit is always 5, which is why a full page below holds
    // five messages.
    CatchupEarlierPage page(const QString &cursor, std::optional<QString> account = {})
    {
        SlackContextClient client(backend.baseUrl());
        return test::succeed<SlackContextError>(client.page(channel, cursor, std::move(account), 5));
    }
    // Gives the error's kind, or nothing if the call did not fail. An unexpected success therefore
    // shows up as a mismatch in the caller's comparison.
    std::optional<Kind> failure(const QString &base, const QString &cursor, const QString &channelId = channel)
    {
        SlackContextClient client(base);
        const auto error = test::failureOf<SlackContextError>(client.page(channelId, cursor, std::nullopt, 5));
        return error ? std::optional<Kind>(error->kind()) : std::nullopt;
    }
    // Needs at least one request to have been made, since it reads the last entry of the log.
    QJsonObject lastBody() const
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(backend.requests().back().body)).object();
    }

    devbackend::DevBackend backend;
    test::ScopedTokenProvider tokens;
};

TEST(SlackContextCursorTest, CursorsAreOneOrTwoTimestamps)
{
    using Decoded = SlackContextCursor::Decoded;
    // A cursor is either a position or "thread:position", while Decoded holds the position first
    // and the thread second. The digits are bounded: 9 or 10 before the dot pass but 8 and 12 do
    // not, and 6 after it pass but 7 do not. Digits of other scripts are refused, as are a missing
    // part on either side of the colon and a third timestamp.
    const std::pair<QString, std::optional<Decoded>> rows[] = {
        {QStringLiteral("1700000012.000100"), Decoded{QStringLiteral("1700000012.000100"), std::nullopt}},
        {QStringLiteral("1700000005.000100:1700000005.000600"),
         Decoded{QStringLiteral("1700000005.000600"), QStringLiteral("1700000005.000100")}},
        {QStringLiteral("123456789.1"), Decoded{QStringLiteral("123456789.1"), std::nullopt}},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("1700000012.000100:"), std::nullopt},
        {QStringLiteral(":1700000012.000100"), std::nullopt},
        {QStringLiteral("12345678.1"), std::nullopt},
        {QStringLiteral("1700000012.0001000"), std::nullopt},
        {QStringLiteral("123456789012.1"), std::nullopt},
        {QStringLiteral("1700000012"), std::nullopt},
        {QStringLiteral("1700000012.000100.1"), std::nullopt},
        {QStringLiteral("\u0661\u0667\u0660\u0660\u0660\u0660\u0660\u0660\u0661\u0662.1"), std::nullopt},
        {QStringLiteral("1.1:1.1:1.1"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &[cursor, decoded] : rows)
        EXPECT_EQ(SlackContextCursor::decode(cursor), decoded) << cursor.toStdString();
    // The arguments are the position, then the thread, the reverse of the written order. An empty
    // thread counts as none, so no stray colon appears, which decode would refuse.
    EXPECT_EQ(SlackContextCursor::encode(QStringLiteral("2.2"), QString()), QStringLiteral("2.2"));
    EXPECT_EQ(SlackContextCursor::encode(QStringLiteral("2.2"), std::nullopt), QStringLiteral("2.2"));
    EXPECT_EQ(SlackContextCursor::encode(QStringLiteral("2.2"), QStringLiteral("1.1")), QStringLiteral("1.1:2.2"));
}

TEST_F(SlackContextClientTest, PagesBackThroughAThreadOldestFirst)
{
    const CatchupEarlierPage first = page(QStringLiteral("1700000005.000100:1700000005.000800"), QStringLiteral("T01"));
    // The complete body is compared, so an additional field fails too. The second half of the
    // cursor goes out as before_ts, the first as thread_ts.
    EXPECT_EQ(lastBody(), QJsonObject({{QStringLiteral("mode"), QStringLiteral("context")},
                                       {QStringLiteral("channel_id"), channel},
                                       {QStringLiteral("before_ts"), QStringLiteral("1700000005.000800")},
                                       {QStringLiteral("thread_ts"), QStringLiteral("1700000005.000100")},
                                       {QStringLiteral("limit"), 5},
                                       {QStringLiteral("account"), QStringLiteral("T01")}}));
    EXPECT_EQ(backend.requests().back().headers.find("Authorization")->second, "Bearer access-1");
    ASSERT_EQ(first.messages.size(), 5);
    EXPECT_EQ(first.messages.first().text, QStringLiteral("Thread reply 3"));
    // An empty user name reads as someone.
    EXPECT_EQ(first.messages[1].sender, QStringLiteral("Someone"));
    EXPECT_TRUE(first.hasMore);
    // The next cursor keeps the thread and takes its position from the oldest message of this
    // page, reply 3. The following request therefore continues just before it and finds only reply
    // 2.
    EXPECT_EQ(first.cursor, QStringLiteral("1700000005.000100:1700000005.000300"));

    const CatchupEarlierPage second = page(*first.cursor);
    ASSERT_EQ(second.messages.size(), 1);
    EXPECT_EQ(second.messages.first().text, QStringLiteral("Thread reply 2"));
    EXPECT_FALSE(second.hasMore);
    EXPECT_FALSE(lastBody().contains(QStringLiteral("account")));

    // A cursor with one timestamp pages through the channel itself, so no thread is sent. The
    // empty account must be left out just like the absent one above.
    const CatchupEarlierPage channelPage = page(QStringLiteral("1700000004.000100"), QString());
    EXPECT_FALSE(lastBody().contains(QStringLiteral("thread_ts")));
    EXPECT_FALSE(lastBody().contains(QStringLiteral("account")));
    ASSERT_EQ(channelPage.messages.size(), 3);
    // Message 3 is the user's own: no sender, whatever its user name.
    EXPECT_TRUE(channelPage.messages[2].fromMe);
    EXPECT_TRUE(channelPage.messages[2].sender.isEmpty());
    EXPECT_EQ(channelPage.cursor, QStringLiteral("1700000001.000100"));

    // With no messages there is no oldest one to take a position from, so the cursor that was
    // asked with comes back unchanged.
    const CatchupEarlierPage empty = page(QStringLiteral("1700000001.000100"));
    EXPECT_TRUE(empty.messages.isEmpty());
    EXPECT_EQ(empty.cursor, QStringLiteral("1700000001.000100"));
}

TEST_F(SlackContextClientTest, AnswersOfEachKindBecomeTheirErrors)
{
    const QString cursor = QStringLiteral("1700000012.000100");
    // The script is set immediately before each call that is to use it up; the error kind follows
    // from what the backend answers.
    devbackend::scriptSlackSearchAnswers(backend, {SlackSearchScript::notFound});
    EXPECT_EQ(failure(backend.baseUrl(), cursor), Kind::conversationNotFound);
    devbackend::scriptSlackSearchAnswers(backend, {SlackSearchScript::rateLimited});
    EXPECT_EQ(failure(backend.baseUrl(), cursor), Kind::rateLimited);
    devbackend::scriptSlackSearchAnswers(backend, {SlackSearchScript::malformed});
    EXPECT_EQ(failure(backend.baseUrl(), cursor), Kind::badResponse);
    // Nothing is expected to listen on port 1, so the connection itself fails and there is no
    // answer to interpret.
    EXPECT_EQ(failure(QStringLiteral("http://127.0.0.1:1"), cursor), Kind::transport);

    // The four calls below must fail before anything is sent. The unchanged count at the end
    // proves it for the two that point at this backend: the bad cursor and the missing token.
    const std::size_t sent = backend.requests().size();
    EXPECT_EQ(failure(backend.baseUrl(), QStringLiteral("abc")), Kind::badCursor);
    EXPECT_EQ(failure(QStringLiteral("https://REPLACE_CONTACTS_HOST"), cursor), Kind::notConfigured);
    // Whitespace alone counts as no base URL, so the call ends as notConfigured and not as a
    // transport failure.
    EXPECT_EQ(failure(QStringLiteral(" \n "), cursor), Kind::notConfigured);
    // Has to come last, because without a token the provider can no longer serve a request that is
    // meant to get further.
    tokens.provider.accessToken.reset();
    EXPECT_EQ(failure(backend.baseUrl(), cursor), Kind::notSignedIn);
    EXPECT_EQ(backend.requests().size(), sent);
}

TEST_F(SlackContextClientTest, A401RefreshesOnceThenEndsTheSession)
{
    // Two refreshes are prepared because the test uses two: one for the call that recovers and one
    // for the call that does not.
    tokens.provider.refreshResults = {true, true};
    tokens.provider.refreshedTokens = {{QStringLiteral("id-2"), QStringLiteral("access-2")},
                                       {QStringLiteral("id-3"), QStringLiteral("access-3")}};
    devbackend::scriptSlackSearchAnswers(backend, {SlackSearchScript::unauthorizedOnce});
    // The first attempt gets a 401, the token is refreshed, and the repeated request succeeds with
    // access-2. The session must not be marked as expired on the way.
    EXPECT_EQ(page(QStringLiteral("1700000012.000100")).messages.size(), 5);
    EXPECT_EQ(backend.requests().back().headers.find("Authorization")->second, "Bearer access-2");
    EXPECT_EQ(tokens.provider.sessionExpiredMarks, 0);

    // The refresh works this time as well, but the repeated request meets the second 401. That
    // ends the attempt: there is no second refresh, and the session is marked as expired exactly
    // once.
    devbackend::scriptSlackSearchAnswers(backend, {SlackSearchScript::unauthorizedOnce, SlackSearchScript::unauthorizedOnce});
    EXPECT_EQ(failure(backend.baseUrl(), QStringLiteral("1700000012.000100")), Kind::notSignedIn);
    EXPECT_EQ(tokens.provider.sessionExpiredMarks, 1);
}

TEST(SlackContextParseTest, AnswersReadStrictlyWithTheCursorFromTheOldestMessage)
{
    const std::optional<QString> thread = QStringLiteral("1.1");
    // The last argument is the cursor to return when the oldest message gives none.
    const auto parsed = [&](const char *body) { return SlackContextClient::parse(body, thread, QStringLiteral("fallback")); };
    // Only the first, oldest message counts for the cursor. The second has a timestamp, but using
    // 3.3 would skip back over too little and bring the first message again.
    const CatchupEarlierPage noTs = parsed(R"({"context":[{"text":"a","from_me":false},{"ts":"3.3","text":"b","from_me":true}]})");
    EXPECT_EQ(noTs.cursor, QStringLiteral("fallback"));
    EXPECT_FALSE(noTs.hasMore);
    EXPECT_EQ(noTs.messages[0].sender, QStringLiteral("Someone"));
    EXPECT_EQ(parsed(R"({"context":[{"ts":"2.2","text":"a","from_me":false,"username":"Lee"}],"context_has_more":true})"),
              (CatchupEarlierPage{{CatchupContextMessage{std::nullopt, QStringLiteral("Lee"), false, QStringLiteral("a"), false}},
                                  QStringLiteral("1.1:2.2"),
                                  true}));
    // Text and from_me are required in a message, and context must be an array. The flag for more
    // may be absent, but not of another type.
    const char *bad[] = {
        R"({})", R"({"context":null})", R"({"context":[{"text":"a"}]})", R"({"context":[{"from_me":true}]})",
        R"({"context":[],"context_has_more":"yes"})", R"([])", "",
    };
    for (const char *body : bad) {
        try {
            parsed(body);
            // Reached only when parse accepted the body. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << body;
        } catch (const SlackContextError &error) {
            EXPECT_EQ(error.kind(), Kind::badResponse) << body;
        }
    }
}

} // namespace
} // namespace quillstead
