/*
 * Drives a HudController through its show, hide and Escape calls and checks the result: the mode
 * in its HudState, the panel's size, mask and visibility, the Escape grab, the error log and the
 * focus hand-back. Time stands still until a test calls advance() on its HudFixture, which moves
 * the manual clock and then runs the event loop, so woken timers and coroutines get their turn
 * there. The panel is made at the first showing, so a show call has to come before anything is
 * read through panel() or view(). Table tests that need a controller build a new fixture for each
 * row, so no mode or pending dismiss carries over.
 */
#include "tests/app/HUD/HudFixture.h"

#include "app/HUD/HudCards.h"

#include <QScreen>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace std::chrono_literals;
using Case = HudMode::Case;

namespace {

// A proposal with its optional parts left out, short enough that the panel takes the least height
// an approval gets, the 168 in EntryPointsSizeThePanel.
HudApprovalRequest calendarRequest(const QString &title = QStringLiteral("Lunch with Sam"))
{
    return HudCalendarApproval{QStringLiteral("m1"), title,        QStringLiteral("Jan 15, 2026 · 12:00 – 13:00"),
                               std::nullopt,         std::nullopt, std::nullopt};
}

// A hide() that comes before the first showing must not build the panel as a side effect, nor take
// the Escape key: the mode is hidden from the start, so there is nothing to undo.
TEST(HudController, NothingExistsBeforeTheFirstEntryPoint)
{
    test::HudFixture f;
    f.hud->hide();
    EXPECT_EQ(f.hud->panel(), nullptr);
    EXPECT_FALSE(f.escapeGrabbed());
    EXPECT_TRUE(f.hud->state().mode().is(Case::hidden));
}

// These flags and attributes keep the keyboard where the person is typing: a tool window that
// refuses the focus and shows without activating leaves the other window active, so dictated words
// can still land in it.
TEST(HudController, ThePanelIsAToolWindowThatNeverTakesTheFocus)
{
    test::HudFixture f;
    f.hud->showListening();
    HudPanel *panel = f.hud->panel();
    ASSERT_NE(panel, nullptr);
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isActiveWindow());
    EXPECT_EQ(panel->focusPolicy(), Qt::NoFocus);
}

// A compositor that activates every window it maps gives the dictation panel the keyboard: before the
// words are typed it goes, and the focus with it, back to the window the person dictates into.
TEST(HudController, APanelTheDesktopFocusedHandsTheFocusBackBeforeDictationTypes)
{
    // One way a desktop may behave. Both counts are in units of focusHandBackStep, and the second
    // starts where the first ends.
    struct Row
    {
        const char *name;
        bool panelFocused;
        int focusLeavesAfterSteps;   // -1: never
        int busNamesFocusAfterSteps; // after the focus left; -1: never
        bool panelShownAfter;
    };
    const Row rows[] = {
        {"the panel holds no focus: it stays", false, 0, -1, true},
        {"the focus leaves as the panel goes", true, 0, -1, false},
        {"the focus leaves a few steps later", true, 3, -1, false},
        {"the focus never leaves: a moment at most", true, -1, -1, false},
        {"the bus names the field at once: no settle", true, 0, 0, false},
        {"the bus names it a few steps on", true, 2, 3, false},
    };
    for (const Row &row : rows) {
        test::HudFixture f;
        f.hud->showDictationListening(false);
        HudPanel *panel = f.hud->panel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
        f.focusWindow = row.panelFocused ? panel->windowHandle() : nullptr;
        bool done = false;
        // The lambda captures nothing and takes references as parameters, because a coroutine
        // keeps its parameters in its frame but not the closure it was started from. The
        // controller and the flag it refers to both outlive the loop below.
        const auto handBack = [](HudController &hud, bool &finished) -> QCoro::Task<void> {
            co_await hud.handBackFocus();
            finished = true;
        };
        auto task = handBack(*f.hud, done);
        int steps = 0;
        // The limit of 100 steps turns a hand-back that never finishes into a failed check on done
        // instead of a test that hangs.
        while (!done && steps < 100) {
            // The desktop's change is applied before the clock moves, so the wake-up of the same
            // step already sees it. In the last row the focus leaves at step 2 and the bus knows
            // the field from step 5 on.
            if (row.focusLeavesAfterSteps >= 0 && steps >= row.focusLeavesAfterSteps) {
                f.focusWindow = nullptr;
                if (row.busNamesFocusAfterSteps >= 0
                    && steps >= row.focusLeavesAfterSteps + row.busNamesFocusAfterSteps)
                    f.focusKnown = true;
            }
            f.advance(HudController::focusHandBackStep);
            ++steps;
        }
        EXPECT_TRUE(done) << row.name;
        EXPECT_EQ(panel->isVisible(), row.panelShownAfter) << row.name;
        const auto waited = steps * HudController::focusHandBackStep;
        // A focus that never leaves may hold the words up for 26 steps and one settle at most.
        EXPECT_LE(waited, 26 * HudController::focusHandBackStep + HudController::focusHandBackSettle) << row.name;
        // An answer from the bus ends the wait early: the last row allows 2 + 3 + 2 = 7 steps.
        // Without an answer nothing confirms that the field has the focus, so once the panel has
        // lost it the whole settle time must pass.
        if (row.busNamesFocusAfterSteps >= 0) {
            EXPECT_LE(steps, row.focusLeavesAfterSteps + row.busNamesFocusAfterSteps + 2)
                << row.name << ": the words waited out the settle";
        } else if (row.panelFocused && row.focusLeavesAfterSteps >= 0) {
            EXPECT_GE(waited, HudController::focusHandBackSettle) << row.name << ": the settle was cut short";
        }
    }
}

