/*
 * Follows a policy answer from its HTTP status and body to the scope that caused it.
 * PolicyHTTPOutcome classifies the answer, PolicyResponseObserver hands the outcome to the
 * context's recorder, and PolicyScope::run returns what was recorded beside the operation's value.
 * A refusal also makes the shared policy store stale and starts a refetch, with or without a
 * scope. The fixture counts these fetches and can hold one open, which lets the tests look at the
 * store while a refetch is running. The last tests cover overlapping sends and the marking of
 * proposals as failed.
 */
#include "core/Actions/Policy/PolicyScope.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Actions/Policy/OrgPolicyClient.h"
#include "core/Chat/Payloads/ApprovalRequestPayload.h"
#include "core/Chat/Payloads/BrowserProposalPayloads.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace quillstead;

namespace {

using Outcome = PolicyHTTPOutcome;

// An outcome needs both the right status and the right body: the policy_blocked body means nothing
// under 200 or 500, and a 403 means nothing without it.
TEST(PolicyHTTPOutcomeTest, ClassifyTable)
{
    struct Row
    {
        const char *name;
        int status;
        const char *body;
        Outcome expected;
    };
    // Optional fields of the wrong type count as absent. A reason of 5 gives the same block as no
    // reason at all, and an approval id of 7 gives a pending outcome without an id. The error word
    // must match exactly, including case, and must sit in a top-level object.
    const Row rows[] = {
        {"403 blocked, nothing else", 403, R"({"error":"policy_blocked"})", Outcome::blocked(PolicyBlock())},
        {"403 blocked with fields", 403,
         R"({"error":"policy_blocked","reason":"No","capability":"email_send","provider":"gmail"})",
         Outcome::blocked(PolicyBlock(QStringLiteral("No"), QStringLiteral("email_send"), QStringLiteral("gmail")))},
        {"403 reason a number", 403, R"({"error":"policy_blocked","reason":5,"provider":null})",
         Outcome::blocked(PolicyBlock())},
        {"403 other error", 403, R"({"error":"forbidden"})", Outcome::none()},
        {"403 error differs in case", 403, R"({"error":"Policy_Blocked"})", Outcome::none()},
        {"403 empty body", 403, "", Outcome::none()},
        {"403 empty object", 403, "{}", Outcome::none()},
        {"403 array", 403, R"([{"error":"policy_blocked"}])", Outcome::none()},
        {"403 not JSON", 403, "policy_blocked", Outcome::none()},
        {"200 blocked body", 200, R"({"error":"policy_blocked"})", Outcome::none()},
        {"202 pending without id", 202, R"({"status":"pending_admin_approval"})", Outcome::pendingAdminApproval({})},
        {"202 pending with id", 202, R"({"status":"pending_admin_approval","approval_id":"ap-1"})",
         Outcome::pendingAdminApproval(QStringLiteral("ap-1"))},
        {"202 pending id a number", 202, R"({"status":"pending_admin_approval","approval_id":7})",
         Outcome::pendingAdminApproval({})},
        {"202 other status", 202, R"({"status":"queued"})", Outcome::none()},
        {"503 unavailable", 503, R"({"error":"policy_unavailable"})", Outcome::unavailable()},
        {"503 other", 503, R"({"error":"down"})", Outcome::none()},
        {"500 blocked body", 500, R"({"error":"policy_blocked"})", Outcome::none()},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Outcome::classify(row.status, QByteArray(row.body)), row.expected) << row.name;
}

// The refusal and the approval are kept independently, and for each the first one wins. "second"
// and "a2" arrive later and are ignored.
TEST(PolicyOutcomeRecorderTest, KeepsTheFirstRefusalAndTheFirstApproval)
{
    PolicyOutcomeRecorder recorder;
    // Neither of these outcomes is something the recorder keeps, so both fields must still be
    // empty afterwards.
    recorder.record(Outcome::unavailable());
    recorder.record(Outcome::none());
    EXPECT_FALSE(recorder.blocked());
    EXPECT_FALSE(recorder.pendingApprovalId());

    recorder.record(Outcome::blocked(PolicyBlock(QStringLiteral("first"))));
    recorder.record(Outcome::pendingAdminApproval(QStringLiteral("a1")));
    recorder.record(Outcome::blocked(PolicyBlock(QStringLiteral("second"))));
    recorder.record(Outcome::pendingAdminApproval(QStringLiteral("a2")));
    EXPECT_EQ(recorder.blocked()->reason, QStringLiteral("first"));
    EXPECT_EQ(recorder.pendingApprovalId(), QStringLiteral("a1"));
}

// Eight threads make 200 records each on one recorder. Which thread comes first is not fixed, so
// the test accepts any of the eight reasons but requires an intact one.
TEST(PolicyOutcomeRecorderTest, RecordsFromSeveralThreadsKeepOneFirstValue)
{
    PolicyOutcomeRecorder recorder;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // The index is captured by value, since the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&recorder, i] {
            for (int n = 0; n < 200; ++n)
                recorder.record(Outcome::blocked(PolicyBlock(QString::number(i))));
        });
    }
    // All writers must be finished before the result is read, and destroying a thread that was not
    // joined would end the program.
    for (auto &thread : threads)
        thread.join();
    ASSERT_TRUE(recorder.blocked());
    // toInt gives 0 for text it cannot parse, which would look like thread 0; the flag tells the
    // two apart.
    bool ok = false;
    const int winner = recorder.blocked()->reason.toInt(&ok);
    EXPECT_TRUE(ok && winner >= 0 && winner < 8);
}

