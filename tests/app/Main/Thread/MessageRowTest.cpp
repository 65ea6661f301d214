/*
 * Exercises a thread's message row from three sides: the rules that decide its texts, previews and
 * buttons; the built widget with its action strip, menu, focus and hover; and the table that maps
 * a message kind to its body view. Many widget tests use builtRow, which makes a row without a
 * window, while those about focus and visibility put the row in a shown window. Changes after
 * construction go in through setState, which may replace child widgets, so the tests look the
 * children up again afterwards.
 */
#include "app/Main/Thread/MessageRow.h"
#include "app/Main/Design/AvatarView.h"
#include "app/Main/Design/CardFrame.h"
#include "app/Main/Thread/MessageBodyDispatch.h"
#include "app/Main/Thread/MessageCard.h"
#include "app/Main/Thread/MessageRowRules.h"
#include "tests/app/Main/Thread/ReadableCardMessages.h"
#include "tests/app/Main/Thread/ThreadPaneFixture.h"
#include "tests/support/AccessiblePress.h"
#include "tests/support/CutTexts.h"
#include "ui/DesignTokens.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Works on its own copy, so one base message can serve many cases unchanged. Leaving out the
// payload clears whatever payload the message had.
ChatMessage withKind(ChatMessage message, MessageKind kind, std::optional<QByteArray> payload = std::nullopt)
{
    message.kind = kind;
    message.payload = std::move(payload);
    return message;
}

// The row has no parent and is not shown here: the returned pointer owns it, and its children can
// be read or clicked without a window. A test that needs focus or real visibility has to place a
// row in a window itself.
std::unique_ptr<MessageRow> builtRow(const ChatMessage &message, ChatSession thread = paneThread(QStringLiteral("t")),
                                     bool queued = false)
{
    MessageRowState state;
    state.message = message;
    state.thread = std::move(thread);
    state.queued = queued;
    return std::make_unique<MessageRow>(state, MessageRowServices{}, 700);
}

