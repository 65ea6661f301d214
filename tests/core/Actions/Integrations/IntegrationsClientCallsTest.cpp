/*
 * Runs IntegrationsClient against a local development backend and checks both sides of each call:
 * the requests the backend recorded and the result or error the client gives. Tests change the
 * outcome by scripting backend answers, removing a token or overriding the base address. The
 * polling test also replaces the clock, so that long deadlines pass without real waiting. The
 * fixture has to start the backend before it can configure the client's address.
 */
#include "core/Actions/Integrations/IntegrationsClient.h"
#include "core/Services/Config/AppConfig.h"
#include "core/Services/Http/HttpClient.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/ConnectionRoutes.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/IntegrationRoutes.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Provider = IntegrationsClient::Provider;
using Kind = IntegrationsClient::ClientError::Kind;
using Error = IntegrationsClient::ClientError;

// Members are destroyed in reverse order, so the client and the address override go before the
// backend they point to.
class IntegrationsClientCallsTest : public ::testing::Test
{
protected:
    IntegrationsClientCallsTest()
    {
        // Must come first, because the next line reads the address of the running backend.
        backend.start();
        config.emplace(QHash<QString, QString>{{AppConfig::IntegrationsApiBaseUrl, backend.baseUrl()}});
    }

    test::ScopedTempDefaults defaults;
    test::ScopedTokenProvider tokens;
    devbackend::DevBackend backend;
    // Optional because the override needs an address that is not known until the constructor body
    // runs.
    std::optional<test::ScopedAppConfig> config;
    IntegrationsClient client;
};

TEST_F(IntegrationsClientCallsTest, TheAuthorisationAddressCarriesTheIdentityTokenOnly)
{
    // Plus, ampersand and equals all have a meaning in a query string. Left unescaped, the
    // ampersand would split the token into two items and the comparison below would fail.
    tokens.provider.idToken = QStringLiteral("id+tok&en=1");
    const struct
    {
        const char *name;
        // The plain row holds an optional that is set but contains a null string; it must add no
        // connect_id item, not an empty one.
        std::optional<QString> connectId;
        bool addAccount;
        QList<std::pair<QString, QString>> items;
    } rows[] = {
        {"plain", QString(), false, {{"id_token", "id+tok&en=1"}}},
        {"attempt adding an account",
         QStringLiteral("c 1"),
         true,
         {{"id_token", "id+tok&en=1"}, {"connect_id", "c 1"}, {"add_account", "1"}}},
    };
    for (const auto &row : rows) {
        const QUrl url = IntegrationsClient::authorizeURL(QStringLiteral("notion"), row.connectId, row.addAccount);
        EXPECT_EQ(url.path(), QStringLiteral("/integrations/notion/authorize")) << row.name;
        EXPECT_EQ(QUrlQuery(url).queryItems(QUrl::FullyDecoded), row.items) << row.name;
    }
    EXPECT_TRUE(backend.requests().empty()); // never fetched

    // Turns the outcome into a value: the error's kind, or nullopt if an address was built, so
    // that each refusal fits on one line below.
    const auto failure = [](const char *providerId) -> std::optional<Kind> {
        try {
            IntegrationsClient::authorizeURL(QString::fromUtf8(providerId), std::nullopt, false);
        } catch (const Error &error) {
            return error.kind();
        }
        return std::nullopt;
    };
    // The token is still present here, so the refusal is due to the id itself, which is not usable
    // as a path segment.
    EXPECT_EQ(failure(".."), Kind::decode);
    tokens.provider.idToken.reset();
    EXPECT_EQ(failure("slack"), Kind::notSignedIn);
    // The identity token is still missing in this loop, yet the answer is noAssistant and not
    // notSignedIn: the base address is checked before the token. An empty address and a
    // placeholder one count alike.
    for (const char *base : {"", "https://REPLACE_INTEGRATIONS"}) {
        test::ScopedAppConfig unset({{AppConfig::IntegrationsApiBaseUrl, QString::fromUtf8(base)}});
        EXPECT_EQ(failure("slack"), Kind::noAssistant) << base;
    }
}

