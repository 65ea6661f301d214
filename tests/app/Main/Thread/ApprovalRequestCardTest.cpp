/*
 * Drives an approval card through one message, "m1", held in a recording action object, and checks
 * both what the card shows and what it asks for. make() builds the card, and publish() replaces
 * its payload the way a row would. Clicks end up as entries in actions.calls, with typed field
 * values in actions.approvalEdits. Where a test needs new decisions on screen it publishes them
 * itself, so a click and its visible result are checked separately. Everything after construction
 * relies on make() having run first.
 */
#include "app/Main/Thread/ApprovalRequestCard.h"
#include "app/Main/Thread/CardStatusRows.h"
#include "tests/app/Main/Thread/MailCardFixture.h"

#include "ui/LineLimitedText.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

using Decision = ApprovalRequestPayload::Decision;
using Field = ApprovalRequestPayload::Field;
using Item = ApprovalRequestPayload::Item;

Item item(const QString &id, Decision decision = Decision::pending)
{
    return {id,
            QStringLiteral("Invite ") + id,
            QStringLiteral("sub ") + id,
            {Field{QStringLiteral("Email"), id + QStringLiteral("@example.com"), false, true},
             Field{QStringLiteral("Note"), QStringLiteral("Hello\nthere"), true, true},
             Field{QStringLiteral("Team"), QStringLiteral("Core"), false, false}},
            decision};
}

ApprovalRequestPayload request(QList<Item> items, ProposalStatus status = ProposalStatus::pending)
{
    return {QStringLiteral("Send invites"),
            QStringLiteral("Three people asked to join."),
            std::nullopt,
            std::move(items),
            status,
            std::nullopt};
}

// A card over recorded actions; publish() hands it the message as the row would.
class ApprovalRequestCardTest : public ::testing::Test
{
protected:
    // Declared before card because the card keeps a pointer to it: members are destroyed in
    // reverse order, so the card goes first.
    RecordingCardActions actions;
    std::unique_ptr<ApprovalRequestCard> card;

    // The message is stored in actions before the card is built, so both start from the same
    // payload. The height comes from the card's own size hint, taken before the width is set to
    // 560.
    ApprovalRequestCard &make(const ApprovalRequestPayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("m1"), MessageKind::approvalRequest, payload);
        actions.put(message);
        card = std::make_unique<ApprovalRequestCard>(message, &actions);
        card->resize(560, card->sizeHint().height());
        return *card;
    }
    // Uses the same id as make(), so the card sees an update of its message and not another one.
    // It dereferences card, so make() must come first.
    void publish(const ApprovalRequestPayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("m1"), MessageKind::approvalRequest, payload);
        actions.put(message);
        card->setMessage(message, {});
    }
    // Returns object names and not the visible words, in the fixed order of the list below.
    // Comparing the result with a single name therefore also proves that the other four status
    // widgets are absent.
    QStringList statusTexts() const
    {
        QStringList texts;
        for (const char *name :
             {"cardStatusExecuting", "cardStatusApplied", "cardStatusFailed", "cardStatusRejected", "cardPolicyNotice"})
            if (card->findChild<QWidget *>(QString::fromLatin1(name)))
                texts << QString::fromLatin1(name);
        return texts;
    }
};

// With an empty list the confirm button still exists but is disabled, while the approve-all button
// is not there at all. Discarding is recorded under the name "reject".
TEST_F(ApprovalRequestCardTest, NoItemsCanOnlyBeDiscarded)
{
    make(request({}));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("0/0 APPROVED"));
    ASSERT_TRUE(card->confirmButton());
    EXPECT_FALSE(card->confirmButton()->isEnabled());
    EXPECT_FALSE(card->approveAllButton());
    EXPECT_TRUE(card->findChild<CardFooterWell *>());
    click(card->discardButton());
    EXPECT_EQ(actions.calls.size(), 1);
    EXPECT_EQ(actions.calls.first().what, QStringLiteral("reject"));
}