TEST(MessageRowRules, CanCopyTable)
{
    const ChatMessage text
        = paneMessage(QStringLiteral("m"), QStringLiteral("t"), 0, MessageRole::assistant, QStringLiteral("Hi there"));
    struct Row
    {
        const char *name;
        ChatMessage message;
        bool copy;
    };
    // Each variant starts from the copyable reply and spoils one thing, except the resume line,
    // which needs both the user role and the approval wording to count as one.
    ChatMessage sending = text;
    sending.status = MessageStatus::sending;
    ChatMessage blank = text;
    blank.body = QStringLiteral(" \n ");
    ChatMessage resume = text;
    resume.role = MessageRole::user;
    resume.body = QStringLiteral("You approved the email to Ana.");
    const Row rows[] = {
        {"plain reply", text, true},
        {"text kind", withKind(text, MessageKind::text), true},
        {"card kind", withKind(text, MessageKind::emailProposal), false},
        {"delegation", withKind(text, MessageKind::delegationLink), true},
        {"streaming reply", sending, false},
        {"blank body", blank, false},
        {"resume line", resume, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(MessageRowRules::canCopy(row.message), row.copy) << row.name;
}

TEST(MessageRowRules, HeaderTexts)
{
    ChatSession noName = paneThread(QStringLiteral("t"));
    ChatSession named = noName;
    named.recipientName = QStringLiteral("Ana Ruiz");
    const ChatMessage external = paneMessage(QStringLiteral("e"), QStringLiteral("t"), 0, MessageRole::external);
    // Without a recipient name on the thread, an external sender falls back to "Reply". The
    // person's own message ignores the recipient name, as the last check shows on the named
    // thread.
    EXPECT_EQ(MessageRowRules::senderName(external, noName), QStringLiteral("Reply"));
    EXPECT_EQ(MessageRowRules::senderName(external, named), QStringLiteral("Ana Ruiz"));
    EXPECT_EQ(MessageRowRules::senderName(paneMessage(QStringLiteral("u"), QStringLiteral("t"), 0), named),
              QStringLiteral("You"));

    ChatMessage cron = paneMessage(QStringLiteral("c"), QStringLiteral("t"), 0, MessageRole::assistant);
    EXPECT_EQ(MessageRowRules::cronChipLabel(cron), std::nullopt);
    cron.source = QStringLiteral("cron");
    EXPECT_EQ(MessageRowRules::cronChipLabel(cron), QStringLiteral("scheduled"));
    // An empty job name gives the bare word, with no separator dangling in front of it.
    cron.cronJobName = QString();
    EXPECT_EQ(MessageRowRules::cronChipLabel(cron), QStringLiteral("scheduled"));
    cron.cronJobName = QStringLiteral("Morning digest");
    EXPECT_EQ(MessageRowRules::cronChipLabel(cron), QStringLiteral("Morning digest · scheduled"));
}

TEST(MessageRowRules, TheNewestMessageOfACancelledTurnCarriesTheNote)
{
    const QDateTime cancelled(QDate(2026, 1, 5), QTime(13, 0), Qt::UTC);
    // All messages made here share one cancellation time, so within a list just the id, the minute
    // and the thread can decide which one carries the note.
    auto message = [&](const char *id, int minute, const char *thread = "t") {
        ChatMessage m = paneMessage(QString::fromLatin1(id), QString::fromLatin1(thread), minute);
        m.cancelledAt = cancelled;
        return m;
    };
    // z is the latest of all at minute 9 but belongs to another thread, so c at minute 3 is the
    // newest of its turn and a and b stay without the note.
    const QList<ChatMessage> turn{message("a", 1), message("b", 2), message("c", 3), message("z", 9, "other")};
    EXPECT_FALSE(MessageRowRules::showsCancelledNote(turn[0], turn));
    EXPECT_FALSE(MessageRowRules::showsCancelledNote(turn[1], turn));
    EXPECT_TRUE(MessageRowRules::showsCancelledNote(turn[2], turn)) << "another thread's message does not count";

    const QList<ChatMessage> tie{message("a", 5), message("b", 5)};
    EXPECT_TRUE(MessageRowRules::showsCancelledNote(tie[1], tie)) << "equal times: the greatest id";
    EXPECT_TRUE(MessageRowRules::showsCancelledNote(tie[0], {tie[0]})) << "alone in its turn";
    // This message is given no cancellation time, so it gets no note whatever the list holds.
    EXPECT_FALSE(MessageRowRules::showsCancelledNote(paneMessage(QStringLiteral("x"), QStringLiteral("t"), 0), turn));
}

// A reply that failed says so and offers the way on: "Ask again" sends the question before it.
TEST(MessageRow, AFailedReplySaysWhyAndAsksAgain)
{
    const ChatMessage failed = paneMessage(QStringLiteral("r"), QStringLiteral("t"), 3, MessageRole::assistant,
                                           QString(), MessageStatus::failed);
    auto row = builtRow(failed);
    const auto *bubble = row->findChild<QWidget *>(QStringLiteral("errorBubble"));
    ASSERT_TRUE(bubble);
    auto *again = row->findChild<QAbstractButton *>(QStringLiteral("askAgainButton"));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isEnabled());
    // The spy must be connected before the click, since it records just the signals sent after it
    // was made.
    QSignalSpy asks(row.get(), &MessageRow::askAgainRequested);
    again->click();
    ASSERT_EQ(asks.count(), 1);
    // The signal carries the failed reply itself, not the question. The question is found from the
    // reply's id, as the checks below do with questionBefore.
    EXPECT_EQ(asks.first().first().value<ChatMessage>().id, QStringLiteral("r"));

    // Going back from r, q2 is blank and a1 is the assistant's, so the search ends at q1 and
    // returns "First".
    const QList<ChatMessage> thread{
        paneMessage(QStringLiteral("q1"), QStringLiteral("t"), 0, MessageRole::user, QStringLiteral("First")),
        paneMessage(QStringLiteral("a1"), QStringLiteral("t"), 1, MessageRole::assistant, QStringLiteral("Answer")),
        paneMessage(QStringLiteral("q2"), QStringLiteral("t"), 2, MessageRole::user, QStringLiteral("  ")), failed};
    EXPECT_EQ(MessageRowRules::questionBefore(thread, QStringLiteral("r")), QStringLiteral("First"))
        << "a blank message is no question";
    // With nothing before the message, or with an id that is not in the thread, the result is no
    // value at all, which a caller can tell from an empty question.
    EXPECT_EQ(MessageRowRules::questionBefore(thread, QStringLiteral("q1")), std::nullopt);
    EXPECT_EQ(MessageRowRules::questionBefore(thread, QStringLiteral("gone")), std::nullopt);
}

TEST(MessageRowRules, LinkPreviewsForWebLinksOutsideGoogleSignIn)
{
    // Of these seven links, mailto and ftp drop out by scheme and docs.google.com by host. Four
    // remain, and the result holds the first three in their given order, so four.example is left
    // off. The upper-case HTTP link passes as well, since QUrl stores a scheme in lower case.
    const QList<QUrl> links{
        QUrl(QStringLiteral("mailto:a@b.c")),         QUrl(QStringLiteral("https://docs.google.com/d/1")),
        QUrl(QStringLiteral("https://one.example")),  QUrl(QStringLiteral("HTTP://two.example")),
        QUrl(QStringLiteral("ftp://files.example")),  QUrl(QStringLiteral("https://three.example")),
        QUrl(QStringLiteral("https://four.example")),
    };
    EXPECT_EQ(MessageRowRules::previewUrls(links),
              (QList<QUrl>{QUrl(QStringLiteral("https://one.example")), QUrl(QStringLiteral("HTTP://two.example")),
                           QUrl(QStringLiteral("https://three.example"))}));
}

TEST(MessageRow, ActionStripFollowsCopyAndDelete)
{
    const ChatMessage reply
        = paneMessage(QStringLiteral("m"), QStringLiteral("t"), 0, MessageRole::assistant, QStringLiteral("Hello"));
    auto card = builtRow(withKind(reply, MessageKind::emailProposal));
    EXPECT_EQ(card->actionStrip(), nullptr) << "a proposal card is neither copyable nor deletable";

    ChatMessage blank = reply;
    blank.body = QStringLiteral("  \n");
    // A blank body rules out copying but not deleting. The strip is therefore still made, without
    // a copy button and with a menu whose single entry deletes the message.
    auto blankRow = builtRow(blank);
    ASSERT_TRUE(blankRow->actionStrip());
    EXPECT_EQ(blankRow->copyButton(), nullptr);
    ASSERT_TRUE(blankRow->messageMenu());
    EXPECT_EQ(blankRow->messageMenu()->actions().size(), 1);
    EXPECT_EQ(blankRow->messageMenu()->actions().first()->text(), QStringLiteral("Delete message"));
    EXPECT_FALSE(blankRow->messageMenu()->actions().first()->icon().isNull());
    // The row's context menu list and the strip's menu are separate: this one offers nothing here
    // although the strip's menu can delete.
    EXPECT_TRUE(blankRow->contextMenuItems().isEmpty());

    ChatMessage streaming = reply;
    streaming.status = MessageStatus::sending;
    auto live = builtRow(streaming);
    EXPECT_FALSE(live->canCopy());
    EXPECT_EQ(live->actionStrip(), nullptr) << "a streaming reply can be neither copied nor deleted";

    auto plain = builtRow(reply);
    ASSERT_TRUE(plain->copyButton());
    EXPECT_EQ(plain->menuButton()->accessibleName(), QStringLiteral("Message actions"));
    EXPECT_TRUE(test::accessiblePressOpensMenu(*plain->menuButton())) << "a screen reader's press opens it";
    EXPECT_EQ(plain->contextMenuItems(), QStringList{QStringLiteral("Copy message")});
    // Copying has two effects to check: the text lands on the application's clipboard, and the
    // button's accessible name changes to "Copied", so the outcome is also told without sight of
    // the badge.
    plain->copyMessage();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Hello"));
    EXPECT_EQ(plain->copyButton()->accessibleName(), QStringLiteral("Copied"));
}

// Every row has a "Message actions": each says whose message it is and how it starts.
TEST(MessageRow, EachMessagesActionsSayWhichMessageTheyActOn)
{
    // The expected text names the owner first and then gives the start of the message with its
    // markdown removed, the heading and the paragraph being joined by a full stop. The long reply
    // is cut after the whole word "with" and ends in an ellipsis, while the short message is given
    // in full and closed with a full stop.
    const struct
    {
        const char *name;
        ChatMessage message;
        QString said;
    } rows[] = {
        {"a reply, cut at a word",
         paneMessage(
             QStringLiteral("a"), QStringLiteral("t"), 0, MessageRole::assistant,
             QStringLiteral("## Plan\n\nThe **quarterly** numbers are in the shared folder, with the notes from "
                            "Tuesday's review attached")),
         QStringLiteral("Ondi's message, Plan. The quarterly numbers are in the shared folder, with\u2026")},
        {"the person's own",
         paneMessage(QStringLiteral("u"), QStringLiteral("t"), 1, MessageRole::user, QStringLiteral("Hello Ondi")),
         QStringLiteral("Your message, Hello Ondi.")},
    };
    for (const auto &row : rows) {
        auto built = builtRow(row.message);
        ASSERT_TRUE(built->menuButton()) << row.name;
        // The description is read through the accessibility interface, the route a screen reader
        // takes, so the test covers what is really announced and not just a property set on the
        // button.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(built->menuButton())->text(QAccessible::Description), row.said)
            << row.name;
    }
}

// An assistant's row in an active window below a field that has the focus, so Tab goes to the row.
struct RowAfterAField
{
    RowAfterAField()
    {
        auto *layout = new QVBoxLayout(&window);
        // The field is created before the row because Qt's default tab order follows the order of
        // creation. Made the other way round, Tab from the field would not go forward into the
        // row.
        before = new QLineEdit(&window);
        layout->addWidget(before);
        state.message
            = paneMessage(QStringLiteral("m"), QStringLiteral("t"), 0, MessageRole::assistant, QStringLiteral("Hello"));
        state.thread = paneThread(QStringLiteral("t"));
        row = new MessageRow(state, MessageRowServices{}, 700, &window);
        layout->addWidget(row);
        window.show();
        // A widget receives keyboard focus only while its window is active, so the window is shown
        // and activated before the field asks for the focus.
        QApplication::setActiveWindow(&window);
        before->setFocus();
    }
    // Parent of both the field and the row, which it deletes when the fixture goes. The bare
    // pointers below are valid just as long as the fixture lives.
    QWidget window;
    QLineEdit *before = nullptr;
    // The state the row was built from, kept so that a test can copy it, change one value and hand
    // it back through setState.
    MessageRowState state;
    MessageRow *row = nullptr;
};

TEST(MessageRow, KeyboardFocusOnTheMenuRevealsTheStripAsHoverDoes)
{
    RowAfterAField shown;
    QLineEdit *before = shown.before;
    MessageRow *row = shown.row;
    // The strip is fetched again at each call, so the answer is about the strip the row has at
    // that moment. With this attribute set, Qt passes mouse events through the strip to whatever
    // lies beneath it.
    const auto takesClicks = [&] { return !row->actionStrip()->testAttribute(Qt::WA_TransparentForMouseEvents); };

    EXPECT_FALSE(row->actionsRevealed());
    EXPECT_FALSE(row->copyBadgeShown());
    EXPECT_FALSE(takesClicks()) << "unseen controls take no click";
    EXPECT_FALSE(row->copyButton()->isEnabled()) << "an unseen button the keyboard skips is unavailable";

    // Qt's Tab handling skips disabled widgets. The copy button is disabled while the strip is
    // unrevealed, so the focus lands on the menu button, which in turn reveals the strip.
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), row->menuButton()) << "Tab reaches the unseen menu, past the copy button";
    EXPECT_TRUE(row->actionsRevealed());
    EXPECT_TRUE(row->copyBadgeShown());
    EXPECT_TRUE(takesClicks());

    // Moving the focus back out must undo the reveal, as no pointer is over the row to keep it
    // open.
    before->setFocus();
    EXPECT_FALSE(row->actionsRevealed());
    EXPECT_FALSE(takesClicks());

    // Enter and leave events are sent straight to the row, so the result does not hang on where
    // the real pointer happens to be.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(row, &enter);
    EXPECT_TRUE(row->actionsRevealed());
    EXPECT_TRUE(takesClicks());
    EXPECT_TRUE(row->copyButton()->isEnabled());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    EXPECT_FALSE(row->actionsRevealed());
    EXPECT_FALSE(row->copyButton()->isEnabled());

    // Called with neither hover nor focus on the row. The badge and the revealed strip are
    // separate states: copying turns on the first and must leave the second off, or hidden buttons
    // would start to catch clicks.
    row->copyMessage();
    EXPECT_TRUE(row->copyBadgeShown()) << "the badge outlasts the pointer";
    EXPECT_FALSE(row->actionsRevealed());
    EXPECT_FALSE(takesClicks()) << "the lingering badge takes no click";
}