// A store whose fetches are counted and never leave the process; with `holdFetches` a fetch waits
// until the test releases it.
class PolicyScopeTest : public ::testing::Test
{
protected:
    int fetches = 0;
    bool holdFetches = false;
    Completion<bool> release;
    EffectivePolicyStore store{[this]() -> QCoro::Task<EffectivePolicy> {
        ++fetches;
        if (holdFetches) {
            // The copy lives in the coroutine and shares its state with the fixture's member, so
            // completing release there resumes this wait.
            const Completion<bool> gate = release;
            co_await gate.wait();
        }
        co_return EffectivePolicy::unmanaged();
    }};
    // Comes after the store so that the override goes away before the store does.
    SharedInstance<EffectivePolicyStore>::ScopedOverride installed{&store};

    // Brings the store to a known fresh state and resets the counter, so later counts cover just
    // what the test causes. Call it before setting holdFetches; otherwise the refresh would wait
    // for a release that has not come.
    void makeFresh()
    {
        test::waitForTask(store.refresh());
        ASSERT_TRUE(store.isFresh());
        fetches = 0;
    }
    // Lets a held fetch end and the event loop deliver it.
    void releaseFetches()
    {
        release.complete(true);
        // The pass limit keeps a refresh that never completes from hanging the test. Callers check
        // isFresh() themselves.
        for (int i = 0; i < 50 && !store.isFresh(); ++i)
            QCoreApplication::processEvents();
    }
};

// Imitates a client call that reports its answer to the given context and returns a value. The
// body is taken by value, so the coroutine owns it.
QCoro::Task<int> reportAndReturn(PolicyContext context, int status, QByteArray body, int value)
{
    PolicyResponseObserver::observe(status, body, context);
    co_return value;
}

// Reports one approval and two refusals in a single operation. The reports do not stop it: it
// still returns 42, and the first refusal, "one", is the one handed back.
TEST_F(PolicyScopeTest, RunReturnsValueWithWhatTheOperationRecorded)
{
    makeFresh();
    // Keeps the first refetch running while the second refusal arrives. If the fetch could finish
    // in between, the second refusal would find a fresh store and could start another.
    holdFetches = true;
    auto result = test::waitForTask(PolicyScope::run([](PolicyContext context) -> QCoro::Task<int> {
        co_await reportAndReturn(context, 202, R"({"status":"pending_admin_approval","approval_id":"p"})", 0);
        co_await reportAndReturn(context, 403, R"({"error":"policy_blocked","reason":"one"})", 0);
        co_await reportAndReturn(context, 403, R"({"error":"policy_blocked","reason":"two"})", 0);
        co_return 42;
    }));
    EXPECT_EQ(result.value, 42);
    ASSERT_TRUE(result.blocked);
    EXPECT_EQ(result.blocked->reason, QStringLiteral("one"));
    EXPECT_EQ(result.pendingApprovalId, QStringLiteral("p"));
    EXPECT_FALSE(store.isFresh()); // a refusal invalidates the store
    EXPECT_EQ(fetches, 1);         // and refetches once: the second refusal joins the running fetch
    // After the release the count is still one, so the second refusal did not leave a further
    // fetch queued.
    releaseFetches();
    EXPECT_TRUE(store.isFresh());
    EXPECT_EQ(fetches, 1);
}

