/*
 * Drives MailThreadClient over HTTP against a DevBackend and checks both ends: the result or error
 * that comes back, and the requests the backend recorded. A test scripts the backend's answers
 * first if it wants anything but the default live thread, then builds a client and fetches through
 * one of the fixture's two helpers. The access token comes from the scoped token provider rather
 * than from an argument, so a test changes the sign-in behaviour by setting that provider before
 * the fetch.
 */
#include "core/Actions/Mail/MailThreadClient.h"
#include "core/Services/Diagnostics/Logger.h"
#include "tests/support/LogCapture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/MailThreadRoutes.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Kind = MailThreadClientError::Kind;
using devbackend::MailThreadScript;

// gtest builds a fresh fixture for every TEST_F, so recorded requests and the token provider start
// over each time. That is why tests can compare exact request counts and expired-session marks.
class MailThreadClientTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a backend
    // that did not start.
    void SetUp() override { ASSERT_TRUE(backend.start()); }

    // Fetches as outlook and hands back the error, if there was one; fetch below goes as gmail and
    // expects success.
    std::optional<MailThreadClientError> failureOf(MailThreadClient &client, std::optional<QString> account = {})
    {
        // The test:: qualifier is needed: inside the class the bare name finds this member, which
        // hides the shared helper.
        return test::failureOf<MailThreadClientError>(
            client.fetchThread(MailThreadProvider::outlook, QStringLiteral("thread-9"), std::move(account)));
    }
    MailThreadFetchResult fetch(MailThreadClient &client, std::optional<QString> account = {})
    {
        return test::succeed<MailThreadClientError>(
            client.fetchThread(MailThreadProvider::gmail, QStringLiteral("thread-9"), std::move(account)));
    }

    devbackend::DevBackend backend;
    test::ScopedTokenProvider tokens;
};

TEST_F(MailThreadClientTest, FetchesALiveThreadWithTheAccessTokenAndTheRichFlag)
{
    MailThreadClient client(backend.baseUrl());
    const MailThreadFetchResult result = fetch(client, QStringLiteral("me@quillstead.test"));
    EXPECT_TRUE(result.isLive());
    EXPECT_EQ(result.threadId, QStringLiteral("thread-9"));
    EXPECT_EQ(result.accountEmail, QStringLiteral("me@quillstead.test"));
    ASSERT_EQ(result.messages.size(), 3);
    EXPECT_EQ(result.messagesNewestFirst().first().messageId, QStringLiteral("m-3"));

    // This account is present but empty, a different case from nullopt, the helper's default.
    fetch(client, QString());
    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/v1/tools/gmail_get_thread");
    EXPECT_EQ(requests[0].headers.find("Authorization")->second, "Bearer access-1");
    // Comparing parsed objects keeps key order and spacing out of the check, yet a surplus key
    // still fails it.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(requests[0].body)).object(),
              QJsonObject({{QStringLiteral("thread_id"), QStringLiteral("thread-9")},
                           {QStringLiteral("rich"), true},
                           {QStringLiteral("account"), QStringLiteral("me@quillstead.test")}}));
    // An empty account is left out.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(requests[1].body)).object(),
              QJsonObject({{QStringLiteral("thread_id"), QStringLiteral("thread-9")}, {QStringLiteral("rich"), true}}));
}

TEST_F(MailThreadClientTest, A401RefreshesOnceAndRetriesWithTheNewTokenOnly)
{
    // The provider's refresh succeeds once and swaps in the pair whose second half is the new
    // access token.
    tokens.provider.refreshResults = {true};
    tokens.provider.refreshedTokens = {{QStringLiteral("id-2"), QStringLiteral("access-2")}};
    devbackend::scriptMailThreadAnswers(backend, {MailThreadScript::unauthorizedOnce});
    MailThreadClient client(backend.baseUrl());
    EXPECT_TRUE(fetch(client).isLive());
    const auto requests = backend.requests();
    // Two requests mean one refused call and one retry. The retry must carry the new token yet
    // repeat the first body unchanged.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].headers.find("Authorization")->second, "Bearer access-2");
    EXPECT_EQ(requests[0].body, requests[1].body);
    EXPECT_EQ(tokens.provider.sessionExpiredMarks, 0);
}

TEST_F(MailThreadClientTest, A401WhoseRefreshFailsExpiresTheSessionWithoutASecondRequest)
{
    tokens.provider.refreshResults = {false};
    devbackend::scriptMailThreadAnswers(backend, {MailThreadScript::unauthorizedOnce});
    MailThreadClient client(backend.baseUrl());
    const auto failure = failureOf(client);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), Kind::notSignedIn);
    EXPECT_EQ(failure->errorDescription(), QStringLiteral("Not signed in"));
    EXPECT_EQ(tokens.provider.sessionExpiredMarks, 1);
    // One request means no retry after the failed refresh. The script refuses only once, so a
    // stray retry would have come back as a live thread and left failureOf with no error to
    // return.
    EXPECT_EQ(backend.requests().size(), 1u);
}

