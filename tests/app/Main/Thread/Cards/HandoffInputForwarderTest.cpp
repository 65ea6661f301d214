/*
 * Checks how typing, clicks, drags and scrolling become batches on a link, and how a widget turns
 * Qt events into the intents that feed them. The forwarder tests push input in, move a manual
 * clock, run the event loop and then read what the scripted link recorded. In the recorded shape a
 * space separates events of one batch and a bar separates batches. Timed work needs both steps in
 * that order: first the clock, then the loop. The surface tests use real widgets and events
 * instead, with handlers that write into local variables.
 */
#include "app/Main/Thread/Cards/HandoffInputForwarder.h"
#include "app/Main/Thread/Cards/HandoffInputSurface.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordingCardActions.h"
#include "tests/support/ScriptedHandoffLink.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;

namespace {

using Phase = HandoffInputForwarder::Phase;

// One pass may post work that only a later pass delivers, so several passes let a short chain of
// sends and answers finish before a test looks.
void settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

HandoffKeyIntent text(const char *value)
{
    return HandoffKeyIntent::text(QString::fromUtf8(value));
}

HandoffKeyIntent key(const char *name)
{
    return HandoffKeyIntent::key(QString::fromUtf8(name));
}

// A forwarder over a 1000 × 500 viewport shown at 500 × 250: positions double.
class HandoffInputForwarderTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order, so the forwarder goes before the clock and before
    // the actions object it was given by plain pointer.
    ScopedManualClock time;
    RecordingCardActions actions;
    // Shared with the forwarder, so the recorded batches can still be read after a test has
    // destroyed the forwarder.
    std::shared_ptr<ScriptedHandoffLink> link = std::make_shared<ScriptedHandoffLink>();
    std::unique_ptr<HandoffInputForwarder> forwarder;
    const QSizeF shown{500, 250};

    HandoffInputForwarderTest()
    {
        forwarder = std::make_unique<HandoffInputForwarder>(link, &actions, QStringLiteral("h1"));
        forwarder->setSession(QStringLiteral("hf_0123456789abcdef"), true);
        forwarder->setViewport(1000, 500);
    }
    // The clock moves before the loop runs, so whatever falls due at the new time has been sent
    // when this returns.
    void advance(std::chrono::milliseconds by)
    {
        time.clock.advance(by);
        settle();
    }
    // Neither moves the clock nor runs the loop: calls in a row count as typed at the same moment.
    void type(const char *value) { forwarder->keyed(text(value)); }
};

TEST_F(HandoffInputForwarderTest, TypingIsGatheredAndSentAheadOfWhatFollowsIt)
{
    // Five letters within 0.08 s: one event 0.08 s after the first.
    for (const char *letter : {"h", "e", "l", "l", "o"})
        type(letter);
    settle();
    // The loop has run but the clock has stood still, so the letters must still be held back.
    EXPECT_TRUE(link->batches.isEmpty());
    advance(80ms);
    EXPECT_EQ(link->sentShape(), QStringLiteral("text:hello"));

    // Text then a key, a click, a scroll: each time the text goes first in the same batch.
    struct Row
    {
        const char *name;
        std::function<void(HandoffInputForwarder &)> then;
        const char *shape;
    };
    // A lambda cannot capture a member by copy under its own name; the local copy spares the rows
    // a capture of the fixture.
    const QSizeF size = shown;
    const Row rows[] = {
        {"key", [](HandoffInputForwarder &f) { f.keyed(key("Tab")); }, "text:ab key:Tab"},
        {"press",
         [size](HandoffInputForwarder &f) {
             f.pointer(Phase::down, {10, 20}, size, QStringLiteral("left"));
         },
         "text:ab down:20,40"},
        {"wheel",
         [size](HandoffInputForwarder &f) {
             f.scrolled(0, 30, {250, 125}, size);
         },
         "text:ab wheel:0,60"},
    };
    for (const Row &row : rows) {
        link->batches.clear();
        type("a");
        type("b");
        row.then(*forwarder);
        // The clock is not moved here: the key, press or wheel step must push the text out at
        // once, without the 80 ms wait.
        settle();
        EXPECT_EQ(link->sentShape(), QString::fromUtf8(row.shape)) << row.name;
        EXPECT_FALSE(forwarder->isTextFlushScheduled()) << row.name;
        // Well past the 80 ms, so a flush left over from the typing would show up as a second
        // batch.
        advance(1s);
        EXPECT_EQ(link->batches.size(), 1) << row.name;
        // Ends the press of the "press" row so that the next row starts with no button down. After
        // the other rows it sends nothing, and the next row clears the record anyway.
        forwarder->pointer(Phase::up, {0, 0}, shown, QStringLiteral("left"));
        settle();
    }
}

