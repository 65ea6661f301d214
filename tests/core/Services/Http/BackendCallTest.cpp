/*
 * Runs several backend clients against local HTTP servers and checks that they share one set of
 * rules for sign-in, retries, failures and cancelling. Each client is a row with its route and a
 * function that makes one call, and outcomeOf turns the end of that call into a plain value to
 * compare. Token providers, configuration and the reachability object are replaced for a scope, so
 * they have to be in place before the call starts and stay alive until it ends. The last tests
 * check that an id stays within its own path segment.
 */
#include "core/Services/Http/BackendCall.h"
#include "core/Chat/Transport/ChatSessionsClient.h"
#include "core/Services/Account/TeamClient.h"
#include "core/Services/Account/UserSettingsClient.h"
#include "core/Services/Config/SharedInstance.h"
#include "core/Services/Http/BackendReachability.h"
#include "core/Services/Instance/InstanceClient.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RawHttpPeer.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;

namespace {

// How a call through one client ended: the family's kind and status when it failed.
struct Outcome
{
    // Empty when the call completed; status has a meaning only next to a failure.
    std::optional<FailureKind> failure;
    int status = 0;
};

// Takes the task by value, so the coroutine's frame owns it while it is awaited. The call's result
// is dropped, as only the way it ended matters here. An exception outside the ClientFailure family
// is not caught and surfaces where the outcome is awaited.
template <typename T>
QCoro::Task<Outcome> outcomeOf(QCoro::Task<T> call)
{
    try {
        co_await std::move(call);
    } catch (const ClientFailure &failure) {
        co_return Outcome{failure.failureKind(), failure.status()};
    }
    co_return Outcome{};
}

// This client takes its base URL from the configuration and not from an argument. The override and
// the client are both locals of the coroutine, so they last until the answer is in.
QCoro::Task<void> callTeam(QString base)
{
    ScopedAppConfig config({{AppConfig::BillingApiBaseUrl, base}});
    TeamClient client;
    co_await client.team();
}

QCoro::Task<void> callChat(QString base)
{
    // Lives in the coroutine's frame across the wait. Destroying a client cancels its request, so
    // a shorter life would end the call early.
    const ChatSessionsClient client(base);
    co_await client.listSessions();
}

QCoro::Task<void> callInstance(QString base)
{
    const InstanceClient client(base);
    co_await client.current(false);
}

QCoro::Task<void> callUserSettings(QString base)
{
    UserSettingsClient client(base);
    co_await client.hydrate();
}

// Every core client that throws, with its own route as data.
struct ClientRow
{
    const char *name;
    std::string method;
    std::string path;
    // The body sent with status 200 in the retry test, in a form that the row's client can read.
    std::string okBody;
    bool retriesOn401; // one forced refresh and one retry, then the session is marked expired
    // A plain function pointer, so the rows can sit in one table although the clients have
    // different types and methods. The base is passed by value, because a reference might not
    // outlive the first suspension.
    QCoro::Task<void> (*call)(QString base);
};

const std::vector<ClientRow> &clients()
{
    // Built at the first call and shared by the tests after that.
    static const std::vector<ClientRow> rows = {
        {"team", "GET", "/billing/team", "{}", true, &callTeam},
        {"chatSessions", "GET", "/chat/sessions", R"({"sessions":[]})", true, &callChat},
        {"instance", "GET", "/instance/me", R"({"customerId":"c","status":"running"})", false, &callInstance},
        {"userSettings", "GET", "/v1/user/settings", "{}", false, &callUserSettings},
    };
    return rows;
}

class BackendRoutesTest : public ::testing::Test
{
protected:
    // Blocks the test until the coroutine has finished, so what the server and the token provider
    // recorded can be read straight afterwards.
    Outcome run(const ClientRow &row, const QString &base) { return waitForTask(outcomeOf(row.call(base))); }
    Outcome run(const ClientRow &row) { return run(row, server.url().toString()); }

