/*
 * Drives ProviderCall::send against local servers and checks what goes over the wire, when a
 * request is repeated, and how a failure reaches the caller. A test builds its Options through the
 * options helper, scripts the peer's answers, then runs the coroutine with drive on a manual
 * clock, so pauses are recorded rather than waited for. The cancellation test pumps the event loop
 * itself instead, because it has to act while the call is still pausing. Failures arrive as a
 * BackendError if a raise function is set, and otherwise as a plain HttpResponse.
 */
#include "core/Services/Http/ProviderCall.h"

#include "tests/support/DriveTask.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/RawHttpPeer.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;

namespace {

// With the default of one attempt a 429 is handed straight back. The pause is read from the
// refusal's Retry-After as whole seconds, so "2" becomes 2000 ms; text that is not an integer
// becomes 0. The raise function is left for the test to set.
ProviderCall::Options options(int attempts = 1)
{
    ProviderCall::Options call;
    call.token = QStringLiteral("tok-1");
    call.rateLimit.attempts = attempts;
    call.rateLimit.pause = [](const HttpResponse &refusal) {
        return std::chrono::milliseconds(refusal.header("Retry-After").toInt() * 1000);
    };
    return call;
}

ScriptedResponse rateLimited(const std::string &seconds)
{
    ScriptedResponse response = ScriptedResponse::json(429, "{}");
    response.headers = {{"Retry-After", seconds}};
    return response;
}

class ProviderCallTest : public ::testing::Test
{
protected:
    HttpRequest request(const std::string &path) const
    {
        HttpRequest http;
        http.url = QUrl(server.url().toString() + QString::fromStdString(path));
        http.setHeader("Accept", "application/json");
        return http;
    }

    LoopbackServer server;
    ScopedManualClock clock;
};

TEST_F(ProviderCallTest, SendsTheTokenAsBearerBesideTheRequestsOwnHeaders)
{
    server.enqueue("GET", "/me", ScriptedResponse::json(403, R"({"error":"scope"})"));
    const HttpResponse response = drive(clock.clock, ProviderCall::send(request("/me"), options()));
    EXPECT_EQ(response.status, 403); // a status is the client's to read
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(seen[0].header("Accept"), "application/json");
}

// Attempts count the first request too, so n attempts allow at most n - 1 pauses. In the row of
// three refusals the peer sees three requests, but the sleeps are 1000 ms and 3000 ms: the last
// refusal's "5" is never waited out, since nothing follows it.
TEST(ProviderCallRateLimit, IsRepeatedAfterItsPauseUpToTheAttempts)
{
    struct Row
    {
        const char *name;
        int attempts;
        std::vector<ScriptedResponse> answers;
        int status;
        int requests;
        std::vector<std::chrono::milliseconds> pauses;
    };
    // The first row queues a 200 that must stay unused: a status of 200 or a second request there
    // would mean that a single attempt had been repeated.
    const std::vector<Row> rows = {
        {"no repeats asked", 1, {rateLimited("2"), ScriptedResponse::json(200, "{}")}, 429, 1, {}},
        {"one repeat answered", 2, {rateLimited("2"), ScriptedResponse::json(200, "{}")}, 200, 2, {2000ms}},
        {"every attempt refused", 3, {rateLimited("1"), rateLimited("3"), rateLimited("5")}, 429, 3, {1000ms, 3000ms}},
        {"another failure is not repeated", 3, {ScriptedResponse::json(500, "{}")}, 500, 1, {}},
    };
    for (const Row &row : rows) {
        // Server and clock are made anew for every row, because both the request count and the
        // recorded sleeps accumulate.
        LoopbackServer peer;
        for (const ScriptedResponse &answer : row.answers)
            peer.enqueue("GET", "/page", answer);
        ScopedManualClock rowClock;
        HttpRequest http;
        http.url = QUrl(peer.url().toString() + QStringLiteral("/page"));
        const HttpResponse response = drive(rowClock.clock, ProviderCall::send(http, options(row.attempts)));
        EXPECT_EQ(response.status, row.status) << row.name;
        EXPECT_EQ(peer.count("GET", "/page"), row.requests) << row.name;
        EXPECT_EQ(rowClock.clock.requestedSleeps(), row.pauses) << row.name;
    }
}

TEST_F(ProviderCallTest, NoAnswerFailsThroughTheClientsRaiseOrComesBackAsItIs)
{
    HttpRequest refused;
    // Relies on nothing listening on port 1 of the loopback interface, so the connection is
    // refused before any response head exists.
    refused.url = QUrl(QStringLiteral("http://127.0.0.1:1/me"));

    ProviderCall::Options raising = options();
    raising.raise = &raiseAs<BackendError>;
    try {
        drive(clock.clock, ProviderCall::send(refused, raising));
        ADD_FAILURE() << "a refused port answered";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.failureKind(), FailureKind::transport);
        EXPECT_NE(error.networkError(), QNetworkReply::NoError);
    }