// An unavailable policy service says nothing about what is allowed, so the caller gets the outcome
// but the scope stays empty and the store stays fresh.
TEST_F(PolicyScopeTest, UnavailableIsReturnedButNeitherRecordedNorRefetched)
{
    makeFresh();
    auto result = test::waitForTask(PolicyScope::run([](PolicyContext context) -> QCoro::Task<void> {
        const Outcome outcome = PolicyResponseObserver::observe(503, R"({"error":"policy_unavailable"})", context);
        EXPECT_EQ(outcome, Outcome::unavailable());
        co_return;
    }));
    EXPECT_FALSE(result.blocked);
    EXPECT_FALSE(result.pendingApprovalId);
    EXPECT_TRUE(store.isFresh());
    EXPECT_EQ(fetches, 0);
}

TEST_F(PolicyScopeTest, ARefusalOutsideAnyScopeStillRefetches)
{
    makeFresh();
    holdFetches = true;
    // No context is passed, so there is nowhere to record the block, but the store must still
    // learn of it. On this thread the refetch has already begun when observe returns, without the
    // event loop running.
    const Outcome outcome = PolicyResponseObserver::observe(403, R"({"error":"policy_blocked"})");
    EXPECT_TRUE(outcome.block());
    EXPECT_FALSE(store.isFresh());
    EXPECT_EQ(fetches, 1);
    releaseFetches();
    EXPECT_TRUE(store.isFresh());
}

// The worker only reports; the store is touched when the main thread handles its events. Until
// then the old policy still counts as fresh.
TEST_F(PolicyScopeTest, ARefusalReportedOnAnotherThreadRefetchesOnTheMainThread)
{
    makeFresh();
    std::thread worker([] { PolicyResponseObserver::observe(403, R"({"error":"policy_blocked"})"); });
    // Once joined, the observe call has returned, so an invalidation made directly on the worker
    // would already show in the next check.
    worker.join();
    EXPECT_TRUE(store.isFresh()); // the hop is queued
    QCoreApplication::processEvents();
    EXPECT_EQ(fetches, 1);
}

// An error replaces the whole result, so the caller gets the exception and not the refusal
// recorded just before it.
TEST_F(PolicyScopeTest, AThrowingOperationPassesItsErrorOn)
{
    const auto failure
        = test::failureOf<std::runtime_error>(PolicyScope::run([](PolicyContext context) -> QCoro::Task<int> {
              PolicyResponseObserver::observe(403, R"({"error":"policy_blocked"})", context);
              throw std::runtime_error("boom");
              // Not reached, but it makes the lambda a coroutine. Without it the lambda would be
              // an ordinary function that throws during the call, not a task that carries the
              // error.
              co_return 0;
          }));
    ASSERT_TRUE(failure);
    EXPECT_STREQ(failure->what(), "boom");
}

// A refusal in the inner scope does not travel outwards. An outer operation that cares must read
// the inner result itself, as this one does by returning the reason as its value.
TEST_F(PolicyScopeTest, NestedScopesRecordIntoTheInnerOnly)
{
    auto outer = test::waitForTask(PolicyScope::run([](PolicyContext outerContext) -> QCoro::Task<QString> {
        auto blocked = [](PolicyContext innerContext) -> QCoro::Task<int> {
            PolicyResponseObserver::observe(403, R"({"error":"policy_blocked","reason":"inner"})", innerContext);
            co_return 1;
        };
        auto inner = co_await PolicyScope::run(std::move(blocked));
        // Reported with the outer context after the inner scope has ended, to show that the outer
        // one still records its own outcomes.
        PolicyResponseObserver::observe(202, R"({"status":"pending_admin_approval","approval_id":"outer"})",
                                        outerContext);
        co_return inner.blocked ? inner.blocked->reason : QString();
    }));
    EXPECT_EQ(outer.value, QStringLiteral("inner"));
    EXPECT_FALSE(outer.blocked);
    EXPECT_EQ(outer.pendingApprovalId, QStringLiteral("outer"));
}