// A header change rebuilds the row while the keyboard is on its "…" button: the button's losing
// focus must not reach a strip already gone.
TEST(MessageRow, AHeaderChangeRebuildsTheRowWhileItsMenuHasTheFocus)
{
    RowAfterAField shown;
    QLineEdit *before = shown.before;
    MessageRow *row = shown.row;
    MessageRowState state = shown.state;
    // The focus has to be on the menu button before the state changes, as the case under test is
    // that button losing its focus during the rebuild.
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), row->menuButton());

    // A creation time one minute later is enough to change the header. The buttons are asked for
    // again after setState, because pointers taken before it may refer to widgets that no longer
    // exist.
    state.message.createdAt = state.message.createdAt.addSecs(60);
    row->setState(state);
    ASSERT_NE(row->menuButton(), nullptr);
    EXPECT_FALSE(row->actionsRevealed()) << "the new strip starts unrevealed";
    EXPECT_EQ(row->copyButton()->accessibleName(), QStringLiteral("Copy message"));
}

// The strip stands in no layout: one made after the row showed must show too, or neither the pointer
// nor Tab finds its buttons.
TEST(MessageRow, AStripMadeWhileTheRowShowsIsShown)
{
    // One way for a strip to come into being while the row is on screen: the status the row starts
    // with, and the change then applied to its message.
    struct Case
    {
        const char *what;
        MessageStatus from;
        std::function<void(ChatMessage &)> change;
    };
    // The two cases reach the new strip differently. A sending reply has no strip, so finishing it
    // makes the first one, while a sent reply already has a strip that the header change replaces.
    const Case cases[] = {
        {"a reply that finished", MessageStatus::sending,
         [](ChatMessage &message) { message.status = MessageStatus::sent; }},
        {"a header that changed", MessageStatus::sent,
         [](ChatMessage &message) { message.createdAt = message.createdAt.addSecs(60); }},
    };
    for (const Case &c : cases) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        MessageRowState state;
        state.message = paneMessage(QStringLiteral("m"), QStringLiteral("t"), 0, MessageRole::assistant,
                                    QStringLiteral("Hello"), c.from);
        state.thread = paneThread(QStringLiteral("t"));
        auto *row = new MessageRow(state, MessageRowServices{}, 700, &window);
        layout->addWidget(row);
        // Showing must come before the change. Qt shows the children that exist when their window
        // is shown, but a child added later stays hidden until it is shown itself, and that is the
        // step this test guards.
        window.show();
        c.change(state.message);
        row->setState(state);
        ASSERT_TRUE(row->menuButton()) << c.what;
        // In Qt a widget counts as visible only if its parents are shown too, so this check takes
        // in the strip as well as the button.
        EXPECT_TRUE(row->menuButton()->isVisible()) << c.what;
        EXPECT_TRUE(row->copyButton()->isVisible()) << c.what;
    }
}