// Without a compositor the transparent pixels around the card come out black: the panel is cut to
// the card, which is drawn solid, and follows it as it grows and as cards change; a compositor that
// starts later gets the rounded glass back at the next showing.
TEST(HudController, WithoutACompositorThePanelIsOnlyItsSolidCard)
{
    // The card's position is relative to the view, while the mask is in panel coordinates, hence
    // the mapping before the two are compared.
    const auto cardRect = [](const test::HudFixture &f) {
        const HudCard *card = f.hud->view()->card();
        return QRect(f.hud->view()->mapTo(f.hud->panel(), card->pos()), card->size());
    };
    test::HudFixture f;
    f.blends = false;
    f.hud->showListening();
    HudPanel *panel = f.hud->panel();
    ASSERT_NE(f.hud->view()->card(), nullptr);
    EXPECT_TRUE(f.hud->view()->card()->isOpaque());
    EXPECT_FALSE(panel->mask().isEmpty());
    EXPECT_EQ(panel->mask(), QRegion(cardRect(f)));

    f.hud->showDictationListening(false);
    EXPECT_TRUE(f.hud->view()->card()->isOpaque()) << "a new card";
    EXPECT_EQ(panel->mask(), QRegion(cardRect(f))) << "a taller panel";
    f.hud->updateTranscript(QString(QStringLiteral("a long line of words said ")).repeated(12));
    // Layout work posted by the longer transcript has to run before the card has its final
    // rectangle.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->mask(), QRegion(cardRect(f))) << "a card grown by its transcript";

    // The flag is only an answer the controller asks for. It takes effect with the show call that
    // follows, which drops the mask here and cuts it again below.
    f.blends = true;
    f.hud->showApproval(calendarRequest());
    EXPECT_FALSE(f.hud->view()->card()->isOpaque());
    EXPECT_TRUE(panel->mask().isEmpty());

    f.blends = false;
    f.hud->showError(QStringLiteral("No"), true);
    EXPECT_EQ(panel->mask(), QRegion(cardRect(f))) << "the compositor stopped";
}

TEST(HudController, PresentCentresThePanel36AboveTheAvailableBottom)
{
    test::HudFixture f;
    f.hud->showListening();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = f.hud->panel()->geometry();
    EXPECT_EQ(frame.width(), 580);
    EXPECT_EQ(frame.center().x(), available.center().x());
    // Both edges are taken as y + height. In an area from 0 to 800 a panel 96 high has to start at
    // 668, as 668 + 96 + 36 = 800.
    EXPECT_EQ(available.y() + available.height() - (frame.y() + frame.height()), 36);
}