// Two sends through the organisation client at once, answered in the opposite order: each scope
// sees only its own answer.
class InterleavedScopesTest : public PolicyScopeTest
{
protected:
    test::ScopedTokenProvider tokens;
    test::LoopbackServer server;
    // Needs the server's address, so it has to be declared after the server.
    test::ScopedAppConfig config{{{AppConfig::BillingApiBaseUrl, server.url().toString()}}};
};

OrgSendRequest message(const QString &key)
{
    OrgSendRequest request;
    request.provider = QStringLiteral("gmail");
    request.to = {QStringLiteral("a@b.c")};
    request.subject = QStringLiteral("s");
    request.body = QStringLiteral("b");
    request.idempotencyKey = key;
    return request;
}

// Runs one send in a scope of its own and turns the refusal into a value, so the test can compare
// what the operation saw with what the scope recorded.
QCoro::Task<PolicyScopeResult<QString>> sendInScope(QString key)
{
    auto send = [key](PolicyContext context) -> QCoro::Task<QString> {
        OrgPolicyClient client;
        try {
            co_await client.send(message(key), context);
            co_return QStringLiteral("sent");
        } catch (const PolicyBlock &) {
            co_return QStringLiteral("refused");
        }
    };
    auto result = co_await PolicyScope::run(std::move(send));
    co_return result;
}

TEST_F(InterleavedScopesTest, EachScopeSeesOnlyItsOwnOutcome)
{
    server.handle("POST", "/billing/org/send", [](const httplib::Request &request, httplib::Response &response) {
        // The idempotency key in the request body selects the answer, so the result does not
        // depend on which request arrives first.
        if (request.body.find("\"refuse-me\"") != std::string::npos) {
            // Holds back the refusal so that the other send, started second, is normally answered
            // first.
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
            response.status = 403;
            response.set_content(R"({"error":"policy_blocked","reason":"No external mail"})", "application/json");
        } else {
            response.status = 200;
            response.set_content("{}", "application/json");
        }
    });
    // QCoro tasks start running when they are called, so both sends are under way before the first
    // wait below.
    QCoro::Task<PolicyScopeResult<QString>> refused = sendInScope(QStringLiteral("refuse-me"));
    QCoro::Task<PolicyScopeResult<QString>> allowed = sendInScope(QStringLiteral("let-me"));
    // Waits for the later send first. The refusal may arrive during either wait and must not show
    // up in this result.
    const auto allowedResult = test::waitForTask(std::move(allowed));
    const auto refusedResult = test::waitForTask(std::move(refused));

    EXPECT_EQ(allowedResult.value, QStringLiteral("sent"));
    EXPECT_FALSE(allowedResult.blocked);
    EXPECT_EQ(refusedResult.value, QStringLiteral("refused"));
    ASSERT_TRUE(refusedResult.blocked);
    EXPECT_EQ(refusedResult.blocked->reason, QStringLiteral("No external mail"));
    EXPECT_EQ(server.count("POST", "/billing/org/send"), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(fetches, 1); // the refusal made the store refetch
}

// Both payloads end up as failed, but the blocked text is written to the hand-off alone. The
// approval request's errorMessage stays empty, so its status is the only sign of the refusal.
TEST(PolicyScopeStampTest, StampBlockedSetsStatusAndErrorWhereThePayloadHasOne)
{
    BrowserHandoffProposalPayload handoff;
    PolicyScope::stampBlocked(handoff);
    EXPECT_EQ(handoff.status, ProposalStatus::failed);
    EXPECT_EQ(handoff.errorMessage, QStringLiteral("Your organization has turned this off."));

    ApprovalRequestPayload approval;
    PolicyScope::stampBlocked(approval);
    EXPECT_EQ(approval.status, ProposalStatus::failed);
    EXPECT_FALSE(approval.errorMessage);
}

} // namespace