TEST_F(HandoffInputForwarderTest, PointerAndWheelAreThrottled)
{
    // A drag of one second: a down, at most four moves, an up; an up without a down sends nothing.
    forwarder->pointer(Phase::up, {5, 5}, shown, QStringLiteral("left"));
    // A drag without a down is dropped as well: the expected shape begins with the down at 0,0,
    // not with a move to 10,10.
    forwarder->pointer(Phase::drag, {5, 5}, shown, QStringLiteral("left"));
    forwarder->pointer(Phase::down, {0, 0}, shown, QStringLiteral("right"));
    for (int step = 1; step <= 20; ++step) {
        // Twenty steps of 50 ms make one second. Moves get through at steps 5, 10, 15 and 20, so
        // 250 ms apart, and as positions double they read 10, 20, 30 and 40.
        time.clock.advance(50ms);
        forwarder->pointer(Phase::drag, {double(step), 0}, shown, QStringLiteral("right"));
    }
    // Doubled, this is 999.8 and 499.8, which must arrive as 999 and 499, the last pixel of a 1000
    // × 500 viewport, and not be rounded up past its edge.
    forwarder->pointer(Phase::up, {499.9, 249.9}, shown, QStringLiteral("right"));
    settle();
    EXPECT_EQ(link->sentShape(),
              QStringLiteral("down:0,0 | move:10,0 | move:20,0 | move:30,0 | move:40,0 | up:999,499"));
    // The shape leaves the button out, so it is checked on the event itself.
    EXPECT_EQ(link->batches.first().first().button, QStringLiteral("right"));

    // Wheel steps within 0.1 s are summed; the rest goes out 0.1 s after the gesture stops.
    link->batches.clear();
    forwarder->scrolled(0, 10, {100, 100}, shown);
    forwarder->scrolled(0, 10, {100, 100}, shown);
    forwarder->scrolled(0, 5.5, {100, 100}, shown);
    settle();
    // The first step goes out at once, 10 doubled to 20. The other two wait together: 10 + 5.5 =
    // 15.5, doubled to 31.
    EXPECT_EQ(link->sentShape(), QStringLiteral("wheel:0,20"));
    advance(100ms);
    EXPECT_EQ(link->sentShape(), QStringLiteral("wheel:0,20 | wheel:0,31"));

    // Nothing on a zero-sized display.
    link->batches.clear();
    // Lets the throttle run out first, so that only the zero size can be what holds the next step
    // back.
    advance(1s);
    forwarder->scrolled(0, 10, {0, 0}, QSizeF(0, 0));
    settle();
    EXPECT_TRUE(link->batches.isEmpty());
}

TEST_F(HandoffInputForwarderTest, NothingGoesOutOnceTheHandOffNoLongerWaits)
{
    // The same session with false as its second argument: text, keys, presses and scrolling must
    // all stop, not just one of them.
    forwarder->setSession(QStringLiteral("hf_0123456789abcdef"), false);
    type("abc");
    forwarder->keyed(key("Enter"));
    forwarder->pointer(Phase::down, {1, 1}, shown, QStringLiteral("left"));
    forwarder->scrolled(3, 3, {1, 1}, shown);
    // Text is normally held for 80 ms, so an immediate look would miss a late flush.
    advance(1s);
    EXPECT_TRUE(link->batches.isEmpty());
}