TEST_F(ApprovalRequestCardTest, RowButtonsDecideOneItemWithOnlyItsOwnEdits)
{
    make(request({item(QStringLiteral("a")), item(QStringLiteral("b"))}));
    click(static_cast<QAbstractButton *>(card->rowButton(QStringLiteral("a"), QStringLiteral("open"))));
    ASSERT_EQ(card->expandedItemId(), QStringLiteral("a"));
    auto *email = qobject_cast<QLineEdit *>(card->fieldEditor(QStringLiteral("a"), QStringLiteral("Email")));
    ASSERT_TRUE(email);
    email->selectAll();
    QTest::keyClicks(email, QStringLiteral("ana@new.org"));
    // The read-only field shows as text even while pending.
    EXPECT_FALSE(card->fieldEditor(QStringLiteral("a"), QStringLiteral("Team")));
    EXPECT_TRUE(labelTexts(*card, QStringLiteral("fieldValue")).contains(QStringLiteral("Core")));

    // Opening b closes a; a's preview now shows the typed value.
    click(card->rowButton(QStringLiteral("b"), QStringLiteral("open")));
    EXPECT_EQ(card->expandedItemId(), QStringLiteral("b"));
    EXPECT_FALSE(card->fieldEditor(QStringLiteral("a"), QStringLiteral("Email")));
    auto *note = qobject_cast<QPlainTextEdit *>(card->fieldEditor(QStringLiteral("b"), QStringLiteral("Note")));
    ASSERT_TRUE(note);
    note->setPlainText(QStringLiteral("Welcome"));

    // Item a is closed by now and its line edit is gone, so the typed address must have been kept
    // by the card and not read from the editor.
    click(card->rowButton(QStringLiteral("a"), QStringLiteral("approve")));
    click(card->rowButton(QStringLiteral("b"), QStringLiteral("skip")));
    ASSERT_EQ(actions.callsNamed(QStringLiteral("decide")).size(), 2);
    EXPECT_TRUE(actions.calls[0].flag);  // approved
    EXPECT_FALSE(actions.calls[1].flag); // skipped
    // By the time a is approved, b also holds a changed note. The keys must still be just "a", or
    // deciding one row would send another row's unfinished edit along.
    EXPECT_EQ(actions.approvalEdits[0].keys(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(actions.approvalEdits[0][QStringLiteral("a")][QStringLiteral("Email")], QStringLiteral("ana@new.org"));
    EXPECT_EQ(actions.approvalEdits[1].keys(), QStringList{QStringLiteral("b")});
    EXPECT_EQ(actions.approvalEdits[1][QStringLiteral("b")][QStringLiteral("Note")], QStringLiteral("Welcome"));
}

// The eyebrow counts approved items over the whole list, skipped ones included: here only d is
// approved out of a, b, c and d, which gives 1/4. The number on the confirm button is the approved
// count alone.
TEST_F(ApprovalRequestCardTest, CountsLabelsAndApproveAllFollowThePublishedDecisions)
{
    make(request({item(QStringLiteral("a")), item(QStringLiteral("b")), item(QStringLiteral("c"), Decision::skipped),
                  item(QStringLiteral("d"), Decision::approved)}));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("1/4 APPROVED"));
    EXPECT_EQ(card->confirmButton()->text(), QStringLiteral("Approve 1"));
    click(card->approveAllButton());
    EXPECT_EQ(actions.callsNamed(QStringLiteral("approveAll")).size(), 1);

    // Stands in for the outcome of approve-all: the pending a and b become approved, c stays
    // skipped, so the count goes from 1 to 3 of 4.
    publish(request({item(QStringLiteral("a"), Decision::approved), item(QStringLiteral("b"), Decision::approved),
                     item(QStringLiteral("c"), Decision::skipped), item(QStringLiteral("d"), Decision::approved)}));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("3/4 APPROVED"));
    EXPECT_EQ(card->confirmButton()->text(), QStringLiteral("Approve 3"));
    EXPECT_FALSE(card->approveAllButton()); // nothing left pending
    click(card->confirmButton());
    EXPECT_EQ(actions.callsNamed(QStringLiteral("submitApproval")).size(), 1);
}

