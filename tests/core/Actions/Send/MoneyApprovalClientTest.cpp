/*
 * Tests the client that asks the money-action route for a purchase token. A first ask, mint,
 * yields an Outcome with text for the user, while redeem asks again with an admin approval id and
 * yields a Result whose usual answer is to keep waiting. The two tables pass a status and body
 * straight to the functions that interpret them. The fixture tests run the whole client against a
 * local backend with scripted answers, then look at the requests it received and at what the
 * policy context recorded.
 */
#include "core/Actions/Send/MoneyApprovalClient.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedChatBackend.h"
#include "tests/support/ScopedPolicyStore.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"
#include "tools/devbackend/DevBackend.h"
#include "tools/devbackend/SendRoutes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace quillstead {
// GoogleTest finds this through argument-dependent lookup, so it has to live in the namespace of
// the type it prints. Without it a failed comparison would show raw bytes. The kind prints as its
// number.
void PrintTo(const MoneyApprovalClient::Outcome &outcome, std::ostream *out)
{
    *out << "Outcome(" << int(outcome.kind) << ", \"" << outcome.text.toStdString() << "\", "
         << outcome.approvalStatus.value_or(QStringLiteral("<none>")).toStdString() << ")";
}
namespace PurchaseRedeem {
// Sits in the inner namespace for the same lookup reason.
void PrintTo(const Result &result, std::ostream *out)
{
    *out << "Result(" << int(result.kind) << ", \"" << result.token.toStdString() << "\")";
}
} // namespace PurchaseRedeem
} // namespace quillstead

using namespace quillstead;
using Outcome = MoneyApprovalClient::Outcome;
using Result = PurchaseRedeem::Result;
using devbackend::ScriptedAnswer;