TEST(MessageRow, AvatarsAndNotes)
{
    auto external = builtRow(paneMessage(QStringLiteral("e"), QStringLiteral("t"), 0, MessageRole::external));
    EXPECT_TRUE(external->findChild<AvatarView *>());
    // Every sender's words start on one line down the thread, whatever their avatar.
    for (const MessageRole role : {MessageRole::user, MessageRole::assistant}) {
        auto other = builtRow(paneMessage(QStringLiteral("o"), QStringLiteral("t"), 0, role));
        for (auto *each : {external.get(), other.get()}) {
            // These rows are never shown, so nothing lays them out by itself. The size is set and
            // the layout run by hand, or the column positions compared below would not be the
            // final ones.
            each->resize(700, each->heightForWidth(700));
            each->layout()->activate();
        }
        EXPECT_EQ(external->findChild<QWidget *>(QStringLiteral("messageColumn"))->x(),
                  other->findChild<QWidget *>(QStringLiteral("messageColumn"))->x())
            << int(role);
    }

    ChatMessage queued = paneMessage(QStringLiteral("q"), QStringLiteral("t"), 0);
    // The message has no role given and so is the person's own, the kind of message that can stand
    // in the queue. The assistant message further down gets the same queued flag and must not show
    // the remove button.
    auto row = builtRow(queued, paneThread(QStringLiteral("t")), true);
    auto *remove = row->findChild<QToolButton *>(QStringLiteral("removeQueued"));
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->accessibleName(), QStringLiteral("Remove queued message"));
    EXPECT_EQ(remove->palette().color(QPalette::ButtonText), AppColor::muted2());
    QSignalSpy removed(row.get(), &MessageRow::removeQueuedRequested);
    remove->click();
    EXPECT_EQ(removed.count(), 1);
    // The dimming is done with a graphics effect on the body's holder, so the presence of an
    // effect is what tells a queued row from an ordinary one.
    EXPECT_TRUE(row->findChild<QWidget *>(QStringLiteral("messageBodyHolder"))->graphicsEffect()) << "dimmed";

    // An assistant message is never shown as queued.
    ChatMessage assistant = paneMessage(QStringLiteral("a"), QStringLiteral("t"), 0, MessageRole::assistant);
    auto notQueued = builtRow(assistant, paneThread(QStringLiteral("t")), true);
    EXPECT_FALSE(notQueued->findChild<QToolButton *>(QStringLiteral("removeQueued")));
}

