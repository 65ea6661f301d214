/*
 * Checks the client-side enforcement of an organisation's policy at two points. The preflight
 * tables ask whether a card of a given kind is refused at all; the gate tables ask whether one
 * concrete write, with its provider and recipients, may go ahead. Both take a decoded policy as an
 * argument and need no set-up. The last fixture runs the asynchronous enforce call, which gets its
 * policy from the shared store and, where the policy names no domain, takes the member's domain
 * from the identity token.
 */
#include "core/Actions/Policy/ClientActionGate.h"
#include "core/Actions/Policy/EffectivePolicyStore.h"
#include "core/Chat/Payloads/CardKinds.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedTokenProvider.h"
#include "tests/support/WaitForTask.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quillstead;

namespace {

// Builds policies through the real decoder instead of setting fields, so the tables also rely on
// how it reads absent keys: a document without "managed" counts as unmanaged and restricts
// nothing.
EffectivePolicy policyFrom(const char *json)
{
    return EffectivePolicy::decode(QByteArray(json)).value();
}

// Read when a test runs: the copy is another library's, initialised in an order of its own.
std::optional<QString> blocked()
{
    return OrgPolicyCopy::blockedCard;
}

TEST(PolicyPreflightTest, BlockReasonTable)
{
    struct Row
    {
        const char *name;
        const char *policy;
        MessageKind kind;
        std::optional<QString> expected;
    };
    // Only "blocked" refuses a capability; "needs_approval" lets the card through. For a provider,
    // "read_only" is already enough to refuse a card that writes through it. With Google
    // read-only, the Gmail modify and Drive cards are refused but the e-mail card is not, because
    // that card answers to email_send alone.
    const Row rows[] = {
        {"unmanaged ignores the document", R"({"policy":{"capabilities":{"email_send":"blocked"}}})",
         MessageKind::emailProposal, std::nullopt},
        {"email_send blocked", R"({"managed":true,"policy":{"capabilities":{"email_send":"blocked"}}})",
         MessageKind::emailProposal, blocked()},
        {"email_send needs approval", R"({"managed":true,"policy":{"capabilities":{"email_send":"needs_approval"}}})",
         MessageKind::emailProposal, std::nullopt},
        {"reminders share scheduled_tasks",
         R"({"managed":true,"policy":{"capabilities":{"scheduled_tasks":"blocked"}}})", MessageKind::reminderProposal,
         blocked()},
        {"purchase", R"({"managed":true,"policy":{"capabilities":{"browser_purchase":"blocked"}}})",
         MessageKind::browserApprovalProposal, blocked()},
        {"linear read-only", R"({"managed":true,"policy":{"integrations":{"providers":{"linear":"read_only"}}}})",
         MessageKind::linearIssueProposal, blocked()},
        {"google read-only refuses gmail modify",
         R"({"managed":true,"policy":{"integrations":{"providers":{"google":"read_only"}}}})",
         MessageKind::gmailModifyProposal, blocked()},
        {"google read-only refuses drive",
         R"({"managed":true,"policy":{"integrations":{"providers":{"google":"read_only"}}}})",
         MessageKind::driveProposal, blocked()},
        {"google read-only leaves e-mail",
         R"({"managed":true,"policy":{"integrations":{"providers":{"google":"read_only"}}}})",
         MessageKind::emailProposal, std::nullopt},
        {"drive's capability", R"({"managed":true,"policy":{"capabilities":{"file_write":"blocked"}}})",
         MessageKind::driveProposal, blocked()},
        {"kinds outside the tables",
         R"({"managed":true,"policy":{"integrations":{"default":"blocked"},"capabilities":{"message_send":"blocked"}}})",
         MessageKind::connectIntegration, std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(PolicyPreflight::blockReason(policyFrom(row.policy), row.kind), row.expected) << row.name;
}

// Over the whole kind table, so a kind whose write goes through a provider cannot be left out of the
// preflight: with every provider blocked and every capability open, exactly those kinds are refused.
TEST(PolicyPreflightTest, EveryProviderBlockRefusesTheCardKindsThatWriteThroughIt)
{
    // The default and the named providers are all blocked, so the outcome does not depend on
    // whether a lookup finds a provider by name or falls back to the default.
    const EffectivePolicy everyProviderBlocked
        = policyFrom(R"({"managed":true,"policy":{"integrations":{"default":"blocked","providers":{"google":"blocked",)"
                     R"("microsoft":"blocked","slack":"blocked","linear":"blocked","attio":"blocked"}}}})");
    // Calendar, e-mail and Slack cards are absent although the capability test below lists them: a
    // provider block alone does not refuse them in the preflight. For calendar writes the provider
    // is checked by the gate, which knows which calendar is meant.
    const QSet<MessageKind> writeThroughAProvider{MessageKind::gmailModifyProposal, MessageKind::driveProposal,
                                                  MessageKind::linearIssueProposal};
    // A kind added to the table is picked up here by itself and is expected to pass until it is
    // added to the set above, so a new provider-backed kind makes this test fail first.
    for (const CardKindTable::Entry &entry : CardKindTable::entries()) {
        const std::optional<QString> expected
            = writeThroughAProvider.contains(entry.kind) ? blocked() : std::optional<QString>();
        EXPECT_EQ(PolicyPreflight::blockReason(everyProviderBlocked, entry.kind), expected) << qPrintable(entry.name);
    }
}

// Over the whole kind table, so a kind the organisation gates by a capability cannot be left out of
// the preflight: with every capability blocked and every provider open, exactly those kinds are refused.
TEST(PolicyPreflightTest, EveryCapabilityBlockRefusesTheCardKindsThatNeedIt)
{
    const EffectivePolicy everyCapabilityBlocked = policyFrom(
        R"({"managed":true,"policy":{"capabilities":{"email_send":"blocked","message_send":"blocked",)"
        R"("calendar_write":"blocked","scheduled_tasks":"blocked","file_write":"blocked","browser_purchase":"blocked",)"
        R"("file_share_external":"blocked"}}})");
    // driveProposal is in both sets, since either a provider block or file_write refuses it. The
    // Linear and Gmail modify cards are missing here: no capability governs them, only their
    // provider's setting.
    const QSet<MessageKind> needACapability{MessageKind::calendarProposal,
                                            MessageKind::cronProposal,
                                            MessageKind::reminderProposal,
                                            MessageKind::emailProposal,
                                            MessageKind::browserApprovalProposal,
                                            MessageKind::slackProposal,
                                            MessageKind::driveProposal};
    for (const CardKindTable::Entry &entry : CardKindTable::entries()) {
        const std::optional<QString> expected
            = needACapability.contains(entry.kind) ? blocked() : std::optional<QString>();
        EXPECT_EQ(PolicyPreflight::blockReason(everyCapabilityBlocked, entry.kind), expected) << qPrintable(entry.name);
    }
}

// Pins the gate's decision for single writes. A write can be refused by the provider's setting, by
// its capability or, for shares, by the recipients, and one refusal is enough. The table passes
// policy and domain directly, so neither store nor token is involved.
TEST(ClientActionGateTest, DecideTable)
{
    using Action = ClientWriteAction;
    using V = ClientGateVerdict;
    const QString acme = QStringLiteral("acme.com");
    struct Row
    {
        const char *name;
        const char *policy;
        Action action;
        std::optional<QString> orgDomain;
        V expected;
    };
    // Shares go through Google, which none of the policies used with it restricts, so these rows
    // turn on capabilities and recipients only.
    const auto share = [](QStringList recipients) { return Action::fileShare(QStringLiteral("google"), recipients); };
    const char *internalOnly = R"({"managed":true,"policy":{"recipients":{"mode":"internal_only"}}})";
    const char *allowEmpty = R"({"managed":true,"policy":{"recipients":{"mode":"allow_list"}}})";
    // The capital in "Partner.io" makes the partner rows check that listed domains are compared
    // without regard to case.
    const char *allowPartner
        = R"({"managed":true,"policy":{"recipients":{"mode":"allow_list","allowed_domains":["Partner.io"]}}})";
    const Row rows[] = {
        {"unmanaged allows", R"({"policy":{"integrations":{"default":"blocked"}}})",
         Action::calendarWrite(QStringLiteral("google")), std::nullopt, V::allow},
        {"apple calendar skips the integration", R"({"managed":true,"policy":{"integrations":{"default":"blocked"}}})",
         Action::calendarWrite(QStringLiteral("Apple")), std::nullopt, V::allow},
        {"apple calendar still needs calendar_write",
         R"({"managed":true,"policy":{"integrations":{"default":"blocked"},"capabilities":{"calendar_write":"blocked"}}})",
         Action::calendarWrite(QStringLiteral("apple")), std::nullopt, V::blocked},
        {"google calendar under blocked default", R"({"managed":true,"policy":{"integrations":{"default":"blocked"}}})",
         Action::calendarWrite(QStringLiteral("google")), std::nullopt, V::blocked},
        {"read-only provider refuses a file write",
         R"({"managed":true,"policy":{"integrations":{"default":"read_only"}}})",
         Action::fileWrite(QStringLiteral("google")), std::nullopt, V::blocked},
        {"file_write blocked", R"({"managed":true,"policy":{"capabilities":{"file_write":"blocked"}}})",
         Action::fileWrite(QStringLiteral("local")), std::nullopt, V::blocked},
        {"share without recipients", internalOnly, share({}), std::nullopt, V::allow},
        {"share refused by file_write", R"({"managed":true,"policy":{"capabilities":{"file_write":"blocked"}}})",
         share({}), std::nullopt, V::blocked},
        {"sub-domain is internal", internalOnly, share({QStringLiteral("a@eu.acme.com")}), acme, V::allow},
        {"capitals are internal", internalOnly, share({QStringLiteral("A@ACME.COM")}), QStringLiteral("Acme.com"),
         V::allow},
        {"suffix without a dot is external", internalOnly, share({QStringLiteral("a@notacme.com")}), acme, V::blocked},
        {"internal_only without a domain", internalOnly, share({QStringLiteral("a@acme.com")}), std::nullopt,
         V::blocked},
        {"open lets externals through", R"({"managed":true})", share({QStringLiteral("a@x.org")}), acme, V::allow},
        {"unknown mode is open", R"({"managed":true,"policy":{"recipients":{"mode":"closed"}}})",
         share({QStringLiteral("a@x.org")}), acme, V::allow},
        {"external share capability blocked",
         R"({"managed":true,"policy":{"capabilities":{"file_share_external":"blocked"}}})",
         share({QStringLiteral("a@acme.com"), QStringLiteral("b@x.org")}), acme, V::blocked},
        {"external share needing approval passes",
         R"({"managed":true,"policy":{"capabilities":{"file_share_external":"needs_approval"}}})",
         share({QStringLiteral("b@x.org")}), acme, V::allow},
        {"allow list empty", allowEmpty, share({QStringLiteral("b@partner.io")}), acme, V::blocked},
        {"allow list partner", allowPartner, share({QStringLiteral("b@Partner.io"), QStringLiteral("c@acme.com")}),
         acme, V::allow},
        {"allow list partner sub-domain", allowPartner, share({QStringLiteral("b@eu.partner.io")}), acme, V::blocked},
        {"allow list recipient without domain", allowPartner, share({QStringLiteral("@")}), acme, V::blocked},
        {"recipient without @ is its own domain", allowPartner, share({QStringLiteral("partner.io")}), acme, V::allow},
        {"last piece after several @", internalOnly, share({QStringLiteral("x@y@acme.com@")}), acme, V::allow},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ClientActionGate::decide(policyFrom(row.policy), row.action, row.orgDomain), row.expected)
            << row.name;
}

// Makes a token of three pieces joined by dots, of which only the middle one carries data; "h" and
// "s" merely fill the outer places. The payload uses the URL alphabet of Base64, in which "-" and
// "_" replace "+" and "/".
QString jwt(const QByteArray &payload, bool padded = false)
{
    QByteArray encoded = payload.toBase64(QByteArray::Base64UrlEncoding
                                          | (padded ? QByteArray::KeepTrailingEquals : QByteArray::OmitTrailingEquals));
    return QStringLiteral("h.") + QString::fromLatin1(encoded) + QStringLiteral(".s");
}

TEST(ClientActionGateTest, EmailDomainFromIdentityToken)
{
    struct Row
    {
        const char *name;
        QString token;
        std::optional<QString> expected;
    };
    const Row rows[] = {
        {"plain", jwt(R"({"email":"Ann@Acme.COM"})"), QStringLiteral("acme.com")},
        {"unpadded length", jwt(R"({"email":"a@b.co"})"), QStringLiteral("b.co")},
        {"last @ wins", jwt(R"({"email":"a@b@c.org"})"), QStringLiteral("c.org")},
        {"ends with @", jwt(R"({"email":"a@"})"), QString()},
        {"no @", jwt(R"({"email":"ann"})"), std::nullopt},
        {"email not text", jwt(R"({"email":5})"), std::nullopt},
        {"two pieces", QStringLiteral("h.") + QString::fromLatin1(QByteArray(R"({"email":"a@b"})").toBase64()),
         std::nullopt},
        {"not base64", QStringLiteral("h.!!!.s"), std::nullopt},
        {"not JSON", jwt("email"), std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ClientActionGate::emailDomain(row.token), row.expected) << row.name;
}

// The gate against a store whose fetch the test scripts.
class ClientActionGateEnforceTest : public ::testing::Test
{
protected:
    // What the next fetch returns; while it is empty, a fetch throws. It is read when the fetch
    // runs, so a test can change it between calls, but the store sees the change only once it
    // fetches again.
    std::optional<EffectivePolicy> answer;
    int fetches = 0;
    // The callback uses the two members above through this, so they are declared first and outlive
    // the store.
    EffectivePolicyStore store{[this]() -> QCoro::Task<EffectivePolicy> {
        ++fetches;
        const std::optional<EffectivePolicy> current = answer;
        if (!current)
            throw std::runtime_error("unreachable");
        co_return *current;
    }};
    // Makes this store the shared instance for the length of a test, since enforce takes no store
    // argument. Declared after the store, it is undone before the store is destroyed.
    SharedInstance<EffectivePolicyStore>::ScopedOverride installed{&store};
    test::ScopedTokenProvider tokens;

    // Runs the gate to its end and returns the text of the refusal, or nullopt when the write may
    // go ahead.
    std::optional<QString> enforce(const ClientWriteAction &action, PolicyContext context = {})
    {
        return test::waitForTask(ClientActionGate::enforce(action, context));
    }
};

TEST_F(ClientActionGateEnforceTest, RefusalsAreRecordedAndTheFirstStays)
{
    answer = policyFrom(R"({"managed":true,"policy":{"integrations":{"default":"blocked"}}})");
    const PolicyContext context = PolicyContext::fresh();
    // The context already holds a block when the gate refuses. The caller still gets the gate's
    // own copy, but the recorder keeps "earlier": a later refusal does not overwrite the first.
    context.record(PolicyHTTPOutcome::blocked(PolicyBlock(QStringLiteral("earlier"))));
    EXPECT_EQ(enforce(ClientWriteAction::fileWrite(QStringLiteral("google")), context), blocked());
    EXPECT_EQ(context.recorder()->blocked()->reason, QStringLiteral("earlier"));

    // A new context, so that the block recorded above cannot hide what the gate itself records.
    // Two refusals leave a single default PolicyBlock.
    const PolicyContext empty = PolicyContext::fresh();
    EXPECT_EQ(enforce(ClientWriteAction::calendarWrite(QStringLiteral("microsoft")), empty), blocked());
    EXPECT_EQ(enforce(ClientWriteAction::calendarWrite(QStringLiteral("google")), empty), blocked());
    EXPECT_EQ(empty.recorder()->blocked(), PolicyBlock());
    EXPECT_EQ(fetches, 1); // fresh after the first call
    // The policy still blocks every integration, but an Apple calendar is not treated as one, so
    // the write passes.
    EXPECT_EQ(enforce(ClientWriteAction::calendarWrite(QStringLiteral("apple"))), std::nullopt);
}

TEST_F(ClientActionGateEnforceTest, AFailedFetchRefusesOnlyKnownMembers)
{
    // No fetch has ever succeeded, so the store does not know of any organisation. The gate lets
    // the write through, since otherwise people without an organisation could not work while the
    // service is unreachable.
    answer.reset();
    EXPECT_EQ(enforce(ClientWriteAction::fileWrite(QStringLiteral("google"))), std::nullopt);

    // An org_id alone makes the account a member, and this policy restricts nothing. The refusal
    // below can therefore come only from the failed fetch, not from a rule.
    answer = policyFrom(R"({"org_id":"o"})");
    test::waitForTask(store.refresh());
    // Cleared before the invalidation, because the refetch starts at once and would otherwise
    // succeed. The invalidation is needed too: after the refresh the policy counts as fresh, and
    // enforce would decide from it without fetching.
    answer.reset();
    store.invalidateAndRefetch(); // the refetch fails: stale, still known as a member
    EXPECT_TRUE(store.lastKnownOrgMember());
    EXPECT_EQ(enforce(ClientWriteAction::fileWrite(QStringLiteral("google"))), ClientActionGate::unavailableCopy);
}

TEST_F(ClientActionGateEnforceTest, TheMemberDomainComesFromTheTokenWhenThePolicyHasNone)
{
    // The policy sets internal_only but names no domain, so "acme.com" has to come from the e-mail
    // address in the token.
    answer = policyFrom(R"({"managed":true,"policy":{"recipients":{"mode":"internal_only"}}})");
    tokens.provider.idToken = jwt(R"({"email":"me@acme.com"})");
    const auto share = [](const char *to) {
        return ClientWriteAction::fileShare(QStringLiteral("google"), {QString::fromLatin1(to)});
    };
    EXPECT_EQ(enforce(share("you@acme.com")), std::nullopt);
    EXPECT_EQ(enforce(share("you@x.org")), blocked());

    answer->orgDomain = QStringLiteral("x.org");
    test::waitForTask(store.refresh());
    EXPECT_EQ(enforce(share("you@x.org")), std::nullopt);

    // Both sources of a domain are taken away, so the address that passed at the start of the test
    // is now refused.
    answer->orgDomain.reset();
    test::waitForTask(store.refresh());
    tokens.provider.idToken = QStringLiteral("not-a-token"); // no domain: every recipient is external
    EXPECT_EQ(enforce(share("you@acme.com")), blocked());
}

} // namespace
