/*
 * Builds catch-up draft payloads by hand, gives them to CatchupContextBubbles and checks the
 * bubbles that come out by text, order, name, shade and position. Small builders make the messages
 * and the payload, while texts() and control() read the result back from the widget. The paging
 * tests pass a loader coroutine that waits on a Completion, so the test decides when a page
 * arrives or fails and can look at the view in between. A load ends through the event loop, so
 * those tests open the gate and then run events before they check anything.
 */
#include "app/Main/Catchup/CatchupContextBubbles.h"
#include "core/Services/Async/Completion.h"
#include "tests/support/AccessibleNameAudit.h"
#include "tests/support/TempFixtures.h"
#include "ui/DesignTokens.h"
#include "ui/LineLimitedText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace quillstead;
using namespace quillstead::test;

namespace {

// The defaults give an incoming, related message without an id from "Ana", who is also the sender
// of the payload thread() makes. A test that needs a change of sender must therefore pass another
// name.
CatchupContextMessage msg(const QString &text, const QString &sender = QStringLiteral("Ana"), bool fromMe = false,
                          bool unrelated = false, std::optional<QString> id = std::nullopt)
{
    // The braces fill the members by position, so the id comes first here although it is the last
    // parameter.
    return {std::move(id), sender, fromMe, text, unrelated};
}

// `count` is how many of the last messages form the default window: nine messages with a count of
// 2 leave seven earlier ones. `before` is the cursor the first fetch hands to the loader. The
// incoming text set here adds one bubble after the context, so expected lists are one longer than
// the context messages shown.
CatchupDraftPayload thread(QList<CatchupContextMessage> messages, std::optional<qint64> count = std::nullopt,
                           std::optional<QString> before = std::nullopt, std::optional<bool> hasMore = std::nullopt)
{
    CatchupDraftPayload p;
    p.channel = QStringLiteral("imessage");
    p.sender = QStringLiteral("Ana");
    p.inbound = QStringLiteral("Are we still on?");
    p.setDraft(QStringLiteral("Yes"));
    CatchupContext context;
    context.messages = std::move(messages);
    context.count = count;
    context.before = std::move(before);
    context.hasMore = hasMore;
    p.context = context;
    return p;
}

// Numbers run from 1 for the oldest message, so a bubble's text tells its place in the thread.
QList<CatchupContextMessage> numbered(int n)
{
    QList<CatchupContextMessage> list;
    for (int i = 1; i <= n; ++i)
        list.append(msg(QStringLiteral("m%1").arg(i)));
    return list;
}

// Folded messages have no entry in bubbles(), so the result lists just what the view shows at the
// moment, in its order.
QStringList texts(const CatchupContextBubbles &view)
{
    QStringList out;
    for (ChatBubble *b : view.bubbles())
        out.append(b->look().text);
    return out;
}

// Gives null when the view has no such button, which is how tests check that a control is absent.
// The button is looked up anew at each call, so no pointer is kept across a click that may change
// the view's children.
QAbstractButton *control(const CatchupContextBubbles &view, const char *name)
{
    return view.findChild<QAbstractButton *>(QString::fromLatin1(name));
}

TEST(CatchupContextBubbles, EarlierMessagesAreRevealedFiveAtATimeAndHidden)
{
    // Seven earlier messages and a default window of two.
    CatchupContextBubbles view(thread(numbered(9), 2), std::nullopt);
    EXPECT_EQ(texts(view), (QStringList{"m8", "m9", "Are we still on?"}));
    control(view, "catchupEarlierShow")->click();
    // One click reveals the five messages nearest the window, m3 to m7, and they stay in thread
    // order above it.
    EXPECT_EQ(texts(view), (QStringList{"m3", "m4", "m5", "m6", "m7", "m8", "m9", "Are we still on?"}));
    control(view, "catchupEarlierShow")->click();
    // Just two of the seven were left for this click: 7 earlier + 2 in the window + the incoming
    // one = 10.
    EXPECT_EQ(texts(view).size(), 10);
    ASSERT_NE(control(view, "catchupEarlierHide"), nullptr);
    // Hiding goes back to the window in one click, not five messages at a time.
    control(view, "catchupEarlierHide")->click();
    EXPECT_EQ(texts(view), (QStringList{"m8", "m9", "Are we still on?"}));
}

TEST(CatchupContextBubbles, NoControlWhenNothingIsEarlier)
{
    // The window covers both messages and there is no cursor, so there is nothing to reveal or to
    // fetch.
    CatchupContextBubbles windowOnly(thread(numbered(2), 2), std::nullopt);
    EXPECT_EQ(control(windowOnly, "catchupEarlierShow"), nullptr);

    // Replies only: the incoming message and the replies, no window.
    CatchupDraftPayload replies = thread({});
    // thread({}) still sets an empty context; the reset leaves the payload with none at all.
    replies.context.reset();
    replies.threadReplies = QList<CatchupContextMessage>{msg(QStringLiteral("on it"), QStringLiteral("Bo")),
                                                         msg(QStringLiteral("me too"), QStringLiteral("Bo")),
                                                         msg(QStringLiteral("mine"), QString(), true)};
    CatchupContextBubbles view(replies, std::nullopt);
    EXPECT_EQ(control(view, "catchupEarlierShow"), nullptr);
    EXPECT_EQ(texts(view), (QStringList{"Are we still on?", "on it", "me too", "mine"}));
    QWidget *group = view.findChild<QWidget *>(QStringLiteral("catchupThreadReplies"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->accessibleName(), QStringLiteral("Replies in thread"));
    // Index 0 is the incoming message, so the replies start at 1.
    const QList<ChatBubble *> bubbles = view.bubbles();
    EXPECT_EQ(bubbles[1]->look().name, QStringLiteral("Bo"));
    EXPECT_EQ(bubbles[2]->look().name, std::nullopt) << "the same sender again";
    EXPECT_EQ(bubbles[3]->look().name, std::nullopt) << "the user's own";
}

// A page of one older message, given once `held` opens; a free coroutine, so the loader that calls
// it holds nothing the running task needs.
QCoro::Task<CatchupEarlierPage> olderPageOnceOpened(Completion<bool> *held, bool failing,
                                                    std::optional<QString> nextCursor, bool hasMore)
{
    // A failing load waits here too, so the loading state can be seen before either outcome.
    // `held` is a plain pointer: the Completion must outlive the wait.
    co_await held->wait();
    if (failing)
        throw std::runtime_error("offline");
    co_return CatchupEarlierPage{{msg(QStringLiteral("old"))}, nextCursor, hasMore};
}

// The loader reads `fail` and `gate` when it is called, so both must be set before the click that
// starts a load.
TEST(CatchupContextBubbles, AFetchedPageGoesAboveAndAFailureRetriesTheSameCursor)
{
    QStringList cursors;
    std::optional<Completion<bool>> gate;
    bool fail = false;
    CatchupContextRegistry::Loader loader = [&](QString cursor) {
        cursors.append(cursor);
        return olderPageOnceOpened(&*gate, fail, QStringLiteral("c2"), true);
    };
    CatchupContextBubbles view(thread(numbered(2), 2, QStringLiteral("c1"), true), loader);

    fail = true;
    gate.emplace();
    control(view, "catchupEarlierShow")->click();
    EXPECT_NE(view.findChild<QWidget *>(QStringLiteral("catchupEarlierLoading")), nullptr);
    gate->complete(true);
    ASSERT_TRUE(processEventsUntil([&] { return !view.pager().isLoading; }));
    ASSERT_NE(view.findChild<QLabel *>(QStringLiteral("catchupEarlierFailed")), nullptr);
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("catchupEarlierFailed"))->text(),
              QStringLiteral("Couldn't load earlier messages — try again"));