TEST(MessageBodyDispatch, EveryKindHasAnEntryAndCardsGetAPlaceholder)
{
    const auto &table = MessageBodyDispatch::factories();
    // A null entry would leave a kind without a function to build its body, so the whole table is
    // checked before rows are built from it.
    EXPECT_TRUE(std::all_of(table.cbegin(), table.cend(), [](auto factory) { return factory != nullptr; }));

    const ChatMessage base
        = paneMessage(QStringLiteral("m"), QStringLiteral("t"), 0, MessageRole::assistant, QStringLiteral("Body"));
    // The kinds whose own card is built: their body takes changed messages in place.
    const QSet<MessageKind> cards{MessageKind::draft,
                                  MessageKind::sent,
                                  MessageKind::externalReply,
                                  MessageKind::emailProposal,
                                  MessageKind::slackProposal,
                                  MessageKind::gmailModifyProposal,
                                  MessageKind::replyTargetPicker,
                                  MessageKind::approvalRequest,
                                  MessageKind::browserHandoffProposal,
                                  MessageKind::vaultRequestProposal,
                                  MessageKind::browserApprovalProposal,
                                  MessageKind::driveProposal,
                                  MessageKind::linearIssueProposal,
                                  MessageKind::saveSkillProposal,
                                  MessageKind::connectIntegration,
                                  MessageKind::integrationWrite,
                                  MessageKind::contextGather};
    // The calendar, reminder, scheduled-job, task and delegation cards are built (ScheduleCardsTest).
    const QList<MessageKind> built
        = {MessageKind::calendarProposal, MessageKind::calendarEventsView, MessageKind::reminderProposal,
           MessageKind::cronProposal,     MessageKind::personalTask,       MessageKind::taskResult,
           MessageKind::delegationLink};
    // Each kind falls into one of three groups. Text, catch-up drafts and those in built are
    // skipped here, those in cards must give a MessageCard of the same kind, and whatever is left
    // must draw the placeholder. A kind that gains its own card has to be added to one of the
    // sets, or the placeholder checks at the end of the loop will fail for it.
    for (MessageKind kind : allCases<MessageKind>()) {
        if (kind == MessageKind::text || kind == MessageKind::catchupDraft || built.contains(kind))
            continue;
        if (cards.contains(kind)) {
            ChatMessage message = withKind(base, kind, QByteArray(R"({"status":"pending"})"));
            // A payload with nothing but a status is not enough for some kinds to decode. Those
            // get a sample message that can be read, and if there is no sample the bare message is
            // kept.
            if (!ProposalPayloadKinds::decode(message))
                message = readableCardMessage(kind).value_or(message);
            auto row = builtRow(message);
            // The cast gives null when the body is some other widget, so the assertion below
            // covers both a missing body and one of the wrong type.
            auto *card = qobject_cast<MessageCard *>(row->bodyContent());
            ASSERT_TRUE(card) << qPrintable(rawValue(kind));
            EXPECT_EQ(card->kind(), kind);
            EXPECT_FALSE(row->findChild<QWidget *>(QStringLiteral("placeholderCard"))) << qPrintable(rawValue(kind));
            continue;
        }
        auto row = builtRow(withKind(base, kind, QByteArray(R"({"status":"pending"})")));
        auto *eyebrow = row->findChild<CardEyebrow *>();
        ASSERT_TRUE(eyebrow) << qPrintable(rawValue(kind));
        // The placeholder's heading is the kind's raw value in capitals, so the check also proves
        // which kind was drawn.
        EXPECT_EQ(eyebrow->labelView()->text(), rawValue(kind).toUpper());
    }
    // Without a payload the text is a fixed phrase; with one, the status inside the JSON is given
    // as it stands.
    EXPECT_EQ(MessageBodyDispatch::payloadStatusText(withKind(base, MessageKind::emailProposal)),
              QStringLiteral("no payload"));
    EXPECT_EQ(MessageBodyDispatch::payloadStatusText(
                  withKind(base, MessageKind::cronProposal, QByteArray(R"({"status":"rejected"})"))),
              QStringLiteral("rejected"));
}