TEST_F(MailThreadClientTest, StatusesAndBodiesMapToTheUserFacingErrors)
{
    MailThreadClient client(backend.baseUrl());
    struct Row
    {
        const char *name;
        MailThreadScript script;
        Kind kind;
        QString description;
    };
    const std::vector<Row> rows{
        {"404", MailThreadScript::notFound, Kind::http, QStringLiteral("Thread not found — it may have been deleted.")},
        {"500", MailThreadScript::serverError, Kind::http,
         QStringLiteral("Couldn't load the thread. The server had a problem — try again in a moment.")},
        {"malformed", MailThreadScript::malformed, Kind::decode, QStringLiteral("Couldn't read the thread response.")},
    };
    // One client serves all rows, so a failure must leave nothing behind that changes the next
    // answer.
    for (const Row &row : rows) {
        devbackend::scriptMailThreadAnswers(backend, {row.script});
        const auto failure = failureOf(client);
        ASSERT_TRUE(failure) << row.name;
        EXPECT_EQ(failure->kind(), row.kind) << row.name;
        EXPECT_EQ(failure->errorDescription(), row.description) << row.name;
        // The 500 row also pins how much of the answer the error keeps: exactly 256 characters.
        if (row.script == MailThreadScript::serverError) {
            EXPECT_EQ(failure->body(), QString(256, u'x'));
        }
    }

    // An account that is not connected is an answer, not an error: the fetch succeeds without
    // messages, and the text to show comes from unavailableReason.
    devbackend::scriptMailThreadAnswers(backend, {MailThreadScript::notConnected});
    const MailThreadFetchResult notConnected = fetch(client);
    EXPECT_FALSE(notConnected.isLive());
    EXPECT_TRUE(notConnected.messages.isEmpty());
    EXPECT_EQ(notConnected.unavailableReason(),
              QStringLiteral("This mail account isn't connected, so the thread can't be loaded."));
}

TEST_F(MailThreadClientTest, AFailedStatusIsLoggedUnderItsOwnCategoryWithoutTheToken)
{
    // Debug lines are off in the test run; this one is the client's only trace of a failed status.
    static QLoggingCategory::CategoryFilter previous = nullptr;
    // A category filter is a plain function pointer, so the lambda cannot capture and the old
    // filter has to live in a static. installFilter runs the new filter over the registered
    // categories before it returns; previous is still null during that pass, hence the check
    // inside.
    previous = QLoggingCategory::installFilter([](QLoggingCategory *category) {
        if (previous)
            previous(category);
        // This runs after the old filter, which could otherwise switch the category off again.
        if (qstrcmp(category->categoryName(), "com.quillstead.mail-thread") == 0)
            category->setEnabled(QtDebugMsg, true);
    });
    // Without this check, a filter that did not take hold would look like a client that logs
    // nothing.
    ASSERT_TRUE(Log::mailThread().isDebugEnabled());
    test::LogCapture log("com.quillstead.mail-thread");
    MailThreadClient client(backend.baseUrl());
    devbackend::scriptMailThreadAnswers(backend, {MailThreadScript::serverError});
    ASSERT_TRUE(failureOf(client));
    QLoggingCategory::installFilter(previous);

    ASSERT_EQ(log.messages(), QStringList{QStringLiteral("thread fetch non-2xx: 500")});
    // The token must be present, or the next line would dereference an empty optional.
    ASSERT_TRUE(tokens.provider.accessToken);
    EXPECT_FALSE(log.messages().join(u'\n').contains(*tokens.provider.accessToken));
}

TEST_F(MailThreadClientTest, AnUnsetOrPlaceholderBaseSendsNothing)
{
    // Empty, blanks only and the placeholder host all count as unset: baseURL comes back empty,
    // and the error speaks of setup rather than of the network.
    for (const QString &base : {QString(), QStringLiteral("   "), QStringLiteral("https://REPLACE_ME.test")}) {
        MailThreadClient client(base);
        EXPECT_TRUE(client.baseURL().isEmpty());
        const auto failure = failureOf(client);
        ASSERT_TRUE(failure) << base.toStdString();
        EXPECT_EQ(failure->errorDescription(),
                  QStringLiteral("Couldn't load the thread. Ondi isn't set up to reach its "
                                 "server yet — finish setup, then try again."));
    }
    // The configured value is used trimmed.
    test::ScopedAppConfig config({{AppConfig::ContactsApiBaseUrl, QStringLiteral(" \n") + backend.baseUrl() + u'\n'}});
    // Built without an argument, the client takes its base from the app config.
    MailThreadClient configured;
    EXPECT_EQ(configured.baseURL(), backend.baseUrl());
    EXPECT_TRUE(fetch(configured).isLive());
    EXPECT_EQ(backend.requests().size(), 1u);
}

TEST_F(MailThreadClientTest, NoAnswerReadsAsUnreachableNotAsTheSocketError)
{
    // Nothing is expected to listen on port 1 of the loopback address, so the connection fails
    // without leaving the machine.
    MailThreadClient client(QStringLiteral("http://127.0.0.1:1"));
    const auto failure = failureOf(client);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), Kind::transport);
    EXPECT_EQ(
        failure->errorDescription(),
        QStringLiteral("Couldn't load the thread. Couldn't reach the server — check your connection and try again."));
}

TEST_F(MailThreadClientTest, NoTokenIsNotSignedInBeforeAnyRequest)
{
    // With no token the client stops before the network; the empty request list shows it did not
    // go out and meet a 401.
    tokens.provider.accessToken.reset();
    MailThreadClient client(backend.baseUrl());
    EXPECT_EQ(failureOf(client)->kind(), Kind::notSignedIn);
    EXPECT_TRUE(backend.requests().empty());
}

} // namespace
} // namespace quillstead
