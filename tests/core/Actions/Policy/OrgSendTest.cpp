/*
 * Exercises sending mail through the organisation's backend, from choosing the route and encoding
 * the request to mapping the answer to a result, an exception and a failure text. The fixture
 * starts a local backend, points the billing address at it and installs a policy store whose
 * fetches are counted. Tests script the answers first, then send with a fresh client. A refusal
 * arrives as a PolicyBlock, other failures as a ClientError, and a scope's context also records
 * refusals and pending approvals.
 */
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Actions/Policy/OrgPolicyClient.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedAppConfig.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/BillingRoutes.h"
#include "tools/devbackend/DevBackend.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace quillstead;
using devbackend::ScriptedAnswer;

namespace {

// A minimal request: the optional members stay unset, so a test can add them and see the
// difference in the encoded body.
OrgSendRequest message()
{
    OrgSendRequest request;
    request.provider = QStringLiteral("gmail");
    request.to = {QStringLiteral("ann@x.org")};
    request.subject = QStringLiteral("Lunch");
    request.body = QStringLiteral("Noon?");
    request.idempotencyKey = QStringLiteral("key-1");
    return request;
}

// The document says managed is false and the route is still the backend, so the route must not be
// derived from managed. value() throws if the decode fails, which fails the test.
TEST(SendRoutingTest, OnlyTheSendFlagDecides)
{
    EXPECT_EQ(
        SendRouting::route(EffectivePolicy::decode(QByteArray(R"({"send_via_backend":true,"managed":false})")).value()),
        SendRoute::backend);
    EXPECT_EQ(SendRouting::route(EffectivePolicy::unmanaged()), SendRoute::direct);
}

TEST(OrgSendRequestTest, EncodesOptionalMembersOnlyWhenPresent)
{
    // Both sides are parsed before comparing, so key order and spacing do not matter. Empty cc and
    // bcc lists are still written as arrays, while the four unset optional members must leave no
    // key behind.
    EXPECT_EQ(QJsonDocument::fromJson(message().encode()).object(),
              QJsonDocument::fromJson(R"({"provider":"gmail","to":["ann@x.org"],"cc":[],"bcc":[],"subject":"Lunch",
                  "body":"Noon?","idempotency_key":"key-1"})")
                  .object());
    OrgSendRequest full = message();
    full.threadId = QStringLiteral("t");
    full.inReplyToMessageId = QStringLiteral("m");
    full.account = QStringLiteral("a");
    // Set but without text: the key must still be written. Presence is decided by whether the
    // member was set, not by whether it has content; a missing key would read as undefined and
    // fail the last check.
    full.bookingChipsHtml = QString();
    const QJsonObject encoded = QJsonDocument::fromJson(full.encode()).object();
    EXPECT_EQ(encoded.value(u"thread_id"), QStringLiteral("t"));
    EXPECT_EQ(encoded.value(u"in_reply_to_message_id"), QStringLiteral("m"));
    EXPECT_EQ(encoded.value(u"account"), QStringLiteral("a"));
    EXPECT_EQ(encoded.value(u"booking_chips_html"), QString());
}

TEST(OrgSendOutcomeTest, FailureCopyTable)
{
    using Error = OrgPolicyClient::ClientError;
    // The block's own reason is deliberately different here, to show that the failure text does
    // not repeat it.
    EXPECT_EQ(OrgSendOutcome::failureCopy(PolicyBlock(QStringLiteral("own reason"))),
              QStringLiteral("Your organization has turned this off."));
    BackendFailure signedOut;
    signedOut.kind = FailureKind::notSignedIn;
    EXPECT_EQ(OrgSendOutcome::failureCopy(Error(signedOut)), QStringLiteral("Session expired — sign in again."));
    EXPECT_EQ(OrgSendOutcome::failureCopy(Error::http(503)), QStringLiteral("Send failed — try again."));
    // An exception of an unrelated type gets the general text, so a caller can pass on whatever it
    // caught.
    EXPECT_EQ(OrgSendOutcome::failureCopy(std::runtime_error("x")), QStringLiteral("Send failed — try again."));
}

// The organisation send against the stand-in backend.
class OrgSendTest : public ::testing::Test
{
protected:
    // The order of the members matters. The backend must be started before config reads its
    // address, and fetches must exist before the store's function can count with it.
    devbackend::DevBackend backend;
    bool started = backend.start();
    test::ScopedTokenProvider tokens;
    test::ScopedAppConfig config{{{AppConfig::BillingApiBaseUrl, backend.baseUrl()}}};
    int fetches = 0;
    // Stands in for the real policy fetch, so a refetch caused by a refusal makes no request and
    // can be counted.
    EffectivePolicyStore store{[this]() -> QCoro::Task<EffectivePolicy> {
        ++fetches;
        co_return EffectivePolicy::unmanaged();
    }};
    // Declared after the store, so it is destroyed first and the shared instance does not outlive
    // the object it points to.
    SharedInstance<EffectivePolicyStore>::ScopedOverride installed{&store};

    void script(std::vector<ScriptedAnswer> answers)
    {
        devbackend::scriptBillingAnswers(backend, "POST /billing/org/send", std::move(answers));
    }
    // Counts by path alone, whatever the method.
    size_t sends() const
    {
        size_t count = 0;
        for (const auto &request : backend.requests())
            count += request.path == "/billing/org/send" ? 1 : 0;
        return count;
    }
};

