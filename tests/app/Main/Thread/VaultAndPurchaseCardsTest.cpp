/*
 * Drives two chat cards, a login request and a purchase approval, through their status changes and
 * checks what they show and which calls they make. Each fixture pairs a card with a
 * RecordingCardActions that notes the calls, and a payload wrapped in a message feeds both. `make`
 * builds a card and `publish` later replaces its message under the same id, so `make` has to come
 * first. Clicks and clock steps are followed by `settle` where the outcome arrives through the
 * event loop. A gate placed in the actions holds a call open so that the in-flight state can be
 * examined.
 */
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "app/Main/Thread/Cards/PurchaseApprovalCard.h"
#include "app/Main/Thread/Cards/VaultRequestCard.h"
#include "core/Actions/Policy/OrgPolicy.h"
#include "tests/app/Main/Thread/MailCardFixture.h"
#include "tests/support/ManualClock.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;

namespace {

// Defaults to a pending request with a suggested username, so a test names just the part it
// varies.
VaultRequestProposalPayload vault(ProposalStatus status = ProposalStatus::pending,
                                  std::optional<QString> suggested = QStringLiteral("ana@example.com"))
{
    return {QStringLiteral("shop.example"), QStringLiteral("The checkout asks you to sign in."), std::move(suggested),
            status};
}

// Runs several passes because handling one event can queue another; the fixed count keeps the wait
// bounded.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class VaultRequestCardTest : public ::testing::Test
{
protected:
    // Declared before the card, which holds a pointer to it: members are destroyed in reverse
    // order, so the card goes first.
    RecordingCardActions actions;
    std::unique_ptr<VaultRequestCard> card;

    // Stores the message in the actions before building the card, so both start from the same
    // state. A second call replaces the earlier card but keeps the calls recorded so far.
    VaultRequestCard &make(const VaultRequestProposalPayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("v1"), MessageKind::vaultRequestProposal, payload);
        actions.put(message);
        card = std::make_unique<VaultRequestCard>(message, &actions);
        return *card;
    }
    // Reuses the id "v1", so this is an update of the message already on show, not a new one. The
    // card is dereferenced without a check, so `make` must have run.
    void publish(const VaultRequestProposalPayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("v1"), MessageKind::vaultRequestProposal, payload);
        actions.put(message);
        card->setMessage(message, {});
    }
    // Selects the old text first so the keys replace it. Real key presses also leave an undo
    // history, which setText would clear; the check that a password cannot be undone depends on
    // that.
    void type(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
};

TEST_F(VaultRequestCardTest, SaveFollowsWhatIsTypedAndSendsTheKeyNormalised)
{
    make(vault());
    EXPECT_EQ(card->usernameField()->text(), QStringLiteral("ana@example.com"));
    // A status without a save button yields null here, so the test stops before dereferencing it.
    ASSERT_TRUE(card->saveButton());
    EXPECT_EQ(card->saveButton()->text(), QStringLiteral("Save login"));
    EXPECT_FALSE(card->saveButton()->isEnabled()); // no password yet
    type(card->passwordField(), QStringLiteral("   "));
    EXPECT_TRUE(card->saveButton()->isEnabled()); // a password of blanks counts
    // Blanks count as an empty username although they count as a password, so the two fields
    // follow different rules.
    card->usernameField()->setText(QStringLiteral("  "));
    EXPECT_FALSE(card->saveButton()->isEnabled());
    card->usernameField()->setText(QStringLiteral(" ana "));

    // A bad key blocks saving and warns, even with the section closed.
    click(card->totpToggle());
    EXPECT_TRUE(card->isTotpOpen());
    // Username and password are valid by now, so the blocked save is down to the key alone: blanks
    // between the groups are refused, while blanks around the key are accepted below.
    type(card->totpField(), QStringLiteral("abcd efgh ijkl mnop"));
    EXPECT_FALSE(card->saveButton()->isEnabled());
    click(card->totpToggle());
    EXPECT_FALSE(card->isTotpOpen());
    EXPECT_TRUE(shows(*card, QStringLiteral("totpWarning")));
    card->totpField()->setText(QStringLiteral(" abcdefghijklmnop "));
    // The card is never shown in this test, so isVisible would be false regardless; isVisibleTo
    // tells whether the warning would appear along with the card.
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("totpWarning"))->isVisibleTo(card.get()));

    click(card->saveButton());
    settle();
    ASSERT_EQ(actions.applyInputs().size(), 1);
    // Three treatments of blanks: " ana " is trimmed to "ana", the password keeps its three
    // blanks, and the key is trimmed and put in upper case.
    EXPECT_EQ(actions.applyInputs()[0].username, QStringLiteral("ana"));
    EXPECT_EQ(actions.applyInputs()[0].password, QStringLiteral("   "));
    EXPECT_EQ(actions.applyInputs()[0].totpSecret, QStringLiteral("ABCDEFGHIJKLMNOP"));
}