// A kind's view is set by hand in the table: one left out, or given a view while still listed as
// drawn by the placeholder, is named here.
TEST(MessageBodyDispatch, EveryKindHasItsViewOrIsListedAsAPlaceholder)
{
    const QList<MessageKind> kinds = allCases<MessageKind>();
    // The loop uses a kind's integer value as its index into the table. Stopping here when the
    // counts differ keeps it from reading an entry that does not belong to a kind.
    ASSERT_EQ(std::size_t(kinds.size()), MessageBodyDispatch::kindCount);
    const auto &listed = MessageBodyDispatch::placeholderKinds;
    for (MessageKind kind : kinds) {
        const MessageBodyDispatch::Factory factory = MessageBodyDispatch::factories()[std::size_t(kind)];
        const bool placeholder = std::find(listed.cbegin(), listed.cend(), kind) != listed.cend();
        // Recorded as a failure without ending the test, so one run names all the kinds that lack
        // an entry.
        if (!factory) {
            ADD_FAILURE() << qPrintable(rawValue(kind)) << " has no view and is not in placeholderKinds";
            continue;
        }
        // Compares two yes-or-no answers: whether the table holds the placeholder function, and
        // whether the kind is listed as drawn by it. They can differ in either direction, and the
        // message picks its wording from the listed side.
        EXPECT_EQ(factory == &MessageBodyDispatch::placeholder, placeholder)
            << qPrintable(rawValue(kind))
            << (placeholder ? " has a view of its own but is in placeholderKinds"
                            : " draws as the placeholder without being listed");
    }
}