namespace {

// These texts are compared in full, so changing the client's wording means changing them too. This
// one belongs to a 503 that names the policy; a plain 503 has its own text.
const QString settingsText
    = QStringLiteral("Couldn't check your organization's settings \u2014 try again in a moment.");
const QString sessionText = QStringLiteral("Your session expired \u2014 sign in again and retry.");
const QString invalidText = QStringLiteral("Approval response was invalid.");

// The four strings reach the server as host, label, amount_label and screenshot_file_id, in that
// order. There is no approval id yet, which is the state a mint starts from.
BrowserApprovalProposalPayload purchase()
{
    return BrowserApprovalProposalPayload(QStringLiteral("shop.example"), QStringLiteral("Place order"),
                                          QStringLiteral("$42.00"), QStringLiteral("shot-1"), ProposalStatus::pending);
}

// The same purchase after its mint was held for an admin. The approval id is what redeem sends to
// ask about that request.
BrowserApprovalProposalPayload waitingFor(const QString &approvalId)
{
    BrowserApprovalProposalPayload payload = purchase();
    payload.status = ProposalStatus::applied;
    payload.adminApprovalId = approvalId;
    return payload;
}

TEST(MoneyApprovalOutcomeTest, AnswerTable)
{
    struct Row
    {
        const char *name;
        int status;
        const char *body;
        Outcome expected;
    };
    // The status alone doesn't decide. A 202 without a token is a pending approval, where a 200
    // without one is invalid; 403, 409 and 503 split on the error field. A token must be a
    // non-empty string, so 7 and "" both fail, but the ok flag isn't needed. A 409 whose
    // approval_status is a number still counts as approval_not_available, just with no status.
    const Row rows[] = {
        {"2xx with a token", 200, R"({"ok":true,"token":"t-1"})", Outcome::approved(QStringLiteral("t-1"))},
        {"2xx token without ok", 201, R"({"token":"t-2"})", Outcome::approved(QStringLiteral("t-2"))},
        {"2xx token of zero length", 200, R"({"ok":true,"token":""})", Outcome::failed(invalidText)},
        {"2xx without a token", 200, R"({"ok":true})", Outcome::failed(invalidText)},
        {"2xx not JSON", 200, "minted", Outcome::failed(invalidText)},
        {"2xx token a number", 200, R"({"token":7})", Outcome::failed(invalidText)},
        {"202 pending admin approval", 202, R"({"status":"pending_admin_approval","approval_id":"ap-1"})",
         Outcome::pendingAdminApproval(QStringLiteral("ap-1"))},
        {"403 policy block", 403, R"({"error":"policy_blocked","reason":"Purchases are off"})",
         Outcome::policyBlocked()},
        {"403 plain", 403, R"({"error":"forbidden"})", Outcome::failed(sessionText)},
        {"401", 401, "{}", Outcome::failed(sessionText)},
        {"503 policy unavailable", 503, R"({"error":"policy_unavailable"})", Outcome::failed(settingsText)},
        {"503 plain", 503, "{}",
         Outcome::failed(
             QStringLiteral("Approval failed. The server isn't available right now — try again in a moment."))},
        {"409 denied", 409, R"({"error":"approval_not_available","approval_status":"denied"})",
         Outcome::approvalNotAvailable(QStringLiteral("denied"))},
        {"409 status a number", 409, R"({"error":"approval_not_available","approval_status":3})",
         Outcome::approvalNotAvailable(std::nullopt)},
        {"409 without status", 409, R"({"error":"approval_not_available"})",
         Outcome::approvalNotAvailable(std::nullopt)},
        {"409 another error", 409, R"({"error":"conflict"})",
         Outcome::failed(QStringLiteral("Approval failed. It was changed elsewhere — refresh and try again."))},
        {"409 not JSON", 409, "conflict",
         Outcome::failed(QStringLiteral("Approval failed. It was changed elsewhere — refresh and try again."))},
        {"400", 400, "{}",
         Outcome::failed(QStringLiteral("The approval request was rejected \u2014 ask Ondi to re-propose it."))},
        {"429", 429, "{}", Outcome::failed(QStringLiteral("Too many approvals \u2014 try again in a minute."))},
        {"500", 500, "{}",
         Outcome::failed(QStringLiteral("Approval failed. The server had a problem — try again in a moment."))},
    };
    for (const Row &row : rows)
        EXPECT_EQ(MoneyApprovalClient::outcome(row.status, QByteArray(row.body)), row.expected) << row.name;
}

TEST(PurchaseRedeemClassifyTest, OnlyExplicitAnswersEndAWait)
{
    struct Row
    {
        const char *name;
        int status;
        const char *body;
        Result expected;
    };
    // A wait ends only on a token, a policy block, or a 409 whose status is denied, expired or
    // consumed. Whatever else is listed keeps waiting, including the 500 and the 200 with an empty
    // object that mint reports as failures, so one bad answer doesn't drop a request an admin may
    // still approve. Consumed is reported as expired.
    const Row rows[] = {
        {"token minted", 200, R"({"ok":true,"token":"t-9"})", Result::minted(QStringLiteral("t-9"))},
        {"failure", 500, "{}", Result::stillWaiting()},
        {"invalid answer", 200, "{}", Result::stillWaiting()},
        {"still pending", 202, R"({"status":"pending_admin_approval","approval_id":"ap-1"})", Result::stillWaiting()},
        {"denied", 409, R"({"error":"approval_not_available","approval_status":"denied"})", Result::declined()},
        {"expired", 409, R"({"error":"approval_not_available","approval_status":"expired"})", Result::expired()},
        {"consumed", 409, R"({"error":"approval_not_available","approval_status":"consumed"})", Result::expired()},
        {"other status", 409, R"({"error":"approval_not_available","approval_status":"open"})", Result::stillWaiting()},
        {"no status", 409, R"({"error":"approval_not_available"})", Result::stillWaiting()},
        {"blocked", 403, R"({"error":"policy_blocked"})", Result::blocked()},
    };
    for (const Row &row : rows)
        EXPECT_EQ(PurchaseRedeem::classify(row.status, QByteArray(row.body)), row.expected) << row.name;
}

class MoneyApprovalClientTest : public ::testing::Test
{
protected:
    // Declared before the reference below, which binds to its backend. Members are built in
    // declaration order, so this one has to stay first.
    test::ScopedChatBackend chat;
    devbackend::DevBackend &backend = chat.backend;
    // Supplies the id token "id-1" unless a test changes it, which is where the expected Bearer
    // header comes from.
    test::ScopedTokenProvider tokens;
    // Refusals make the shared store refetch.
    test::ScopedPolicyStore policy;

