/*
 * Feeds a thread pane made-up threads and messages, then reads back its entry ids, rows, scroll
 * position and signals. Most tests use a fixture whose clock stands still until advance moves it
 * and runs the event loop, so timed scrolling can be checked to the millisecond. The geometry
 * tests share two checks, one for ending at the newest message and one for the spacing of rows in
 * view, and repeat them after each change. Messages are published as whole lists, so a change
 * means editing the list and setting it again.
 */
#include "app/Main/Thread/ThreadPane.h"
#include "app/Main/Composer/ComposerView.h"
#include "app/Main/Thread/MarkdownMessageView.h"
#include "app/Main/Thread/MessageRow.h"
#include "app/Main/Thread/SelfSizingTextView.h"
#include "app/Main/Thread/ThreadHeader.h"
#include "app/Main/Thread/ThreadListContent.h"
#include "core/Chat/Composer/DroppedFileResolver.h"
#include "core/Chat/Presentation/CardDisplayLimits.h"
#include "tests/app/Main/Thread/ThreadPaneFixture.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFixtures.h"

#include <QAccessible>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// Tells dividers from messages by the "divider-" prefix of their ids, so a test message must not
// have an id that starts that way.
qsizetype messageEntries(const ThreadPane &pane)
{
    const QStringList ids = pane.visibleEntryIds();
    return std::count_if(ids.cbegin(), ids.cend(),
                         [](const QString &id) { return !id.startsWith(QStringLiteral("divider-")); });
}

TEST(ThreadPane, TheWindowShowsTheNewestEntriesAndGrowsBySixty)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    // 61 messages of one day: the last 60 under their divider.
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 61));
    EXPECT_EQ(f.pane.visibleEntryIds().size(), 61);
    EXPECT_EQ(messageEntries(f.pane), 60);
    ASSERT_FALSE(f.pane.loadEarlierButton()->isHidden());
    EXPECT_EQ(f.pane.loadEarlierButton()->button()->text(), QStringLiteral("Load 1 earlier message"));

    f.pane.loadEarlierButton()->button()->click();
    // All 61 messages plus their divider make 62 entries. The window still grows by a full step,
    // from 60 to 120, although just one message was left to load.
    EXPECT_EQ(f.pane.visibleEntryIds().size(), 62);
    EXPECT_TRUE(f.pane.loadEarlierButton()->isHidden());
    EXPECT_EQ(f.pane.window(), 120);

    // The grown window stays when another thread is shown.
    f.pane.setThread(paneThread(QStringLiteral("b")));
    f.pane.setMessages(paneMessages(QStringLiteral("b"), 99));
    // 99 messages fit into the kept window of 120, and the divider makes 100 entries. A window set
    // back to 60 would show 61.
    EXPECT_EQ(f.pane.visibleEntryIds().size(), 100);
    EXPECT_TRUE(f.pane.loadEarlierButton()->isHidden());
}

// A window that starts inside a day still shows that day above its first message, and the button
// counts the messages it would load, not the dividers among them.
TEST(ThreadPane, TheWindowsFirstDayKeepsItsDividerAndTheButtonCountsMessages)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    QList<ChatMessage> messages = paneMessages(QStringLiteral("a"), 70); // Jan 5
    for (int i = 0; i < 10; ++i)
        messages << paneMessage(QStringLiteral("next-%1").arg(i), QStringLiteral("a"), 24 * 60 + i); // Jan 6
    // There are 80 messages in all, 70 on the first day and 10 on the next. The newest 60 are
    // those 10 and the last 50 of the first day, so the window starts in the middle of a day and
    // 20 messages remain to load.
    f.pane.setMessages(messages);
    const QStringList shown = f.pane.visibleEntryIds();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("divider-"))) << shown.first().toStdString();
    EXPECT_EQ(messageEntries(f.pane), 60);
    EXPECT_EQ(f.pane.loadEarlierButton()->button()->text(), QStringLiteral("Load 20 earlier messages"));

    f.pane.loadEarlier();
    const QStringList all = f.pane.visibleEntryIds();
    EXPECT_EQ(messageEntries(f.pane), 80);
    EXPECT_EQ(all.size() - messageEntries(f.pane), 2) << "one divider for each day";
    EXPECT_TRUE(all.first().startsWith(QStringLiteral("divider-")));
    EXPECT_TRUE(f.pane.loadEarlierButton()->isHidden());

    // Grown by a step, the list holds what a pane opened on the whole window holds, row for row.
    PaneFixture whole;
    whole.pane.setThread(paneThread(QStringLiteral("a")));
    whole.pane.setMessages(messages);
    whole.pane.loadEarlier();
    const auto *grown = f.pane.findChild<ThreadListContent *>();
    const auto *opened = whole.pane.findChild<ThreadListContent *>();
    ASSERT_TRUE(grown && opened);
    ASSERT_EQ(grown->count(), opened->count());
    for (qsizetype i = 0; i < grown->count(); ++i)
        EXPECT_EQ(grown->keyAt(i), opened->keyAt(i)) << i;
    f.pane.setMessages(messages); // a refresh after growing: nothing moves
    EXPECT_EQ(f.pane.visibleEntryIds(), all);
}

// A screen reader reads the day as written, not spelled out in capitals.
TEST(ThreadPane, ADayDividerReadsItsDayAsStaticText)
{
    DayDivider divider(QStringLiteral("Yesterday"));
    const auto *label = divider.findChild<QLabel *>(QStringLiteral("dayDividerLabel"));
    ASSERT_NE(label, nullptr);
    // The capitals are in the label's text itself, so a reader of that text would get them too.
    // The accessible name has to carry the original spelling separately.
    EXPECT_EQ(label->text(), QStringLiteral("YESTERDAY"));
    // queryAccessibleInterface takes a non-const object, hence the cast; nothing on the label is
    // changed through it.
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(const_cast<QLabel *>(label));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), QAccessible::StaticText);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Yesterday"));
}

