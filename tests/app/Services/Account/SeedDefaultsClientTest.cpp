/*
 * Checks that an account's default data is asked for once per launch, over a local HTTP server
 * that counts requests and plays back queued answers. Seeding depends on three things the fixture
 * sets up: a bound account, an ID token and a configured base address. Missing one of them skips
 * quietly and a failed request gives the attempt back, so in both cases a later call can still
 * send.
 */
#include "app/Services/Account/SeedDefaultsClient.h"
#include "core/Services/Account/AccountScope.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

const std::string kPath = "/v1/internal/seed-defaults";

class SeedDefaultsClientTest : public ::testing::Test
{
protected:
    // The bound account is global state, so the fixture clears it again for the tests that follow.
    // The members are already built when this body runs.
    SeedDefaultsClientTest() { AccountScope::bind(QStringLiteral("user-a")); }
    ~SeedDefaultsClientTest() override { AccountScope::clear(); }

    test::ScopedTempDefaults temp;
    test::ScopedTokenProvider tokens;
    test::LoopbackServer server;
    // The address is wrapped in a space and a line break on purpose: each test that reaches the
    // server also shows that the client trims it. The server is declared first because its URL is
    // read here.
    test::ScopedAppConfig config{
        {{AppConfig::ContactsApiBaseUrl, QStringLiteral(" ") + server.url().toString() + QStringLiteral("\n")}}};
    SeedDefaultsClient client;

    int sent() const { return server.count("POST", kPath); }
};

TEST_F(SeedDefaultsClientTest, SendsTheTimeZoneWithTheIdTokenOncePerLaunch)
{
    server.enqueue("POST", kPath, test::ScriptedResponse::json(200, R"({"cron_created":true})"));
    QCoro::waitFor(client.seed());
    // The second call finds the account already seeded and sends nothing, hence one request below.
    QCoro::waitFor(client.seed());
    ASSERT_EQ(sent(), 1);
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.header("Authorization"), "Bearer id-1");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object(),
              (QJsonObject{{"timezone", QString::fromUtf8(QTimeZone::systemTimeZoneId())}}));
    EXPECT_TRUE(client.didSeedThisLaunch(QStringLiteral("user-a")));
}

// Three calls make two requests: the 503 gives the attempt back, the 200 keeps it, and the third
// call has nothing left to do. The kept answer is "[]", so success rests on the status and not on
// the shape of the body.
TEST_F(SeedDefaultsClientTest, AFailedAttemptIsFreedAgain)
{
    server.enqueue("POST", kPath, test::ScriptedResponse::json(503, "busy"));
    server.enqueue("POST", kPath, test::ScriptedResponse::json(200, "[]"));
    QCoro::waitFor(client.seed());
    QCoro::waitFor(client.seed());
    QCoro::waitFor(client.seed());
    EXPECT_EQ(sent(), 2);

    // No HTTP answer comes back here at all, which covers a failed connection beside the failed
    // status above. This override lasts to the end of the test.
    test::ScopedAppConfig unreachable({{AppConfig::ContactsApiBaseUrl, QStringLiteral("http://127.0.0.1:1")}});
    AccountScope::bind(QStringLiteral("user-b"));
    QCoro::waitFor(client.seed());
    EXPECT_FALSE(client.didSeedThisLaunch(QStringLiteral("user-b")));
}

TEST_F(SeedDefaultsClientTest, SkipsUseNoAttemptSoALaterSignInSeeds)
{
    // Without an ID token the call ends before it claims the attempt, which is why the token set
    // below is enough to seed.
    tokens.provider.idToken.reset();
    QCoro::waitFor(client.seed());
    EXPECT_EQ(sent(), 0);
    EXPECT_FALSE(client.didSeedThisLaunch(QStringLiteral("user-a")));

    tokens.provider.idToken = QStringLiteral("id-2");
    server.enqueue("POST", kPath, test::ScriptedResponse::json(201, "{}"));
    QCoro::waitFor(client.seed());
    EXPECT_EQ(sent(), 1);
}

TEST_F(SeedDefaultsClientTest, EachAccountSeedsOnceAndConcurrentCallsSendOneRequest)
{
    test::ScriptedResponse slow = test::ScriptedResponse::json(200, "{}");
    slow.delay = 50ms;
    server.enqueue("POST", kPath, slow);
    bool first = false, second = false;
    // The first call claims the account before it waits for the slow answer. The second sees the
    // claim and finishes without sending, so no event loop is needed for it to be done.
    auto a = test::markDone(client.seed(), first);
    auto b = test::markDone(client.seed(), second);
    EXPECT_TRUE(second); // returned at once
    ASSERT_TRUE(test::processEventsUntil([&] { return first; }));
    EXPECT_EQ(sent(), 1);

    // The record is kept per account, so a change of account sends again through the same client.
    // No answer is queued for this request; only its sending is counted.
    AccountScope::bind(QStringLiteral("user-b"));
    QCoro::waitFor(client.seed());
    EXPECT_EQ(sent(), 2);
}

TEST_F(SeedDefaultsClientTest, NoAccountOrNoConfigurationSendsNothing)
{
    AccountScope::clear();
    QCoro::waitFor(client.seed());
    AccountScope::bind(QStringLiteral("user-a"));
    {
        // The override ends with this block, so the next skip is due to the missing token provider
        // and not to the address.
        test::ScopedAppConfig unconfigured({{AppConfig::ContactsApiBaseUrl, QStringLiteral("REPLACE_ME")}});
        QCoro::waitFor(client.seed());
    }
    SharedInstance<AuthTokenProviding>::set(nullptr);
    QCoro::waitFor(client.seed());
    EXPECT_EQ(sent(), 0);
    EXPECT_FALSE(client.didSeedThisLaunch(QStringLiteral("user-a")));
}

} // namespace
