/*
 * Drives SlackTokenService against a loopback HTTP server and a clock the tests move by hand, to
 * pin when it mints a token, when it answers from its cache and how failures reach the caller. The
 * fixture points the integrations base URL at that server and supplies the sign-in token the mint
 * request carries. A test scripts the server's answer, runs fetchToken to its end and then looks
 * at the token, the recorded requests or the cache. Scripted answers are used up in the order they
 * were queued, so that order has to match the order of the fetches.
 */
#include "core/Actions/Appliers/SlackTokenService.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Http/ClientFailure.h"
#include "tests/support/HeldAnswers.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;
using test::ScriptedResponse;
using Kind = SlackError::Kind;

namespace {

const std::string mint = "/integrations/slack/token";

// Fills in both placeholders in one arg call, so a "%2" inside the token would not be replaced in
// a second pass. The texts go in unescaped and must hold no quotes or backslashes. The key "extra"
// is there to show that decoding tolerates keys it does not know.
std::string tokenAnswer(const char *token, const char *team = "T0TEAM0001")
{
    return QStringLiteral(R"({"access_token":"%1","team_id":"%2","user_id":"U0SELF0001","extra":1})")
        .arg(QLatin1String(token), QLatin1String(team))
        .toStdString();
}

class SlackTokenServiceTest : public ::testing::Test
{
protected:
    QString base() const { return backend.url().toString(QUrl::StripTrailingSlash); }
    std::vector<std::string> bodies() const
    {
        std::vector<std::string> sent;
        for (const test::RecordedRequest &request : backend.requests())
            sent.push_back(request.body);
        return sent;
    }

    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider signIn;
    test::ManualClock clock;
    // Members are built in this order and destroyed in reverse, so the override takes the address
    // of a clock that exists and is gone before that clock is.
    SharedInstance<Clock>::ScopedOverride clockOverride{&clock};
    test::LoopbackServer backend;
    // Comes after the backend because base() reads the server's URL while this member is built. It
    // is optional so that a test can drop it and put another configuration in place.
    std::optional<test::ScopedAppConfig> config{std::in_place,
                                                QHash<QString, QString>{{AppConfig::IntegrationsApiBaseUrl, base()}}};
    SlackTokenService service;
};

TEST_F(SlackTokenServiceTest, MintsWithTheStoredAccessTokenAndServesTheCacheFor3000Seconds)
{
    backend.enqueue("POST", mint, ScriptedResponse::json(200, tokenAnswer("xoxp-1")));
    // Reached only if the service mints again; as long as the cache answers, this one stays in the
    // queue.
    backend.enqueue("POST", mint, ScriptedResponse::json(200, tokenAnswer("xoxp-2")));
    const QDateTime minted = clock.now();
    const SlackToken first = test::waitForTask(service.fetchToken(std::nullopt));
    EXPECT_EQ(first, (SlackToken{"xoxp-1", "T0TEAM0001", "U0SELF0001", minted}));
    const test::RecordedRequest sent = backend.requests().front();
    EXPECT_EQ(sent.header("Authorization"), "Bearer access-1");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.body, "{}");

    // At an age of 2999 seconds the cached token still answers, and an account of nothing but
    // blanks shares the entry stored for no account. One more second makes the age exactly 3000
    // and a new mint follows, so the limit itself no longer counts as fresh.
    clock.advance(std::chrono::seconds(2999));
    EXPECT_EQ(test::waitForTask(service.fetchToken(QStringLiteral(" \t"))).accessToken, QStringLiteral("xoxp-1"));
    EXPECT_EQ(backend.count("POST", mint), 1);
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(test::waitForTask(service.fetchToken(std::nullopt)).accessToken, QStringLiteral("xoxp-2"));
    EXPECT_EQ(backend.count("POST", mint), 2);
    EXPECT_EQ(signIn.provider.forcedRefreshes, 0);
}

// The account is used in two forms. The body carries it untrimmed and leaves it out only when it
// is absent or empty, while the cache key is trimmed: two blanks are sent as two blanks yet stored
// under "__primary__", and " T0OTHER01 " is sent with its blanks but stored without them.
TEST_F(SlackTokenServiceTest, TheBodyNamesTheAccountAsGivenTheCacheItsKey)
{
    struct Row
    {
        const char *name;
        std::optional<QString> account;
        std::string body;
        QString key;
    };
    const std::vector<Row> rows{
        {"absent", std::nullopt, "{}", QStringLiteral("__primary__")},
        {"empty", QString(), "{}", QStringLiteral("__primary__")},
        {"two blanks", QStringLiteral("  "), R"({"account":"  "})", QStringLiteral("__primary__")},
        {"a team with blanks", QStringLiteral(" T0OTHER01 "), R"({"account":" T0OTHER01 "})",
         QStringLiteral("T0OTHER01")},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.name);
        backend.enqueue("POST", mint, ScriptedResponse::json(200, tokenAnswer("xoxp")));
        // A new service for each row starts with an empty cache. With a shared one, the primary
        // entry of the first row would answer the second, no request would go out and
        // bodies().at(i) would no longer belong to row i.
        SlackTokenService fresh;
        test::waitForTask(fresh.fetchToken(row.account));
        EXPECT_EQ(bodies().at(i), row.body);
        EXPECT_TRUE(fresh.cache().contains(row.key));
        EXPECT_EQ(fresh.cache().size(), 1);
    }
}