// Messages take no focus: the conversation keeps its Tab stop to be read by scrolling, so it says what
// it is, and so does its bar.
TEST(ThreadPane, TheConversationReadsAsANamedDocumentWithANamedBar)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 80));
    QAccessibleInterface *conversation = QAccessible::queryAccessibleInterface(f.pane.scrollArea());
    ASSERT_NE(conversation, nullptr);
    EXPECT_EQ(conversation->role(), QAccessible::Document);
    EXPECT_EQ(conversation->text(QAccessible::Name), QStringLiteral("Conversation"));
    EXPECT_EQ(f.pane.scrollArea()->verticalScrollBar()->accessibleName(), QStringLiteral("Conversation scroll bar"));
}

TEST(ThreadPane, ExactlySixtyMessagesShowNoButtonAndTwoPressesOfThreeHundred)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 60));
    EXPECT_TRUE(f.pane.loadEarlierButton()->isHidden());

    // The window holds 60 messages and two presses add 60 each, which shows 180 of the 300 and
    // leaves 120 for the button to announce.
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 300));
    f.pane.loadEarlier();
    f.pane.loadEarlier();
    EXPECT_EQ(messageEntries(f.pane), 180);
    EXPECT_EQ(f.pane.loadEarlierButton()->button()->text(), QStringLiteral("Load 120 earlier messages"));
}

TEST(ThreadPane, ConversationAreaByThreadAndMessages)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("t")));
    EXPECT_EQ(f.pane.area(), ThreadPane::Area::emptyHints);
    f.pane.setMessages({paneMessage(QStringLiteral("m1"), QStringLiteral("t"), 0)});
    EXPECT_EQ(f.pane.area(), ThreadPane::Area::list);

    // No messages are set between the switch and the check, so changing the thread must by itself
    // stop showing the previous thread's list. An empty assistant thread has a front door where
    // other empty threads have hints.
    f.pane.setThread(paneThread(ChatSession::assistantId, std::nullopt));
    EXPECT_EQ(f.pane.area(), ThreadPane::Area::frontDoor);
    f.pane.setMessages({paneMessage(QStringLiteral("a1"), ChatSession::assistantId, 0)});
    EXPECT_EQ(f.pane.area(), ThreadPane::Area::list);
}

TEST(ThreadPane, MirrorBannerOnlyOnSlackThreadsOtherThanTheAssistants)
{
    struct Row
    {
        const char *name;
        ChatSession thread;
        bool banner;
    };
    const Row rows[] = {
        {"slack", paneThread(QStringLiteral("s"), ThreadChannel::slack), true},
        {"assistant on slack", paneThread(ChatSession::assistantId, ThreadChannel::slack), false},
        {"email", paneThread(QStringLiteral("e"), ThreadChannel::email), false},
        {"no channel", paneThread(QStringLiteral("n"), std::nullopt), false},
    };
    for (const Row &row : rows) {
        // The rule is checked twice, once as a static function and once through a pane. The pane
        // is new for each row, so a banner left from the row before cannot decide the result.
        EXPECT_EQ(ThreadPane::shouldShowMirror(row.thread), row.banner) << row.name;
        PaneFixture f;
        f.pane.setThread(row.thread);
        EXPECT_EQ(f.pane.mirrorBanner() != nullptr, row.banner) << row.name;
    }
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("s")));
    // Nothing reports a sync time, so the banner names none.
    EXPECT_EQ(f.pane.mirrorBanner()->shownText(), QStringLiteral("Live mirror · Slack thread"));
    EXPECT_EQ(MirrorBanner::text(ThreadChannel::teams, QStringLiteral("Live mirror")),
              QStringLiteral("Live mirror · Teams thread"));
}

TEST(ThreadPane, ContentWidthIsClampedAndCentred)
{
    EXPECT_EQ(ThreadPane::contentWidthFor(200), 200);
    // 300 gives 256, which is 44 less. The same margin would turn 1000 into 956, but the width is
    // held at 820. At 200 the result is 200 and not 156, so the margin is not taken from a narrow
    // area.
    EXPECT_EQ(ThreadPane::contentWidthFor(300), 256);
    EXPECT_EQ(ThreadPane::contentWidthFor(1000), 820);
    EXPECT_EQ(ThreadPane::contentWidthFor(std::numeric_limits<double>::infinity()), 820);
    // NaN compares false with any number, so limits written as plain comparisons would let it
    // through. It has to end at a usable width, here the same 820 as infinity.
    EXPECT_EQ(ThreadPane::contentWidthFor(std::numeric_limits<double>::quiet_NaN()), 820);

    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 3));
    f.pane.resize(1200, 800);
    QCoreApplication::processEvents();
    MessageRow *row = f.pane.row(QStringLiteral("a-m0"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->width(), 820);
    const int left = row->mapTo(f.pane.scrollArea()->viewport(), QPoint(0, 0)).x();
    const int right = f.pane.scrollArea()->viewport()->width() - left - row->width();
    // A leftover width that is odd cannot be halved: 381 splits into 190 and 191, so a difference
    // of 1 is accepted.
    EXPECT_LE(std::abs(left - right), 1) << "the column is centred";
}