TEST_F(IntegrationsClientCallsTest, DisconnectPrimaryAndCatalogueCalls)
{
    test::succeed<Error>(client.disconnect(QStringLiteral("notion"), std::nullopt));
    // An empty account key behaves like no key: the first two recorded targets are identical and
    // have no query.
    test::succeed<Error>(client.disconnect(QStringLiteral("notion"), QString()));
    // The space and the ampersand must arrive as a%20b%26c; a bare ampersand would end the account
    // value after "a b".
    test::succeed<Error>(client.disconnect(QStringLiteral("notion"), QStringLiteral("a b&c")));
    // The provider id goes into the path, so its space is escaped there too, while the account key
    // travels in the JSON body.
    test::succeed<Error>(client.setPrimary(QStringLiteral("a b"), QStringLiteral("k1")));
    const QByteArray catalog = test::succeed<Error>(client.fetchCatalogData());
    EXPECT_TRUE(QJsonDocument::fromJson(catalog).object().contains(u"providers"));
    EXPECT_EQ(devbackend::connectionTargets(backend),
              (std::vector<std::string>{"/integrations/notion/disconnect", "/integrations/notion/disconnect",
                                        "/integrations/notion/disconnect?account=a%20b%26c",
                                        "/integrations/a%20b/primary", "/integrations/catalog"}));
    const auto requests = backend.requests();
    // An ASSERT, because the lines after it index up to requests[4].
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[3].body, R"({"account_key":"k1"})");
    EXPECT_EQ(requests[3].headers.find("Content-Type")->second, "application/json");
    EXPECT_EQ(requests[0].headers.find("Authorization")->second, "Bearer access-1");
    EXPECT_EQ(requests[4].headers.count("Authorization"), 0u); // the catalogue needs no token

    // A refusal must reach the caller as an http error that keeps the status, here 401, in its
    // description.
    devbackend::scriptConnectionAnswers(backend, "DELETE /integrations/notion/disconnect", {{401, "{}"}});
    const auto refused = test::failureOf<Error>(client.disconnect(QStringLiteral("notion"), std::nullopt));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind(), Kind::http);
    EXPECT_EQ(refused->description(), QStringLiteral("Integrations API returned HTTP 401."));

    tokens.provider.accessToken.reset();
    backend.clearRequests();
    // Without a token the call fails before anything is sent. The count of one request below
    // belongs to the catalogue fetch alone.
    EXPECT_EQ(test::failureOf<Error>(client.setPrimary(QStringLiteral("notion"), QStringLiteral("k")))->kind(),
              Kind::notSignedIn);
    test::succeed<Error>(client.fetchCatalogData()); // still fetched without a token
    EXPECT_EQ(backend.requests().size(), 1u);

    test::ScopedAppConfig unset({{AppConfig::IntegrationsApiBaseUrl, QString()}});
    EXPECT_EQ(test::failureOf<Error>(client.fetchCatalogData())->kind(), Kind::noAssistant);
    // Both the token and the address are missing now, and noAssistant wins, the same order of
    // checks as in authorizeURL.
    EXPECT_EQ(test::failureOf<Error>(client.statusAccounts(QStringLiteral("notion")))->kind(), Kind::noAssistant);
}

