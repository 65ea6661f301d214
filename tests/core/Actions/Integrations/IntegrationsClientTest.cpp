/*
 * Checks a client that reads one provider's connection status over HTTP and keeps the last good
 * answer per provider. The fixture tests talk to a local backend whose address is put into the
 * configuration, with a scripted token provider supplying the bearer token. Most checks look at
 * two things together: what the returned task gives its caller, and what cachedStatus() holds
 * afterwards. The last test builds its own peer, because it has to hold one answer back while the
 * bound account changes.
 */
#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Services/Account/AccountScope.h"
#include "core/Services/Config/AppConfig.h"
#include "tests/support/HeldAnswers.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/IntegrationRoutes.h"

#include <gtest/gtest.h>

using namespace quillstead;
using Provider = IntegrationsClient::Provider;
using Kind = IntegrationsClient::ClientError::Kind;

namespace {

// GoogleTest constructs a new fixture for every test. Members are destroyed in reverse order of
// declaration, so the client goes before the configuration, backend and token provider declared
// above it; keep it last.
class IntegrationsClientTest : public ::testing::Test
{
protected:
    IntegrationsClientTest()
    {
        // Member initialisers have already run when this body starts, so the address of the
        // started backend can only reach the configuration here.
        backend.start();
        config.emplace(QHash<QString, QString>{{AppConfig::IntegrationsApiBaseUrl, backend.baseUrl()}});
    }

    void script(const std::string &path, std::vector<devbackend::ScriptedAnswer> answers)
    {
        devbackend::scriptIntegrationAnswers(backend, "GET", path, std::move(answers));
    }

    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider tokens;
    devbackend::DevBackend backend;
    // Optional so that it can be filled after the backend has started, and replaced in the middle
    // of a test.
    std::optional<test::ScopedAppConfig> config;
    IntegrationsClient client;
};

TEST_F(IntegrationsClientTest, AStatusIsReadAndKept)
{
    // Nothing is scripted in this test, so the two accounts and the label asserted below are what
    // the backend answers by itself.
    const IntegrationsClient::Status google = test::waitForTask(client.status(Provider::google));
    EXPECT_TRUE(google.connected);
    EXPECT_TRUE(google.accountsListed);
    ASSERT_EQ(google.accounts.size(), 2);
    EXPECT_EQ(google.primaryAccount, QStringLiteral("google-1"));
    EXPECT_EQ(google.displayLabel, QStringLiteral("me@google.example"));
    EXPECT_EQ(google.scopes, (QStringList{QStringLiteral("read"), QStringLiteral("write")}));
    EXPECT_EQ(client.cachedStatus().at(Provider::google), google);
    // Reading one provider leaves no entry, not even an empty one, for another.
    EXPECT_EQ(client.cachedStatus().count(Provider::slack), 0u);

    const auto sent = backend.requests().back();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_EQ(sent.path, "/integrations/google/status");
    EXPECT_EQ(sent.headers.find("Authorization")->second, "Bearer access-1");
    EXPECT_EQ(tokens.provider.forcedRefreshes, 0);
}

TEST_F(IntegrationsClientTest, FailuresKeepTheLastStatus)
{
    // A good answer has to be kept first; otherwise the comparison at the end of each row would
    // have no entry to look up.
    const IntegrationsClient::Status kept = test::waitForTask(client.status(Provider::slack));
    struct Row
    {
        const char *name;
        devbackend::ScriptedAnswer answer;
        Kind kind;
        QString description;
    };
    // The HTTP rows are judged by status code alone: the 2048-byte body of the 500 must not leak
    // into the description. With a 200 the body decides, and a valid JSON array is refused just
    // like HTML, because an object is expected.
    const std::vector<Row> rows{
        {"401", {401, "{}"}, Kind::http, QStringLiteral("Integrations API returned HTTP 401.")},
        {"500 page", {500, std::string(2048, 'x')}, Kind::http, QStringLiteral("Integrations API returned HTTP 500.")},
        {"an array",
         {200, R"([{"connected":true}])"},
         Kind::decode,
         QStringLiteral("Couldn't parse the integrations response.")},
        {"not JSON", {200, "<html>"}, Kind::decode, QStringLiteral("Couldn't parse the integrations response.")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        script("/integrations/slack/status", {row.answer});
        const auto error = test::failureOf<IntegrationsClient::ClientError>(client.status(Provider::slack));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), row.kind);
        EXPECT_EQ(error->description(), row.description);
        EXPECT_EQ(client.cachedStatus().at(Provider::slack), kept);
    }
}