TEST(ThreadPane, RowsAreKeptAcrossPublishesAndOnlyTheLiveRowFollowsAStream)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    QList<ChatMessage> messages = paneMessages(QStringLiteral("a"), 10);
    // An assistant message that is still being sent and has no text yet is shown as a working
    // block, which the check on workingBlock below confirms.
    messages << paneMessage(QStringLiteral("live"), QStringLiteral("a"), 20, MessageRole::assistant, QString(),
                            MessageStatus::sending);
    f.pane.setMessages(messages);
    MessageRow *first = f.pane.row(QStringLiteral("a-m0"));
    MessageRow *live = f.pane.row(QStringLiteral("live"));
    ASSERT_TRUE(first && live);
    // Build counts are noted before the update. The same row pointer shows that the widget was
    // kept, and the same count shows that its text was not built again.
    const int firstBuilds = first->bodyBuilds();
    const int liveBuilds = live->bodyBuilds();
    ASSERT_TRUE(live->workingBlock());

    // A streamed delta: the reply grows and the steps advance.
    messages.last().body = QStringLiteral("Partial text of the reply");
    WorkStepList steps(f.clock.clock.now());
    steps.applyToolUse(QStringLiteral("s1"), QStringLiteral("Reading your inbox"), std::nullopt);
    f.pane.setWorkSteps({{QStringLiteral("live"), steps}});
    f.pane.setLiveStatus({{QStringLiteral("live"), QStringLiteral("Looking")}});
    f.pane.setMessages(messages);

    EXPECT_EQ(f.pane.row(QStringLiteral("a-m0")), first);
    EXPECT_EQ(f.pane.row(QStringLiteral("live")), live);
    EXPECT_EQ(first->bodyBuilds(), firstBuilds);
    EXPECT_EQ(live->bodyBuilds(), liveBuilds) << "the streamed text is not laid out; the block updates in place";
    // Both a live status, "Looking", and a work step are set for this message; the headline is
    // taken from the step.
    EXPECT_EQ(live->workingBlock()->headlineText(), QStringLiteral("Reading your inbox"));

    // The finished reply replaces the block with its text.
    messages.last().status = MessageStatus::sent;
    f.pane.setLiveStatus({});
    f.pane.setWorkSteps({});
    f.pane.setMessages(messages);
    EXPECT_EQ(f.pane.row(QStringLiteral("live")), live);
    // Once the message is sent its text has to be laid out for the first time, so here the build
    // count must rise, in the same row widget.
    EXPECT_GT(live->bodyBuilds(), liveBuilds);
    EXPECT_FALSE(live->workingBlock());
}

TEST(ThreadPane, RowsFarFromTheViewportAreNotKeptAndAClickAddsOnlyTheOlderRows)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 400));
    // The last scroll after opening a thread comes at 800 ms. Waiting 1000 ms gets past it, so no
    // late scroll moves the view during the checks.
    f.advance(1000);
    MessageRow *newest = f.pane.row(QStringLiteral("a-m399"));
    ASSERT_TRUE(newest);
    const int builds = newest->bodyBuilds();
    // Six steps of 60 raise the window from 60 to 420, enough for all 400 messages; with their one
    // divider that makes 401 entries.
    for (int i = 0; i < 6; ++i)
        f.pane.loadEarlier();
    EXPECT_EQ(f.pane.visibleEntryIds().size(), 401);
    EXPECT_EQ(f.pane.row(QStringLiteral("a-m399")), newest) << "the rows already shown stay";
    EXPECT_EQ(newest->bodyBuilds(), builds);
    EXPECT_FALSE(f.pane.row(QStringLiteral("a-m0"))) << "the oldest row is a screen away";

    QScrollBar *bar = f.pane.scrollArea()->verticalScrollBar();
    // Goes up in steps of 300 instead of one jump, so rows along the way get their turn to be
    // built and freed. The loop can end without setting 0, so the top is set once more after it.
    for (int value = bar->maximum(); value > 0; value -= 300)
        bar->setValue(value);
    bar->setValue(0);
    ASSERT_TRUE(f.pane.row(QStringLiteral("a-m0")));
    EXPECT_TRUE(f.pane.row(QStringLiteral("a-m0"))->isVisible());
    EXPECT_FALSE(f.pane.row(QStringLiteral("a-m399"))) << "rows far above the viewport are freed";
    EXPECT_LT(f.pane.scrollArea()->widget()->findChildren<MessageRow *>().size(), 60)
        << "only a few screens of rows exist after scrolling through all of them";
}

// Under the newest entry: the 18 of spacing, the 1-high bottom anchor and the bottom inset of 8.
constexpr int listTail = 18 + 1 + 8;

// The newest message ends at the viewport's bottom edge and the content ends just under it.
void expectEndsAtBottom(ThreadPane &pane, const QString &lastId, const std::string &when)
{
    SCOPED_TRACE(when);
    QScrollArea *area = pane.scrollArea();
    QWidget *content = area->widget();
    MessageRow *last = pane.row(lastId);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isVisible());
    // The first measure, in the content's coordinates, fails when the content's height does not
    // match its rows; the second, in the viewport's, fails when the scroll position is wrong. The
    // tail is 27, so a last row ending at 5000 needs a content height of 5027.
    const int bottom = last->mapTo(content, QPoint(0, last->height())).y();
    EXPECT_EQ(content->height(), bottom + listTail) << "the content is exactly as tall as its rows";
    const int bottomInViewport = last->mapTo(area->viewport(), QPoint(0, last->height())).y();
    EXPECT_EQ(area->viewport()->height() - bottomInViewport, listTail) << "the newest message ends at the bottom edge";
}

