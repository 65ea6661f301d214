/*
 * Tests the approval card through what it draws and what it hands to a recorder of actions in
 * place of the view model. A test builds the card from a payload with make(), or with
 * makeScrolled() when row building, scrolling or focus matters, clicks or types, and then reads
 * the recorded calls and edits. Decisions come back to the card as a new payload, which the test
 * sends with publish() under the same message id. Rows are built lazily, so the later tests check
 * that counts, heights, focus order and handed-over edits hold for rows that are not widgets yet.
 */
#include "app/Main/Thread/Cards/ApprovalRequestCard.h"
#include "app/Main/Thread/Cards/CardStatusRows.h"
#include "tests/app/Main/Thread/MailCardFixture.h"

#include "ui/LazyColumn.h"
#include "ui/LineLimitedText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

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

// The status defaults to pending, in which the card still offers its buttons. The error message is
// not set here; the test of the failed look fills it in itself.
ApprovalRequestPayload request(QList<Item> items, ProposalStatus status = ProposalStatus::pending)
{
    return {QStringLiteral("Send invites"),
            QStringLiteral("Three people asked to join."),
            std::nullopt,
            std::move(items),
            status,
            std::nullopt};
}

// The number in an id is the item's index, which tests rely on to get from a row's name back to
// its item. Only i0 is approved, so a card of these items starts at one approved.
QList<Item> manyItems(int count)
{
    QList<Item> items;
    for (int i = 0; i < count; ++i)
        items.append(item(QStringLiteral("i%1").arg(i), i == 0 ? Decision::approved : Decision::pending));
    return items;
}

// The item rows that are widgets now.
qsizetype builtRows(const QWidget &card)
{
    return card.findChildren<QWidget *>(QStringLiteral("approvalItem")).size();
}

// The item row a widget of the card sits in; null outside every row.
QWidget *rowOf(QWidget *widget)
{
    while (widget && widget->objectName() != QStringLiteral("approvalItem"))
        widget = widget->parentWidget();
    return widget;
}

// A card over recorded actions; publish() hands it the message as the row would.
class ApprovalRequestCardTest : public ::testing::Test
{
protected:
    // The card is given a pointer to this, so it is declared first and destroyed last.
    RecordingCardActions actions;
    // Declared before the card so that the card goes first: it is the area's widget, owned here.
    std::unique_ptr<QScrollArea> area;
    // Deleting a child widget takes it out of its parent, so the area does not delete the card a
    // second time.
    std::unique_ptr<ApprovalRequestCard> card;

    // The card in a shown scroll area `height` high, as the thread shows it.
    ApprovalRequestCard &makeScrolled(const ApprovalRequestPayload &payload, int height = 400)
    {
        make(payload);
        area = std::make_unique<QScrollArea>();
        // The area counts as shown and is laid out without a window appearing on screen.
        area->setAttribute(Qt::WA_DontShowOnScreen);
        // Makes the area give the card the viewport's width, replacing the 560 that make() set;
        // row heights and wrapping follow from it.
        area->setWidgetResizable(true);
        area->resize(600, height);
        area->setWidget(card.get());
        area->show();
        // Focus changes and key events act as they would in a window in use only when the area is
        // the active window.
        QApplication::setActiveWindow(area.get());
        QCoreApplication::processEvents();
        return *card;
    }
    void scrollTo(int value)
    {
        area->verticalScrollBar()->setValue(value);
        QCoreApplication::processEvents();
    }
    // A row at the middle of the viewport (or just below, past the spacing between rows).
    QWidget *rowInView() const
    {
        // The middle can fall into the gap between two rows, so up to ten points, 2 pixels apart,
        // are tried downwards. childAt() gives the innermost widget, from which rowOf() climbs to
        // its row.
        const QPoint middle = area->viewport()->rect().center();
        for (int down = 0; down < 20; down += 2)
            if (QWidget *row = rowOf(card->childAt(card->mapFrom(area->viewport(), middle + QPoint(0, down)))))
                return row;
        return nullptr;
    }
    // The first line of the viewport where the item column shows and no built row is; -1 when none.
    int lineWithoutRow() const
    {
        const auto *column = card->findChild<QWidget *>(QStringLiteral("approvalItems"));
        // The viewport in the column's coordinates, cut to the column, so that the parts of the
        // card above and below the items do not count as missing rows.
        const QRect shown = QRect(column->mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size())
                                .intersected(column->rect());
        QList<QWidget *> rows
            = column->findChildren<QWidget *>(QStringLiteral("approvalItem"), Qt::FindDirectChildrenOnly);
        for (int y = shown.top(); y <= shown.bottom(); ++y) {
            // The 6 between rows belongs to the row above.
            const bool covered = std::any_of(rows.cbegin(), rows.cend(), [&](const QWidget *row) {
                return y >= row->geometry().top() && y <= row->geometry().bottom() + 6;
            });
            if (!covered)
                return y;
        }
        return -1;
    }
    // Read from the area, which remembers the child that last took focus; it needs makeScrolled()
    // to have run.
    QWidget *focused() const { return area->focusWidget(); }
    void press(Qt::Key key)
    {
        QTest::keyClick(focused(), key);
        QCoreApplication::processEvents();
    }

