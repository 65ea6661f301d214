/*
 * Checks the rules behind two approval cards as plain functions, with no widgets involved. The
 * vault card's rules clean up a typed one-time code key, decide when to warn about it and whether
 * the form can be saved or retried. The purchase card's rules turn a proposal's status, admin
 * fields and error message into a status word and a row of actions. Each table row feeds one input
 * to several rules at once, so rules that must agree with each other are tested together.
 */
#include "core/Actions/Plugins/ApprovalCardTexts.h"

#include "core/Actions/Policy/OrgPolicy.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// The key's cleaning and its warning are separate steps: blanks at the ends go and letters become
// capitals, but a bad key is returned as typed, not emptied or repaired. The warning is what stops
// it from being saved.
TEST(VaultCardRulesTest, OneTimeCodeKeyAndSaving)
{
    const QString sixteen = QStringLiteral("ABCDEFGHIJKLMNOP");
    struct Row
    {
        const char *name;
        QString typed;
        QString sent; // normalised
        bool warns;
    };
    // A key passes with 16 to 64 characters from A to Z and 2 to 7, the Base32 alphabet, which is
    // why 0, 1 and 8 warn. An empty key is fine because the key is optional. A blank inside is
    // kept and warns, even where the letters around it would make a valid key.
    const Row rows[] = {
        {"empty sends none", QString(), QString(), false},
        {"blanks only send none", QStringLiteral("  \n"), QString(), false},
        {"lower case with blanks at the ends", QStringLiteral(" abcdefghijklmnop\n"), sixteen, false},
        {"15 characters", sixteen.left(15), sixteen.left(15), true},
        {"16 characters", sixteen, sixteen, false},
        {"64 characters", QString(64, QLatin1Char('A')), QString(64, QLatin1Char('A')), false},
        {"65 characters", QString(65, QLatin1Char('A')), QString(65, QLatin1Char('A')), true},
        {"a one", sixteen.left(15) + QLatin1Char('1'), sixteen.left(15) + QLatin1Char('1'), true},
        {"an eight", sixteen.left(15) + QLatin1Char('8'), sixteen.left(15) + QLatin1Char('8'), true},
        {"a zero", sixteen.left(15) + QLatin1Char('0'), sixteen.left(15) + QLatin1Char('0'), true},
        {"a blank inside", QStringLiteral("ABCD EFGH IJKL MNOP"), QStringLiteral("ABCD EFGH IJKL MNOP"), true},
        {"digits 2 to 7", QStringLiteral("ABCDEFGHIJ234567"), QStringLiteral("ABCDEFGHIJ234567"), false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(VaultCardRules::normalizedTotp(row.typed), row.sent) << row.name;
        EXPECT_EQ(VaultCardRules::showsTotpWarning(row.typed), row.warns) << row.name;
        // With a username and password given, the key's warning alone decides whether saving is
        // allowed.
        EXPECT_EQ(VaultCardRules::canSave(false, QStringLiteral("ana"), QStringLiteral("pw"), row.typed), !row.warns)
            << row.name;
    }
    // The same fields can be saved when the first argument is false, as the first row shows.
    EXPECT_FALSE(VaultCardRules::canSave(true, QStringLiteral("ana"), QStringLiteral("pw"), {}));
    // What a retry still needs, in words; nothing once both are typed (a password of blanks counts).
    EXPECT_EQ(VaultCardRules::missingForRetry(QStringLiteral("ana"), QString()),
              QStringLiteral("Type the password, then press Retry."));
    // A username of blanks counts as missing, while a password of blanks counts as typed, since
    // blanks can be part of a password.
    EXPECT_EQ(VaultCardRules::missingForRetry(QStringLiteral(" "), QString()),
              QStringLiteral("Type the username and password, then press Retry."));
    EXPECT_EQ(VaultCardRules::missingForRetry(QString(), QStringLiteral("pw")),
              QStringLiteral("Type the username, then press Retry."));
    EXPECT_TRUE(VaultCardRules::missingForRetry(QStringLiteral("ana"), QStringLiteral(" ")).isEmpty());
    // canSave treats blanks as missingForRetry does, so the form and the retry hint never disagree
    // on these inputs.
    EXPECT_FALSE(VaultCardRules::canSave(false, QStringLiteral(" \n "), QStringLiteral("pw"), {}));
    EXPECT_FALSE(VaultCardRules::canSave(false, QStringLiteral("ana"), QString(), {}));
    EXPECT_TRUE(VaultCardRules::canSave(false, QStringLiteral("ana"), QStringLiteral("   "), {}));
}

TEST(PurchaseCardRulesTest, StatusWordAndActionRow)
{
    using A = PurchaseCardRules::Actions;
    // The payloads differ only in status until a test sets more fields, so a change of word or
    // action comes from those fields.
    const auto make = [](ProposalStatus status) {
        return BrowserApprovalProposalPayload(QStringLiteral("shop.example"), QStringLiteral("Place order"),
                                              QStringLiteral("$12.00"), std::nullopt, status);
    };
    // "applied" alone means approved. Adding an admin approval id without a token turns it into
    // waiting, and a token that is not empty turns it into approved by the admin. The two copies
    // are taken from waiting, so the token is all that differs.
    auto waiting = make(ProposalStatus::applied);
    waiting.adminApprovalId = QStringLiteral("apr_1");
    auto emptyToken = waiting;
    emptyToken.approvalToken = QString();
    auto adminApproved = waiting;
    adminApproved.approvalToken = QStringLiteral("tok");
    auto declined = make(ProposalStatus::failed);
    declined.adminDecision = QStringLiteral("declined");
    declined.errorMessage = QStringLiteral("Your admin declined this purchase");
    // Blocked and failed share a status and carry no admin decision; the policy's own message is
    // what tells them apart. Changing that text in only one place would make a blocked card offer
    // a retry.
    auto blocked = make(ProposalStatus::failed);
    blocked.errorMessage = OrgPolicyCopy::blockedCard;
    auto failed = make(ProposalStatus::failed);
    failed.errorMessage = QStringLiteral("Service unavailable");
    struct Row
    {
        const char *name;
        std::optional<BrowserApprovalProposalPayload> payload;
        QString word;
        A actions;
    };
    // Retry is offered only for the ordinary failure. A declined or blocked purchase can only be
    // rejected, as trying again would not change the decision.
    const Row rows[] = {
        {"no payload", std::nullopt, QStringLiteral("review"), A::none},
        {"pending", make(ProposalStatus::pending), QStringLiteral("needs your approval"), A::approveOrReject},
        {"executing", make(ProposalStatus::executing), QStringLiteral("approving\u2026"), A::minting},
        {"applied without admin", make(ProposalStatus::applied), QStringLiteral("approved"), A::approved},
        {"waiting for the admin", waiting, QStringLiteral("waiting for your admin"), A::waitingForAdmin},
        {"an empty token still waits", emptyToken, QStringLiteral("waiting for your admin"), A::waitingForAdmin},
        {"the admin approved", adminApproved, QStringLiteral("approved"), A::adminApproved},
        {"declined", declined, QStringLiteral("declined"), A::rejectOnly},
        {"blocked", blocked, QStringLiteral("turned off"), A::rejectOnly},
        {"failed otherwise", failed, QStringLiteral("failed"), A::retryOrReject},
        {"rejected", make(ProposalStatus::rejected), QStringLiteral("rejected"), A::rejectedLine},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(PurchaseCardRules::statusText(row.payload), row.word) << row.name;
        EXPECT_EQ(PurchaseCardRules::actions(row.payload), row.actions) << row.name;
    }
    // The failures that leave only reject are shown as notices; the ordinary failure stays an
    // error.
    EXPECT_TRUE(PurchaseCardRules::errorIsNotice(declined));
    EXPECT_TRUE(PurchaseCardRules::errorIsNotice(blocked));
    EXPECT_FALSE(PurchaseCardRules::errorIsNotice(failed));
}

} // namespace