// Three base heights are in play: 96 for listening and a finished insert, 138 for the dictation
// stages and the lost accessibility notice, 168 for a short approval. Long transcripts and tall
// approval content grow the panel from there.
TEST(HudController, EntryPointsSizeThePanel)
{
    struct Row
    {
        const char *name;
        std::function<void(HudController &)> show;
        Case mode;
        int height;
    };
    const std::vector<Row> rows = {
        {"Listening", [](HudController &h) { h.showListening(); }, Case::listening, 96},
        {"DictationListening", [](HudController &h) { h.showDictationListening(false); }, Case::dictationListening,
         138},
        {"DictationCleaning", [](HudController &h) { h.showDictationCleaning(); }, Case::dictationCleaning, 138},
        {"Inserted", [](HudController &h) { h.showDictationInserted(QStringLiteral("x")); }, Case::dictationInserted,
         96},
        {"AXLost", [](HudController &h) { h.showDictationAXLost(QStringLiteral("x"), false); }, Case::dictationAXLost,
         138},
        {"Approval", [](HudController &h) { h.showApproval(calendarRequest()); }, Case::approval, 168},
    };
    for (const Row &row : rows) {
        test::HudFixture f;
        row.show(*f.hud);
        EXPECT_TRUE(f.hud->state().mode().is(row.mode)) << row.name;
        EXPECT_EQ(f.panelHeight(), row.height) << row.name;
    }
}

// The steps follow one another without a hide between them, so each entry has to replace the label
// the one before it left.
TEST(HudController, DictationProcessingEntriesSetTheirLabel)
{
    test::HudFixture f;
    f.hud->showDictationTranscribing();
    EXPECT_EQ(f.hud->state().dictationProcessingLabel(), QStringLiteral("Transcribing…"));
    f.hud->showDictationCleaning();
    EXPECT_EQ(f.hud->state().dictationProcessingLabel(), QStringLiteral("Cleaning…"));
    f.hud->showDictationRevising();
    EXPECT_EQ(f.hud->state().dictationProcessingLabel(), QStringLiteral("Revising…"));
}

// Dictation leaves the panel 138 high. A routed result has to bring it back to 96 itself and also
// opens the main window once, while a capture error right after dictation stays at 138, so the
// panel does not jump as the message appears.
TEST(HudController, ARoutedResultGoesBackToTheBaseSizeACaptureErrorKeepsItsSize)
{
    test::HudFixture f;
    f.hud->showDictationListening(false);
    ASSERT_EQ(f.panelHeight(), 138);
    f.hud->showRouted(QStringLiteral("Marlo"), QStringLiteral("iMessage"), QStringLiteral("Running late"));
    EXPECT_EQ(f.panelHeight(), 96);
    EXPECT_EQ(f.mainOpened, 1);

    f.hud->showDictationListening(false);
    f.hud->showCaptureError(CaptureFailureCause::noBuffers, true);
    EXPECT_EQ(f.panelHeight(), 138);
    EXPECT_EQ(f.hud->state().mode(), HudMode::error(QStringLiteral("Something went wrong — try again")));
}

// Three calls leave two entries, because a cancel is not an error. A plain error arrives with an
// empty context; a capture error adds its cause, which the shown text does not tell: noBuffers
// above and transcribeFailed here read the same to the person.
TEST(HudController, EveryShownErrorGoesToTheClientLog)
{
    test::HudFixture f;
    f.hud->showError(QStringLiteral("Couldn't send — open the chat to retry"), false);
    f.hud->showCaptureError(CaptureFailureCause::transcribeFailed, false);
    f.hud->showCancelled(QStringLiteral("Cancelled"));
    ASSERT_EQ(f.logged.size(), 2);
    EXPECT_EQ(f.logged[0].first, QStringLiteral("Couldn't send — open the chat to retry"));
    EXPECT_TRUE(f.logged[0].second.isEmpty());
    EXPECT_EQ(f.logged[1].first, QStringLiteral("Something went wrong — try again"));
    EXPECT_EQ(f.logged[1].second.value(QStringLiteral("cause")), QStringLiteral("transcribe_failed"));
}