    // The recorder gets the message before the card is built on it, the same order publish() uses.
    // The id m1 is fixed and is the one a test puts into actions.running to mark this card as
    // busy.
    ApprovalRequestCard &make(const ApprovalRequestPayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("m1"), MessageKind::approvalRequest, payload);
        actions.put(message);
        card = std::make_unique<ApprovalRequestCard>(message, &actions);
        card->resize(560, card->sizeHint().height());
        return *card;
    }
    // Keeping the id m1 makes this an update of the message on the card, so state such as the open
    // item can carry over.
    void publish(const ApprovalRequestPayload &payload)
    {
        const ChatMessage message = cardMessage(QStringLiteral("m1"), MessageKind::approvalRequest, payload);
        actions.put(message);
        card->setMessage(message, {});
    }
    // Returns the object names of the status rows present, in the order of this list, not the
    // words they show. Comparing the whole list also proves that no other of these rows is there.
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

TEST_F(ApprovalRequestCardTest, NoItemsCanOnlyBeDiscarded)
{
    make(request({}));
    // Nothing to count: it says there is nothing, not a tally over items that are not there.
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("NO ITEMS"));
    EXPECT_FALSE(labelTexts(*card, QStringLiteral("approvalNoItems")).isEmpty());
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
    // A closed row has no editors, so the typed address must be kept outside the widget to be
    // handed over later.
    EXPECT_FALSE(card->fieldEditor(QStringLiteral("a"), QStringLiteral("Email")));
    auto *note = qobject_cast<QPlainTextEdit *>(card->fieldEditor(QStringLiteral("b"), QStringLiteral("Note")));
    ASSERT_TRUE(note);
    note->setPlainText(QStringLiteral("Welcome"));

    // Both items have edits by now. Each decision must carry the edits of its own item alone: a's
    // address with the first call, b's note with the second.
    click(card->rowButton(QStringLiteral("a"), QStringLiteral("approve")));
    click(card->rowButton(QStringLiteral("b"), QStringLiteral("skip")));
    ASSERT_EQ(actions.callsNamed(QStringLiteral("decide")).size(), 2);
    EXPECT_TRUE(actions.calls[0].flag);  // approved
    EXPECT_FALSE(actions.calls[1].flag); // skipped
    EXPECT_EQ(actions.approvalEdits[0].keys(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(actions.approvalEdits[0][QStringLiteral("a")][QStringLiteral("Email")], QStringLiteral("ana@new.org"));
    EXPECT_EQ(actions.approvalEdits[1].keys(), QStringList{QStringLiteral("b")});
    EXPECT_EQ(actions.approvalEdits[1][QStringLiteral("b")][QStringLiteral("Note")], QStringLiteral("Welcome"));
}

TEST_F(ApprovalRequestCardTest, CountsLabelsAndApproveAllFollowThePublishedDecisions)
{
    make(request({item(QStringLiteral("a")), item(QStringLiteral("b")), item(QStringLiteral("c"), Decision::skipped),
                  item(QStringLiteral("d"), Decision::approved)}));
    // The tally counts approved items over all four, skipped and pending ones included; the button
    // counts only the approved one.
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("1/4 APPROVED"));
    EXPECT_EQ(card->confirmButton()->text(), QStringLiteral("Approve 1"));
    click(card->approveAllButton());
    EXPECT_EQ(actions.callsNamed(QStringLiteral("approveAll")).size(), 1);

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
    // The message is marked as running first and the unchanged payload published after, so that
    // the card looks at the flag as it redraws.
    actions.running.insert(QStringLiteral("m1"));
    publish(request({item(QStringLiteral("a"), Decision::approved), item(QStringLiteral("b"))}));
    EXPECT_FALSE(card->confirmButton()->isEnabled());
    EXPECT_FALSE(card->approveAllButton()->isEnabled());
    EXPECT_FALSE(card->discardButton()->isEnabled());
    EXPECT_FALSE(card->rowButton(QStringLiteral("b"), QStringLiteral("approve"))->isEnabled());
    // Called directly, past the disabled buttons: both methods have to refuse by themselves while
    // the message runs.
    card->confirm();
    card->approveAll();
    EXPECT_TRUE(actions.calls.isEmpty());
}