TEST_F(VaultRequestCardTest, SecretsAreEmptiedAfterEachAttemptAndNeverNamed)
{
    make(vault());
    Completion<bool> gate;
    // The test keeps its own handle on the gate, so the save started below stays in flight until
    // `gate.complete`.
    actions.gate = gate;
    type(card->passwordField(), QStringLiteral("hunter2"));
    card->totpField()->setText(QStringLiteral("ABCDEFGHIJKLMNOP"));
    // Assistive tools read accessible names aloud, which would bypass the masked echo mode.
    // Searching for the first eight letters of the key also catches a shortened copy.
    for (QLineEdit *field : {card->usernameField(), card->passwordField(), card->totpField()}) {
        EXPECT_FALSE(field->accessibleName().contains(QStringLiteral("hunter2")));
        EXPECT_FALSE(field->accessibleName().contains(QStringLiteral("ABCDEFGH")));
    }
    EXPECT_EQ(card->passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(card->totpField()->echoMode(), QLineEdit::Password);
    click(card->saveButton());

    // While the save runs, nothing can start a second one.
    EXPECT_FALSE(card->saveButton()->isEnabled());
    EXPECT_FALSE(card->discardButton()->isEnabled());
    EXPECT_FALSE(card->usernameField()->isEnabled());
    EXPECT_FALSE(card->passwordField()->isEnabled());
    // Calls the method directly, since a disabled button stops clicks but not other callers;
    // `save` itself has to refuse.
    card->save();
    EXPECT_EQ(actions.applyInputs().size(), 1);

    // The failed payload is published before the gate opens, so the attempt ends on a message that
    // already reads failed. The gate completes with true, so the FAILED look has to come from the
    // payload.
    VaultRequestProposalPayload failed = vault(ProposalStatus::failed);
    failed.errorMessage = QStringLiteral("Network error. Try again.");
    publish(failed);
    gate.complete(true);
    settle();
    EXPECT_TRUE(card->passwordField()->text().isEmpty());
    EXPECT_TRUE(card->totpField()->text().isEmpty());
    EXPECT_FALSE(card->passwordField()->isUndoAvailable()); // the typed password cannot come back
    // The username is no secret and survives the attempt, which leaves just the password to
    // retype.
    EXPECT_EQ(card->usernameField()->text(), QStringLiteral("ana@example.com"));
    EXPECT_EQ(card->saveButton()->text(), QStringLiteral("Retry"));
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("cardStatusFailed")));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("FAILED"));

    // The password went with the attempt: Retry stays pressable, says what it needs, and goes there.
    EXPECT_TRUE(card->saveButton()->isEnabled());
    EXPECT_EQ(labelTexts(*card, QStringLiteral("retryNeeds")),
              QStringList{QStringLiteral("Type the password, then press Retry.")});
    card->show();
    click(card->saveButton());
    settle();
    // Still one: Retry with an empty password sends nothing and moves the focus instead.
    EXPECT_EQ(actions.applyInputs().size(), 1);
    // focusWidget names the child that last asked for focus inside the card, so the check does not
    // depend on the window being active.
    EXPECT_EQ(card->focusWidget(), card->passwordField());
    type(card->passwordField(), QStringLiteral("hunter3"));
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("retryNeeds"))->isVisibleTo(card.get()));
    click(card->saveButton());
    settle();
    // A second recorded input also proves that the first attempt released its in-flight state.
    EXPECT_EQ(actions.applyInputs().size(), 2);
}