TEST_F(ApprovalRequestCardTest, ConfirmAndItsButtonsWaitWhileTheViewModelRunsTheMessage)
{
    make(request({item(QStringLiteral("a"), Decision::approved), item(QStringLiteral("b"))}));
    actions.running.insert(QStringLiteral("m1"));
    // The payload is the same as before; only the running set has changed. Publishing again makes
    // the card look at that state anew.
    publish(request({item(QStringLiteral("a"), Decision::approved), item(QStringLiteral("b"))}));
    EXPECT_FALSE(card->confirmButton()->isEnabled());
    EXPECT_FALSE(card->approveAllButton()->isEnabled());
    EXPECT_FALSE(card->discardButton()->isEnabled());
    EXPECT_FALSE(card->rowButton(QStringLiteral("b"), QStringLiteral("approve"))->isEnabled());
    // Called directly, these bypass the disabled buttons, so the methods themselves must refuse to
    // act while the message is running.
    card->confirm();
    card->approveAll();
    EXPECT_TRUE(actions.calls.isEmpty());
}

TEST_F(ApprovalRequestCardTest, AnOpenItemStaysOpenAndReadOnlyOnceHandedOff)
{
    make(request({item(QStringLiteral("a"), Decision::approved), item(QStringLiteral("b"), Decision::approved),
                  item(QStringLiteral("c"), Decision::skipped), item(QStringLiteral("d"))}));
    click(card->rowButton(QStringLiteral("a"), QStringLiteral("open")));
    // Item d goes from pending to skipped in this payload, which is why the status line reads two
    // approved and two skipped.
    publish(request({item(QStringLiteral("a"), Decision::approved), item(QStringLiteral("b"), Decision::approved),
                     item(QStringLiteral("c"), Decision::skipped), item(QStringLiteral("d"), Decision::skipped)},
                    ProposalStatus::applied));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("HANDED OFF"));
    EXPECT_EQ(statusTexts(), QStringList{QStringLiteral("cardStatusApplied")});
    EXPECT_TRUE(labelTexts(*card, QStringLiteral("statusText")).contains(QStringLiteral("2 approved, 2 skipped")));
    EXPECT_FALSE(card->confirmButton());
    // No event loop turn is run between publish() and this lookup. Widgets dropped by setMessage()
    // must already have left the card's child tree; with deleteLater() alone they would still be
    // found here.
    EXPECT_FALSE(card->findChild<CardFooterWell *>());
    EXPECT_FALSE(card->rowButton(QStringLiteral("a"), QStringLiteral("approve")));
    // The open item is the card's own state and survives a new payload; only the editors give way
    // to plain text, showing the original address as nothing was typed.
    EXPECT_EQ(card->expandedItemId(), QStringLiteral("a"));
    EXPECT_FALSE(card->fieldEditor(QStringLiteral("a"), QStringLiteral("Email")));
    EXPECT_TRUE(labelTexts(*card, QStringLiteral("fieldValue")).contains(QStringLiteral("a@example.com")));
}

