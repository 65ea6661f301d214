/*
 * Puts four clients that post with the user's token through the same failure cases: a 401, no
 * sign-in, an unusable base URL and a server that does not answer. Each row of the client table
 * names a route and a coroutine that sets the configuration, makes one call and packs its ending
 * into an Outcome. The fixture blocks on that coroutine, while the tests set up token providers
 * themselves because one case needs none. Clients that report no failures are judged mainly by
 * what the server received and by the provider's counters.
 */
#include "app/Services/Account/SeedDefaultsClient.h"
#include "app/Services/Account/UserSettingsStore.h"
#include "app/Services/Diagnostics/ClientLogger.h"
#include "app/Services/Diagnostics/FeedbackClient.h"
#include "core/Services/Account/AccountScope.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// How a call through one client ended: the family's kind when the client reports failures.
struct Outcome
{
    // Empty after a success, and also for a client that does not report its failures, so it proves
    // nothing on its own.
    std::optional<FailureKind> failure;
    int status = 0;
};

// The base is taken by value so that the coroutine frame owns it; a reference could dangle once
// the coroutine is suspended. The configuration is a local of the same frame and therefore stays
// in force until the call has ended.
QCoro::Task<Outcome> callStore(QString base)
{
    ScopedAppConfig config({{AppConfig::ContactsApiBaseUrl, base}});
    UserSettingsStore store;
    const QJsonObject fields{{QStringLiteral("tone_consent_enabled"), true}};
    // An empty status becomes 0, which AnUnansweredRequestIsATransportFailure expects for this
    // client.
    const std::optional<int> status = co_await store.putStatus(fields);
    co_return Outcome{std::nullopt, status.value_or(0)};
}

QCoro::Task<Outcome> callSeed(QString base)
{
    ScopedAppConfig config({{AppConfig::ContactsApiBaseUrl, base}});
    SeedDefaultsClient client;
    co_await client.seed();
    co_return Outcome{};
}

QCoro::Task<Outcome> callFeedback(QString base)
{
    ScopedAppConfig config({{AppConfig::ContactsApiBaseUrl, base}});
    FeedbackClient client;
    try {
        co_await client.submit(FeedbackKind::bug, QStringLiteral("Title"), QStringLiteral("Message"));
    } catch (const ClientFailure &failure) {
        // Turns the exception into data, so the tests can compare kind and status. Exceptions of
        // other types still leave through the task.
        co_return Outcome{failure.failureKind(), failure.status()};
    }
    co_return Outcome{};
}

QCoro::Task<Outcome> callClientLogger(QString base)
{
    ScopedAppConfig config({{AppConfig::ContactsApiBaseUrl, base}});
    ClientLogger logger;
    // Recorded before the flush so that there is an entry to send; the 401 test expects exactly
    // one POST from this call.
    logger.record(QStringLiteral("auth"), QStringLiteral("event"));
    co_await logger.flush();
    co_return Outcome{};
}

// Every app client that sends with the user's token, with its own route as data. None of them
// refreshes on a 401; only the feedback client reports failures to its caller.
struct ClientRow
{
    const char *name;
    std::string method;
    std::string path;
    // Tells the tests whether Outcome::failure may be checked. Where it is false, the call
    // function leaves that field empty whatever happened.
    bool reportsFailures;
    // A plain function pointer is enough because the call functions carry no state: each builds
    // its own configuration and client, so no row inherits anything from the one before.
    QCoro::Task<Outcome> (*call)(QString base);
};

const std::vector<ClientRow> &clients()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid
    // for the tests.
    static const std::vector<ClientRow> rows = {
        {"userSettingsStore", "POST", "/v1/user/settings", false, &callStore},
        {"seedDefaults", "POST", "/v1/internal/seed-defaults", false, &callSeed},
        {"feedback", "POST", "/v1/feedback", true, &callFeedback},
        {"clientLogger", "POST", "/v1/client-logs", false, &callClientLogger},
    };
    return rows;
}

class AppBackendRoutesTest : public ::testing::Test
{
protected:
    AppBackendRoutesTest() { AccountScope::bind(QStringLiteral("user-a")); }
    ~AppBackendRoutesTest() override { AccountScope::clear(); }