// The entries in view are all there, 18 apart without overlap, each row at its real height.
void expectRowsInPlace(ThreadPane &pane, const std::string &when)
{
    SCOPED_TRACE(when);
    QScrollArea *area = pane.scrollArea();
    QWidget *content = area->widget();
    const auto top = [content](QWidget *entry) { return entry->mapTo(content, QPoint(0, 0)).y(); };
    // The visible part in the content's coordinates: the scroll bar's value is the content's y at
    // the top edge of the view.
    const QRect viewport(QPoint(0, area->verticalScrollBar()->value()), area->viewport()->size());
    QList<QWidget *> entries;
    for (QWidget *row : content->findChildren<MessageRow *>())
        entries << row;
    for (QWidget *divider : content->findChildren<DayDivider *>())
        entries << divider;
    // Leaves out hidden widgets and those outside the view, so the spacing below is checked
    // between neighbours on screen.
    entries.removeIf([&](QWidget *entry) {
        return !entry->isVisible() || !viewport.intersects(QRect(QPoint(0, top(entry)), entry->size()));
    });
    ASSERT_FALSE(entries.isEmpty());
    // findChildren does not return widgets by position, so they are sorted from top to bottom
    // before neighbours are compared. An entry at 100 with a height of 40 must be followed by one
    // at 158.
    std::sort(entries.begin(), entries.end(), [&](QWidget *a, QWidget *b) { return top(a) < top(b); });
    for (qsizetype i = 1; i < entries.size(); ++i)
        EXPECT_EQ(top(entries[i]), top(entries[i - 1]) + entries[i - 1]->height() + 18) << "entry " << i;
    for (QWidget *entry : entries) {
        if (auto *row = qobject_cast<MessageRow *>(entry)) {
            EXPECT_EQ(row->height(), row->heightForWidth(row->width())) << row->message().id.toStdString();
        }
    }
}

TEST(ThreadPaneGeometry, AThreadOpensAtItsNewestMessageAndIsExactlyAsTallAsItsRows)
{
    // The short thread stays within the first window of 60, and the long one has to be grown many
    // times before its first message can be shown.
    for (const int count : {30, 2000}) {
        SCOPED_TRACE(std::to_string(count) + " messages");
        PaneFixture f;
        const QList<ChatMessage> messages = mixedMessages(QStringLiteral("g"), count);
        const QString lastId = messages.last().id;
        // Thread and messages go in together, and the checks that follow run before any event is
        // processed. The position must therefore be right at once, not after a later layout pass
        // or timed scroll.
        f.pane.setThread(paneThread(QStringLiteral("g")), messages);
        expectEndsAtBottom(f.pane, lastId, "as it opens");
        expectRowsInPlace(f.pane, "as it opens");
        f.advance(1000);
        expectEndsAtBottom(f.pane, lastId, "after the pins");
        expectRowsInPlace(f.pane, "after the pins");

        // Grown to every message, at the top and back at the end.
        while (!f.pane.loadEarlierButton()->isHidden())
            f.pane.loadEarlier();
        QScrollBar *bar = f.pane.scrollArea()->verticalScrollBar();
        bar->setValue(0);
        expectRowsInPlace(f.pane, "grown, at the top");
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        expectEndsAtBottom(f.pane, lastId, "grown, at the end");
        expectRowsInPlace(f.pane, "grown, at the end");
    }
}

TEST(ThreadPaneGeometry, LoadingEarlierAtTheTopShowsTheOlderEntriesWithoutScrolling)
{
    PaneFixture f;
    const QList<ChatMessage> messages = mixedMessages(QStringLiteral("e"), 300);
    f.pane.setThread(paneThread(QStringLiteral("e")), messages);
    f.advance(1000);
    QScrollArea *area = f.pane.scrollArea();
    area->verticalScrollBar()->setValue(0);
    const QStringList before = f.pane.visibleEntryIds();
    f.pane.loadEarlierButton()->button()->click();
    // The bar stays at 0, so the added entries come into view under the button. Keeping the old
    // top entry in place would have moved the value instead.
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    const QStringList after = f.pane.visibleEntryIds();
    // A day cut at the old top takes its divider above its older messages.
    const auto messageIds = [](QStringList ids) {
        ids.removeIf([](const QString &id) { return id.startsWith(QStringLiteral("divider-")); });
        return ids;
    };
    ASSERT_EQ(messageIds(after).size(), messageIds(before).size() + 60);
    // The 60 added messages stand in front, and the ones shown before follow in the same order.
    EXPECT_EQ(messageIds(after).mid(60), messageIds(before));
    // Under the button stands the oldest of the entries just loaded.
    const QWidget *button = f.pane.loadEarlierButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->mapTo(area->viewport(), QPoint(0, 0)).y(), 18);
    const QString oldest = *std::find_if(after.cbegin(), after.cend(),
                                         [](const QString &id) { return !id.startsWith(QStringLiteral("divider-")); });
    MessageRow *row = f.pane.row(oldest);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isVisible());
    EXPECT_LT(row->mapTo(area->viewport(), QPoint(0, 0)).y(), area->viewport()->height() / 2);
    expectRowsInPlace(f.pane, "after the click");
}