// The organisation's refusal is not a failure to try again: it says who turned it off, and only
// Discard is offered.
TEST_F(VaultRequestCardTest, ABlockReadsAsTurnedOffWithNoRetry)
{
    // The status is the same `failed` as for a network error; the policy text in errorMessage is
    // what turns the card into TURNED OFF.
    VaultRequestProposalPayload blocked = vault(ProposalStatus::failed);
    blocked.errorMessage = OrgPolicyCopy::blockedCard;
    make(blocked);
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("TURNED OFF"));
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("cardPolicyNotice")));
    // The button must be absent, not merely disabled.
    EXPECT_FALSE(card->saveButton());
    ASSERT_TRUE(card->discardButton());
    EXPECT_TRUE(card->discardButton()->isEnabled());
    EXPECT_FALSE(card->passwordField()->isVisibleTo(card.get()));
}

// Takes one card through executing, applied and rejected by publishing, so each look must also
// clear away what the previous one left.
TEST_F(VaultRequestCardTest, StatusLooks)
{
    make(vault(ProposalStatus::executing));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("SAVING"));
    EXPECT_FALSE(card->saveButton());
    EXPECT_FALSE(card->usernameField()->isVisibleTo(card.get()));
    publish(vault(ProposalStatus::applied));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("SAVED"));
    EXPECT_TRUE(
        labelTexts(*card, QStringLiteral("statusText")).contains(QStringLiteral("Saved \u2014 Ondi is signing in.")));
    publish(vault(ProposalStatus::rejected));
    EXPECT_TRUE(card->skin()->isRejected());
    EXPECT_EQ(labelTexts(*card, QStringLiteral("cardStatusRejected")), QStringList{QStringLiteral("Discarded")});
    EXPECT_TRUE(card->findChildren<CardButton *>().isEmpty());

    // With no payload at all the card still names its kind and asks for a login, but builds no
    // body.
    card->setMessage(withRawPayload(card->message(), std::nullopt), {});
    EXPECT_EQ(eyebrowLabel(*card), QStringLiteral("VAULT \u00b7 LOGIN"));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("NEEDS A LOGIN"));
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("vaultBody")));

    // The card above has no buttons left, so discarding needs a fresh pending one.
    make(vault());
    click(card->discardButton());
    EXPECT_EQ(actions.callsNamed(QStringLiteral("reject")).size(), 1);
}

// The amount is ready-made text, and the card is expected to show it unchanged, separators
// included.
BrowserApprovalProposalPayload purchase(ProposalStatus status = ProposalStatus::pending)
{
    return {QStringLiteral("shop.example"), QStringLiteral("Place order"), QStringLiteral("$1,204.50"), std::nullopt,
            status};
}

class PurchaseApprovalCardTest : public ::testing::Test
{
protected:
    // Declared first so the manual clock outlives the card, whose recheck loop runs on it.
    ScopedManualClock time;
    RecordingCardActions actions;
    std::unique_ptr<PurchaseApprovalCard> card;

    PurchaseApprovalCard &make(const BrowserApprovalProposalPayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("p1"), MessageKind::browserApprovalProposal, payload);
        actions.put(message);
        card = std::make_unique<PurchaseApprovalCard>(message, &actions, AttachmentSource{});
        // A fixed starting size keeps layout from depending on the platform's default.
        card->resize(520, 300);
        return *card;
    }
    void publish(const BrowserApprovalProposalPayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("p1"), MessageKind::browserApprovalProposal, payload);
        actions.put(message);
        card->setMessage(message, {});
    }
    // Moves the clock and then runs the event loop, so work that fell due has happened before the
    // next expectation.
    void advance(std::chrono::milliseconds by)
    {
        time.clock.advance(by);
        settle();
    }
    // An applied purchase with an approval id and no token is what the card treats as waiting. The
    // start is counted back from the manual clock in seconds, so `waiting(60)` began one minute
    // before the current test time.
    BrowserApprovalProposalPayload waiting(double sinceSecondsAgo) const
    {
        BrowserApprovalProposalPayload payload = purchase(ProposalStatus::applied);
        payload.adminApprovalId = QStringLiteral("apr_1");
        payload.adminApprovalSince = double(time.clock.now().toSecsSinceEpoch()) - sinceSecondsAgo;
        return payload;
    }
};