    // Filters by path so that other requests to the same backend don't upset the counts and
    // indexes the tests rely on. Arrival order is kept.
    std::vector<devbackend::SeenRequest> approvals() const
    {
        std::vector<devbackend::SeenRequest> out;
        for (const auto &request : backend.requests()) {
            if (request.path == "/chat/approvals/money-action")
                out.push_back(request);
        }
        return out;
    }
    // Comparing parsed objects makes key order and spacing irrelevant. A body that isn't a JSON
    // object parses to an empty one, which then fails the comparison.
    static QJsonObject parsed(const std::string &body)
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
    }
};

TEST_F(MoneyApprovalClientTest, MintSendsThePurchaseAndReturnsTheToken)
{
    // Stops here if the backend didn't start; otherwise each later check would fail for a reason
    // that has nothing to do with the client.
    ASSERT_TRUE(chat.started);
    MoneyApprovalClient client;
    EXPECT_EQ(test::waitForTask(client.mint(purchase())), Outcome::approved(QStringLiteral("dev-approval-token-1")));

    const auto seen = approvals();
    // Has to be an assertion, since the lines after it index the first request.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].headers.find("Authorization")->second, "Bearer id-1");
    EXPECT_EQ(seen[0].headers.find("Content-Type")->second, "application/json");
    // Comparing the whole object also shows what isn't sent: a mint carries neither the proposal's
    // status nor an approval_id.
    EXPECT_EQ(parsed(seen[0].body),
              QJsonDocument::fromJson(R"({"host":"shop.example","label":"Place order",
                                        "amount_label":"$42.00","screenshot_file_id":"shot-1"})")
                  .object());
}

TEST_F(MoneyApprovalClientTest, RedeemCarriesTheApprovalIdAndFollowsTheAdmin)
{
    ASSERT_TRUE(chat.started);
    // The answers are tied to the id ap-7 and used up in order. A fourth request finds none left
    // and gets the backend's own pending answer.
    devbackend::scriptMoneyRedeem(backend, "ap-7",
                                  {{409, R"({"error":"approval_not_available","approval_status":"open"})"},
                                   {500, "{}"},
                                   {200, R"({"ok":true,"token":"tok-admin"})"}});
    MoneyApprovalClient client;
    // One unchanged payload serves all four calls, and each call makes exactly one request. Redeem
    // doesn't poll by itself, so repeating it is up to the caller.
    const BrowserApprovalProposalPayload payload = waitingFor(QStringLiteral("ap-7"));
    EXPECT_EQ(test::waitForTask(client.redeem(payload)), Result::stillWaiting()) << "an open request";
    EXPECT_EQ(test::waitForTask(client.redeem(payload)), Result::stillWaiting()) << "a failure keeps waiting";
    EXPECT_EQ(test::waitForTask(client.redeem(payload)), Result::minted(QStringLiteral("tok-admin")));
    EXPECT_EQ(test::waitForTask(client.redeem(payload)), Result::stillWaiting()) << "the stand-in's pending answer";

    const auto seen = approvals();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(parsed(seen[0].body).value(u"approval_id").toString(), QStringLiteral("ap-7"));
    EXPECT_EQ(seen[0].headers.find("Authorization")->second, "Bearer id-1");
}

TEST_F(MoneyApprovalClientTest, RedeemEndsOnTheAdminsRefusal)
{
    // The one 409 is enough: a denied status turns into declined at once, with no further request
    // needed.
    devbackend::scriptMoneyRedeem(backend, "ap-8",
                                  {{409, R"({"error":"approval_not_available","approval_status":"denied"})"}});
    MoneyApprovalClient client;
    EXPECT_EQ(test::waitForTask(client.redeem(waitingFor(QStringLiteral("ap-8")))), Result::declined());
}