TEST(ThreadPaneGeometry, AStreamedReplyKeepsItsEndInViewUntilTheUserScrollsAway)
{
    PaneFixture f;
    QList<ChatMessage> messages = mixedMessages(QStringLiteral("s"), 30);
    f.pane.setThread(paneThread(QStringLiteral("s")), messages);
    f.advance(1000);
    messages << paneMessage(QStringLiteral("live"), QStringLiteral("s"), 600 * 24, MessageRole::assistant, QString(),
                            MessageStatus::sending);
    f.pane.setMessages(messages);
    f.advance(1000);
    WorkStepList steps(f.clock.clock.now());
    // Several steps are needed for the block to have something to unfold; the height comparison
    // further down depends on it.
    for (int i = 0; i < 6; ++i)
        steps.applyToolUse(QString::number(i), QStringLiteral("Reading source %1").arg(i), std::nullopt);
    f.pane.setWorkSteps({{QStringLiteral("live"), steps}});
    expectEndsAtBottom(f.pane, QStringLiteral("live"), "with its steps");

    // The block grows by itself (its steps unfold): the layout request reaches the list a turn later.
    MessageRow *live = f.pane.row(QStringLiteral("live"));
    ASSERT_TRUE(live && live->workingBlock());
    const int folded = live->height();
    live->workingBlock()->setExpanded(true);
    // Moves no time but runs the event loop, which is what delivers the block's layout request to
    // the list.
    f.advance(0);
    // Makes sure that the block really grew; without growth, the check after it would say nothing
    // about following the end.
    ASSERT_GT(live->height(), folded);
    expectEndsAtBottom(f.pane, QStringLiteral("live"), "unfolded");

    // Scrolled away, the growth leaves the view where the user put it; back at the end, it follows.
    live->workingBlock()->setExpanded(false);
    f.advance(0);
    QScrollBar *bar = f.pane.scrollArea()->verticalScrollBar();
    // 300 above the end counts as scrolled away. The growth that follows raises the maximum, yet
    // the value has to remain where it was set.
    bar->setValue(bar->maximum() - 300);
    const int away = bar->value();
    live->workingBlock()->setExpanded(true);
    f.advance(0);
    EXPECT_EQ(bar->value(), away);
    live->workingBlock()->setExpanded(false);
    f.advance(0);
    // Setting the bar to its maximum is enough to start following again; no message or thread
    // change is needed.
    bar->setValue(bar->maximum());
    live->workingBlock()->setExpanded(true);
    f.advance(0);
    expectEndsAtBottom(f.pane, QStringLiteral("live"), "back at the end");

    // The finished reply replaces the block with its text.
    messages.last().status = MessageStatus::sent;
    messages.last().body
        = QString(QStringLiteral("A finished paragraph of the reply, long enough to wrap. ").repeated(12)
                  + QStringLiteral("\n\n"))
              .repeated(4);
    f.pane.setWorkSteps({});
    f.pane.setMessages(messages);
    // Checked once right after the text replaces the block and again after 1000 ms, so the end
    // must be in view without the help of the timed scrolls.
    expectEndsAtBottom(f.pane, QStringLiteral("live"), "finished");
    f.advance(1000);
    expectEndsAtBottom(f.pane, QStringLiteral("live"), "finished, after the pins");
}

TEST(ThreadPaneGeometry, WhatTheUserReadsStaysPutWhenARowAboveItChanges)
{
    PaneFixture f;
    QList<ChatMessage> messages = mixedMessages(QStringLiteral("r"), 100);
    f.pane.setThread(paneThread(QStringLiteral("r")), messages);
    f.advance(1000);
    QScrollArea *area = f.pane.scrollArea();
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
    // The first row wholly in view, and a built row above the viewport.
    MessageRow *read = nullptr;
    MessageRow *above = nullptr;
    // Picks the topmost row that starts inside the view and a row that lies wholly above it.
    // Whichever matching row is met last serves as the one above, since growth in any of them
    // would push the read row down.
    for (MessageRow *row : area->widget()->findChildren<MessageRow *>()) {
        const int y = row->mapTo(area->viewport(), QPoint(0, 0)).y();
        if (y >= 0 && (!read || y < read->mapTo(area->viewport(), QPoint(0, 0)).y()))
            read = row;
        if (y + row->height() < 0 && row->message().kind != MessageKind::calendarProposal)
            above = row;
    }
    ASSERT_TRUE(read && above);
    const int readAt = read->mapTo(area->viewport(), QPoint(0, 0)).y();
    const int aboveHeight = above->height();
    // The list has to be edited by position, so the chosen row's message is looked up by id.
    const qsizetype edited = std::find_if(messages.cbegin(), messages.cend(),
                                          [&](const ChatMessage &m) { return m.id == above->message().id; })
        - messages.cbegin();
    messages[edited].body += QStringLiteral("\n\nAn added paragraph that makes the message taller than it was.");
    f.pane.setMessages(messages);
    // Confirms that the edit made the row taller. If it grew by 40, the scroll position has to
    // move by 40 as well for the read row to stay at the same height in the view.
    EXPECT_GT(above->height(), aboveHeight);
    EXPECT_EQ(read->mapTo(area->viewport(), QPoint(0, 0)).y(), readAt);
}