    LoopbackServer server;
    ScopedTempDefaults defaults; // the instance client records what it read
    ScopedManualClock clock;
};

TEST_F(BackendRoutesTest, A401IsRefreshedAndRetriedOnlyWhereTheRouteSaysSo)
{
    for (const ClientRow &row : clients()) {
        // A new server and token provider for each row, so the counts below start at zero.
        LoopbackServer peer;
        ScopedTokenProvider tokens;
        tokens.provider.refreshResults = {true};
        tokens.provider.refreshedTokens = {{QStringLiteral("id-2"), QStringLiteral("access-2")}};
        peer.enqueue(row.method, row.path, ScriptedResponse::json(401, "{}"));
        // The second answer is reached only by a call that retries; on the other routes the 401 is
        // final and this one stays unused.
        peer.enqueue(row.method, row.path, ScriptedResponse::json(200, row.okBody));

        const Outcome outcome = run(row, peer.url().toString());
        const auto seen = peer.requests();
        if (row.retriesOn401) {
            EXPECT_FALSE(outcome.failure) << row.name;
            // Must stop the test on a wrong count, because the next line reads the second request.
            ASSERT_EQ(seen.size(), 2u) << row.name;
            // The retry has to carry the refreshed id token. Sending the old token again would
            // meet the same refusal from a real backend.
            EXPECT_EQ(seen[1].header("Authorization"), "Bearer id-2") << row.name;
            EXPECT_EQ(tokens.provider.forcedRefreshes, 1) << row.name;
        } else {
            EXPECT_EQ(outcome.failure, FailureKind::http) << row.name;
            EXPECT_EQ(outcome.status, 401) << row.name;
            EXPECT_EQ(seen.size(), 1u) << row.name;
            EXPECT_EQ(tokens.provider.forcedRefreshes, 0) << row.name;
        }
        // Holds for both kinds of route: a retry that succeeded leaves the session valid, and a
        // route without retry does not judge the session at all.
        EXPECT_EQ(tokens.provider.sessionExpiredMarks, 0) << row.name;
    }
}

TEST_F(BackendRoutesTest, A401ThatPersistsEndsAsTheRouteSays)
{
    const struct
    {
        const char *name;
        // The scripted result of the forced refresh. Routes that do not retry never ask for it.
        std::deque<bool> refresh;
    } cases[] = {{"refreshed but refused again", {true}}, {"refresh failed", {false}}};
    for (const ClientRow &row : clients()) {
        for (const auto &item : cases) {
            LoopbackServer peer;
            ScopedTokenProvider tokens;
            tokens.provider.refreshResults = item.refresh;
            peer.enqueue(row.method, row.path, ScriptedResponse::json(401, "{}"));

            const Outcome outcome = run(row, peer.url().toString());
            // A second request needs both a route that retries and a refresh that worked. After a
            // failed refresh there is no new token to send, so the count stays at 1.
            const bool retried = row.retriesOn401 && item.refresh.front();
            EXPECT_EQ(peer.count(row.method, row.path), retried ? 2 : 1) << row.name << ": " << item.name;
            // On a route that retries, both cases end as notSignedIn and mark the session once. On
            // the others the 401 remains an ordinary http failure and the session is left alone.
            EXPECT_EQ(outcome.failure, row.retriesOn401 ? FailureKind::notSignedIn : FailureKind::http)
                << row.name << ": " << item.name;
            EXPECT_EQ(tokens.provider.sessionExpiredMarks, row.retriesOn401 ? 1 : 0) << row.name << ": " << item.name;
        }
    }
}

TEST_F(BackendRoutesTest, NotSignedInSendsNothing)
{
    for (const ClientRow &row : clients()) {
        {
            // In place only within this block, with both tokens taken away. The run after the
            // block therefore meets no provider at all and must fail in the same way.
            ScopedTokenProvider tokens;
            tokens.provider.idToken.reset();
            tokens.provider.accessToken.reset();
            EXPECT_EQ(run(row).failure, FailureKind::notSignedIn) << row.name;
        }
        // No sign-in service at all.
        EXPECT_EQ(run(row).failure, FailureKind::notSignedIn) << row.name;
        // The fixture's server is shared by all rows, so this also covers the rows before.
        EXPECT_TRUE(server.requests().empty()) << row.name;
    }
}

TEST_F(BackendRoutesTest, AnUnusableBaseURLSendsNothingAndAsksForNoToken)
{
    const struct
    {
        const char *name;
        QString base;
    } bases[] = {
        {"missing", QString()},
        {"blank", QStringLiteral(" \n")},
        {"placeholder", QStringLiteral("REPLACE_API_BASE_URL")},
        {"placeholder host", QStringLiteral("https://REPLACE_ME.example")},
        {"no scheme", QStringLiteral("api.example.com")},
        {"no host", QStringLiteral("https://")},
        {"not http", QStringLiteral("mailto:ann@example.com")},
    };
    // One provider for the whole table, so the sum at the end covers every client with every base.
    ScopedTokenProvider tokens;
    for (const ClientRow &row : clients()) {
        for (const auto &item : bases)
            EXPECT_EQ(run(row, item.base).failure, FailureKind::notConfigured) << row.name << ": " << item.name;
    }
    // The base URL is checked before any token is asked for, so a wrong configuration does not
    // show up as a sign-in problem.
    EXPECT_EQ(tokens.provider.idTokenCalls + tokens.provider.accessTokenCalls, 0);
}

TEST_F(BackendRoutesTest, AnUnansweredRequestIsATransportFailure)
{
    ScopedTokenProvider tokens;
    // Port 1 on the loopback address stands for a backend that is not there: with nothing
    // listening, the connection fails and no HTTP status arrives.
    for (const ClientRow &row : clients())
        EXPECT_EQ(run(row, QStringLiteral("http://127.0.0.1:1")).failure, FailureKind::transport) << row.name;
}

// A write the backend took and whose answer was lost on the way: it may have been acted on, so it
// fails as such, once, on every route (a refresh on 401 is for answers).
TEST_F(BackendRoutesTest, AWriteWhoseAnswerWasLostFailsAsMaybeDoneAndIsNotRepeated)
{
    ScopedTokenProvider tokens;
    // The second mode is the one that may repeat a request. It must not do so here, because no 401
    // arrived and a repeated POST could carry out the write twice.
    const BackendRefresh refreshes[] = {BackendRefresh::ifNeeded, BackendRefresh::forceOnceOn401};
    for (const BackendRefresh refresh : refreshes) {
        RawHttpPeer peer;
        // The peer closes the connection without an answer after taking the request, so the client
        // cannot know whether the write was carried out.
        peer.answer({RawHttpPeer::closeAtOnce()});
        BackendRoute route;
        route.baseURL = peer.url(QString()).toString();
        route.refresh = refresh;
        BackendRequest request{.method = "POST", .path = "/billing/org/send", .jsonBody = QByteArray("{}")};
        const Outcome outcome = waitForTask(outcomeOf(BackendCall::send(route, request)));
        EXPECT_EQ(outcome.failure, FailureKind::answerLost);
        // Exactly one request: the failure is handed to the caller and not retried underneath.
        EXPECT_EQ(peer.requests().size(), 1u);
    }
}

// Every client's call says whether the backend answered: any status is an answer, no answer at all is
// the backend out of reach, a call the owner cancelled says nothing, and nothing sent says nothing.
TEST_F(BackendRoutesTest, EveryCallTellsWhetherTheBackendAnswered)
{
    using State = BackendReachability::State;
    BackendReachability backend;
    // Declared after the object it points to, so the override is undone before that object is
    // destroyed.
    SharedInstance<BackendReachability>::ScopedOverride useIt(&backend);
    int changes = 0;
    QObject::connect(&backend, &BackendReachability::changed, [&] { ++changes; });
    ScopedTokenProvider tokens;
    for (const ClientRow &row : clients()) {
        // Taken anew for each row. A row ends with the backend reachable, so the next one starts
        // with a real change to unreachable.
        const int before = changes;
        EXPECT_EQ(run(row, QStringLiteral("http://127.0.0.1:1")).failure, FailureKind::transport) << row.name;
        EXPECT_EQ(backend.state(), State::unreachable) << row.name;
        // The second failure in a row finds the state already unreachable, and the call after it
        // sends nothing, so neither may add to the count of changes.
        EXPECT_EQ(run(row, QStringLiteral("http://127.0.0.1:1")).failure, FailureKind::transport) << row.name;
        EXPECT_EQ(run(row, QStringLiteral("REPLACE_API_BASE_URL")).failure, FailureKind::notConfigured) << row.name;
        EXPECT_EQ(backend.state(), State::unreachable) << row.name;
        EXPECT_EQ(changes, before + 1) << row.name << ": only the change is announced";

        // A 500 is a failed call but still an answer, so it turns the state back to reachable.
        server.enqueue(row.method, row.path, ScriptedResponse::json(500, R"({"error":"internal"})"));
        run(row);
        EXPECT_EQ(backend.state(), State::reachable) << row.name;
        EXPECT_EQ(changes, before + 2) << row.name;
    }

    ScriptedResponse slow = ScriptedResponse::json(200, "{}");
    slow.delay = 2s;
    server.enqueue("GET", "/chat/sessions", slow);
    backend.record(HttpResponse{}); // out of reach, as far as it knows
    // Held by pointer so that the client can be destroyed while its call is still waiting.
    auto chat = std::make_unique<ChatSessionsClient>(server.url().toString());
    QCoro::Task<Outcome> chatCall = outcomeOf(chat->listSessions());
    // Waits until the request has reached the server. Cancelled any earlier, the call might not
    // have been sent, and the check would say nothing about a request under way.
    ASSERT_TRUE(processEventsUntil([&] { return server.count("GET", "/chat/sessions") > 0; }));
    chat.reset();
    EXPECT_EQ(waitForTask(std::move(chatCall)).failure, FailureKind::cancelled);
    // The state was set to unreachable before the call, so counting the cancelled call as an
    // answer would show here as reachable.
    EXPECT_EQ(backend.state(), State::unreachable) << "a cancelled call is no answer either way";
}

TEST_F(BackendRoutesTest, DestroyingTheOwnerCancelsItsRequest)
{
    ScopedTokenProvider tokens;
    ScriptedResponse slow = ScriptedResponse::json(200, "{}");
    // Longer than the one second allowed at the end, so waiting for the answers would fail the
    // test.
    slow.delay = 2s;
    server.enqueue("GET", "/billing/team", slow);
    server.enqueue("GET", "/chat/sessions", slow);
    // Needed by the team client, which reads its base from here, and kept in scope until both
    // calls have ended.
    ScopedAppConfig config({{AppConfig::BillingApiBaseUrl, server.url().toString()}});

    auto team = std::make_unique<TeamClient>();
    QCoro::Task<Outcome> teamCall = outcomeOf(team->team());
    auto chat = std::make_unique<ChatSessionsClient>(server.url().toString());
    QCoro::Task<Outcome> chatCall = outcomeOf(chat->listSessions());
    // Both requests must be at the server before either client goes, so both are cancelled in
    // flight.
    ASSERT_TRUE(processEventsUntil([&] { return server.requests().size() == 2; }));

    const auto started = std::chrono::steady_clock::now();
    // The clients go first and the tasks are awaited afterwards. The tasks outlive their clients
    // and must still finish, with cancelled as the failure.
    team.reset();
    chat.reset();
    EXPECT_EQ(waitForTask(std::move(teamCall)).failure, FailureKind::cancelled);
    EXPECT_EQ(waitForTask(std::move(chatCall)).failure, FailureKind::cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s); // not waited out
}

// ------------------------------------------------------------------------------------------------
// Ids as path segments

TEST(BackendPath, EveryIdStaysOneSegmentOnTheWire)
{
    // Characters with a meaning in a URL are percent-encoded, the percent sign among them:
    // "%2e%2e" is sent as "%252e%252e", so decoding it once gives back the id and not "..". Ids
    // that are just "." or ".." have no encoding that helps, as dots are unreserved, and are
    // refused; "..." is an ordinary name and passes.
    const struct
    {
        const char *name;
        QString id;
        std::optional<std::string> target; // none: refused before anything is asked or sent
    } rows[] = {
        {"dot dot", QStringLiteral(".."), std::nullopt},
        {"dot", QStringLiteral("."), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"slash", QStringLiteral("a/b"), "/chat/sessions/s1/messages/a%2Fb"},
        {"encoded dot dot", QStringLiteral("%2e%2e"), "/chat/sessions/s1/messages/%252e%252e"},
        {"question mark", QStringLiteral("a?b"), "/chat/sessions/s1/messages/a%3Fb"},
        {"hash", QStringLiteral("a#b"), "/chat/sessions/s1/messages/a%23b"},
        {"non-ASCII", QStringLiteral("é"), "/chat/sessions/s1/messages/%C3%A9"},
        {"space", QStringLiteral("a b"), "/chat/sessions/s1/messages/a%20b"},
        {"three dots", QStringLiteral("..."), "/chat/sessions/s1/messages/..."},
    };
    ScopedTokenProvider tokens;
    // Counts the rows that were sent, to be compared with the token calls at the end.
    int sent = 0;
    for (const auto &row : rows) {
        LoopbackServer peer; // nothing scripted: every request is answered 404
        const ChatSessionsClient client(peer.url().toString());
        const auto failure
            = failureOf<ChatSessionsClient::ClientError>(client.deleteMessage(QStringLiteral("s1"), row.id));
        const auto seen = peer.requests();
        // Both branches expect a failure, but of different origin: here the client refuses the id
        // itself, while below the server answers 404 because nothing is scripted.
        if (!row.target) {
            ASSERT_TRUE(failure) << row.name;
            EXPECT_EQ(failure->kind(), ChatSessionsClient::ClientError::Kind::invalidPath) << row.name;
            EXPECT_EQ(failure->failureKind(), FailureKind::invalidPath) << row.name;
            EXPECT_TRUE(seen.empty()) << row.name;
        } else {
            ++sent;
            ASSERT_TRUE(failure) << row.name;
            EXPECT_EQ(failure->status(), 404) << row.name;
            ASSERT_EQ(seen.size(), 1u) << row.name;
            // Compares the raw target as it was received, so any rewriting of the path on the way
            // out would show.
            EXPECT_EQ(seen[0].target, *row.target) << row.name;
        }
    }
    // One id token for each request sent, which means that the refused ids asked for none.
    EXPECT_EQ(tokens.provider.idTokenCalls, sent);
}

TEST(BackendPath, ARefusedSessionIdNeverReachesTheCollection)
{
    ScopedTokenProvider tokens;
    LoopbackServer peer;
    const ChatSessionsClient client(peer.url().toString());
    // Put into a path, an empty id would leave the address of the whole collection and ".." would
    // climb above it, which matters most for a delete. Reading messages is checked with the same
    // ids.
    for (const QString &id : {QStringLiteral(".."), QStringLiteral("."), QString()}) {
        const auto failure = failureOf<ChatSessionsClient::ClientError>(client.deleteSession(id));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), ChatSessionsClient::ClientError::Kind::invalidPath);
        EXPECT_EQ(failureOf<ChatSessionsClient::ClientError>(client.listMessagesPage(id, std::nullopt))->kind(),
                  ChatSessionsClient::ClientError::Kind::invalidPath);
    }
    EXPECT_TRUE(peer.requests().empty());
    // The encoder on its own: slash, space and question mark are each escaped, and a space becomes
    // %20 and not a plus sign.
    EXPECT_EQ(BackendPath::encodeSegment(QStringLiteral("a/b c?")), QStringLiteral("a%2Fb%20c%3F"));
}

} // namespace
