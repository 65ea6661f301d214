/*
 * Checks the store that caches an organisation's policy, then the client that fetches one over
 * HTTP. The store tests replace the fetch with a script and the time with a manual clock, so they
 * decide when a fetch ends, whether it fails and how old the result is. They cover shared fetches,
 * ageing, failures that keep the last policy, and a reset that disowns a running fetch. The client
 * tests talk to a loopback server and check the request sent and the kind of error for each bad
 * answer.
 */
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Actions/Policy/OrgPolicyClient.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

EffectivePolicy policyFrom(const char *json)
{
    return EffectivePolicy::decode(QByteArray(json)).value();
}

// A store fed from a script: each fetch takes the next answer (a policy, or nothing to fail);
// with `hold` it waits for the test to release it.
class EffectivePolicyStoreTest : public ::testing::Test
{
protected:
    test::ManualClock clock;
    std::deque<std::optional<EffectivePolicy>> answers;
    int fetches = 0;
    bool hold = false;
    // Belongs to the latest held fetch only. A test that holds two fetches must copy the first
    // gate before it starts the second.
    std::optional<Completion<bool>> gate;
    // The store is given the clock's address and a callback into this fixture, so the clock and
    // the script members are declared before it.
    EffectivePolicyStore store{[this]() { return fetch(); }, &clock};

    QCoro::Task<EffectivePolicy> fetch()
    {
        ++fetches;
        // Stays empty when the script has run out, so an unplanned fetch fails instead of
        // repeating an old answer.
        std::optional<EffectivePolicy> answer;
        if (!answers.empty()) {
            // Taken before any waiting: answers go to fetches in the order they start, whatever
            // the order in which they are released.
            answer = answers.front();
            answers.pop_front();
        }
        if (hold) {
            gate.emplace();
            // A copy refers to the same completion, so this fetch keeps waiting on its own gate
            // even after a later one has replaced the member.
            const Completion<bool> waiting = *gate;
            co_await waiting.wait();
        }
        if (!answer)
            throw std::runtime_error("fetch failed");
        co_return *answer;
    }