TEST_F(HandoffInputForwarderTest, BatchesGoOutOneAtATimeInOrderAndFailuresLoseOnlyTheirOwn)
{
    // Sends stay unanswered until release, which makes the queue behind the first one visible.
    link->holdSends = true;
    link->sendAnswers = {BrowserHandoffError::of(BrowserHandoffError::Kind::transport, 0, QStringLiteral("offline")),
                         HandoffInputAck{2, std::nullopt}};
    forwarder->keyed(key("ArrowDown"));
    forwarder->keyed(key("ArrowUp"));
    forwarder->keyed(key("Enter"));
    settle();
    EXPECT_EQ(link->batches.size(), 1); // the others wait for the first
    // Each release answers the send in flight, and the loop then lets the next batch start. The
    // first answer is a transport error, yet ArrowDown is not sent twice and the two keys after it
    // still go.
    for (int i = 0; i < 3; ++i) {
        link->release();
        settle();
    }
    EXPECT_EQ(link->sentShape(), QStringLiteral("key:ArrowDown | key:ArrowUp | key:Enter"));
    EXPECT_TRUE(actions.callsNamed(QStringLiteral("handoffEnded")).isEmpty());

    // The session over on the server: the card is marked ended.
    link->holdSends = false;
    // Only this kind of error marks the card; the transport error above left handoffEnded
    // uncalled.
    link->sendAnswers = {BrowserHandoffError::of(BrowserHandoffError::Kind::ended)};
    forwarder->keyed(key("Tab"));
    settle();
    EXPECT_EQ(actions.callsNamed(QStringLiteral("handoffEnded")).size(), 1);
}

