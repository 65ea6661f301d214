#include "app/Main/Thread/Cards/PolicyPreflightGate.h"
#include "app/Main/Thread/Cards/EmailCard.h"
#include "app/Main/Thread/MessageRow.h"
#include "tests/app/Main/Thread/MailCardFixture.h"
#include "tests/support/ScopedPolicyStore.h"
#include "tests/support/WaitForTask.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

EmailProposalPayload mail(ProposalStatus status)
{
    EmailProposalPayload payload;
    payload.to = {QStringLiteral("ana@example.com"), QStringLiteral("Ana Lopez")};
    payload.subject = QStringLiteral("Lunch");
    payload.body = QStringLiteral("Friday at noon?");
    payload.status = status;
    return payload;
}

EffectivePolicy policyFrom(const char *json)
{
    return EffectivePolicy::decode(QByteArray(json)).value();
}

const char *blockingMail = R"({"managed":true,"policy":{"capabilities":{"email_send":"blocked"}}})";

// A row of an e-mail proposal in a shown window, over recorded card actions and a scoped policy
// store that has not fetched yet.
class PolicyPreflightGateTest : public ::testing::Test
{
protected:
    ScopedPolicyStore policy;
    RecordingCardActions cards;
    QWidget window;
    MessageRow *row = nullptr;

    void SetUp() override
    {
        window.resize(760, 600);
        const ChatMessage message
            = cardMessage(QStringLiteral("m1"), MessageKind::emailProposal, mail(ProposalStatus::pending));
        cards.put(message);
        row = new MessageRow({message, {}}, {{}, {}, &cards, {}}, 700, &window);
        row->resize(700, row->sizeHint().height());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void fetch(const char *json)
    {
        policy.answer = policyFrom(json);
        waitForTask(policy.store.refresh());
    }
    void publish(ProposalStatus status)
    {
        MessageRowState state = row->state();
        state.message = cardMessage(QStringLiteral("m1"), MessageKind::emailProposal, mail(status));
        row->setState(state);
    }
    PolicyPreflightGate *gate() const { return row->preflightGate(); }
    EmailCard *card() const { return row->findChild<EmailCard *>(); }
    bool dimmed() const
    {
        return row->bodyContent() && qobject_cast<QGraphicsOpacityEffect *>(row->bodyContent()->graphicsEffect());
    }
};

TEST_F(PolicyPreflightGateTest, APendingCardIsInertWithoutANoticeUntilTheFirstFetchEnds)
{
    ASSERT_TRUE(card());
    EXPECT_EQ(gate()->decision().state, PreflightGateDecision::State::pending);
    EXPECT_FALSE(row->bodyContent()->isEnabled());
    EXPECT_FALSE(card()->approveButton()->isEnabled());
    EXPECT_FALSE(gate()->notice());
    EXPECT_FALSE(dimmed());

    fetch(R"({"managed":false})");
    EXPECT_EQ(gate()->decision().state, PreflightGateDecision::State::ungated);
    EXPECT_TRUE(card()->approveButton()->isEnabled());
}

TEST_F(PolicyPreflightGateTest, ABlockedCardIsDimmedInertToKeysAndDismissedFromTheNotice)
{
    fetch(blockingMail);
    ASSERT_EQ(gate()->decision().state, PreflightGateDecision::State::blocked);
    ASSERT_TRUE(gate()->notice());
    EXPECT_TRUE(dimmed());
    EXPECT_EQ(gate()->notice()->findChild<QWidget *>(QStringLiteral("cardPolicyNotice"))->accessibleName(),
              OrgPolicyCopy::blockedCard);
    // The notice stands under the card, which stays on screen.
    row->resize(700, row->sizeHint().height());
    QCoreApplication::processEvents();
    EXPECT_GT(gate()->notice()->geometry().top(), row->bodyContent()->geometry().bottom());
    EXPECT_TRUE(row->bodyContent()->isVisible());

    // Keyboard: Tab never reaches the approve button, and Space on it does nothing.
    CardButton *approve = card()->approveButton();
    ASSERT_TRUE(approve);
    EXPECT_FALSE(approve->isEnabled());
    window.activateWindow();
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), approve);
    }
    approve->setFocus();
    QTest::keyClick(approve, Qt::Key_Space);
    QTest::mouseClick(approve, Qt::LeftButton);
    EXPECT_TRUE(cards.callsNamed(QStringLiteral("apply")).isEmpty());

    click(gate()->dismissButton());
    ASSERT_EQ(cards.callsNamed(QStringLiteral("reject")).size(), 1);
    publish(ProposalStatus::rejected);
    EXPECT_EQ(gate()->decision().state, PreflightGateDecision::State::ungated);
    EXPECT_FALSE(gate()->notice());
    EXPECT_FALSE(dimmed());
    EXPECT_TRUE(row->bodyContent()->isEnabled());
}