    void releaseAndSettle(bool &done)
    {
        gate->complete(true);
        // Completing the gate does not finish the refresh by itself; the event loop has to run.
        // The limit of 50 rounds turns a stuck refresh into a failed expectation instead of a
        // hanging test.
        for (int i = 0; i < 50 && !done; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(EffectivePolicyStoreTest, ConcurrentRefreshesShareOneFetch)
{
    // Set before the first refresh, because the fetch starts inside that call; the count is
    // already 1 before the event loop runs.
    hold = true;
    answers = {policyFrom(R"({"managed":true})")};
    bool firstDone = false;
    bool secondDone = false;
    auto first = test::markDone(store.refresh(), firstDone);
    auto second = test::markDone(store.refresh(), secondDone);
    EXPECT_EQ(fetches, 1);
    EXPECT_FALSE(firstDone || secondDone);
    releaseAndSettle(secondDone);
    // The two callers may resume in either order, so the first gets its own wait.
    for (int i = 0; i < 50 && !firstDone; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(firstDone && secondDone);
    EXPECT_EQ(fetches, 1);
    EXPECT_TRUE(store.policy().managed);
}

TEST_F(EffectivePolicyStoreTest, FreshForStrictlyLessThanSixtySeconds)
{
    answers = {EffectivePolicy::unmanaged(), EffectivePolicy::unmanaged()};
    test::waitForTask(store.refreshIfStale());
    EXPECT_EQ(fetches, 1);
    // At 59.9 seconds the policy is still fresh; another 100 ms makes exactly 60, which is already
    // stale.
    clock.advance(59900ms);
    EXPECT_TRUE(store.isFresh());
    test::waitForTask(store.refreshIfStale());
    EXPECT_EQ(fetches, 1);
    clock.advance(100ms);
    EXPECT_FALSE(store.isFresh());
    test::waitForTask(store.refreshIfStale());
    EXPECT_EQ(fetches, 2);
}

TEST_F(EffectivePolicyStoreTest, AFailedFirstFetchKeepsTheUnmanagedPolicyAndLogsOnce)
{
    test::LogCapture log("com.quillstead.org-policy");
    // Two failures are scripted: one for the refresh, one for the retry that shows a failure does
    // not count as fresh. Each writes its own log line, hence one message after the first and two
    // after the second.
    answers = {std::nullopt, std::nullopt};
    test::waitForTask(store.refresh());
    EXPECT_EQ(store.policy(), EffectivePolicy::unmanaged());
    EXPECT_FALSE(store.lastKnownOrgMember());
    EXPECT_FALSE(store.isFresh());
    EXPECT_EQ(log.messages(), QStringList{QStringLiteral("effective policy fetch failed — keeping last value")});
    test::waitForTask(store.refreshIfStale()); // never fresh: tries again
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(log.messages().size(), 2);
}

TEST_F(EffectivePolicyStoreTest, ALaterFailureKeepsTheLastPolicyAndMembership)
{
    const EffectivePolicy managed = policyFrom(R"({"org_id":"o","managed":true,"blocked_tools":["x"]})");
    answers = {managed, std::nullopt};
    test::waitForTask(store.refresh());
    test::waitForTask(store.refresh());
    EXPECT_EQ(store.policy(), managed);
    EXPECT_TRUE(store.lastKnownOrgMember());
    EXPECT_TRUE(store.isFresh()); // the failure did not touch the time of the last success
    // The clock has not moved until now, so the age is counted from the one successful fetch.
    clock.advance(60s);
    EXPECT_FALSE(store.isFresh());
}

TEST_F(EffectivePolicyStoreTest, MembershipFollowsOrgIdOrManaged)
{
    struct Row
    {
        const char *json;
        bool member;
    };
    // Either a non-null org_id or managed makes a member. All rows share one store, so the last
    // also shows that a successful answer can take membership away again. It has to be refresh():
    // the clock stands still, and the store stays fresh after the first row.
    for (const Row &row : {Row{R"({"org_id":"o","managed":false})", true}, Row{R"({"managed":true})", true},
                           Row{R"({"org_id":null,"managed":false})", false}}) {
        answers = {policyFrom(row.json)};
        test::waitForTask(store.refresh());
        EXPECT_EQ(store.lastKnownOrgMember(), row.member) << row.json;
    }
}

TEST_F(EffectivePolicyStoreTest, InvalidateKeepsThePolicyUntilTheRefetchEnds)
{
    const EffectivePolicy first = policyFrom(R"({"managed":true})");
    const EffectivePolicy second = policyFrom(R"({"managed":true,"version":2})");
    answers = {first, second};
    test::waitForTask(store.refresh());
    // Attached after the first refresh, so it counts only the change made by the refetch.
    QSignalSpy changed(&store, &EffectivePolicyStore::policyChanged);

    hold = true;
    store.invalidateAndRefetch();
    EXPECT_FALSE(store.isFresh());
    EXPECT_EQ(store.policy(), first);
    EXPECT_EQ(fetches, 2);
    bool fresh = false;
    gate->complete(true);
    // invalidateAndRefetch is called without a task to wait on, so the store becoming fresh again
    // is the sign that the refetch has ended. The assignment inside the condition is intended and
    // keeps the last value for the check below.
    for (int i = 0; i < 50 && !(fresh = store.isFresh()); ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(fresh);
    EXPECT_EQ(store.policy(), second);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(EffectivePolicyStoreTest, ResetReturnsToTheStartAndDropsAFetchStillRunning)
{
    // In order: the account's first policy, the late answer that must be dropped, and the next
    // account's policy.
    answers = {policyFrom(R"({"org_id":"a","managed":true})"), policyFrom(R"({"org_id":"a-late","managed":true})"),
               policyFrom(R"({"managed":false})")};
    test::waitForTask(store.refresh());
    hold = true;
    bool lateDone = false;
    auto late = test::markDone(store.refresh(), lateDone);
    // Copied now, because the next held refresh replaces the member and the old fetch could then
    // no longer be released.
    Completion<bool> lateGate = *gate;

    store.reset();
    EXPECT_EQ(store.policy(), EffectivePolicy::unmanaged());
    EXPECT_FALSE(store.lastKnownOrgMember());
    EXPECT_FALSE(store.isFresh());

    // The next account's refresh does not join the disowned fetch.
    bool nextDone = false;
    auto next = test::markDone(store.refresh(), nextDone);
    EXPECT_EQ(fetches, 3);
    // The old fetch is released while the new one is still held, so any change in the store at
    // this point could come only from the old account's answer.
    lateGate.complete(true);
    for (int i = 0; i < 50 && !lateDone; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(lateDone);
    EXPECT_EQ(store.policy(), EffectivePolicy::unmanaged()); // the old account's answer was dropped
    EXPECT_FALSE(store.lastKnownOrgMember());
    EXPECT_FALSE(store.isFresh());

    // The gate member now belongs to the next account's fetch. Its policy is unmanaged and has no
    // org_id, so the store becomes fresh without membership.
    releaseAndSettle(nextDone);
    EXPECT_TRUE(nextDone);
    EXPECT_TRUE(store.isFresh());
    EXPECT_FALSE(store.lastKnownOrgMember());
}

// The thread's gate holds pending cards back until the account's first fetch ends, failed or not.
TEST_F(EffectivePolicyStoreTest, FetchStateSettlesWhenAFetchEndsAndResetWaitsAgain)
{
    // The two signals differ: fetchEnded fires for each finished fetch, failed ones included,
    // while fetchStateChanged fires only when the state really moves.
    QSignalSpy ended(&store, &EffectivePolicyStore::fetchEnded);
    QSignalSpy stateChanged(&store, &EffectivePolicyStore::fetchStateChanged);
    EXPECT_EQ(store.fetchState(), EffectivePolicyStore::FetchState::awaitingFirst);

    answers = {std::nullopt, policyFrom(R"({"managed":true})"), policyFrom(R"({"managed":true})")};
    hold = true;
    bool done = false;
    auto first = test::markDone(store.refresh(), done);
    EXPECT_EQ(store.fetchState(), EffectivePolicyStore::FetchState::awaitingFirst); // still running
    releaseAndSettle(done);
    EXPECT_EQ(store.fetchState(), EffectivePolicyStore::FetchState::settled); // a failure settles it too
    EXPECT_EQ(ended.size(), 1);
    EXPECT_EQ(stateChanged.size(), 1);

    hold = false;
    test::waitForTask(store.refresh());
    EXPECT_EQ(ended.size(), 2);
    EXPECT_EQ(stateChanged.size(), 1); // already settled

    // Returning to awaitingFirst is a change and is signalled; a second reset in a row is not.
    store.reset();
    EXPECT_EQ(store.fetchState(), EffectivePolicyStore::FetchState::awaitingFirst);
    EXPECT_EQ(stateChanged.size(), 2);
    store.reset(); // nothing changes
    EXPECT_EQ(stateChanged.size(), 2);

    // A fetch disowned by reset() settles nothing for the next account.
    hold = true;
    bool lateDone = false;
    auto late = test::markDone(store.refresh(), lateDone);
    Completion<bool> lateGate = *gate;
    store.reset();
    lateGate.complete(true);
    for (int i = 0; i < 50 && !lateDone; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(lateDone);
    EXPECT_EQ(store.fetchState(), EffectivePolicyStore::FetchState::awaitingFirst);
}

// The policy fetch over loopback.
class OrgPolicyClientTest : public ::testing::Test
{
protected:
    test::ScopedTokenProvider tokens;
    test::LoopbackServer server;
    // Needs the server's address, so it is declared after the server. Clients built without an
    // argument take their base from here.
    test::ScopedAppConfig config{{{AppConfig::BillingApiBaseUrl, server.url().toString()}}};

    std::optional<OrgPolicyClient::ClientError> failureOf(QCoro::Task<EffectivePolicy> task)
    {
        return test::failureOf<OrgPolicyClient::ClientError>(std::move(task));
    }
};

TEST_F(OrgPolicyClientTest, EffectiveSendsAnAuthorisedGetAndDecodes)
{
    server.enqueue("GET", "/billing/org/policy/effective",
                   test::ScriptedResponse::json(200, R"({"org_id":"o","managed":true,"org_domain":"Acme.com"})"));
    OrgPolicyClient client;
    const EffectivePolicy policy = test::waitForTask(client.effective());
    // The server sent "Acme.com"; the decoder lower-cases the domain.
    EXPECT_EQ(policy.orgDomain, QStringLiteral("acme.com"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The test sets no token, so "id-1" is what the scripted provider hands out by default.
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer id-1");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, "");
}

TEST_F(OrgPolicyClientTest, AnswersThatAreNotAPolicyFail)
{
    using Kind = OrgPolicyClient::ClientError::Kind;
    struct Row
    {
        const char *name;
        int status;
        const char *body;
        Kind kind;
        int errorStatus;
    };
    // The status is judged before the body: a 403 fails as http even though its body is a valid
    // policy. A 204 counts as success, so its empty body is what fails, as decode. Only http
    // errors carry the status; decode errors report 0.
    const Row rows[] = {
        {"204 empty", 204, "", Kind::decode, 0},
        {"200 array", 200, "[1]", Kind::decode, 0},
        {"403 even with a policy", 403, R"({"managed":true})", Kind::http, 403},
        {"500", 500, "{}", Kind::http, 500},
    };
    // Queued up front: the server repeats the last answer of a route.
    for (const Row &row : rows)
        server.enqueue("GET", "/billing/org/policy/effective", test::ScriptedResponse::json(row.status, row.body));
    for (const Row &row : rows) {
        OrgPolicyClient client;
        const auto failure = failureOf(client.effective());
        ASSERT_TRUE(failure) << row.name;
        EXPECT_EQ(failure->kind(), row.kind) << row.name;
        EXPECT_EQ(failure->status(), row.errorStatus) << row.name;
    }
}

TEST_F(OrgPolicyClientTest, NothingIsSentWithoutBaseOrIdentity)
{
    using Kind = OrgPolicyClient::ClientError::Kind;
    // The empty base is passed explicitly and wins over the configured address. The temporary
    // client lives until the end of the full expression and so outlasts the task that failureOf
    // runs.
    EXPECT_EQ(failureOf(OrgPolicyClient(QString()).effective())->kind(), Kind::notConfigured);
    tokens.provider.idToken.reset();
    EXPECT_EQ(failureOf(OrgPolicyClient().effective())->kind(), Kind::notSignedIn);
    {
        // The second way to be signed out: above, a provider exists but has no token; here there
        // is no provider at all. Both end in the same error.
        SharedInstance<AuthTokenProviding>::ScopedOverride signedOut(nullptr);
        EXPECT_EQ(failureOf(OrgPolicyClient().effective())->kind(), Kind::notSignedIn);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(OrgPolicyClientTest, OnlyAnEmptyBaseCountsAsNotConfigured)
{
    // The base is used as configured: a placeholder is not special here, it simply forms no URL.
    server.enqueue("GET", "/billing/org/policy/effective", test::ScriptedResponse::json(200, "{}"));
    const QString base = server.url().toString();
    EXPECT_NO_THROW(test::waitForTask(OrgPolicyClient(base).effective()));
    using Kind = OrgPolicyClient::ClientError::Kind;
    // Text that forms no usable URL ends in the same error kind as an empty base. The base is not
    // trimmed, so one leading space spoils the address that worked just above.
    EXPECT_EQ(failureOf(OrgPolicyClient(QStringLiteral("REPLACE_ME")).effective())->kind(), Kind::notConfigured);
    EXPECT_EQ(failureOf(OrgPolicyClient(QStringLiteral(" ") + base).effective())->kind(), Kind::notConfigured);
}

} // namespace