TEST_F(ApprovalRequestCardTest, AClosedRowNamesItsFieldOnceAndSharesTheTitlesLeftEdge)
{
    // The subtitle equals the Email value on purpose, so a preview that simply took the first
    // field would repeat it. Amount is the first field with something new to say.
    const Item refund{QStringLiteral("r"),
                      QStringLiteral("Refund Ana"),
                      QStringLiteral("ana@example.com"),
                      {Field{QStringLiteral("Email"), QStringLiteral("ana@example.com"), false, true},
                       Field{QStringLiteral("Amount"), QStringLiteral("$120"), false, true}},
                      Decision::pending};
    const Item invite{QStringLiteral("i"),
                      QStringLiteral("Invite Ben"),
                      QStringLiteral("ben@example.com"),
                      {Field{QStringLiteral("Email"), QStringLiteral("ben@example.com"), false, true}},
                      Decision::pending};
    make(request({refund, invite}));
    // Positions are compared below, so the card has to be shown and its pending layout events
    // handled before any coordinate means something.
    card->show();
    QCoreApplication::processEvents();
    const QList<QWidget *> rows = card->findChildren<QWidget *>(QStringLiteral("approvalItem"));
    ASSERT_EQ(rows.size(), 2);
    // Text can sit in a QLabel or in a LineLimitedText, and both are gathered so that a repeated
    // address is counted wherever it appears.
    const auto rowTexts = [](const QWidget *row) {
        QStringList texts = labelTexts(*row);
        for (const LineLimitedText *text : row->findChildren<LineLimitedText *>())
            texts << text->text();
        return texts;
    };
    // The amount with its label; the address that is the subtitle already is not shown again.
    EXPECT_TRUE(rowTexts(rows[0]).contains(QStringLiteral("Amount"))) << rowTexts(rows[0]).join(u'|').toStdString();
    EXPECT_TRUE(rowTexts(rows[0]).contains(QStringLiteral("$120")));
    EXPECT_EQ(rowTexts(rows[0]).count(QStringLiteral("ana@example.com")), 1);
    EXPECT_EQ(rowTexts(rows[1]).count(QStringLiteral("ben@example.com")), 1);

    const auto leftIn = [&](const QWidget *widget) { return widget->mapTo(rows[0], QPoint(0, 0)).x(); };
    const QWidget *title = rows[0]->findChild<QLabel *>(QStringLiteral("itemTitle"));
    const QWidget *preview = rows[0]->findChild<QWidget *>(QStringLiteral("itemPreview"));
    ASSERT_TRUE(title && preview);
    EXPECT_EQ(leftIn(preview), leftIn(title));

    click(card->rowButton(QStringLiteral("r"), QStringLiteral("open")));
    QCoreApplication::processEvents();
    // The row is looked up again after the click, so the check does not depend on the earlier row
    // widgets outliving the change.
    const QWidget *openRow = card->findChildren<QWidget *>(QStringLiteral("approvalItem")).first();
    const QWidget *openTitle = openRow->findChild<QLabel *>(QStringLiteral("itemTitle"));
    const QWidget *fieldLabel = openRow->findChild<QLabel *>(QStringLiteral("fieldLabel"));
    ASSERT_TRUE(openTitle && fieldLabel);
    EXPECT_EQ(fieldLabel->mapTo(openRow, QPoint(0, 0)).x(), openTitle->mapTo(openRow, QPoint(0, 0)).x());
}

TEST_F(ApprovalRequestCardTest, DiscardedFailedAndUnreadableLooks)
{
    make(request({item(QStringLiteral("a"), Decision::skipped)}, ProposalStatus::rejected));
    EXPECT_TRUE(card->skin()->isRejected());
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("DISCARDED"));
    EXPECT_EQ(labelTexts(*card, QStringLiteral("cardStatusRejected")), QStringList{QStringLiteral("Discarded")});
    const auto *title = card->findChild<QLabel *>(QStringLiteral("itemTitle"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->font().strikeOut());

    ApprovalRequestPayload failed = request({item(QStringLiteral("a"))}, ProposalStatus::failed);
    failed.errorMessage = QStringLiteral("The agent went away");
    // The same card goes from rejected to failed, which shows that the rejected skin is cleared by
    // a new payload and does not stick.
    publish(failed);
    EXPECT_FALSE(card->skin()->isRejected());
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("FAILED"));
    EXPECT_EQ(statusTexts(), QStringList{QStringLiteral("cardStatusFailed")});
    EXPECT_FALSE(card->confirmButton());

    // A number where the list of items belongs makes the payload unreadable. The card then drops
    // its eyebrow and offers no button, so nothing can be decided on data it could not read.
    card->setMessage(withRawPayload(card->message(), QByteArray("{\"items\": 3}")), {});
    EXPECT_FALSE(card->findChild<CardEyebrow *>());
    EXPECT_TRUE(card->findChildren<QAbstractButton *>().isEmpty());
}

} // namespace