TEST_F(ApprovalRequestCardTest, AnOpenItemStaysOpenAndReadOnlyOnceHandedOff)
{
    make(request({item(QStringLiteral("a"), Decision::approved), item(QStringLiteral("b"), Decision::approved),
                  item(QStringLiteral("c"), Decision::skipped), item(QStringLiteral("d"))}));
    click(card->rowButton(QStringLiteral("a"), QStringLiteral("open")));
    publish(request({item(QStringLiteral("a"), Decision::approved), item(QStringLiteral("b"), Decision::approved),
                     item(QStringLiteral("c"), Decision::skipped), item(QStringLiteral("d"), Decision::skipped)},
                    ProposalStatus::applied));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("HANDED OFF"));
    EXPECT_EQ(statusTexts(), QStringList{QStringLiteral("cardStatusApplied")});
    EXPECT_TRUE(labelTexts(*card, QStringLiteral("statusText")).contains(QStringLiteral("2 approved, 2 skipped")));
    EXPECT_FALSE(card->confirmButton());
    EXPECT_FALSE(card->findChild<CardFooterWell *>());
    EXPECT_FALSE(card->rowButton(QStringLiteral("a"), QStringLiteral("approve")));
    // The item opened before the hand-off is still open, but its Email is now a plain text value
    // instead of an editor.
    EXPECT_EQ(card->expandedItemId(), QStringLiteral("a"));
    EXPECT_FALSE(card->fieldEditor(QStringLiteral("a"), QStringLiteral("Email")));
    EXPECT_TRUE(labelTexts(*card, QStringLiteral("fieldValue")).contains(QStringLiteral("a@example.com")));
}

TEST_F(ApprovalRequestCardTest, AClosedRowNamesItsFieldOnceAndSharesTheTitlesLeftEdge)
{
    // Email repeats the subtitle here, so the closed row's preview should hold the amount alone.
    // The invite below has no other field, which leaves its preview nothing to add.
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
    card->show();
    QCoreApplication::processEvents();
    const QList<QWidget *> rows = card->findChildren<QWidget *>(QStringLiteral("approvalItem"));
    ASSERT_EQ(rows.size(), 2);
    // labelTexts() covers the labels; the texts drawn by LineLimitedText are gathered separately,
    // or a repeated address there would be missed.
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
    // Looked up again because opening an item can rebuild its row, which would leave the earlier
    // pointers dangling.
    const QWidget *openRow = card->findChildren<QWidget *>(QStringLiteral("approvalItem")).first();
    const QWidget *openTitle = openRow->findChild<QLabel *>(QStringLiteral("itemTitle"));
    const QWidget *fieldLabel = openRow->findChild<QLabel *>(QStringLiteral("fieldLabel"));
    ASSERT_TRUE(openTitle && fieldLabel);
    EXPECT_EQ(fieldLabel->mapTo(openRow, QPoint(0, 0)).x(), openTitle->mapTo(openRow, QPoint(0, 0)).x());
}