TEST_F(IntegrationsClientTest, NothingIsSentWithoutABaseOrAToken)
{
    // Requests are compared with this count rather than with zero, so only the two calls below
    // matter.
    const size_t before = backend.requests().size();
    // The base address is still configured here, so the missing token is the only cause of the
    // first failure.
    tokens.provider.accessToken.reset();
    EXPECT_EQ(test::failureOf<IntegrationsClient::ClientError>(client.status(Provider::google))->kind(),
              Kind::notSignedIn);
    // The token stays missing from here on. With both gone the error is the one about deployment,
    // which fixes the precedence: a missing base address is reported before a missing token.
    config.reset();
    config.emplace(QHash<QString, QString>{});
    EXPECT_EQ(test::failureOf<IntegrationsClient::ClientError>(client.status(Provider::google))->description(),
              QStringLiteral("Ondi isn't deployed yet."));
    EXPECT_EQ(backend.requests().size(), before);
    EXPECT_TRUE(client.cachedStatus().empty());
}

TEST_F(IntegrationsClientTest, ProviderRawValues)
{
    for (const Provider provider : IntegrationsClient::allCases())
        EXPECT_EQ(IntegrationsClient::fromRawValue(IntegrationsClient::rawValue(provider)), provider);
    // Matching is by exact case, and an unknown name gives no provider instead of a default one.
    EXPECT_EQ(IntegrationsClient::fromRawValue(QStringLiteral("Google")), std::nullopt);
    EXPECT_EQ(IntegrationsClient::fromRawValue(QStringLiteral("teams")), std::nullopt);
}

TEST(IntegrationsClientScope, AnAccountChangeEmptiesTheKeptStatusesAndRefusesLateAnswers)
{
    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider tokens;
    test::LoopbackServer peer;
    test::ScopedAppConfig config({{AppConfig::IntegrationsApiBaseUrl, peer.url().toString(QUrl::StripTrailingSlash)}});
    test::HeldAnswers held(peer, "GET", "/integrations/google/status");
    peer.enqueue("GET", "/integrations/slack/status", test::ScriptedResponse::json(200, R"({"connected":true})"));
    AccountScope::bind(QStringLiteral("user-a"));
    IntegrationsClient client;
    // Puts one entry in the cache under user-a, so that the empty cache seen later proves a
    // clearing and not merely a lack of answers.
    test::waitForTask(client.status(Provider::slack));
    ASSERT_EQ(client.cachedStatus().size(), 1u);

    test::BackgroundCalls calls;
    const auto late = calls.start(client.status(Provider::google));
    // The request must have reached the peer before the account changes. Without this wait the
    // call might go out under user-b, and its answer would not be late.
    ASSERT_TRUE(test::processEventsUntil([&] { return peer.count("GET", "/integrations/google/status") == 1; }));
    AccountScope::bind(QStringLiteral("user-b"));
    // The binding alone empties the cache; the google answer is still held at this point.
    EXPECT_TRUE(client.cachedStatus().empty());
    held.release(test::ScriptedResponse::json(200, R"({"connected":true,"accounts":[{"account_key":"a-1"}]})"));
    ASSERT_TRUE(test::BackgroundCalls::finish(*late));
    // Its caller gets the answer; the new account's statuses never see it.
    ASSERT_TRUE(late->value);
    EXPECT_EQ(late->value->accounts.size(), 1);
    EXPECT_TRUE(client.cachedStatus().empty());

    // Released ahead of the call, since the next line does not return until its task is done. It
    // shows that refusing the late answer did not stop the client from keeping answers for user-b.
    held.release(test::ScriptedResponse::json(200, R"({"connected":true,"accounts":[{"account_key":"b-1"}]})"));
    EXPECT_EQ(test::waitForTask(client.status(Provider::google)).accounts.front().accountKey, QStringLiteral("b-1"));
    EXPECT_EQ(client.cachedStatus().at(Provider::google).accounts.front().accountKey, QStringLiteral("b-1"));
    // The binding is made through static calls and would otherwise outlast this test's locals.
    AccountScope::clear();
}

} // namespace