// The boolean of the error calls picks the brief 4 s over the full 8 s.
TEST(HudController, ResultDelays)
{
    struct Row
    {
        const char *name;
        std::function<void(HudController &)> show;
        std::chrono::milliseconds delay;
    };
    const std::vector<Row> rows = {
        {"Routed", [](HudController &h) { h.showRouted({}, {}, {}); }, 3500ms},
        {"Cancelled", [](HudController &h) { h.showCancelled(QStringLiteral("Cancelled")); }, 3500ms},
        {"BriefError", [](HudController &h) { h.showError(QStringLiteral("e"), true); }, 4000ms},
        {"Error", [](HudController &h) { h.showError(QStringLiteral("e"), false); }, 8000ms},
        {"CaptureErrorBrief", [](HudController &h) { h.showCaptureError(CaptureFailureCause::startFailed, true); },
         4000ms},
        {"Copied", [](HudController &h) { h.showDictationCopied(QStringLiteral("t")); }, 2600ms},
    };
    for (const Row &row : rows) {
        test::HudFixture f;
        row.show(*f.hud);
        // Stopping 1 ms short and then taking the last millisecond pins the delay from both sides:
        // Routed must still show at 3499 ms and be gone at 3500 ms.
        f.advance(row.delay - 1ms);
        EXPECT_FALSE(f.hud->state().mode().is(Case::hidden)) << row.name;
        f.advance(1ms);
        EXPECT_TRUE(f.hud->state().mode().is(Case::hidden)) << row.name;
    }
}

// Starting from dictation makes the panel 138 high, so the return to 580 by 96 is a real change
// and not the size it had anyway. A dismissed panel must also let clicks through and release
// Escape, or the key would be swallowed with nothing on screen.
TEST(HudController, AnAutoDismissOrdersThePanelOutAndReleasesEscape)
{
    test::HudFixture f;
    f.hud->showDictationListening(false);
    f.hud->showError(QStringLiteral("No microphone"), true);
    ASSERT_TRUE(f.escapeGrabbed());
    ASSERT_FALSE(f.hud->panel()->isClickThrough());
    f.advance(4000ms);
    EXPECT_TRUE(f.hud->state().mode().is(Case::hidden));
    EXPECT_FALSE(f.hud->panel()->isVisible());
    EXPECT_EQ(f.hud->panel()->size(), QSize(580, 96));
    EXPECT_TRUE(f.hud->panel()->isClickThrough());
    EXPECT_FALSE(f.escapeGrabbed());
}

// The first error is due at 4000 ms. The cancel shown at 3000 ms replaces that timer with its own
// 3500 ms, so at 4500 ms it still stands and at 6500 ms it goes. Were the old timer left running,
// it would hide a message it does not belong to.
TEST(HudController, OnlyTheSecondResultsTimerHidesThePanel)
{
    test::HudFixture f;
    f.hud->showError(QStringLiteral("first"), true);
    f.advance(3000ms);
    f.hud->showCancelled(QStringLiteral("second"));
    f.advance(1500ms); // past the first one's 4 s
    EXPECT_EQ(f.hud->state().mode(), HudMode::cancelled(QStringLiteral("second")));
    f.advance(2000ms);
    EXPECT_TRUE(f.hud->state().mode().is(Case::hidden));
}

// handleEscape() returns whether the press was used, and the stage picks the callback: an error
// calls onCancel, while an approval calls onDiscardProposal and leaves the cancel count at 1.
TEST(HudController, EscapeByStage)
{
    test::HudFixture f;
    int cancels = 0, discards = 0;
    f.hud->onCancel = [&] { ++cancels; };
    f.hud->onDiscardProposal = [&] { ++discards; };

    EXPECT_FALSE(f.hud->handleEscape()) << "hidden: the key passes on";
    f.hud->showError(QStringLiteral("e"), true);
    EXPECT_TRUE(f.hud->handleEscape());
    EXPECT_EQ(cancels, 1);
    f.hud->showApproval(calendarRequest());
    EXPECT_TRUE(f.hud->handleEscape());
    EXPECT_EQ(discards, 1);
    EXPECT_EQ(cancels, 1);

    f.hud->onCancel = nullptr;
    f.hud->showListening();
    EXPECT_TRUE(f.hud->handleEscape()) << "an unset callback still uses the press";
}