TEST(ThreadPaneGeometry, TheListAndTheComposerShareOneColumnWithoutSidewaysScrolling)
{
    // 720: the pane in a window at its minimum width of 960 beside the sidebar; 1360 at 1,600.
    for (const int width : {720, 1360}) {
        SCOPED_TRACE(std::to_string(width) + " wide");
        // The pane is built by hand because the fixture shows its own at a width of 1000 before a
        // composer could be set.
        ScopedManualClock clock;
        ThreadPane pane;
        auto *composer = new ComposerView;
        pane.setComposer(composer);
        pane.resize(width, 800);
        pane.show();
        const QList<ChatMessage> messages = mixedMessages(QStringLiteral("w"), 30);
        pane.setThread(paneThread(QStringLiteral("w")), messages);
        QCoreApplication::processEvents();
        QScrollArea *area = pane.scrollArea();
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        EXPECT_LE(area->widget()->width(), area->viewport()->width());
        MessageRow *row = pane.row(messages.last().id);
        ASSERT_TRUE(row);
        const int rowLeft = row->mapTo(&pane, QPoint(0, 0)).x();
        // The two widths lie on either side of the limit: at 1360 the column has its full 820, at
        // 720 it is narrower and follows the viewport.
        EXPECT_EQ(row->width(), ThreadPane::contentWidthFor(area->viewport()->width()));
        const QWidget *box = composer->findChild<QWidget *>(QStringLiteral("composerBox"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->mapTo(&pane, QPoint(0, 0)).x(), rowLeft);
        EXPECT_EQ(box->width(), row->width());
        EXPECT_EQ(composer->width(), width) << "its ground spans the pane";
    }
}

// One scroll to the bottom as the pane reported it. The pass runs from 0 to 4 for the timed
// scrolls and is -1 when the view follows a growing reply.
struct ScrollRecord
{
    int pass;
    bool animated;
};

// Collects the scroll signals in the order they arrive. The connection is tied to the recorder's
// own QObject, so it ends when the recorder is destroyed and the lambda cannot write into a dead
// one. That member also keeps the recorder from being copied, which the captured pointer relies
// on.
class ScrollRecorder
{
public:
    explicit ScrollRecorder(ThreadPane &pane)
    {
        QObject::connect(&pane, &ThreadPane::scrolledToBottom, &context, [this](int pass, bool animated) {
            records.push_back({pass, animated});
        });
    }
    QObject context;
    std::vector<ScrollRecord> records;
};

TEST(ThreadPane, OpeningAThreadPinsFiveTimesWithoutAnimation)
{
    PaneFixture f;
    ScrollRecorder scrolls(f.pane);
    f.pane.setThread(paneThread(QStringLiteral("a")));
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 10));
    f.advance(0);
    // Setting the thread and then its messages starts a single run of scrolls: one record after
    // the first turn, not two.
    ASSERT_EQ(scrolls.records.size(), 1u);
    // Times counted from the opening, not gaps between passes. For the pass at 180 the clock goes
    // 119 ms on from 60, where nothing may have happened yet, and then 1 ms more, when the scroll
    // must come.
    const int passTimes[] = {0, 60, 180, 400, 800};
    for (int pass = 1; pass < 5; ++pass) {
        f.advance(passTimes[pass] - passTimes[pass - 1] - 1);
        EXPECT_EQ(int(scrolls.records.size()), pass) << "just before " << passTimes[pass] << " ms";
        f.advance(1);
        ASSERT_EQ(int(scrolls.records.size()), pass + 1);
    }
    for (int pass = 0; pass < 5; ++pass) {
        EXPECT_EQ(scrolls.records[pass].pass, pass);
        EXPECT_FALSE(scrolls.records[pass].animated);
    }
    QScrollBar *bar = f.pane.scrollArea()->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST(ThreadPane, ScrollPhasesAreMarkedOnceEachWayFromRestToRest)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 40));
    // Lets the opening scrolls finish before the log is captured, so the marks come from the
    // gestures below.
    f.advance(1000);
    test::LogCapture perf("com.quillstead.perf");
    const auto marks = [&] {
        QStringList out;
        for (const QString &message : perf.messages()) {
            // The marks are read from the performance log. Dropping the first five characters,
            // "mark ", leaves names such as "scroll.begin".
            if (message.startsWith(QStringLiteral("mark scroll.")))
                out.append(message.mid(5));
        }
        return out;
    };
    QWidget *viewport = f.pane.scrollArea()->viewport();
    const auto wheel = [&] {
        // An angle of -120 is one notch of an ordinary wheel. The event is sent straight to the
        // viewport and handled before sendEvent returns.
        QWheelEvent event(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &event);
    };
    QScrollBar *bar = f.pane.scrollArea()->verticalScrollBar();

    // A burst of wheel steps is one phase; it ends after a quarter second without a step.
    wheel();
    f.advance(200);
    wheel();
    f.advance(200);
    // By now 400 ms have passed since the first step but just 200 since the second, and the
    // quarter second counts from the latest one. Another 49 ms makes 249, still inside the burst,
    // and 1 more ends it.
    EXPECT_EQ(marks(), QStringList{"scroll.begin"}) << "the second step kept the burst going";
    f.advance(49);
    EXPECT_EQ(marks(), QStringList{"scroll.begin"});
    f.advance(1);
    EXPECT_EQ(marks(), (QStringList{"scroll.begin", "scroll.end"}));

    // The bar held down, with the wheel turned meanwhile: one phase until both are at rest.
    bar->setSliderDown(true);
    wheel();
    f.advance(300);
    // The third mark is the new begin. 300 ms is more than the wheel needs to settle, so the
    // missing end is due to the held bar.
    EXPECT_EQ(marks().size(), 3) << "the wheel settled, the bar is still held";
    bar->setSliderDown(false);
    // The clock is not moved after the release: with the wheel already at rest, letting go of the
    // bar ends the phase immediately.
    EXPECT_EQ(marks(), (QStringList{"scroll.begin", "scroll.end", "scroll.begin", "scroll.end"}));
}

TEST(ThreadPane, TheScrollSignalDrivesFollowAndPin)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    QList<ChatMessage> messages = paneMessages(QStringLiteral("a"), 3);
    f.pane.setMessages(messages);
    f.advance(1000);
    // Connected after the opening scrolls are over, so the records start empty.
    ScrollRecorder scrolls(f.pane);

    // A reply growing from 0 to 100 characters follows twice, at 48 and 96.
    messages << paneMessage(QStringLiteral("r"), QStringLiteral("a"), 30, MessageRole::assistant, QString(),
                            MessageStatus::sending);
    f.pane.setMessages(messages);
    f.advance(1000);
    ASSERT_EQ(scrolls.records.size(), 5u) << "the added placeholder pins";
    // An added message brings the same five passes as opening a thread, but here the first one is
    // animated.
    EXPECT_TRUE(scrolls.records.front().animated);
    scrolls.records.clear();
    // Publishes the reply 100 times, one character longer each time. The view follows when the
    // length reaches a multiple of 48, so 48 and 96 count and the next would be 144.
    for (int length = 1; length <= 100; ++length) {
        messages.last().body = QString(length, u'x');
        f.pane.setMessages(messages);
    }
    ASSERT_EQ(scrolls.records.size(), 2u);
    // A follow belongs to no timed pass, which -1 says, and it is not animated.
    EXPECT_EQ(scrolls.records[0].pass, -1);
    EXPECT_FALSE(scrolls.records[0].animated);
    scrolls.records.clear();

    // Editing an earlier message and deleting the last one do not scroll.
    messages[0].body = QStringLiteral("edited");
    f.pane.setMessages(messages);
    messages.removeLast();
    f.pane.setMessages(messages);
    // Waits past the last timed pass, so a scroll that was merely scheduled would be seen too.
    f.advance(1000);
    EXPECT_TRUE(scrolls.records.empty());

    // Growing the window changes nothing the signal reads.
    f.pane.loadEarlier();
    f.advance(1000);
    EXPECT_TRUE(scrolls.records.empty());
}