TEST(MessageBodyDispatch, TextChipAndBubbleBranches)
{
    // The approval wording and the user role are both needed for a chip. The same message is
    // turned into an assistant's below to show that the wording alone is not enough.
    ChatMessage resume = paneMessage(QStringLiteral("r"), QStringLiteral("t"), 0, MessageRole::user,
                                     QStringLiteral("Your approved action was accepted (email sent)."));
    auto chip = builtRow(resume);
    EXPECT_TRUE(chip->findChild<SteeringChipRow *>());
    resume.role = MessageRole::assistant;
    auto asText = builtRow(resume);
    EXPECT_FALSE(asText->findChild<SteeringChipRow *>()) << "only a user's resume line is a chip";

    ChatMessage draft
        = withKind(paneMessage(QStringLiteral("c"), QStringLiteral("t"), 0, MessageRole::assistant, QString()),
                   MessageKind::catchupDraft);
    // The row is a temporary that lives to the end of the statement, so the body pointer is
    // compared while its owner still exists. An empty draft has no body widget at all.
    EXPECT_EQ(builtRow(draft)->bodyContent(), nullptr);
    // A single space already brings the body back: for a catch-up draft it is emptiness that
    // counts, not blankness, unlike the copy rule tested above.
    draft.body = QStringLiteral(" ");
    EXPECT_NE(builtRow(draft)->bodyContent(), nullptr);

    ChatMessage delegation
        = withKind(paneMessage(QStringLiteral("d"), QStringLiteral("t"), 0, MessageRole::assistant, QString()),
                   MessageKind::delegationLink);
    // A delegation without words shows no text bubble. Once the body has some, exactly one is
    // added, which the second count checks against doubling.
    EXPECT_EQ(builtRow(delegation)->findChildren<QWidget *>(QStringLiteral("textBubble")).size(), 0);
    delegation.body = QStringLiteral("Sent it.");
    EXPECT_EQ(builtRow(delegation)->findChildren<QWidget *>(QStringLiteral("textBubble")).size(), 1);
}

