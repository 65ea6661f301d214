/*
 * Runs TeamClient against a loopback HTTP server that plays back queued answers and records what
 * it received, and finally against a development backend started inside the test. The client takes
 * its base URL from AppConfig and its bearer token from the registered token provider, so scoped
 * helpers swap both for the length of a test. Answers must be queued before the call that uses
 * them. The coroutine tasks are then run to their end, and the result or TeamClientError is
 * compared with the recorded requests and the provider's counters.
 */
#include "core/Services/Account/TeamClient.h"
#include "core/Services/Http/BackendHTTP.h"
#include "core/Services/Http/ClientUpdate.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;
using Kind = TeamClientError::Kind;

namespace {

template <typename T>
std::optional<TeamClientError> failureOf(QCoro::Task<T> task)
{
    return test::failureOf<TeamClientError>(std::move(task));
}

// Counterpart of failureOf for calls expected to succeed: it hands back the task's value, so it
// can be used directly inside an expectation.
template <typename T>
auto ok(QCoro::Task<T> task)
{
    return test::succeed<TeamClientError>(std::move(task));
}

class TeamClientTest : public ::testing::Test
{
protected:
    // Declaration order matters here. config reads server.url() while it is being initialised, so
    // server has to come first, and client is built last with the URL already in place.
    // Destruction runs in reverse, so the client goes before anything it depends on.
    test::ScopedTokenProvider tokens;
    test::LoopbackServer server;
    test::ScopedAppConfig config{{{AppConfig::BillingApiBaseUrl, server.url().toString()}}};
    TeamClient client;