TEST_F(MoneyApprovalClientTest, FailuresBeforeAnAnswer)
{
    struct Row
    {
        const char *name;
        std::optional<QString> base; // nothing: the stand-in
        bool signedIn;
        QString mintText;
    };
    // A base still holding the placeholder and one of only white space both count as not deployed.
    // The last row has a usable address where the connection is refused, so it gets the network
    // text instead.
    const Row rows[] = {
        {"placeholder base", QStringLiteral("https://REPLACE_ME.example"), true,
         QStringLiteral("Ondi isn't deployed yet.")},
        {"blank base", QStringLiteral("  \n"), true, QStringLiteral("Ondi isn't deployed yet.")},
        {"signed out", std::nullopt, false, QStringLiteral("Sign in to Ondi first.")},
        {"nobody listening", QStringLiteral("http://127.0.0.1:1"), true,
         QStringLiteral("Approval failed. Couldn't reach the server — check your connection and try again.")},
    };
    for (const Row &row : rows) {
        // The rows share one backend, so its log is emptied for the check at the end of each pass
        // to speak for that row alone.
        backend.clearRequests();
        // An empty optional is how the provider says that nobody is signed in.
        tokens.provider.idToken = row.signedIn ? std::optional(QStringLiteral("id-1")) : std::nullopt;
        MoneyApprovalClient client(row.base ? *row.base : backend.baseUrl());
        // Redeem has no text to show, so each of these causes reads as still waiting. Only mint
        // tells them apart.
        EXPECT_EQ(test::waitForTask(client.redeem(waitingFor(QStringLiteral("ap-1")))), Result::stillWaiting())
            << row.name;
        const Outcome minted = test::waitForTask(client.mint(purchase()));
        EXPECT_EQ(minted.kind, Outcome::Kind::failed) << row.name;
        EXPECT_EQ(minted.text, row.mintText) << row.name;
        // Covers both calls of the row: neither the redeem nor the mint may have reached the
        // backend.
        EXPECT_TRUE(approvals().empty()) << row.name;
    }
}

TEST_F(MoneyApprovalClientTest, TheBaseIsTrimmed)
{
    // White space is added at both ends, and the mint below shows that the trimmed address really
    // works, not just that it compares equal.
    MoneyApprovalClient client(QStringLiteral("  ") + backend.baseUrl() + QStringLiteral("\n"));
    EXPECT_EQ(client.baseURL(), backend.baseUrl());
    EXPECT_EQ(test::waitForTask(client.mint(purchase())).kind, Outcome::Kind::approved);
}

TEST_F(MoneyApprovalClientTest, AMintRefusedByPolicyLandsInTheContextPassedAndRefetches)
{
    devbackend::scriptSendAnswers(backend, "POST /chat/approvals/money-action",
                                  {{403, R"({"error":"policy_blocked","reason":"Purchases are off"})"}});
    // The context comes with a recorder. The client writes the refusal there, and the test reads
    // it back once the call is over.
    const PolicyContext context = PolicyContext::fresh();
    MoneyApprovalClient client;
    EXPECT_EQ(test::waitForTask(client.mint(purchase(), context)), Outcome::policyBlocked());
    ASSERT_TRUE(context.recorder()->blocked());
    // The count is read straight after the mint with no extra wait, so the refetch must have been
    // counted by the time the mint finishes.
    EXPECT_EQ(policy.fetches, 1);
}

TEST_F(MoneyApprovalClientTest, AMintHeldForAnAdminRecordsTheApprovalId)
{
    devbackend::scriptSendAnswers(backend, "POST /chat/approvals/money-action",
                                  {{202, R"({"status":"pending_admin_approval","approval_id":"ap-3"})"}});
    const PolicyContext context = PolicyContext::fresh();
    MoneyApprovalClient client;
    EXPECT_EQ(test::waitForTask(client.mint(purchase(), context)),
              Outcome::pendingAdminApproval(QStringLiteral("ap-3")));
    // The id comes back twice, in the outcome and in the recorder, so code holding only the
    // context can find it as well.
    EXPECT_EQ(context.recorder()->pendingApprovalId(), QStringLiteral("ap-3"));
}

} // namespace