TEST_F(IntegrationsClientCallsTest, StatusAccountsReadsAnyProviderWithoutCaching)
{
    // Puts one entry in the cache, so the size of 1 checked later shows that reading notion added
    // nothing.
    test::waitForTask(client.status(Provider::google)); // kept
    // Fetching this page is what makes the backend record a notion account under c1; the status
    // read below depends on that visit.
    const QUrl page = IntegrationsClient::authorizeURL(QStringLiteral("notion"), QStringLiteral("c1"), false);
    HttpRequest open;
    open.url = page;
    ASSERT_EQ(test::waitForTask(HttpClient::send(open)).status, 200); // the development opener's visit
    const IntegrationsStatusParsing::ProviderStatus notion
        = test::succeed<Error>(client.statusAccounts(QStringLiteral("notion")));
    ASSERT_EQ(notion.accounts.size(), 1);
    EXPECT_EQ(notion.accounts[0].connectId, QStringLiteral("c1"));
    EXPECT_EQ(notion.accounts[0].label, QStringLiteral("notion-1@notion.example"));
    EXPECT_EQ(client.cachedStatus().size(), 1u);

    // "[]" is valid JSON but not an object, so it has to fail as decode and not pass as a provider
    // without accounts.
    devbackend::scriptConnectionAnswers(backend, "GET /integrations/notion/status", {{200, "[]"}});
    EXPECT_EQ(test::failureOf<Error>(client.statusAccounts(QStringLiteral("notion")))->kind(), Kind::decode);
    devbackend::scriptIntegrationAnswers(backend, "GET", "/integrations/google/status", {{200, "not json"}});
    // Held by value and taken before the failing read, so the last check compares the cache with
    // its earlier state and not with itself.
    const IntegrationsClient::Status kept = client.cachedStatus().at(Provider::google);
    EXPECT_EQ(test::failureOf<Error>(client.status(Provider::google))->kind(), Kind::decode);
    EXPECT_EQ(client.cachedStatus().at(Provider::google), kept);
}

TEST_F(IntegrationsClientCallsTest, PollingWaitsForAConnectedStatusUntilTheDeadline)
{
    test::ManualClock clock;
    using namespace std::chrono_literals;
    // Runs one poll to its end and stores either the error or the status. The output arguments are
    // not cleared, so callers reset failure between runs.
    const auto run = [&](std::chrono::milliseconds deadline, std::optional<Error> *failure,
                         std::optional<IntegrationsClient::Status> *result) {
        bool done = false;
        // The coroutine takes everything as parameters and captures nothing. Parameters are copied
        // into its frame, while captures would live in the temporary lambda, which is gone after
        // this statement although the coroutine may still be suspended.
        auto task = test::markDone(
            [](IntegrationsClient *c, test::ManualClock *k, std::chrono::milliseconds d, std::optional<Error> *f,
               std::optional<IntegrationsClient::Status> *r) -> QCoro::Task<void> {
                try {
                    IntegrationsClient::Status s = co_await c->pollUntilConnected(Provider::slack, 2s, d, *k);
                    *r = std::move(s);
                } catch (const Error &e) {
                    *f = e;
                }
            }(&client, &clock, deadline, failure, result),
            done);
        // HTTP replies need the event loop, so it is pumped on each pass.
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Time moves only while the poll is asleep, and by exactly its 2 s interval. Advancing
            // during a request would use up the deadline and upset the request counts checked
            // below.
            if (clock.pendingSleeps() > 0)
                clock.advance(2s);
        }
    };

    std::optional<Error> failure;
    std::optional<IntegrationsClient::Status> result;
    run(0s, &failure, &result);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), Kind::timeout);
    EXPECT_TRUE(backend.requests().empty()); // a deadline of 0 sends nothing

    // Every read refused: the poll keeps going and ends by time-out, not by the refusal.
    failure.reset();
    // With a 6 s deadline the reads fall at 0, 2 and 4 s. The count of three shows that none is
    // sent at 6 s, so the deadline itself is excluded.
    devbackend::scriptIntegrationAnswers(backend, "GET", "/integrations/slack/status",
                                         {{500, "{}"}, {500, "{}"}, {500, "{}"}});
    run(6s, &failure, &result);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), Kind::timeout);
    EXPECT_EQ(backend.requests().size(), 3u); // at 0, 2 and 4 s

    failure.reset();
    backend.clearRequests();
    // Just the first read is scripted, as not connected. The second gets the backend's own answer,
    // which is connected, so the poll stops after two requests, long before 120 s.
    devbackend::scriptIntegrationAnswers(backend, "GET", "/integrations/slack/status",
                                         {{200, R"({"connected":false})"}});
    run(120s, &failure, &result);
    EXPECT_FALSE(failure);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->connected);
    EXPECT_EQ(backend.requests().size(), 2u);
}

} // namespace
} // namespace quillstead