    // Answers for the same method and path line up in the order they were queued: a 401 followed
    // by a 200 makes the first request fail and its retry succeed.
    void answer(const std::string &method, const std::string &path, int status, const std::string &body)
    {
        server.enqueue(method, path, test::ScriptedResponse::json(status, body));
    }
    std::string bodyOf(size_t index) const { return server.requests().at(index).body; }
};

TEST_F(TeamClientTest, OperationsSendTheirPathsBodiesAndToken)
{
    answer("POST", "/billing/team/invite", 200, R"({"invite_link":"https://j/1","token":"t1"})");
    answer("POST", "/billing/team/remove", 204, "");
    answer("POST", "/billing/team/requests/approve", 204, "");
    answer("POST", "/billing/team/requests/deny", 204, "");
    answer("POST", "/billing/team/auto-join", 204, "");
    answer("POST", "/billing/team/create", 204, "");

    // The leading space and the capitals are deliberate input: the body checked below must hold
    // the address exactly as passed in, neither trimmed nor lowercased.
    EXPECT_EQ(ok(client.inviteTeam(QStringLiteral(" A@B.com"))),
              std::make_pair(QStringLiteral("https://j/1"), QStringLiteral("t1")));
    ok(client.removeTeamMember(QStringLiteral("sub-1")));
    ok(client.approveJoinRequest(QStringLiteral("sub-2")));
    ok(client.denyJoinRequest(QStringLiteral("sub-3")));
    ok(client.setTeamAutoJoin(true));
    ok(client.createTeam());

    // Requests are recorded in call order, so index 0 is the invite and index 5 the creation. The
    // key for a person differs by route: removal sends cognito_sub, while approve and deny send
    // sub.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].body, R"({"email":" A@B.com"})");
    EXPECT_EQ(requests[1].body, R"({"cognito_sub":"sub-1"})");
    EXPECT_EQ(requests[2].body, R"({"sub":"sub-2"})");
    EXPECT_EQ(requests[3].body, R"({"sub":"sub-3"})");
    EXPECT_EQ(requests[4].body, R"({"enabled":true})");
    // Creation has no body, yet the loop below still expects the JSON content type on it.
    EXPECT_EQ(requests[5].body, "");
    for (const auto &request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Authorization"), "Bearer id-1");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
    }
}

TEST_F(TeamClientTest, StatusesAndBodiesMapToResultsOrErrors)
{
    answer("GET", "/billing/team", 200, "{}");
    EXPECT_EQ(ok(client.team()), TeamView{});

    // Success stops at the 2xx range: 300 is already a bad response, and the error keeps both the
    // status and the body text for the caller.
    answer("POST", "/billing/team/remove", 300, "moved");
    const auto moved = failureOf(client.removeTeamMember(QStringLiteral("s")));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->kind(), Kind::badResponse);
    EXPECT_EQ(moved->status(), 300);
    EXPECT_EQ(moved->body(), QStringLiteral("moved"));

    // Neither 0xff nor 0xfe can occur in UTF-8, so the error carries no body text, but the status
    // must survive.
    answer("POST", "/billing/team/auto-join", 500, "\xff\xfe");
    const auto binary = failureOf(client.setTeamAutoJoin(false));
    ASSERT_TRUE(binary);
    EXPECT_EQ(binary->status(), 500);
    EXPECT_FALSE(binary->body()); // not UTF-8

    // The token is absent, so a 200 still fails. A decode error tells this apart from a bad
    // status.
    answer("POST", "/billing/team/invite", 200, R"({"invite_link":"https://j/1"})");
    EXPECT_EQ(failureOf(client.inviteTeam(QStringLiteral("a@b")))->kind(), Kind::decode);

    // The member has no role. Members are decoded strictly, so this one entry fails the whole
    // view.
    server.enqueue("GET", "/billing/team",
                   test::ScriptedResponse::json(200, R"({"members":[{"cognito_sub":"a","email":"e"}]})"));
    // The earlier "{}" answer is still first in line for this route.
    ok(client.team());
    EXPECT_EQ(failureOf(client.team())->kind(), Kind::decode);
}

TEST_F(TeamClientTest, JoinRequestStatusFallsBackToRequested)
{
    // A 200 without a usable status counts as "requested", even when the body is empty or not an
    // object. A null status decodes to a record without a value, while the number 3 makes
    // JoinResponse::decode fail; the client has to give the same answer for both.
    const struct
    {
        const char *name;
        std::string body;
        QString expected;
    } rows[] = {
        {"empty", "", QStringLiteral("requested")},
        {"emptyObject", "{}", QStringLiteral("requested")},
        {"nullStatus", R"({"status":null})", QStringLiteral("requested")},
        {"numberStatus", R"({"status":3})", QStringLiteral("requested")},
        {"array", "[]", QStringLiteral("requested")},
        {"joined", R"({"status":"joined"})", QStringLiteral("joined")},
    };
    for (const auto &row : rows) {
        // A new server, configuration and client for each row keep one row's answer from reaching
        // the next. local overrides the fixture's base URL until the end of the iteration, and
        // fresh is built after it.
        test::LoopbackServer peer;
        test::ScopedAppConfig local({{AppConfig::BillingApiBaseUrl, peer.url().toString()}});
        peer.enqueue("POST", "/billing/team/request-join", test::ScriptedResponse::json(200, row.body));
        TeamClient fresh;
        EXPECT_EQ(ok(fresh.requestJoinTeam()), row.expected) << row.name;
    }
}

TEST_F(TeamClientTest, A401IsRefreshedAndRetriedOnce)
{
    // The script lets one forced refresh succeed and then supplies id-2. Seeing id-2 on the second
    // request proves that the retry reads the token again instead of resending the rejected one.
    tokens.provider.refreshResults = {true};
    tokens.provider.refreshedTokens = {{QStringLiteral("id-2"), QStringLiteral("access-2")}};
    answer("GET", "/billing/referral", 401, "{}");
    answer("GET", "/billing/referral", 200, R"({"code":"C","link":"https://r/C","converted":1,"pending":false})");
    const ReferralStatus status = ok(client.referral());
    EXPECT_EQ(status.link, QStringLiteral("https://r/C"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer id-1");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer id-2");
    // The retry was accepted, so the session must not be marked as expired.
    EXPECT_EQ(tokens.provider.sessionExpiredMarks, 0);
}

TEST_F(TeamClientTest, APersisting401EndsTheSessionButAnotherRetryAnswerIsReturned)
{
    // A second 401 and a failed refresh both end as notSignedIn with one expired mark. When the
    // retry answers 500, the new token was not rejected, so the caller gets badResponse with that
    // failure and the session stays unmarked.
    const struct
    {
        const char *name;
        std::deque<bool> refresh;
        int retryStatus; // 0: no retry expected
        Kind expected;
        int expiredMarks;
        size_t requests;
    } rows[] = {
        {"secondAnswer401", {true}, 401, Kind::notSignedIn, 1, 2},
        {"refreshFails", {false}, 0, Kind::notSignedIn, 1, 1},
        {"retryAnswers500", {true}, 500, Kind::badResponse, 0, 2},
    };
    for (const auto &row : rows) {
        test::LoopbackServer peer;
        test::ScopedAppConfig local({{AppConfig::BillingApiBaseUrl, peer.url().toString()}});
        // This provider stands in for the fixture's during the row, so its counters start afresh
        // and can be compared with absolute numbers.
        test::ScopedTokenProvider fresh;
        fresh.provider.refreshResults = row.refresh;
        peer.enqueue("GET", "/billing/team", test::ScriptedResponse::json(401, "{}"));
        // With 0 nothing more is queued, and the expected request count of 1 shows that a failed
        // refresh sends no retry.
        if (row.retryStatus)
            peer.enqueue("GET", "/billing/team", test::ScriptedResponse::json(row.retryStatus, "{}"));
        TeamClient team;
        const auto failure = failureOf(team.team());
        ASSERT_TRUE(failure) << row.name;
        EXPECT_EQ(failure->kind(), row.expected) << row.name;
        EXPECT_EQ(fresh.provider.sessionExpiredMarks, row.expiredMarks) << row.name;
        // One refresh in every row, including the one whose retry gets another 401: the client
        // does not loop.
        EXPECT_EQ(fresh.provider.forcedRefreshes, 1) << row.name;
        EXPECT_EQ(peer.requests().size(), row.requests) << row.name;
    }
}

TEST_F(TeamClientTest, NothingIsSentWithoutConfigurationOrToken)
{
    for (const QString &base :
         {QString(), QStringLiteral("REPLACE_BILLING_API_BASE_URL"), QStringLiteral("not a url")}) {
        test::ScopedAppConfig local({{AppConfig::BillingApiBaseUrl, base}});
        TeamClient unconfigured;
        EXPECT_EQ(failureOf(unconfigured.team())->kind(), Kind::notConfigured) << base.toStdString();
        EXPECT_EQ(failureOf(unconfigured.membership())->kind(), Kind::notConfigured);
    }
    // The provider was never asked for a token, so the configuration check comes before the token
    // lookup.
    EXPECT_EQ(tokens.provider.idTokenCalls, 0);

    // The fixture's client has a valid URL, so only sign-in can fail now: first a provider without
    // a token, then no registered provider at all.
    tokens.provider.idToken.reset();
    EXPECT_EQ(failureOf(client.inviteFriend(QStringLiteral("a@b")))->kind(), Kind::notSignedIn);
    SharedInstance<AuthTokenProviding>::set(nullptr);
    EXPECT_EQ(failureOf(client.referral())->kind(), Kind::notSignedIn);
    EXPECT_TRUE(server.requests().empty());
    // Having no token is not the same as having one rejected, so nothing marks the session as
    // expired.
    EXPECT_EQ(tokens.provider.sessionExpiredMarks, 0);
}

TEST_F(TeamClientTest, TransportFailuresPropagate)
{
    // Nothing is expected to listen on port 1 of the loopback address, so the connection itself
    // fails and there is no status to report.
    test::ScopedAppConfig local({{AppConfig::BillingApiBaseUrl, QStringLiteral("http://127.0.0.1:1")}});
    TeamClient unreachable;
    EXPECT_EQ(failureOf(unreachable.team())->kind(), Kind::transport);
}

TEST(TeamClientAgainstDevBackend, RunsTheTeamReferralAndMembershipCallsWithRefreshAnd426)
{
    devbackend::DevBackend backend;
    ASSERT_TRUE(backend.start());
    test::ScopedAppConfig config({{AppConfig::BillingApiBaseUrl, backend.baseUrl()}});
    test::ScopedTokenProvider tokens;
    // The backend rejects this token, which sends the first call below through refresh and retry;
    // later calls use id-2.
    tokens.provider.idToken = QStringLiteral("expired-1");
    tokens.provider.refreshResults = {true};
    tokens.provider.refreshedTokens = {{QStringLiteral("id-2"), QStringLiteral("access-2")}};
    TeamClient client;

    EXPECT_FALSE(ok(client.team()).org); // 401, refresh, retry
    EXPECT_FALSE(OrgAccess::canManageMembers(ok(client.membership())));
    ok(client.createTeam());
    EXPECT_TRUE(OrgAccess::canManageMembers(ok(client.membership())));
    // Auto-join is still off, so the request waits as the single pending entry. Approving it gives
    // two members, the creator and the joiner.
    EXPECT_EQ(ok(client.requestJoinTeam()), QStringLiteral("requested"));
    TeamView view = ok(client.team());
    ASSERT_EQ(view.pending_requests.size(), 1);
    ok(client.approveJoinRequest(view.pending_requests[0].cognito_sub));
    view = ok(client.team());
    EXPECT_EQ(view.members.size(), 2);
    // The joiner has to be removed before asking again. With auto-join switched on, the same call
    // then answers "joined" without an approval.
    ok(client.removeTeamMember(QStringLiteral("joiner")));
    ok(client.setTeamAutoJoin(true));
    EXPECT_EQ(ok(client.requestJoinTeam()), QStringLiteral("joined"));
    EXPECT_TRUE(ok(client.team()).auto_join);
    EXPECT_TRUE(ok(client.inviteTeam(QStringLiteral("x@example.com"))).first.contains(QLatin1String("/join/")));
    const auto removeMissing = failureOf(client.removeTeamMember(QStringLiteral("nobody")));
    ASSERT_TRUE(removeMissing);
    EXPECT_EQ(removeMissing->status(), 404);

    ok(client.inviteFriend(QStringLiteral("friend@example.com")));
    const ReferralStatus referral = ok(client.referral());
    ASSERT_TRUE(referral.referees);
    EXPECT_EQ(referral.pendingInvitees(), 1);

    // The backend demands a newer client: the shared layer's hook hears every 426.
    int hooks = 0;
    // The hook captures a local counter by reference and is installed on the shared instance, so
    // it must be replaced before this test returns.
    BackendHTTP::shared().configure(QStringLiteral("linux/1"), [&hooks] { ++hooks; });
    // Raising the minimum build to 2 makes the backend refuse a client announcing linux/1 with 426
    // and accept linux/2.
    HttpRequest demand{.method = "POST", .url = QUrl(backend.baseUrl() + QStringLiteral("/dev/account/minimum-build"))};
    demand.setJsonBody(QJsonDocument(QJsonObject{{QStringLiteral("build"), 2}}));
    ASSERT_EQ(QCoro::waitFor(HttpClient::send(demand)).status, 200);
    const auto outdated = failureOf(client.team());
    ASSERT_TRUE(outdated);
    EXPECT_EQ(outdated->status(), 426);
    // The 426 reaches both sides: the hook ran once, and the caller still received the error with
    // its status.
    EXPECT_EQ(hooks, 1);
    BackendHTTP::shared().configure(QStringLiteral("linux/2"), [&hooks] { ++hooks; });
    ok(client.team());
    EXPECT_EQ(hooks, 1);
    // The shared instance outlives this test, so clearing the hook drops the reference to hooks
    // before that variable goes away.
    BackendHTTP::shared().configure(std::nullopt, {});
}

} // namespace