TEST(ThreadPane, RevealScrollsAfterAPauseOrWaitsForItsThread)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    f.pane.setMessages(paneMessages(QStringLiteral("a"), 40));
    f.advance(1000);
    QSignalSpy handled(&f.pane, &ThreadPane::revealHandled);
    QSignalSpy revealed(&f.pane, &ThreadPane::revealedMessage);

    // The request stays set without being reported as handled, and the next one takes its place.
    f.pane.setRevealRequest(QStringLiteral("elsewhere"));
    f.advance(500);
    EXPECT_EQ(handled.count(), 0) << "a message of another thread leaves the request set";

    f.pane.setRevealRequest(QStringLiteral("a-m20"));
    // The pause before a reveal is 120 ms: nothing is reported at 119, and both signals have come
    // one millisecond later.
    f.advance(119);
    EXPECT_EQ(handled.count(), 0);
    f.advance(1);
    EXPECT_EQ(handled.count(), 1);
    ASSERT_EQ(revealed.count(), 1);
    MessageRow *row = f.pane.row(QStringLiteral("a-m20"));
    const int centre = row->mapTo(f.pane.scrollArea()->viewport(), QPoint(0, row->height() / 2)).y();
    // The row's centre may be off the middle of the view by up to the row's own height, so the
    // check does not depend on exact pixel heights.
    EXPECT_NEAR(centre, f.pane.scrollArea()->viewport()->height() / 2, row->height());
}

// Drop events reach a widget only inside a real drag; the handler is called directly.
struct DropTarget : ThreadPane
{
    using ThreadPane::dropEvent;
};

// Lines of words as a pasted log has them, without a link (a link's card would fetch its page).
QString logLines(qsizetype characters)
{
    // The line is 60 characters long with its line break. For 100 characters, 100 / 60 + 1 = 2
    // lines are made and the 120 characters are cut to 100; the extra line makes sure that there
    // is enough to cut.
    const QString line = QStringLiteral("request served in 12ms by worker 7, queue empty, cache miss\n");
    QString text = line.repeated(characters / line.size() + 1);
    text.truncate(characters);
    return text;
}

// The layouts are counted, not timed: a text view lays its document out once for each width it is
// measured or drawn at, so what a message costs is its shown length times the widths it meets.
TEST(ThreadPane, AMessageOfFourMegabytesLaysOutOnlyTheHeadItShows)
{
    PaneFixture f;
    const QString body = logLines(4 << 20);
    // The counter is a running total over all measuring, so costs are taken as differences from a
    // value noted beforehand.
    const qint64 before = TextMeasurer::laidOutCharacters();
    f.pane.setThread(paneThread(QStringLiteral("long")));
    f.pane.setMessages({paneMessage(QStringLiteral("mine"), QStringLiteral("long"), 0, MessageRole::user, body),
                        paneMessage(QStringLiteral("reply"), QStringLiteral("long"), 1, MessageRole::assistant, body)});
    f.advance(100);
    // Drawing into an image makes the pane paint without relying on the screen, so layouts done
    // while drawing are counted as well.
    QImage canvas(f.pane.size(), QImage::Format_ARGB32_Premultiplied);
    f.pane.render(&canvas);
    const qint64 shownOnce = 2 * CardDisplayLimits::messageCharacters;
    const qint64 opened = TextMeasurer::laidOutCharacters() - before;
    // Shows that the counter moved at all; otherwise the upper bound would hold even if nothing
    // were measured.
    EXPECT_GT(opened, 0);
    EXPECT_LE(opened, 4 * shownOnce) << "two heads, each at its natural and its shown width";

    // A head is taller than the window: the row far from the end may be left unbuilt.
    const QList<MarkdownMessageView *> texts = f.pane.findChildren<MarkdownMessageView *>();
    ASSERT_FALSE(texts.isEmpty());
    for (MarkdownMessageView *text : texts) {
        ASSERT_TRUE(text->omittedCaption());
        EXPECT_TRUE(text->omittedCaption()->isVisible());
        // The text of one message may be split over several views, so their lengths are added up
        // before being held to the limit.
        qsizetype shown = 0;
        for (const SelfSizingTextView *view : text->findChildren<SelfSizingTextView *>())
            shown += view->plainText().size();
        EXPECT_GT(shown, 0);
        EXPECT_LE(shown, CardDisplayLimits::messageCharacters);
        // The expected count comes from the head that messageHead really cuts, which need not be
        // exactly as long as the limit.
        EXPECT_EQ(text->omittedCaption()->text(),
                  CardDisplayLimits::omittedCaption(body.size() - CardDisplayLimits::messageHead(body).shown.size()))
            << "what is not shown is counted";
    }

    const qint64 beforeResize = TextMeasurer::laidOutCharacters();
    f.pane.resize(760, 800);
    f.advance(100);
    f.pane.render(&canvas);
    EXPECT_LE(TextMeasurer::laidOutCharacters() - beforeResize, shownOnce) << "a new width, each head once more";

    // Looks for the row that contains the first text view. Copying must give the message's full
    // text of about 4.19 million characters, not the head that the views hold.
    for (MessageRow *row : f.pane.findChildren<MessageRow *>()) {
        if (!row->isAncestorOf(texts.first()))
            continue;
        row->copyMessage();
        EXPECT_EQ(QGuiApplication::clipboard()->text().size(), body.trimmed().size()) << "copied whole";
    }
}