// A refusing status gives tokenFetchFailed with a sentence chosen by the status, and a 200 whose
// body lacks a text in a needed key gives decode. All rows share one service, so each gets its own
// answer only because the failure before it left nothing in the cache.
TEST_F(SlackTokenServiceTest, FailuresByAnswerCacheNothing)
{
    struct Row
    {
        const char *name;
        ScriptedResponse answer;
        Kind kind;
        QString description;
    };
    const std::vector<Row> rows{
        {"500", ScriptedResponse::json(500, "boom"), Kind::tokenFetchFailed,
         QStringLiteral("The server had a problem — try again in a moment.")},
        {"404", ScriptedResponse::json(404, "{}"), Kind::tokenFetchFailed,
         QStringLiteral("The server couldn't find it — it may have been deleted.")},
        {"no user id", ScriptedResponse::json(200, R"({"access_token":"x","team_id":"T"})"), Kind::decode,
         QStringLiteral("Bad response from server.")},
        {"a number for the team", ScriptedResponse::json(200, R"({"access_token":"x","team_id":7,"user_id":"U"})"),
         Kind::decode, QStringLiteral("Bad response from server.")},
        {"a page", ScriptedResponse::json(200, "<html>"), Kind::decode, QStringLiteral("Bad response from server.")},
        {"an array", ScriptedResponse::json(200, "[]"), Kind::decode, QStringLiteral("Bad response from server.")},
    };
    for (const Row &row : rows)
        backend.enqueue("POST", mint, row.answer);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<SlackError> failure = test::failureOf<SlackError>(service.fetchToken(std::nullopt));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), row.kind);
        EXPECT_EQ(failure->description().toStdString(), row.description.toStdString());
        EXPECT_TRUE(service.cache().isEmpty());
    }
}

TEST_F(SlackTokenServiceTest, NothingIsSentWithoutABaseOrASignIn)
{
    // The base URL is still valid here, so the missing sign-in alone has to stop the fetch.
    signIn.provider.accessToken.reset();
    std::optional<SlackError> failure = test::failureOf<SlackError>(service.fetchToken(std::nullopt));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->description(), QStringLiteral("Not signed in to Ondi."));

    config.reset();
    test::ScopedAppConfig empty({{AppConfig::IntegrationsApiBaseUrl, QString()}});
    // With the token back, the empty base URL is the only thing missing and the second sentence
    // can't come from the sign-in check.
    signIn.provider.accessToken = QStringLiteral("access-1");
    failure = test::failureOf<SlackError>(service.fetchToken(std::nullopt));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->description(), QStringLiteral("No assistant connection configured."));
    EXPECT_EQ(backend.requests().size(), 0u);
}

TEST_F(SlackTokenServiceTest, ATransportFailureIsPassedOnUnchanged)
{
    config.reset();
    // Nothing is expected to listen on port 1, so the connection fails before there is any HTTP
    // answer. The caller then gets the BackendError itself, not a SlackError wrapped around it.
    test::ScopedAppConfig closed({{AppConfig::IntegrationsApiBaseUrl, QStringLiteral("http://127.0.0.1:1")}});
    const std::optional<BackendError> failure = test::failureOf<BackendError>(service.fetchToken(std::nullopt));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->failureKind(), FailureKind::transport);
    EXPECT_TRUE(service.cache().isEmpty());
}

TEST_F(SlackTokenServiceTest, AnAccountChangeEmptiesTheCacheAndAnOldMintNeverFillsIt)
{
    AccountScope::bind(QStringLiteral("user-a"));
    backend.enqueue("POST", mint, ScriptedResponse::json(200, tokenAnswer("of-a")));
    test::waitForTask(service.fetchToken(std::nullopt));
    ASSERT_EQ(service.cache().size(), 1);
    AccountScope::bind(QStringLiteral("user-b"));
    EXPECT_TRUE(service.cache().isEmpty());

    // A mint that began under user b and ends under user c answers its caller only.
    test::HeldAnswers held(backend, "POST", mint);
    // The task is started but not awaited, so that the account can change while its request is
    // open.
    QCoro::Task<SlackToken> task = service.fetchToken(std::nullopt);
    // Waits for the second POST, the first being user a's mint. Switching before the request has
    // arrived would not prove that the mint began under user b.
    ASSERT_TRUE(test::processEventsUntil([&] { return backend.count("POST", mint) >= 2; }));
    AccountScope::bind(QStringLiteral("user-c"));
    held.release(ScriptedResponse::json(200, tokenAnswer("of-b")));
    EXPECT_EQ(test::waitForTask(std::move(task)).accessToken, QStringLiteral("of-b"));
    EXPECT_TRUE(service.cache().isEmpty());
    // The bound account is reached through static calls and would otherwise stay bound for the
    // tests that run after this one.
    AccountScope::clear();
}

TEST_F(SlackTokenServiceTest, ClearEmptiesEveryAccount)
{
    backend.enqueue("POST", mint, ScriptedResponse::json(200, tokenAnswer("p")));
    backend.enqueue("POST", mint, ScriptedResponse::json(200, tokenAnswer("o", "T0OTHER01")));
    test::waitForTask(service.fetchToken(std::nullopt));
    test::waitForTask(service.fetchToken(QStringLiteral("T0OTHER01")));
    // Two entries, one primary and one for the named team, show that clear() reaches beyond the
    // entry cachedPrimary() reads.
    ASSERT_EQ(service.cache().size(), 2);
    EXPECT_EQ(service.cachedPrimary()->accessToken, QStringLiteral("p"));
    service.clear();
    EXPECT_TRUE(service.cache().isEmpty());
    EXPECT_FALSE(service.cachedPrimary());
}

} // namespace