TEST(SteeringChipRow, FirstLineAndTheOpenPanel)
{
    // One letter over the limit: of the 141, the chip keeps 140 and adds an ellipsis. The second
    // line is left out of the chip whatever its length.
    const QString line(141, u'a');
    SteeringChipRow row(line + QStringLiteral("\nsecond line"));
    EXPECT_EQ(row.chipText(), QString(140, u'a') + QStringLiteral("…"));
    EXPECT_FALSE(row.isExpanded());
    row.setExpanded(true);
    EXPECT_TRUE(row.isExpanded());

    // The chip takes the first line as it is. A text that opens with a line break has an empty
    // first line, so the chip is empty and does not move on to the next line.
    SteeringChipRow leadingBreak(QStringLiteral("\nYou approved it"));
    EXPECT_EQ(leadingBreak.chipText(), QString());
}

} // namespace

namespace {

TEST(MessageRow, AFinishedBlockIgnoresLiveValuesLeftUnderItsId)
{
    ChatMessage done
        = paneMessage(QStringLiteral("d"), QStringLiteral("t"), 0, MessageRole::assistant, QStringLiteral("Done."));
    // The summary of finished steps is what gives this row a working block that is not live.
    WorkSummary summary;
    summary.steps = {{QStringLiteral("Reading"), WorkStepState::done}};
    summary.totalSteps = 1;
    done.workSummary = summary;
    auto row = builtRow(done);
    ASSERT_TRUE(row->workingBlock());
    EXPECT_FALSE(row->workingBlock()->model().live);

    // Starts from the row's own state, so the live status is the one thing that changes. The block
    // must stay finished and keep the summary's line as its headline, not the leftover status.
    MessageRowState state = row->state();
    state.liveStatus = QStringLiteral("Still going");
    row->setState(state);
    ASSERT_TRUE(row->workingBlock());
    EXPECT_FALSE(row->workingBlock()->model().live);
    EXPECT_EQ(row->workingBlock()->headlineText(), summary.displayLine());
}

// Laid out at its width, a finished reply is as tall as what it shows: its text, measured first at a
// narrow width, must not keep the row as tall as it was there (the extra height went between header,
// activity line and text).
TEST(MessageRow, AFinishedReplyIsAsTallAsItsContent)
{
    ChatMessage done
        = paneMessage(QStringLiteral("d"), QStringLiteral("t"), 0, MessageRole::assistant,
                      QStringLiteral("Here is where things stand:\n\n- **Deck**: in the shared folder.\n"
                                     "- *Budget*: waiting on Ana.\n\nSee [the plan](https://example.com/plan)."));
    WorkSummary summary;
    summary.steps = {{QStringLiteral("Reading"), WorkStepState::done}};
    summary.totalSteps = 1;
    summary.sources = {QStringLiteral("Gmail")};
    done.workSummary = summary;
    auto row = builtRow(done);
    showLaidOut(*row, 700);
    // The row is asked afresh what height it needs at 700 and must have just that; any surplus
    // would be a height kept from a narrower measurement.
    EXPECT_EQ(row->height(), row->heightForWidth(700));
    const QWidget *header = row->findChild<QWidget *>(QStringLiteral("messageHeader"));
    ASSERT_TRUE(header);
    // Spare height in the row could be handed to the header, so its own height is held to its size
    // hint as well.
    EXPECT_EQ(header->height(), header->sizeHint().height());
}

} // namespace