    fail = false;
    // Each load needs a Completion that is still closed. Replacing the old one is possible because
    // the load that waited on it has ended.
    gate.emplace();
    control(view, "catchupEarlierShow")->click();
    EXPECT_EQ(view.findChild<QLabel *>(QStringLiteral("catchupEarlierFailed")), nullptr)
        << "gone while the retry loads";
    gate->complete(true);
    ASSERT_TRUE(processEventsUntil([&] { return !view.pager().isLoading; }));
    // The failed load did not move the cursor on: the retry asked for "c1" again, not for the "c2"
    // that a page brings with it.
    EXPECT_EQ(cursors, (QStringList{"c1", "c1"}));
    EXPECT_EQ(texts(view), (QStringList{"old", "m1", "m2", "Are we still on?"}));
}

TEST(CatchupContextBubbles, ALoadThatEndsAfterTheViewWentChangesNothing)
{
    // Declared before the view, so that it is still there for the waiting coroutine after the view
    // is gone.
    Completion<bool> gate;
    CatchupContextRegistry::Loader loader
        = [&](QString) { return olderPageOnceOpened(&gate, false, std::nullopt, false); };
    auto view = std::make_unique<CatchupContextBubbles>(thread(numbered(2), 2, QStringLiteral("c1"), true), loader);
    control(*view, "catchupEarlierShow")->click();
    view.reset();
    gate.complete(true);
    // The condition never holds, so events run until the limit and the resumed load gets its
    // chance to touch the destroyed view. The result is ignored, and reaching the next line is the
    // check.
    processEventsUntil([] { return false; }, 20);
    SUCCEED();
}