TEST_F(ApprovalRequestCardTest, AManyItemCardBuildsTheRowsInViewAndKeepsItsHeightAsTheyAreBuilt)
{
    makeScrolled(request(manyItems(2000)));
    EXPECT_LT(builtRows(*card), 100);
    // Taken while nearly all rows are unbuilt and only stood in for by an estimated height;
    // building rows must not change it, or the scroll position would no longer match the rows.
    const int height = card->height();
    QScrollBar *bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    for (const int value : {bar->maximum() / 2, bar->maximum() / 3, bar->maximum()}) {
        SCOPED_TRACE(value);
        scrollTo(value);
        EXPECT_TRUE(rowInView());
        EXPECT_EQ(lineWithoutRow(), -1);
        EXPECT_EQ(card->height(), height);
        EXPECT_LT(builtRows(*card), 200);
    }
}

// Items are read as their rows are built; what the card counts and hands over still covers them all.
TEST_F(ApprovalRequestCardTest, TheCountsAndTheApprovalCoverRowsNeverBuilt)
{
    // i0 comes approved from manyItems(), so together with the last item that makes 2 of 3000.
    QList<Item> items = manyItems(3000);
    items[2999].decision = Decision::approved;
    items[1500].decision = Decision::skipped;
    makeScrolled(request(items));
    ASSERT_LT(builtRows(*card), 100);
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("2/3000 APPROVED"));
    EXPECT_EQ(card->confirmButton()->text(), QStringLiteral("Approve 2"));

    // The last row (built for Backtab) is edited; the rest go as they are, for the view model to keep.
    click(card->rowButton(QStringLiteral("i2999"), QStringLiteral("open")));
    auto *email = card->findChild<QLineEdit *>(QStringLiteral("approvalField:i2999:Email"));
    ASSERT_TRUE(email);
    email->selectAll();
    QTest::keyClicks(email, QStringLiteral("last@new.org"));
    click(card->confirmButton());
    ASSERT_EQ(actions.callsNamed(QStringLiteral("submitApproval")).size(), 1);
    // One entry for 3000 items: those without typed text are left out of the edits.
    const ApprovalCardRules::Edits handed = actions.approvalEdits.last();
    EXPECT_EQ(handed.keys(), QList<QString>{QStringLiteral("i2999")});
    EXPECT_LT(builtRows(*card), 100);

    items[1500].decision = Decision::approved;
    publish(request(items));
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("3/3000 APPROVED"));
}

TEST_F(ApprovalRequestCardTest, ADecisionRedrawsTheCardAtTheHeightItHad)
{
    // Every seventh title wraps: rows measured before the redraw are not all of one height.
    QList<Item> items = manyItems(600);
    for (int i = 0; i < items.size(); i += 7)
        items[i].title
            = QStringLiteral("Invite a guest whose title runs long enough to wrap onto a second line ").repeated(2);
    makeScrolled(request(items));
    // Rows seen once and then left stay measured across the redraw, as the rows in view do.
    scrollTo(area->verticalScrollBar()->maximum() / 2);
    scrollTo(area->verticalScrollBar()->maximum() / 3);
    QWidget *row = rowInView();
    ASSERT_TRUE(row);
    const QString shownName = row->findChild<QAbstractButton *>()->objectName();
    // Everything from the third part of the name on is the id: approvalRow:open:i137 gives i137,
    // and mid(1) below turns that into index 137.
    const QString id = shownName.section(u':', 2);
    const int height = card->heightForWidth(card->width());
    const int value = area->verticalScrollBar()->value();

    items[id.mid(1).toInt()].decision = Decision::skipped;
    publish(request(items));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(card->heightForWidth(card->width()), height);
    // The same scroll value shows the same row only if the rows above kept their measured heights;
    // falling back to an estimate would shift them.
    scrollTo(value);
    row = rowInView();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QAbstractButton *>()->objectName(), shownName);
    EXPECT_EQ(lineWithoutRow(), -1);
}