TEST_F(HandoffInputForwarderTest, APasswordFieldStopsEveryTypedTextNotYetSent)
{
    link->holdSends = true;
    // The answer to the first send reports the password field, so it arrives while later input is
    // already at every stage: queued alone, queued with a key, and still gathering.
    link->sendAnswers = {HandoffInputAck{1, QStringLiteral("password_field")}};
    type("a");
    advance(80ms); // in flight
    type("b");
    advance(80ms); // queued behind it
    forwarder->pointer(Phase::down, {2, 2}, shown, QStringLiteral("left"));
    type("c");
    forwarder->keyed(key("Enter")); // "c" and Enter queued together
    type("d");                      // waiting for its flush
    settle();
    // If "d" had already been flushed, the test would no longer cover text that is waiting for its
    // timer.
    ASSERT_TRUE(forwarder->isTextFlushScheduled());
    bool blocked = false;
    QObject::connect(forwarder.get(), &HandoffInputForwarder::passwordBlockedChanged,
                     [&](bool value) { blocked = value; });
    // Four batches exist before the first answer: "a", "b", the press, and "c" with Enter. The
    // refusal drops "b" whole and takes "c" out of its batch, so three reach the link and Enter
    // survives.
    for (int i = 0; i < 4; ++i) {
        link->release();
        settle();
    }
    EXPECT_TRUE(blocked);
    EXPECT_TRUE(forwarder->isPasswordBlocked());
    EXPECT_TRUE(forwarder->coalescer().pendingText().isEmpty());
    EXPECT_FALSE(forwarder->isTextFlushScheduled());
    // Passes the moment when "d" would have been flushed, to show that it was discarded and not
    // just delayed.
    advance(1s);
    EXPECT_EQ(link->sentShape(), QStringLiteral("text:a | down:4,4 | key:Enter"));

    // Typing stays local; keys still go.
    link->holdSends = false;
    type("secret");
    forwarder->keyed(key("Tab"));
    advance(1s);
    // The key does not carry the blocked text along, although a key normally pushes waiting text
    // out ahead of itself.
    EXPECT_EQ(link->sentTexts(), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(link->sentShape().endsWith(QStringLiteral("| key:Tab")));

    // "Not a password": text reaches the page again.
    forwarder->clearPasswordBlock();
    // Text typed during the block was not stored: once it is lifted, "x" directly follows "a" and
    // "secret" never appears.
    type("x");
    advance(80ms);
    EXPECT_EQ(link->sentTexts(), (QStringList{QStringLiteral("a"), QStringLiteral("x")}));
}

TEST_F(HandoffInputForwarderTest, QueuedBatchesStillGoOutWhenTheCardIsGone)
{
    link->holdSends = true;
    link->sendAnswers = {HandoffInputAck{1, QStringLiteral("password_field")}};
    forwarder->keyed(key("Enter"));
    type("z");
    forwarder->keyed(key("Tab"));
    settle();
    // Enter is in flight and "z" with Tab is queued when the forwarder goes. The rest of the queue
    // must not depend on it being alive.
    forwarder.reset();
    for (int i = 0; i < 3; ++i) {
        link->release();
        settle();
    }
    // The refusal still keeps the queued text back.
    EXPECT_EQ(link->sentShape(), QStringLiteral("key:Enter | key:Tab"));
}

// Keys as the surface delivers them: what reaches the page, what the application keeps.
TEST(HandoffInputSurfaceTest, KeyDelivery)
{
    // The handlers refer to these locals, which are declared before the window so that the surface
    // inside it is destroyed first.
    QList<HandoffKeyIntent> intents;
    bool escapeUsed = false;
    HandoffInputSurface::Handlers handlers;
    handlers.onKey = [&](const HandoffKeyIntent &intent) { intents.append(intent); };
    handlers.onEscape = [&] { return escapeUsed; };
    QWidget window;
    // The neighbours on both sides give Tab and Shift+Tab somewhere to go; without them, focus
    // staying on the surface would prove nothing.
    auto *before = new QWidget(&window); // parent: the window
    before->setFocusPolicy(Qt::StrongFocus);
    auto *surface = new HandoffInputSurface(handlers, false, 0, &window); // parent: the window
    auto *after = new QWidget(&window);                                   // parent: the window
    after->setFocusPolicy(Qt::StrongFocus);
    window.show();
    window.activateWindow();
    // A widget only gets keyboard focus in an active window, so nothing below can hold without
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    surface->setFocus();

    struct Row
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
        std::optional<HandoffKeyIntent> sent;
        bool overridden; // taken from the application's shortcuts
    };
    // Control and Meta both reach the page as Control, and Alt+Backspace becomes
    // Control+Backspace. Control+C and Control+Shift+Q stay with the application, so they yield no
    // intent and the press is left unaccepted.
    const Row rows[] = {
        {Qt::Key_Tab, Qt::NoModifier, "\t", key("Tab"), false},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", key("Shift+Tab"), false},
        {Qt::Key_Return, Qt::NoModifier, "\r", key("Enter"), false},
        {Qt::Key_Left, Qt::ShiftModifier, "", key("Shift+ArrowLeft"), false},
        {Qt::Key_A, Qt::ControlModifier, "\x01", key("Control+a"), true},
        {Qt::Key_Z, Qt::MetaModifier, "z", key("Control+z"), true},
        {Qt::Key_Backspace, Qt::AltModifier, "", key("Control+Backspace"), true},
        {Qt::Key_C, Qt::ControlModifier, "\x03", std::nullopt, false},
        {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, "\x11", std::nullopt, false},
        {Qt::Key_X, Qt::NoModifier, "x", text("x"), false},
        {Qt::Key_Space, Qt::NoModifier, " ", text(" "), false},
        {Qt::Key_E, Qt::ControlModifier | Qt::AltModifier, "\u20ac", text("\u20ac"), false}, // AltGr
        {Qt::Key_F5, Qt::NoModifier, "", std::nullopt, false},
    };
    for (const Row &row : rows) {
        intents.clear();
        const QString typed = QString::fromUtf8(row.text);
        // Qt asks with this event before it runs a shortcut; accepting it makes the key arrive as
        // a normal press. Events start out accepted, hence the ignore before sending.
        QKeyEvent override(QEvent::ShortcutOverride, row.key, row.modifiers, typed);
        override.ignore();
        QCoreApplication::sendEvent(surface, &override);
        EXPECT_EQ(override.isAccepted(), row.overridden) << row.key;
        QKeyEvent press(QEvent::KeyPress, row.key, row.modifiers, typed);
        press.ignore();
        QCoreApplication::sendEvent(surface, &press);
        EXPECT_EQ(press.isAccepted(), row.sent.has_value()) << row.key;
        // The list covers both events, so an intent made by the override as well as by the press
        // would show up as two.
        EXPECT_EQ(intents, row.sent ? QList<HandoffKeyIntent>{*row.sent} : QList<HandoffKeyIntent>{}) << row.key;
        EXPECT_TRUE(surface->hasFocus()) << row.key; // Tab never moves the focus away
    }

    // Escape: the sheet's when it closes it, else the page's.
    intents.clear();
    escapeUsed = true;
    QTest::keyClick(surface, Qt::Key_Escape);
    EXPECT_TRUE(intents.isEmpty());
    escapeUsed = false;
    QTest::keyClick(surface, Qt::Key_Escape);
    EXPECT_EQ(intents, QList<HandoffKeyIntent>{key("Escape")});

    // An input method's commit is typed text; its preedit is not.
    intents.clear();
    // A preedit is text still being composed and may change, so sending it would leave "ni" on the
    // page in front of the final character.
    QInputMethodEvent preedit(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(surface, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u4f60"));
    QCoreApplication::sendEvent(surface, &commit);
    EXPECT_EQ(intents, QList<HandoffKeyIntent>{text("\u4f60")});
}

TEST(HandoffInputSurfaceTest, PointerWheelAndFocus)
{
    QStringList seen;
    HandoffInputSurface::Handlers handlers;
    handlers.onPointer = [&](Phase phase, QPointF point, QSizeF size, const QString &button) {
        seen.append(QStringLiteral("%1 %2,%3 %4x%5 %6")
                        .arg(int(phase))
                        .arg(point.x())
                        .arg(point.y())
                        .arg(size.width())
                        .arg(size.height())
                        .arg(button));
    };
    handlers.onScroll = [&](double dx, double dy, QPointF, QSizeF) {
        // The surface flips the sign of a delta, and a flipped zero is -0.0. Adding 0.0 turns that
        // into 0.0 and leaves other values alone.
        seen.append(QStringLiteral("wheel %1,%2").arg(dx + 0.0).arg(dy + 0.0)); // no "-0"
    };
    // Starts empty, so finding true later proves that a change was reported. It also has to
    // outlive the surface, whose handler refers to it.
    std::optional<bool> focused;
    handlers.onFocusChange = [&](bool value) { focused = value; };
    HandoffInputSurface surface(handlers, false, 0);
    surface.resize(200, 100);
    surface.show();
    surface.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&surface));

    QTest::mousePress(&surface, Qt::RightButton, {}, QPoint(10, 20));
    QTest::mouseMove(&surface, QPoint(30, 40));
    QTest::mouseRelease(&surface, Qt::RightButton, {}, QPoint(30, 40));
    // Positions arrive in the surface's own units along with its size; scaling to the page is left
    // to the receiver. Only the two ends are compared, not the number of moves between them.
    EXPECT_EQ(seen.first(), QStringLiteral("0 10,20 200x100 right"));
    EXPECT_EQ(seen.last(), QStringLiteral("2 30,40 200x100 right"));
    EXPECT_EQ(focused, true);

    // A line step of the wheel is 16 pixels, down the page when turned towards the user.
    seen.clear();
    QWheelEvent lines(QPointF(5, 5), surface.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&surface, &lines);
    // This event carries both deltas and the pixel one wins: 3,-7 becomes -3,7, while the angle of
    // -120 would have given 16.
    QWheelEvent pixels(QPointF(5, 5), surface.mapToGlobal(QPointF(5, 5)), QPoint(3, -7), QPoint(0, -120), Qt::NoButton,
                       Qt::NoModifier, Qt::ScrollUpdate, false);
    QCoreApplication::sendEvent(&surface, &pixels);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("wheel 0,16"), QStringLiteral("wheel -3,7")}));

    // A new resign token gives the focus up; the same one does nothing.
    surface.setResignToken(0);
    EXPECT_TRUE(surface.hasFocus());
    surface.setResignToken(1);
    EXPECT_FALSE(surface.hasFocus());
    EXPECT_EQ(focused, false);
}

} // namespace