TEST_F(PurchaseApprovalCardTest, PendingShowsWhatIsBoughtAndApprovesOnce)
{
    make(purchase());
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("NEEDS YOUR APPROVAL"));
    EXPECT_EQ(labelTexts(*card, QStringLiteral("purchaseTotal")), QStringList{QStringLiteral("$1,204.50")});
    EXPECT_EQ(labelTexts(*card, QStringLiteral("purchaseSite")), QStringList{QStringLiteral("on shop.example")});
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("purchaseSite"))->wordWrap());
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("screenshotRow")));

    Completion<bool> gate;
    actions.gate = gate;
    click(card->approveButton());
    // Goes around the disabled button, so the guard inside `approve` is tested too.
    card->approve(); // a second press while the first runs
    EXPECT_EQ(actions.callsNamed(QStringLiteral("apply")).size(), 1);
    EXPECT_FALSE(card->approveButton()->isEnabled());
    EXPECT_FALSE(card->rejectButton()->isEnabled());
    gate.complete(true);
    settle();
    EXPECT_FALSE(card->isInFlight());
    // No new status was published, so the purchase is still pending and can be approved again once
    // the call ends.
    EXPECT_TRUE(card->approveButton()->isEnabled());

    // Nor while the view model reports the message's apply running.
    actions.running.insert(QStringLiteral("p1"));
    // Publishing the unchanged payload makes the card look again at what is running.
    publish(purchase());
    EXPECT_FALSE(card->approveButton()->isEnabled());
}

TEST_F(PurchaseApprovalCardTest, AWaitingPurchaseIsRedeemedEveryThirtySecondsWhileShown)
{
    make(waiting(60));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("WAITING FOR YOUR ADMIN")) << "nothing is approved yet";
    EXPECT_TRUE(card->checkAgainButton());
    // Building the card does not start the loop; showing it does.
    EXPECT_FALSE(card->isRechecking()); // not shown yet
    card->show();
    EXPECT_TRUE(card->isRechecking());
    // The loop sleeps before it redeems: nothing at 29 s, the first call at 30 s.
    advance(29s);
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("redeem")).isEmpty());
    advance(1s);
    EXPECT_EQ(actions.callsNamed(QStringLiteral("redeem")).size(), 1);
    // A publish of the same message keeps the loop, no second one starts.
    publish(waiting(60));
    // `waiting(60)` counts from the moved clock, so the published start is 30 s later than before
    // and the loop must carry on regardless. A second loop would bring the count to 3 instead of
    // 2.
    advance(30s);
    EXPECT_EQ(actions.callsNamed(QStringLiteral("redeem")).size(), 2);

    card->hide();
    EXPECT_FALSE(card->isRechecking());
    // Sixty seconds would hold two more redeems if hiding left the loop running.
    advance(60s);
    EXPECT_EQ(actions.callsNamed(QStringLiteral("redeem")).size(), 2);

    // The admin decided: the loop ends with the waiting row.
    card->show();
    BrowserApprovalProposalPayload approved = waiting(60);
    // The approval id stays in the payload; the token alone ends the waiting.
    approved.approvalToken = QStringLiteral("tok");
    publish(approved);
    EXPECT_FALSE(card->isRechecking());
    EXPECT_TRUE(labelTexts(*card, QStringLiteral("statusText"))
                    .contains(QStringLiteral("Your admin approved \u2014 Ondi is completing the purchase")));
    // A timer that outlived the card would show up here as a third redeem, or as a call into a
    // destroyed object.
    card.reset();
    advance(60s);
    EXPECT_EQ(actions.callsNamed(QStringLiteral("redeem")).size(), 2);
}