TEST(CatchupContextBubbles, TheIncomingNameIsLeftOffAfterTheSameSender)
{
    struct Row
    {
        const char *name;
        // Optional, to tell a payload without a context from one whose context is empty.
        std::optional<QList<CatchupContextMessage>> context;
        bool shown;
    };
    const std::vector<Row> rows{
        {"no context", std::nullopt, true},
        {"empty context", QList<CatchupContextMessage>{}, true},
        {"same sender", QList<CatchupContextMessage>{msg(QStringLiteral("x"))}, false},
        {"other sender", QList<CatchupContextMessage>{msg(QStringLiteral("x"), QStringLiteral("Bo"))}, true},
        {"from me", QList<CatchupContextMessage>{msg(QStringLiteral("x"), QStringLiteral("Ana"), true)}, true},
    };
    for (const Row &row : rows) {
        CatchupDraftPayload p = thread(row.context.value_or(QList<CatchupContextMessage>{}));
        if (!row.context)
            p.context.reset();
        EXPECT_EQ(CatchupContextBubbles::inboundNameShown(p), row.shown) << row.name;
    }
}

// The key is the first message's id if it has one, otherwise its own-message flag, sender and text
// joined by bars. For an empty run the check accepts a null or an empty string, since QString
// compares them as equal.
TEST(CatchupContextBubbles, RunKeysComeFromTheFirstMessage)
{
    EXPECT_EQ(CatchupContextBubbles::runKey(
                  {msg(QStringLiteral("t"), QStringLiteral("Bo"), false, true, QStringLiteral("42"))}),
              QStringLiteral("42"));
    EXPECT_EQ(CatchupContextBubbles::runKey({msg(QStringLiteral("t"), QStringLiteral("Bo"), true, true)}),
              QStringLiteral("true|Bo|t"));
    EXPECT_EQ(CatchupContextBubbles::runKey({}), QString());
}

// Takes the minimum over all pixels because smoothed glyph edges blend into the background, and
// just the core of a stroke has the text's own shade. It works for dark text on a lighter ground;
// an empty image gives 255.
int darkestGrey(QWidget &widget)
{
    const QImage image = widget.grab().toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    }
    return darkest;
}

