/*
 * Runs InstanceClient over real HTTP against a loopback server with scripted replies, and checks
 * what is sent, how replies decode, which error a failure becomes and what reaches the shared
 * ConnectionStore. The fixture supplies the server, temporary defaults, a hand-driven clock and
 * scripted tokens, and waitForTask runs each coroutine to its end. A good state read records the
 * status and the time it was confirmed, while the failures tested here and a provision call leave
 * the stored status as it was.
 */
#include "core/Services/Instance/InstanceClient.h"
#include "core/Services/Instance/ConnectionStore.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/TempFixtures.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using Error = InstanceClient::InstanceError;
using Status = InstanceClient::InstanceStatus;

namespace {

// Runs a task that is expected to fail and hands back its InstanceError unwrapped. T is deduced,
// so the tasks of current() and provision() both fit.
template <typename T>
Error failure(QCoro::Task<T> task)
{
    return failureOf<Error>(std::move(task)).value();
}

// GoogleTest builds a new fixture object for each test, so recorded requests and token changes do
// not carry over from one to the next.
class InstanceClientTest : public ::testing::Test
{
protected:
    // A new client on every call, so two calls in one test share no client state; what persists
    // between them is in the ConnectionStore.
    InstanceClient client() const { return InstanceClient(server.url().toString()); }

    LoopbackServer server;
    ScopedTempDefaults defaults;
    ScopedManualClock clock;
    ScopedTokenProvider tokenScope;
    // Refers into tokenScope and must stay declared after it, since members are initialised in
    // declaration order.
    ScriptedTokenProvider &tokens = tokenScope.provider;
};

TEST_F(InstanceClientTest, ReadsTheStateWithTheIdentityTokenAndRecordsTheStatus)
{
    // The null host has to decode as absent, and the unknown field "extra" has to be ignored
    // rather than refused.
    server.enqueue("GET", "/instance/me",
                   ScriptedResponse::json(200, R"({"customerId":"c1","status":"asleep","connectionHost":null,
                       "waitlistPosition":3,"admitExpiresAt":"2026-01-15T09:00:00Z","extra":true})"));
    // The temporary client lives until the end of the full expression, so it outlasts the
    // coroutine that waitForTask completes.
    const auto state = waitForTask(client().current(true));
    EXPECT_EQ(state.customerId, QStringLiteral("c1"));
    EXPECT_EQ(state.status, Status(Status::asleep));
    EXPECT_EQ(state.connectionHost, std::nullopt);
    EXPECT_EQ(state.waitlistPosition, 3);
    EXPECT_EQ(state.admitExpiresAt, QStringLiteral("2026-01-15T09:00:00Z"));
    EXPECT_EQ(ConnectionStore::shared().lastKnownInstanceStatus(), QStringLiteral("asleep"));
    // Exact equality works because the manual clock stands still between the request and this
    // check.
    EXPECT_EQ(ConnectionStore::shared().lastStatusConfirmedAt(), clock.clock.now());
    EXPECT_EQ(ConnectionStore::shared().connectionHost(), std::nullopt); // callers store the host

    waitForTask(client().current(false));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].params.count("wake"), 1u);
    EXPECT_EQ(seen[0].params.find("wake")->second, "1");
    // Without a wake the parameter is left out altogether, not sent as 0.
    EXPECT_TRUE(seen[1].params.empty());
    for (const auto &request : seen) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("Authorization"), "Bearer id-1");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        EXPECT_EQ(request.header("X-Ondi-Client"), "");
        EXPECT_TRUE(request.body.empty());
    }
    // The bearer value above is the identity token; this confirms the access token was not even
    // asked for.
    EXPECT_EQ(tokens.accessTokenCalls, 0);
}