TEST_F(PurchaseApprovalCardTest, TheWaitingNoticeAndTheSiteLineStandOnOneLineInAWideCard)
{
    make(waiting(60));
    card->resize(600, 300);
    card->show();
    // Lets the pending layout work run, so the sizes and positions read below are the final ones.
    QCoreApplication::processEvents();
    const auto *notice = card->findChild<QWidget *>(QStringLiteral("cardPolicyNotice"));
    ASSERT_TRUE(notice);
    const auto *text = notice->findChild<QLabel *>(QStringLiteral("statusText"));
    // Less than two line spacings means one line; the width check after it makes sure that line is
    // not cut short.
    EXPECT_LT(text->height(), 2 * QFontMetrics(text->font()).lineSpacing()) << "wrapped in a card with room";
    EXPECT_GE(text->width(), QFontMetrics(text->font()).horizontalAdvance(text->text()));
    // mapTo brings both widgets into the card's coordinates, so their x values compare even if
    // their parents differ.
    EXPECT_GT(card->checkAgainButton()->mapTo(card.get(), QPoint()).x(), notice->mapTo(card.get(), QPoint()).x())
        << "Check again follows the notice";

    const auto *site = card->findChild<QWidget *>(QStringLiteral("siteLine"));
    const auto *symbol = site->findChild<QLabel *>(QStringLiteral("detailSymbol"));
    const auto *siteText = site->findChild<QLabel *>(QStringLiteral("purchaseSite"));
    // geometry is relative to the parent, so comparing the two centres holds while both labels
    // share one. Two pixels of slack allow for rounding and font differences.
    const int textMiddle = siteText->geometry().center().y();
    EXPECT_LE(std::abs(symbol->geometry().center().y() - textMiddle), 2) << "the globe rides above the text";
    card->hide();
}

TEST_F(PurchaseApprovalCardTest, AWaitOlderThanSevenDaysStopsAfterItsFirstSleep)
{
    // 8 * 24 * 3600 is 691,200 s, past the seven-day limit of 604,800 s.
    make(waiting(8 * 24 * 3600));
    card->show();
    advance(30s);
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("redeem")).isEmpty());
    // The age limit ends the automatic loop but not the button, which still passes the request on.
    click(card->checkAgainButton());
    settle();
    EXPECT_EQ(actions.callsNamed(QStringLiteral("redeem")).size(), 1); // the view model refuses it
}

TEST_F(PurchaseApprovalCardTest, FailuresOfferRetryOnlyWithoutADecisionOrABlock)
{
    BrowserApprovalProposalPayload blocked = purchase(ProposalStatus::failed);
    blocked.errorMessage = OrgPolicyCopy::blockedCard;
    make(blocked);
    EXPECT_FALSE(card->retryButton());
    ASSERT_TRUE(card->rejectButton());
    EXPECT_EQ(card->rejectButton()->text(), QStringLiteral("Dismiss"));
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("cardPolicyNotice")));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("TURNED OFF"));

    BrowserApprovalProposalPayload expired = purchase(ProposalStatus::failed);
    expired.adminDecision = QStringLiteral("expired");
    expired.errorMessage = QStringLiteral("This approval request expired \u2014 ask Ondi to try again.");
    publish(expired);
    EXPECT_FALSE(card->retryButton());
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("cardPolicyNotice")));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("EXPIRED"));
    // Copied from the expired payload, error text included, so DECLINED can only come from
    // adminDecision.
    BrowserApprovalProposalPayload declined = expired;
    declined.adminDecision = QStringLiteral("declined");
    publish(declined);
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("DECLINED"));

    // Neither a decision nor the policy text is set, which is the case where trying again makes
    // sense.
    BrowserApprovalProposalPayload failed = purchase(ProposalStatus::failed);
    failed.errorMessage = QStringLiteral("Service unavailable");
    publish(failed);
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("FAILED"));
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("cardStatusFailed")));
    click(card->retryButton());
    settle();
    EXPECT_EQ(actions.callsNamed(QStringLiteral("apply")).size(), 1);

    publish(purchase(ProposalStatus::rejected));
    EXPECT_TRUE(card->skin()->isRejected());
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("purchaseLabel"))->font().strikeOut());
    EXPECT_EQ(labelTexts(*card, QStringLiteral("cardStatusRejected")),
              QStringList{QStringLiteral("Rejected \u2014 the purchase was not made")});
    EXPECT_TRUE(card->findChildren<CardButton *>().isEmpty());

    // "[]" is valid JSON but an array, not an object, so no fields can be read. The card falls
    // back to a general label and leaves out the total row.
    card->setMessage(withRawPayload(card->message(), QByteArray("[]")), {});
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("REVIEW"));
    EXPECT_EQ(labelTexts(*card, QStringLiteral("purchaseLabel")), QStringList{QStringLiteral("Purchase")});
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("totalRow")));
}

} // namespace
