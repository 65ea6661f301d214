/*
 * Runs two tables against the preflight gate rules. The first feeds raw payloads to the status
 * check and expects true for a readable object whose status is the pending word. The second
 * combines a policy, a fetch state, a message kind and a payload, and compares the whole decision,
 * reason included. Together they show the order of concerns: a kind that is not gated or a payload
 * that is not pending gives the default decision, an awaited first fetch makes a gated card wait,
 * and after that a managed policy can block it.
 */
#include "core/Actions/Policy/PreflightGateRules.h"

#include "core/Actions/Policy/OrgPolicy.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quillstead {
// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// the decision type. Moved into the unnamed namespace below, it would no longer be picked up for
// failure messages.
void PrintTo(const PreflightGateDecision &decision, std::ostream *out)
{
    *out << "state " << static_cast<int>(decision.state) << " reason \"" << decision.reason.toStdString() << '"';
}
} // namespace quillstead

using namespace quillstead;

namespace {

using State = PreflightGateDecision::State;
using Fetch = EffectivePolicyStore::FetchState;

// The decoded result is unwrapped without a check, so every policy text used in the tables must
// decode, including the bare {} object.
EffectivePolicy policyFrom(const char *json)
{
    return EffectivePolicy::decode(QByteArray(json)).value();
}

// Returning an optional lets a row hold either bytes or std::nullopt, which keeps a missing
// payload distinct from an empty one.
std::optional<QByteArray> bytes(const char *json)
{
    return QByteArray(json);
}

TEST(PreflightGateRulesTest, IsPendingReadsOnlyTheStatus)
{
    struct Row
    {
        const char *name;
        std::optional<QByteArray> payload;
        bool expected;
    };
    // A payload that is absent, broken, not an object or without a string status counts as not
    // pending instead of failing. The word is matched exactly, so "PENDING" is false, while
    // unrelated keys beside a proper "pending" do no harm.
    const Row rows[] = {
        {"no payload", std::nullopt, false},
        {"empty bytes", QByteArray(), false},
        {"not JSON", bytes("{status: pending"), false},
        {"an array", bytes(R"(["pending"])"), false},
        {"no status key", bytes(R"({"to":"a@b.c"})"), false},
        {"status null", bytes(R"({"status":null})"), false},
        {"status a number", bytes(R"({"status":1})"), false},
        {"unknown word", bytes(R"({"status":"waiting"})"), false},
        {"upper case is not the wire word", bytes(R"({"status":"PENDING"})"), false},
        {"pending", bytes(R"({"status":"pending","anything":{"else":[1,2]}})"), true},
        {"executing", bytes(R"({"status":"executing"})"), false},
        {"applied", bytes(R"({"status":"applied"})"), false},
        {"failed", bytes(R"({"status":"failed"})"), false},
        {"rejected", bytes(R"({"status":"rejected"})"), false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(PreflightGateRules::isPending(row.payload), row.expected) << row.name;
}

TEST(PreflightGateRulesTest, DecisionTable)
{
    // This and the next policy differ only in the managed flag, so the pair shows that a blocked
    // capability has no effect until the policy is managed.
    const char *blockingMail = R"({"managed":true,"policy":{"capabilities":{"email_send":"blocked"}}})";
    const char *unmanagedListing = R"({"policy":{"capabilities":{"email_send":"blocked"}}})";
    const char *linearReadOnly = R"({"managed":true,"policy":{"integrations":{"providers":{"linear":"read_only"}}}})";
    const char *purchaseOff = R"({"managed":true,"policy":{"capabilities":{"browser_purchase":"blocked"}}})";
    const auto pending = bytes(R"({"status":"pending"})");
    // A default-constructed decision stands for "no gate", so changing the defaults of that type
    // changes what most rows expect.
    const PreflightGateDecision ungated;
    const PreflightGateDecision waiting{State::pending, {}};
    const PreflightGateDecision blocked{State::blocked, OrgPolicyCopy::blockedCard};
    struct Row
    {
        const char *name;
        const char *policy;
        Fetch fetch;
        MessageKind kind;
        std::optional<QByteArray> payload;
        PreflightGateDecision expected;
    };
    // The policy only matters while a proposal is still pending: with mail blocked,
    // {"status":"pending"} gives blocked, but {"status":"executing"} gives the ungated decision.
    // Before the first fetch the same pending mail waits even under an empty policy, since nothing
    // is known yet, whereas an applied one is left alone.
    const Row rows[] = {
        {"text is never gated", blockingMail, Fetch::settled, MessageKind::text, pending, ungated},
        {"text before the first fetch", blockingMail, Fetch::awaitingFirst, MessageKind::text, pending, ungated},
        {"a kind outside the tables before the fetch", blockingMail, Fetch::awaitingFirst, MessageKind::approvalRequest,
         pending, ungated},
        {"pending mail blocked", blockingMail, Fetch::settled, MessageKind::emailProposal, pending, blocked},
        {"executing mail blocked keeps its state", blockingMail, Fetch::settled, MessageKind::emailProposal,
         bytes(R"({"status":"executing"})"), ungated},
        {"applied mail", blockingMail, Fetch::settled, MessageKind::emailProposal, bytes(R"({"status":"applied"})"),
         ungated},
        {"failed mail", blockingMail, Fetch::settled, MessageKind::emailProposal, bytes(R"({"status":"failed"})"),
         ungated},
        {"rejected mail", blockingMail, Fetch::settled, MessageKind::emailProposal, bytes(R"({"status":"rejected"})"),
         ungated},
        {"no status key", blockingMail, Fetch::settled, MessageKind::emailProposal, bytes(R"({"to":"x"})"), ungated},
        {"undecodable payload", blockingMail, Fetch::settled, MessageKind::emailProposal, bytes("\x01"), ungated},
        {"unmanaged gates nothing", unmanagedListing, Fetch::settled, MessageKind::emailProposal, pending, ungated},
        {"pending purchase blocked", purchaseOff, Fetch::settled, MessageKind::browserApprovalProposal, pending,
         blocked},
        {"linear read-only", linearReadOnly, Fetch::settled, MessageKind::linearIssueProposal, pending, blocked},
        {"pending mail before the first fetch is inert", R"({})", Fetch::awaitingFirst, MessageKind::emailProposal,
         pending, waiting},
        {"decided mail before the first fetch", R"({})", Fetch::awaitingFirst, MessageKind::emailProposal,
         bytes(R"({"status":"applied"})"), ungated},
        {"gmail modify before the first fetch", R"({})", Fetch::awaitingFirst, MessageKind::gmailModifyProposal,
         pending, waiting},
    };
    for (const Row &row : rows)
        EXPECT_EQ(PreflightGateRules::decide(policyFrom(row.policy), row.fetch, row.kind, row.payload), row.expected)
            << row.name;
}

} // namespace