TEST(ThreadPane, TheDropOverlayShowsForDragsThatLeaveFiles)
{
    ScopedManualClock clock;
    ThreadPane pane;
    pane.setThread(paneThread(QStringLiteral("a")));
    struct Row
    {
        const char *name;
        // A function fills the mime data because QMimeData is a QObject and cannot be copied into
        // a table row.
        std::function<void(QMimeData &)> fill;
        bool targeted;
    };
    const std::vector<Row> rows{
        {"local files", [](QMimeData &mime) { mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/x"))}); }, true},
        {"a picture out of a browser",
         [](QMimeData &mime) {
             mime.setUrls({QUrl(QStringLiteral("https://example.com/cat.png"))});
             mime.setData(QStringLiteral("image/png"), QByteArray("png"));
         },
         true},
        {"a web link alone", [](QMimeData &mime) { mime.setUrls({QUrl(QStringLiteral("https://example.com/"))}); },
         false},
        {"text", [](QMimeData &mime) { mime.setText(QStringLiteral("hi")); }, false},
        {"picture data without a link", [](QMimeData &mime) { mime.setData(QStringLiteral("image/png"), "png"); },
         false},
    };
    // A drag counts when it carries local files, or picture data together with a link; a link,
    // text or picture data alone is turned down. The event does not own the mime data, so the data
    // is declared first and outlives it.
    for (const Row &row : rows) {
        QMimeData mime;
        row.fill(mime);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&pane, &enter);
        EXPECT_EQ(enter.isAccepted(), row.targeted) << row.name;
        EXPECT_EQ(pane.isDropTargeted(), row.targeted) << row.name;
        // Sent for refused drags too, so the pane starts each row without a target mark.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(&pane, &leave);
        EXPECT_FALSE(pane.isDropTargeted()) << row.name;
    }
}

TEST(ThreadPane, DropsThatLeaveFilesAndTheDeleteAlert)
{
    ScopedManualClock clock;
    test::TempDir dir;
    DropTarget target;
    // Gives the body below the same f.pane spelling as the other tests while referring to the
    // subclass, whose dropEvent can be called from outside.
    struct
    {
        DropTarget &pane;
    } f{target};
    f.pane.setThread(paneThread(QStringLiteral("a")));
    // Picture data from a drop is written to this folder, so it is placed inside the test's
    // temporary directory.
    f.pane.setDropFolder(dir.filePath(QStringLiteral("DroppedFiles")));
    QSignalSpy dropped(&f.pane, &ThreadPane::filesDropped);
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/a.png"))});
    QDropEvent refused(QPointF(10, 10), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    f.pane.dropEvent(&refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(dropped.count(), 0);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf"))});
    QDropEvent accepted(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    f.pane.dropEvent(&accepted);
    EXPECT_TRUE(accepted.isAccepted());
    // The signal comes from the event loop after dropEvent has returned, for local files as well,
    // so the test has to wait for it.
    ASSERT_TRUE(test::processEventsUntil([&] { return dropped.count() > 0; }));
    ASSERT_EQ(dropped.count(), 1);
    // Taking the entry out of the spy sets its count back to 0, on which the checks for the next
    // drop depend.
    EXPECT_EQ(dropped.takeFirst().first().value<QList<QUrl>>(),
              QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf"))});

    // A picture dragged out of a browser: its link, and its data, which becomes a file of its own.
    QMimeData picture;
    picture.setUrls({QUrl(QStringLiteral("https://example.com/cat.png"))});
    picture.setData(QStringLiteral("image/png"), QByteArray("png bytes"));
    picture.setData(DroppedFileResolver::suggestedNameFormat, QByteArray("cat.png"));
    QDropEvent copied(QPointF(10, 10), Qt::CopyAction, &picture, Qt::LeftButton, Qt::NoModifier);
    f.pane.dropEvent(&copied);
    EXPECT_TRUE(copied.isAccepted());
    EXPECT_EQ(dropped.count(), 0) << "never inside the drop";
    ASSERT_TRUE(test::processEventsUntil([&] { return dropped.count() > 0; }));
    const QList<QUrl> copies = dropped.takeFirst().first().value<QList<QUrl>>();
    ASSERT_EQ(copies.size(), 1);
    // The slash at the end of the prefix matters: without it, a neighbouring folder whose name
    // merely begins with "DroppedFiles" would match.
    EXPECT_TRUE(copies.first().toLocalFile().startsWith(dir.filePath(QStringLiteral("DroppedFiles")) + u'/'));
    // The file name comes from the suggested-name data set on the drop.
    EXPECT_EQ(copies.first().fileName(), QStringLiteral("cat.png"));
    QFile copy(copies.first().toLocalFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("png bytes"));

    // An empty error still shows the alert; "OK" dismisses it.
    QSignalSpy dismissed(&f.pane, &ThreadPane::deleteErrorDismissed);
    f.pane.setDeleteError(QString());
    ASSERT_TRUE(f.pane.deleteErrorAlert());
    EXPECT_EQ(f.pane.deleteErrorAlert()->windowTitle(), QStringLiteral("Couldn't delete message"));
    f.pane.deleteErrorAlert()->buttons().first()->click();
    EXPECT_EQ(dismissed.count(), 1);
}

TEST(ThreadPane, EveryInteractiveWidgetIsNamed)
{
    PaneFixture f;
    f.pane.setThread(paneThread(QStringLiteral("a")));
    // 70 messages are more than the window of 60, so the button for earlier messages is on show
    // and its name is checked along with the rest.
    QList<ChatMessage> messages = paneMessages(QStringLiteral("a"), 70);
    f.pane.setMessages(messages);
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&f.pane));
}

} // namespace