    Outcome run(const ClientRow &row, const QString &base) { return waitForTask(row.call(base)); }

    ScopedManualClock clock;
    ScopedAppPaths paths;
    ScopedTempDefaults defaults;
};

TEST_F(AppBackendRoutesTest, A401IsAnAnswerLikeAnyOther)
{
    for (const ClientRow &row : clients()) {
        // A new server and provider for each row start the counters at zero and make requests()[0]
        // the request of this row.
        LoopbackServer peer;
        ScopedTokenProvider tokens;
        // A successful refresh is on offer, so the zero count of forced refreshes below shows that
        // the client did not ask for one.
        tokens.provider.refreshResults = {true};
        peer.enqueue(row.method, row.path, ScriptedResponse::json(401, "{}"));
        const Outcome outcome = run(row, peer.url().toString());
        EXPECT_EQ(peer.count(row.method, row.path), 1) << row.name;
        if (row.reportsFailures) {
            EXPECT_EQ(outcome.failure, FailureKind::http) << row.name;
            EXPECT_EQ(outcome.status, 401) << row.name;
        }
        EXPECT_EQ(tokens.provider.forcedRefreshes, 0) << row.name;
        EXPECT_EQ(tokens.provider.sessionExpiredMarks, 0) << row.name;
        // The count check above does not stop the test when it fails, so the first element is read
        // only if there is one.
        if (!peer.requests().empty()) {
            EXPECT_NE(peer.requests()[0].header("Authorization"), "") << row.name;
        }
    }
}

TEST_F(AppBackendRoutesTest, NotSignedInSendsNothingWithAToken)
{
    for (const ClientRow &row : clients()) {
        LoopbackServer peer;
        {
            // The inner block ends the provider's life before the second run. The first run thus
            // has a provider without tokens, the second has no provider.
            ScopedTokenProvider tokens;
            tokens.provider.idToken.reset();
            tokens.provider.accessToken.reset();
            const Outcome outcome = run(row, peer.url().toString());
            if (row.reportsFailures) {
                EXPECT_EQ(outcome.failure, FailureKind::notSignedIn) << row.name;
            }
        }
        const Outcome outcome = run(row, peer.url().toString()); // no sign-in service at all
        if (row.reportsFailures) {
            EXPECT_EQ(outcome.failure, FailureKind::notSignedIn) << row.name;
        }
        // One count after both runs covers both of them.
        EXPECT_EQ(peer.count(row.method, row.path), 0) << row.name;
    }
}

TEST_F(AppBackendRoutesTest, AnUnusableBaseURLSendsNothing)
{
    const struct
    {
        const char *name;
        QString base;
    } bases[] = {
        {"missing", QString()},
        {"placeholder", QStringLiteral("REPLACE_CONTACTS_API_BASE_URL")},
        {"placeholder host", QStringLiteral("https://REPLACE_ME.example")},
        {"no scheme", QStringLiteral("api.example.com")},
        {"no host", QStringLiteral("https://")},
    };
    // Tokens are available here, so a failure cannot come from a missing sign-in. The zero
    // counters at the end show that the base URL is judged before a token is asked for, across 4
    // clients times 5 bases, or 20 calls.
    ScopedTokenProvider tokens;
    for (const ClientRow &row : clients()) {
        for (const auto &item : bases) {
            const Outcome outcome = run(row, item.base);
            if (row.reportsFailures) {
                EXPECT_EQ(outcome.failure, FailureKind::notConfigured) << row.name << ": " << item.name;
            }
        }
    }
    EXPECT_EQ(tokens.provider.idTokenCalls + tokens.provider.accessTokenCalls, 0);
}

TEST_F(AppBackendRoutesTest, AnUnansweredRequestIsATransportFailure)
{
    ScopedTokenProvider tokens;
    for (const ClientRow &row : clients()) {
        // Port 1 on the loopback address is used as a place where nothing listens, so the
        // connection fails without leaving the machine.
        const Outcome outcome = run(row, QStringLiteral("http://127.0.0.1:1"));
        if (row.reportsFailures) {
            EXPECT_EQ(outcome.failure, FailureKind::transport) << row.name;
        } else
            EXPECT_EQ(outcome.status, 0) << row.name;
    }
}

} // namespace