TEST_F(InstanceClientTest, FailuresLeaveTheStoreAsItWas)
{
    // Seeds known values so that a failure that wrote or cleared something would show in the last
    // two checks.
    ConnectionStore::shared().setLastKnownInstanceStatus(QStringLiteral("running"));
    const QDateTime confirmed = QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC);
    ConnectionStore::shared().setLastStatusConfirmedAt(confirmed);

    // The error for a non-success status keeps both the code and the raw text of the body, even
    // when that is not JSON.
    ScriptedResponse unavailable = ScriptedResponse::json(503, "upstream asleep");
    unavailable.contentType = "text/plain";
    server.enqueue("GET", "/instance/me", unavailable);
    const Error e503 = failure(client().current(false));
    EXPECT_EQ(e503.kind(), Error::Kind::badResponse);
    EXPECT_EQ(e503.status(), 503);
    EXPECT_EQ(e503.body(), QStringLiteral("upstream asleep"));

    // These go out with status 200, so the failure comes from decoding: customerId is required,
    // waitlistPosition must be a number, and the body must be a JSON object.
    const std::vector<std::pair<const char *, std::string>> undecodable = {
        {"no customerId", R"({"status":"running"})"},
        {"waitlistPosition as text", R"({"customerId":"c","status":"running","waitlistPosition":"3"})"},
        {"empty body", ""},
        {"array", "[]"},
    };
    for (const auto &[name, body] : undecodable) {
        // Each case gets its own server because the fixture's already has the 503 scripted for
        // this path.
        LoopbackServer one;
        one.enqueue("GET", "/instance/me", ScriptedResponse::json(200, body));
        EXPECT_EQ(failure(InstanceClient(one.url().toString()).current(false)).kind(), Error::Kind::decode) << name;
    }
    // Relies on nothing listening on port 1 of the local machine, so the connection is refused and
    // the error carries Qt's code instead of an HTTP status.
    const Error refused = failure(InstanceClient(QStringLiteral("http://127.0.0.1:1")).current(true));
    EXPECT_EQ(refused.kind(), Error::Kind::network);
    EXPECT_EQ(refused.networkError(), QNetworkReply::ConnectionRefusedError);

    EXPECT_EQ(ConnectionStore::shared().lastKnownInstanceStatus(), QStringLiteral("running"));
    EXPECT_EQ(ConnectionStore::shared().lastStatusConfirmedAt(), confirmed);
}

TEST_F(InstanceClientTest, RefusesWithoutConfigurationOrIdentityTokenBeforeSending)
{
    EXPECT_EQ(failure(InstanceClient(QString()).current(false)).kind(), Error::Kind::notConfigured);
    // This literal text counts as unset, exactly like an empty base URL.
    EXPECT_EQ(failure(InstanceClient(QStringLiteral("REPLACE_API_BASE_URL")).current(false)).kind(),
              Error::Kind::notConfigured);
    // Here the base URL is good and the missing token alone stops the call. The clients above
    // point elsewhere, so the empty request list below speaks for provision().
    tokens.idToken.reset();
    EXPECT_EQ(failure(client().provision()).kind(), Error::Kind::notSignedIn);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(InstanceClientTest, ProvisionReportsTheWaitlist)
{
    // Being waitlisted is a successful answer, not an error, and its null jobId decodes as no job.
    server.enqueue("POST", "/provision",
                   ScriptedResponse::json(
                       202, R"({"jobId":null,"status":"waitlisted","waitlistPosition":12,"waitlistTotal":40})"));
    const auto response = waitForTask(client().provision());
    EXPECT_TRUE(response.isWaitlisted());
    EXPECT_EQ(response.waitlistTotal, 40);
    EXPECT_EQ(response.jobId, std::nullopt);
    EXPECT_EQ(server.requests().at(0).method, "POST");
    // Unlike current(), provision() does not record the status from its reply.
    EXPECT_EQ(ConnectionStore::shared().lastKnownInstanceStatus(), std::nullopt);
}

TEST(InstanceStatus, MapsRawTextExactly)
{
    EXPECT_EQ(Status::fromRaw(QStringLiteral("deep_sleeping")), Status(Status::deepSleeping));
    EXPECT_EQ(Status::fromRaw(QStringLiteral("deep_asleep")), Status(Status::deepAsleep));
    const Status capital = Status::fromRaw(QStringLiteral("Running"));
    EXPECT_EQ(capital.value(), Status::unknown);
    EXPECT_EQ(capital.rawValue(), QStringLiteral("Running"));
    EXPECT_EQ(Status::fromRaw(QString()).value(), Status::unknown);
    // Two unknown statuses are equal only if their raw text is, so comparing value() alone would
    // lose the difference.
    EXPECT_NE(Status::fromRaw(QStringLiteral("a")), Status::fromRaw(QStringLiteral("b")));
    EXPECT_EQ(Status(Status::admitted).rawValue(), QStringLiteral("admitted"));
}

} // namespace