    // The same refusal without a raise function: no exception is thrown, and the caller has to ask
    // headReceived to learn that there was no answer.
    const HttpResponse response = drive(clock.clock, ProviderCall::send(refused, options()));
    EXPECT_FALSE(response.headReceived());
}

// The peer took the post and closed before answering: it may have posted it, so nothing repeats it
// (a rate limit's repeats are for answers) and the failure says so.
TEST_F(ProviderCallTest, APostWhoseAnswerWasLostIsNeitherRepeatedNorReadAsUnreachable)
{
    RawHttpPeer peer;
    peer.answer({RawHttpPeer::closeAtOnce()});
    HttpRequest post{.method = "POST", .url = peer.url(QStringLiteral("/api/chat.postMessage")), .body = "{}"};

    // Three attempts are allowed on purpose, so that a count of one request shows the lost answer
    // itself stopped the repeats, not a used-up limit.
    ProviderCall::Options raising = options(3);
    raising.raise = &raiseAs<BackendError>;
    try {
        drive(clock.clock, ProviderCall::send(post, raising));
        ADD_FAILURE() << "a lost answer came back as one";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.failureKind(), FailureKind::answerLost);
        EXPECT_EQ(error.networkError(), QNetworkReply::RemoteHostClosedError);
    }
    EXPECT_EQ(peer.requests().size(), 1u);

    const HttpResponse response = drive(clock.clock, ProviderCall::send(post, options(3)));
    EXPECT_TRUE(response.answerLost());
    // The peer's count runs on from the first send, so two in total means this send also posted
    // just once.
    EXPECT_EQ(peer.requests().size(), 2u);
}

TEST_F(ProviderCallTest, ACancelledPauseEndsTheRepeats)
{
    server.enqueue("GET", "/page", rateLimited("30"));
    CancellationSource owner;
    ProviderCall::Options call = options(3);
    call.cancellation = owner.token();
    call.raise = &raiseAs<BackendError>;
    std::optional<FailureKind> failed;
    bool done = false;
    // The lambda takes parameters and captures nothing because the closure is a temporary that is
    // gone after this statement, while the coroutine resumes later. Parameters live in the
    // coroutine frame; failed and done are references, so they must outlive the task.
    QCoro::Task<void> running = [](ProviderCall::Options call, HttpRequest http, std::optional<FailureKind> &failed,
                                   bool &done) -> QCoro::Task<void> {
        try {
            co_await ProviderCall::send(std::move(http), std::move(call));
        } catch (const BackendError &error) {
            failed = error.failureKind();
        }
        done = true;
    }(call, request("/page"), failed, done);
    // Cancelling must wait until the sleep is pending, or it would hit the request instead of the
    // pause. The test never advances the clock, so the 30 seconds cannot run out by themselves.
    ASSERT_TRUE(processEventsUntil([&] { return clock.clock.pendingSleeps() == 1; }));
    owner.cancel();
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_EQ(failed, FailureKind::cancelled);
    EXPECT_EQ(server.count("GET", "/page"), 1);
}

} // namespace