TEST(HudController, EscapeIsGrabbedWhileAnythingShows)
{
    test::HudFixture f;
    f.hud->showListening();
    EXPECT_TRUE(f.escapeGrabbed());
    // Counting registrations tells a grab that was kept from one that was dropped and taken again;
    // escapeGrabbed() would be true in both cases.
    const auto registrations = f.keys.registered.size();
    f.hud->showProcessing(QStringLiteral("hi"), false);
    EXPECT_EQ(f.keys.registered.size(), registrations) << "a move between shown modes keeps the grab";
    f.hud->hide();
    EXPECT_FALSE(f.escapeGrabbed());
    EXPECT_TRUE(f.keys.active.empty());
}

// The panel is 84 higher than its content, so 200 gives 284. The sum has a floor of 168, which
// lifts 50 + 84 = 134, and a ceiling that follows the screen: 600 + 84 = 684 is cut to 240, three
// fifths of 400. With no screen known, 900 is cut to 540.
TEST(HudController, ApprovalPanelHeightFollowsTheContentUpToTheCap)
{
    struct Row
    {
        const char *name;
        qreal content;
        std::optional<int> screen;
        int height;
    };
    const Row rows[] = {
        {"Small", 50, 1000, 168},
        {"Tall", 200, 1000, 284},
        {"CappedBySmallScreen", 600, 400, 240},
        {"NoScreen", 900, std::nullopt, 540},
    };
    for (const Row &row : rows)
        EXPECT_EQ(HudController::approvalPanelHeight(row.content, row.screen), row.height) << row.name;
}

// The state accepts a content height in any mode, so it is the controller that must ignore it
// outside an approval; otherwise a stray measurement would stretch a listening panel.
TEST(HudController, AContentHeightOutsideAnApprovalChangesNothing)
{
    test::HudFixture f;
    f.hud->showListening();
    const int before = f.panelHeight();
    f.hud->state().setApprovalContentHeight(300);
    EXPECT_EQ(f.panelHeight(), before);
}

// Writing to the state takes the place of the card's own measurement: 200 + 84 = 284. Hiding sets
// the content height back to 0, and a resize through that change would ask for the approval floor
// of 168 instead of 96.
TEST(HudController, TheApprovalCardsMeasuredHeightSizesThePanel)
{
    test::HudFixture f;
    f.hud->showApproval(calendarRequest());
    f.hud->state().setApprovalContentHeight(200);
    EXPECT_EQ(f.panelHeight(), 284);
    f.hud->hide();
    EXPECT_EQ(f.panelHeight(), 96) << "hide resets the content without resizing through it";
}

// A partial that arrives after recording has ended must not overwrite the final text. While
// listening, two lines fit the base height and each further line adds 16; the long text stops at 6
// lines, so the panel is 96 + 4 * 16 = 160 high.
TEST(HudController, PartialTranscriptsOnlyWhileRecordingAndTheyGrowThePanel)
{
    test::HudFixture f;
    f.hud->showProcessing(QStringLiteral("done"), false);
    f.hud->updateTranscript(QStringLiteral("late partial"));
    EXPECT_EQ(f.hud->state().transcript(), QStringLiteral("done"));

    f.hud->showListening();
    f.hud->updateTranscript(QStringLiteral("short"));
    EXPECT_EQ(f.hud->state().transcriptLines(), 1);
    EXPECT_EQ(f.panelHeight(), 96);
    f.hud->updateTranscript(QString(QStringLiteral("a long spoken sentence that keeps going ")).repeated(12));
    EXPECT_EQ(f.hud->state().transcriptLines(), 6);
    EXPECT_EQ(f.panelHeight(), 160);
}

// The name starts as nullopt, so the first call changes nothing, and the third repeats the second.
// One signal is left.
TEST(HudController, MicNameIsWrittenOnlyOnAChange)
{
    test::HudFixture f;
    int changes = 0;
    QObject::connect(&f.hud->state(), &HudState::micNameChanged, [&] { ++changes; });
    f.hud->updateMicName(std::nullopt);
    f.hud->updateMicName(QStringLiteral("USB"));
    f.hud->updateMicName(QStringLiteral("USB"));
    EXPECT_EQ(changes, 1);
}

} // namespace