TEST_F(PolicyPreflightGateTest, ThePolicyGatesAndUngatesACardOnScreenWithoutAChangeOfItsMessage)
{
    fetch(R"({"managed":true})");
    EXPECT_EQ(gate()->decision().state, PreflightGateDecision::State::ungated);
    fetch(blockingMail);
    EXPECT_EQ(gate()->decision().state, PreflightGateDecision::State::blocked);
    fetch(R"({"managed":true,"policy":{"capabilities":{"email_send":"allowed"}}})");
    EXPECT_EQ(gate()->decision().state, PreflightGateDecision::State::ungated);
    EXPECT_TRUE(card()->approveButton()->isEnabled());
    EXPECT_FALSE(dimmed());

    // A card that left pending keeps its own state under a blocking policy.
    publish(ProposalStatus::failed);
    fetch(blockingMail);
    EXPECT_EQ(gate()->decision().state, PreflightGateDecision::State::ungated);
    // Signing out waits for the next account's first fetch again.
    publish(ProposalStatus::pending);
    policy.store.reset();
    EXPECT_EQ(gate()->decision().state, PreflightGateDecision::State::pending);
}

TEST_F(PolicyPreflightGateTest, TextRowsAreNeverGated)
{
    const ChatMessage text(QStringLiteral("t"), QStringLiteral("t1"), MessageRole::assistant, QStringLiteral("hi"),
                           MessageStatus::sent, QDateTime(QDate(2026, 1, 10), QTime(15, 7), Qt::UTC));
    MessageRow plain({text, {}}, {{}, {}, &cards, {}}, 700);
    EXPECT_EQ(plain.preflightGate()->decision().state, PreflightGateDecision::State::ungated);
    fetch(blockingMail);
    EXPECT_EQ(plain.preflightGate()->decision().state, PreflightGateDecision::State::ungated);
    EXPECT_TRUE(plain.bodyContent()->isEnabled());
}

// Whether a card still waits is read from the payload the row decoded; bytes that do not decode as
// their kind are still read for their "status", as before.
TEST_F(PolicyPreflightGateTest, AWaitingCardIsReadFromItsDecodedPayloadOrElseItsStatusField)
{
    struct Row
    {
        const char *name;
        std::optional<QByteArray> payload;
        PreflightGateDecision::State expected;
    };
    const ChatMessage base
        = cardMessage(QStringLiteral("g1"), MessageKind::emailProposal, mail(ProposalStatus::pending));
    const std::optional<QByteArray> sent = ProposalPayloadKinds::encode(ChatPayload(mail(ProposalStatus::applied)));
    const Row rows[] = {
        {"decoded, pending", base.payload, PreflightGateDecision::State::pending},
        {"decoded, sent", sent, PreflightGateDecision::State::ungated},
        {"not a mail, pending", QByteArray(R"({"status":"pending"})"), PreflightGateDecision::State::pending},
        {"not a mail, sent", QByteArray(R"({"status":"applied"})"), PreflightGateDecision::State::ungated},
        {"no payload", std::nullopt, PreflightGateDecision::State::ungated},
    };
    for (const Row &row : rows) {
        PolicyPreflightGate alone(&cards);
        alone.setMessage(withRawPayload(base, row.payload));
        EXPECT_EQ(alone.decision().state, row.expected) << row.name;
    }
}

} // namespace