TEST_F(ApprovalRequestCardTest, WhatIsTypedInARowBuiltLateIsHandedOverWithTheApproval)
{
    makeScrolled(request(manyItems(300)));
    scrollTo(area->verticalScrollBar()->maximum() * 4 / 5);
    QWidget *row = rowInView();
    ASSERT_TRUE(row);
    const auto *open = row->findChild<QAbstractButton *>();
    ASSERT_TRUE(open);
    const QString id = open->objectName().section(u':', 2);
    // Makes sure the row is not one of those built at the start.
    ASSERT_GT(id.mid(1).toInt(), 100) << id.toStdString();
    click(const_cast<QAbstractButton *>(open));
    QCoreApplication::processEvents();

    // The open row comes back where it was, built, with its editor.
    auto *email = card->findChild<QLineEdit *>(QStringLiteral("approvalField:%1:Email").arg(id));
    ASSERT_TRUE(email);
    email->selectAll();
    QTest::keyClicks(email, QStringLiteral("late@new.org"));
    click(card->findChild<QAbstractButton *>(QStringLiteral("approvalRow:approve:%1").arg(id)));
    ASSERT_FALSE(actions.approvalEdits.isEmpty());
    EXPECT_EQ(actions.approvalEdits.last()[id][QStringLiteral("Email")], QStringLiteral("late@new.org"));
    // Nothing was published after the row's approval, so the typed address is still held by the
    // card and goes out again with the whole approval.
    click(card->confirmButton());
    ASSERT_EQ(actions.callsNamed(QStringLiteral("submitApproval")).size(), 1);
    EXPECT_EQ(actions.approvalEdits.last()[id][QStringLiteral("Email")], QStringLiteral("late@new.org"));
}

TEST_F(ApprovalRequestCardTest, TabAndBacktabWalkEveryRowInOrderAndBringItIntoView)
{
    const int count = 200;
    makeScrolled(request(manyItems(count)));
    ASSERT_LT(builtRows(*card), 60);
    // A partly visible widget counts as in view, since the rectangles need only intersect.
    const auto inView = [&] {
        const QRect shown = area->viewport()->rect();
        return shown.intersects(QRect(focused()->mapTo(area->viewport(), QPoint(0, 0)), focused()->size()));
    };

    // Focus left at the end of the rows built first, the view scrolled far from it: Tab goes on to
    // the next row, which nothing had built.
    scrollTo(area->verticalScrollBar()->maximum() / 2);
    const auto *column = card->findChild<LazyColumn *>();
    ASSERT_TRUE(column);
    qsizetype firstUnbuilt = 0;
    // rowAt() gives null for a row that is not built, so this stops at the first gap counted from
    // the top, whatever is built around the middle.
    while (column->rowAt(firstUnbuilt))
        ++firstUnbuilt;
    ASSERT_GT(firstUnbuilt, 0);
    // Skip is the last of a row's three buttons, so Tab from it has to enter the next row at open.
    card->findChild<QWidget *>(QStringLiteral("approvalRow:skip:i%1").arg(firstUnbuilt - 1))->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(focused()->objectName(), QStringLiteral("approvalRow:open:i%1").arg(firstUnbuilt));
    EXPECT_TRUE(inView());

    card->rowButton(QStringLiteral("i0"), QStringLiteral("open"))->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(focused()->objectName(), QStringLiteral("approvalRow:open:i0"));
    // Sixty rows are more than were built at the start, so the walk must cross into rows made on
    // the way.
    for (int i = 0; i < 60; ++i) {
        for (const char *which : {"open", "approve", "skip"}) {
            // The open button of i0 has focus already, so the first Tab leads to its approve
            // button.
            if (i == 0 && QLatin1String(which) == QLatin1String("open"))
                continue;
            press(Qt::Key_Tab);
            const QString expected = QStringLiteral("approvalRow:%1:i%2").arg(QLatin1String(which)).arg(i);
            ASSERT_EQ(focused()->objectName(), expected);
            ASSERT_TRUE(inView()) << expected.toStdString();
        }
    }

    // Confirm follows the last row in the tab order, so Backtab enters the list from its end. The
    // walk then covers i199 down to i161, each row's buttons in reverse.
    card->confirmButton()->setFocus(Qt::TabFocusReason);
    for (int i = count - 1; i > count - 40; --i) {
        for (const char *which : {"skip", "approve", "open"}) {
            press(Qt::Key_Backtab);
            const QString expected = QStringLiteral("approvalRow:%1:i%2").arg(QLatin1String(which)).arg(i);
            ASSERT_EQ(focused()->objectName(), expected);
            ASSERT_TRUE(inView()) << expected.toStdString();
        }
    }

    // Built at last, every row has the height that stood in for it.
    const int estimated = card->height();
    // Asking for a row's button builds the row if needed, so this loop turns all 200 into widgets.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(card->rowButton(QStringLiteral("i%1").arg(i), QStringLiteral("open")));
    QCoreApplication::processEvents();
    EXPECT_EQ(builtRows(*card), count);
    // No title here is made long enough to wrap, unlike in the redraw test, so the comparison can
    // be exact.
    EXPECT_EQ(card->height(), estimated);
}