TEST(CatchupContextBubbles, FoldedRunsOpenByKeyAndTheirMessagesAreDimmed)
{
    // Two runs whose first messages have no id and the same text share one key.
    const QList<CatchupContextMessage> window{
        msg(QStringLiteral("noise"), QStringLiteral("Bo"), false, true), msg(QStringLiteral("about it")),
        msg(QStringLiteral("noise"), QStringLiteral("Bo"), false, true), msg(QStringLiteral("also about it"))};
    CatchupContextBubbles view(thread(window, 4), std::nullopt);
    EXPECT_EQ(texts(view), (QStringList{"about it", "also about it", "Are we still on?"}));
    const QList<QAbstractButton *> toggles = view.findChildren<QAbstractButton *>(QStringLiteral("catchupRunToggle"));
    ASSERT_EQ(toggles.size(), 2);
    EXPECT_EQ(toggles.first()->text(), QStringLiteral("Show unrelated messages"));
    // Both runs have the key "false|Bo|noise", so one click opens the two of them, and the click
    // further down folds both again.
    toggles.first()->click();
    EXPECT_EQ(texts(view), (QStringList{"noise", "about it", "noise", "also about it", "Are we still on?"}));
    const QList<ChatBubble *> bubbles = view.bubbles();
    // Dimmed in the muted grey, not faded: the words must still read at AA contrast.
    EXPECT_EQ(bubbles[0]->graphicsEffect(), nullptr);
    view.resize(400, 600);
    view.show();
    const int dimmed = darkestGrey(*bubbles[0]->textView());
    EXPECT_GT(dimmed, darkestGrey(*bubbles[1]->textView())) << "the unrelated message reads lighter";
    EXPECT_LE(dimmed, qGray(AppColor::muted().rgb())) << "but no lighter than the muted grey";
    view.findChildren<QAbstractButton *>(QStringLiteral("catchupRunToggle")).first()->click();
    EXPECT_EQ(texts(view).size(), 3);

    // Revealed earlier messages are never dimmed, unrelated or not.
    CatchupContextBubbles earlier(
        thread({msg(QStringLiteral("e"), QStringLiteral("Bo"), false, true), msg(QStringLiteral("w"))}, 1),
        std::nullopt);
    control(earlier, "catchupEarlierShow")->click();
    EXPECT_EQ(earlier.bubbles().first()->graphicsEffect(), nullptr);
}

// The long text is 43 characters repeated 12 times, 516 in all, which at this width exceeds the
// clamp.
TEST(CatchupContextBubbles, BubblesSitOnTheirSendersSideAndLongOnesClamp)
{
    const QString longText = QStringLiteral("A long message that keeps going and going. ").repeated(12);
    CatchupDraftPayload p = thread({msg(QStringLiteral("short")), msg(longText, QString(), true)}, 2);
    p.inbound = longText;
    CatchupContextBubbles view(p, std::nullopt);
    view.resize(560, 800);
    view.show();
    QApplication::processEvents();
    // The height hint is read after a first layout pass at width 560. The second pass then places
    // the bubbles at their full height before their positions are measured.
    view.resize(560, view.sizeHint().height());
    QApplication::processEvents();
    const QList<ChatBubble *> bubbles = view.bubbles();
    ASSERT_EQ(bubbles.size(), 3);
    ChatBubble *theirs = bubbles[0], *mine = bubbles[1], *inbound = bubbles[2];

    // A body's position is relative to its parent, so both are mapped to the view to be compared
    // with its width: left of 140 for theirs, right of 420 for the user's own.
    const QRect theirBody(theirs->body()->mapTo(&view, QPoint()), theirs->body()->size());
    const QRect myBody(mine->body()->mapTo(&view, QPoint()), mine->body()->size());
    EXPECT_LT(theirBody.left(), view.width() / 4) << "the other person's bubble at the leading edge";
    EXPECT_GT(myBody.right(), view.width() * 3 / 4) << "the user's own at the trailing edge";
    EXPECT_GE(myBody.left(), ChatBubble::oppositeInset) << "56 points kept on the far side";
    EXPECT_NE(theirs->nameLabel(), nullptr);
    EXPECT_EQ(mine->nameLabel(), nullptr);

    EXPECT_FALSE(theirs->offersExpand()) << "a short message has nothing to expand";
    EXPECT_TRUE(mine->offersExpand());
    EXPECT_EQ(mine->textView()->maximumLines(), ChatBubble::clampLines);
    EXPECT_FALSE(inbound->offersExpand()) << "the incoming message is never clamped";
    EXPECT_EQ(inbound->textView()->maximumLines(), 0);
    EXPECT_TRUE(inbound->look().emphasized);

    mine->expandButton()->click();
    EXPECT_TRUE(mine->isExpanded());
    // A maximum of 0 lines stands for no limit, as on the incoming message.
    EXPECT_EQ(mine->textView()->maximumLines(), 0);
    EXPECT_EQ(mine->expandButton()->accessibleName(), QStringLiteral("Collapse message"));
    EXPECT_TRUE(mine->expandButton()->isVisibleTo(mine)) << "the control stays while expanded";
    EXPECT_TRUE(everyInteractiveWidgetIsNamed(&view));
}

} // namespace