// Sends the same message against one scripted answer at a time. A 200 succeeds even if its body is
// not JSON, and a 202 waiting for approval is also a success. A 403 becomes a PolicyBlock only
// with the policy_blocked error; with "nope" it stays an HTTP error with status 403.
TEST_F(OrgSendTest, AnswerTable)
{
    ASSERT_TRUE(started);
    using Kind = OrgPolicyClient::ClientError::Kind;
    struct Row
    {
        const char *name;
        ScriptedAnswer answer;
        const char *failure; // the failure text, or nullptr for success
        // Empty for the successful rows and for the policy refusal, which is not a ClientError and
        // has no kind.
        std::optional<Kind> kind;
        int status;
    };
    const Row rows[] = {
        {"200", {200, "not even JSON"}, nullptr, std::nullopt, 0},
        {"202 pending", {202, R"({"status":"pending_admin_approval","approval_id":"ap-9"})"}, nullptr, std::nullopt, 0},
        {"403 blocked",
         {403, R"({"error":"policy_blocked"})"},
         "Your organization has turned this off.",
         std::nullopt,
         0},
        {"403 other", {403, R"({"error":"nope"})"}, "Send failed — try again.", Kind::http, 403},
        {"503 unavailable", {503, R"({"error":"policy_unavailable"})"}, "Send failed — try again.", Kind::http, 503},
    };
    for (const Row &row : rows) {
        script({row.answer});
        OrgPolicyClient client;
        const std::exception_ptr failure = test::waitForFailure(client.send(message()));
        // A null exception pointer means the send finished normally.
        if (!row.failure) {
            EXPECT_FALSE(failure) << row.name;
            continue;
        }
        // Must stop the test here, because rethrowing a null exception pointer is undefined
        // behaviour.
        ASSERT_TRUE(failure) << row.name;
        EXPECT_EQ(OrgSendOutcome::failureCopy(failure), QString::fromUtf8(row.failure)) << row.name;
        // Rethrowing is how the stored exception's type is found. A type that neither handler
        // names leaves the test body and is reported by GoogleTest as a failure.
        try {
            std::rethrow_exception(failure);
        } catch (const OrgPolicyClient::ClientError &error) {
            EXPECT_EQ(row.kind, error.kind()) << row.name;
            EXPECT_EQ(error.status(), row.status) << row.name;
        } catch (const PolicyBlock &) {
            EXPECT_FALSE(row.kind) << row.name;
        }
    }
    const auto requests = backend.requests();
    // Indexing the first request below needs at least one to have arrived.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].headers.find("Authorization")->second, "Bearer id-1");
    EXPECT_EQ(requests[0].headers.find("Content-Type")->second, "application/json");
}

// Runs two sends in two separate scopes. The first result holds the refusal, the second holds just
// the approval id, so nothing carries over from one scope to the next.
TEST_F(OrgSendTest, InAScopeTheRefusalAndTheApprovalAreRecordedThereOnly)
{
    script({{403, R"({"error":"policy_blocked","reason":"External mail is off","capability":"email_send"})"},
            {202, R"({"status":"pending_admin_approval","approval_id":"ap-1"})"}});
    auto refused = test::waitForTask(PolicyScope::run([](PolicyContext context) -> QCoro::Task<bool> {
        // The client is a local of the coroutine, so it stays alive while the send is suspended.
        OrgPolicyClient client;
        try {
            co_await client.send(message(), context);
        } catch (const PolicyBlock &) {
            // The operation swallows the exception, yet the scope still reports the block, because
            // it was recorded through the context and not through the throw.
            co_return false;
        }
        co_return true;
    }));
    EXPECT_FALSE(refused.value);
    ASSERT_TRUE(refused.blocked);
    EXPECT_EQ(*refused.blocked, PolicyBlock(QStringLiteral("External mail is off"), QStringLiteral("email_send")));
    EXPECT_EQ(fetches, 1);

    auto held = test::waitForTask(PolicyScope::run([](PolicyContext context) -> QCoro::Task<void> {
        OrgPolicyClient client;
        co_await client.send(message(), context);
    }));
    EXPECT_FALSE(held.blocked);
    EXPECT_EQ(held.pendingApprovalId, QStringLiteral("ap-1"));
    // Still one: the refusal caused that fetch, and a pending approval does not add another.
    EXPECT_EQ(fetches, 1);
}

TEST_F(OrgSendTest, WithoutASignInNothingIsSent)
{
    // Replaces the fixture's token provider with none for the rest of this test.
    SharedInstance<AuthTokenProviding>::ScopedOverride signedOut(nullptr);
    OrgPolicyClient client;
    const std::exception_ptr failure = test::waitForFailure(client.send(message()));
    EXPECT_EQ(OrgSendOutcome::failureCopy(failure), QStringLiteral("Session expired — sign in again."));
    // The failure must come before any network traffic; the right error text alone would not prove
    // that.
    EXPECT_EQ(sends(), 0u);
}

TEST_F(OrgSendTest, TheStandInServesThePolicyDocument)
{
    // This policy routes to the backend and has an organisation id. The fixture's store would give
    // an unmanaged one, so the checks below show that the document came from the backend.
    devbackend::setEffectivePolicyDocument(backend, R"({"org_id":"o","managed":true,"send_via_backend":true})");
    OrgPolicyClient client;
    const EffectivePolicy policy = test::waitForTask(client.effective());
    EXPECT_EQ(SendRouting::route(policy), SendRoute::backend);
    EXPECT_EQ(policy.orgId, QStringLiteral("o"));
}

} // namespace