// An item only its row reads may be one the stored payload's reader refuses: a press then would change
// nothing stored, so the card says the items could not be read instead of taking the press.
TEST_F(ApprovalRequestCardTest, APressOnABatchWithAnItemThatCannotBeReadSaysSoAndHandsNothingOver)
{
    // One approved item and one pending, so that both confirm and approve-all are on offer at the
    // start.
    make(request({item(QStringLiteral("a"), Decision::approved), item(QStringLiteral("b"))}));
    QByteArray broken = card->message().payload.value();
    // The second item's field loses its value: the outline still finds the item, the decoder refuses it.
    const qsizetype at = broken.lastIndexOf(R"("value":)");
    ASSERT_GT(at, 0);
    broken.replace(at, 8, R"("worth":)");
    ASSERT_FALSE(ProposalPayloadKinds::decodeAs<ApprovalRequestPayload>(broken));
    card->setMessage(withRawPayload(card->message(), broken), {});
    for (const char *press : {"approveAll", "confirm"}) {
        // Looked up anew for each press, because the first one can redraw the card and take
        // buttons away. The cast gives both branches one type.
        QAbstractButton *button = qstrcmp(press, "approveAll") == 0
            ? static_cast<QAbstractButton *>(card->approveAllButton())
            : card->confirmButton();
        if (!button)
            continue;
        click(button);
    }
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("approveAll")).isEmpty());
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("submitApproval")).isEmpty());
    const QWidget *said = card->findChild<QWidget *>(QStringLiteral("cardStatusFailed"));
    ASSERT_TRUE(said);
    // value(0) gives an empty string when there is no such label, so the check fails instead of
    // reading past the list.
    EXPECT_TRUE(labelTexts(*said, QStringLiteral("statusText")).value(0).contains(QStringLiteral("couldn't be read")));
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
    // The card was drawn as discarded before, so this also checks that the rejected look is taken
    // back.
    publish(failed);
    EXPECT_FALSE(card->skin()->isRejected());
    EXPECT_EQ(eyebrowStatus(*card), QStringLiteral("FAILED"));
    EXPECT_EQ(statusTexts(), QStringList{QStringLiteral("cardStatusFailed")});
    EXPECT_FALSE(card->confirmButton());

    // Here items is a number instead of a list, so there are no items to outline: the card drops
    // its eyebrow and all its buttons.
    card->setMessage(withRawPayload(card->message(), QByteArray("{\"items\": 3}")), {});
    EXPECT_FALSE(card->findChild<CardEyebrow *>());
    EXPECT_TRUE(card->findChildren<QAbstractButton *>().isEmpty());
}

} // namespace
