/*
 * Checks HudState on its own, with no panel or controller: which mode it is in, what text its
 * labels give, what a hide clears, and when a result goes away by itself. A result method sets the
 * mode and starts a dismiss on the clock; a later stage or result replaces that dismiss. When it
 * comes due the state hides itself, or calls onAutoDismiss if one is set and leaves the hiding to
 * the owner. Signals matter too, as listeners read the state while it is still changing.
 */
#include "app/HUD/HudState.h"
#include "tests/support/ManualClock.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quillstead;
using namespace std::chrono_literals;
using Case = HudMode::Case;

namespace {

class HudStateTest : public ::testing::Test
{
protected:
    // Moves the clock and lets the woken dismiss run.
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        QCoreApplication::processEvents();
        // The second pass gives work that the first one queued its turn.
        QCoreApplication::processEvents();
    }

    // Declared before the state, which is built on it and must be destroyed first.
    test::ManualClock clock;
    HudState state{clock};
};

// The inserted result lasts 2600 ms to the millisecond. The copied one is cut off by listening
// after 1000 ms, and the 5000 ms that follow run well past its due time, so a dismiss left pending
// would show up as a hidden mode.
TEST_F(HudStateTest, AResultHidesAfterItsDelayUnlessANewStageStarted)
{
    state.showDictationInserted(QStringLiteral("hello"));
    advance(2599ms);
    EXPECT_TRUE(state.mode().is(Case::dictationInserted));
    advance(1ms);
    EXPECT_TRUE(state.mode().is(Case::hidden));

    state.showDictationCopied(QStringLiteral("again"));
    advance(1000ms);
    state.showListening();
    advance(5000ms);
    EXPECT_TRUE(state.mode().is(Case::listening)) << "listening cancelled the pending dismiss";
}

// The first result is due at 2600 ms; the second, shown at 1000 ms, is due at 3600 ms. The two
// steps land exactly on those times, so a timer left over from the first would already count a
// dismissal at 2600 ms.
TEST_F(HudStateTest, OnlyTheSecondOfTwoResultsTimesOut)
{
    int dismissals = 0;
    state.onAutoDismiss = [&] { ++dismissals; };
    state.showDictationInserted(QStringLiteral("one"));
    advance(1000ms);
    state.showDictationCopied(QStringLiteral("two"));
    advance(1600ms); // the first one's time
    EXPECT_EQ(dismissals, 0);
    advance(1000ms);
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(state.mode().is(Case::dictationCopied)) << "with a callback set the state does not hide itself";
}

// This notice asks the person to act, and it stays 8000 ms where inserted text stays 2600 ms.
TEST_F(HudStateTest, AccessibilityLostStaysEightSeconds)
{
    state.showDictationAXLost(QStringLiteral("text"), true);
    EXPECT_TRUE(state.axLostNeedsRelaunch());
    advance(7999ms);
    EXPECT_TRUE(state.mode().is(Case::dictationAXLost));
    advance(1ms);
    EXPECT_TRUE(state.mode().is(Case::hidden));
}

// Waking set while listening leaves the label as it was. During processing it replaces the label,
// and clearing it gives the routing text, not the transcribing one that processing started with.
TEST_F(HudStateTest, WakingChangesTheLabelOnlyWhileProcessing)
{
    state.showListening();
    state.setProcessingWaking(true);
    EXPECT_EQ(state.processingLabel(), HudState::routingLabel);

    state.showProcessing(QStringLiteral("book lunch"), true);
    EXPECT_EQ(state.processingLabel(), HudState::transcribingLabel);
    state.setProcessingWaking(true);
    EXPECT_EQ(state.processingLabel(), QStringLiteral("Waking Ondi…"));
    state.setProcessingWaking(false);
    EXPECT_EQ(state.processingLabel(), QStringLiteral("Routing…"));
}

// Spoken words win over the warming-up hint, and the hint wins over the fallback, a single space.
TEST_F(HudStateTest, ListeningLineIsNeverEmpty)
{
    EXPECT_EQ(state.listeningTranscriptLine(), QStringLiteral(" "));
    state.setWarmingUp(true);
    EXPECT_EQ(state.listeningTranscriptLine(), HudState::warmingUpHint);
    state.setTranscript(QStringLiteral("remind me"));
    EXPECT_EQ(state.listeningTranscriptLine(), QStringLiteral("remind me"));
}

// What belongs to one turn is cleared: transcript, level, hold progress, warming up and the
// pending dismiss. The microphone name and the last dictation outlive it, so the text can still be
// copied after the panel has gone.
TEST_F(HudStateTest, HideResetsTheTurnAndKeepsTheLastResult)
{
    state.setMicName(QStringLiteral("USB Mic"));
    state.showDictationInserted(QStringLiteral("typed"));
    state.setLevel(0.7f);
    state.setApprovalProgress(0.4);
    state.setWarmingUp(true);
    state.setTranscript(QStringLiteral("words"));
    state.hide();
    EXPECT_TRUE(state.mode().is(Case::hidden));
    EXPECT_EQ(state.transcript(), QString());
    EXPECT_EQ(state.level(), 0);
    EXPECT_EQ(state.approvalProgress(), 0);
    EXPECT_FALSE(state.warmingUp());
    EXPECT_EQ(state.lastDictationText(), QStringLiteral("typed"));
    EXPECT_EQ(state.micName(), QStringLiteral("USB Mic"));
    EXPECT_FALSE(state.hasPendingDismiss());
}

// Setting an equal mode emits no modeChanged, so a reset tied to that signal would leave the old
// 0.6 and 120 on a proposal that is shown anew.
TEST_F(HudStateTest, AnEqualApprovalStillResetsProgressAndHeight)
{
    const HudApprovalRequest request = HudReminderApproval{QStringLiteral("m1"), QStringLiteral("Call mum"),
                                                           QStringLiteral("Tomorrow"), QStringLiteral("Push")};
    state.showApproval(request);
    state.setApprovalProgress(0.6);
    state.setApprovalContentHeight(120);
    state.showApproval(request);
    EXPECT_EQ(state.approvalProgress(), 0);
    EXPECT_EQ(state.approvalContentHeight(), 0);
}

// A listener of the content height (the panel's resize) reads the mode when the height changes:
// hide must name the hidden mode first, so the reset meets a hidden panel.
TEST_F(HudStateTest, HideSetsTheModeBeforeTheHeightReset)
{
    state.showApproval(HudCronApproval{QStringLiteral("m"), QStringLiteral("Digest"), QStringLiteral("Daily"), {}});
    // The height must differ from 0 first, or the reset in hide() would be no change. If the
    // signal never fires, modeAtReset stays empty and the comparison fails.
    state.setApprovalContentHeight(90);
    std::optional<Case> modeAtReset;
    QObject::connect(&state, &HudState::approvalContentHeightChanged, &state,
                     [&] { modeAtReset = state.mode().value; });
    state.hide();
    EXPECT_EQ(modeAtReset, Case::hidden);
}

TEST_F(HudStateTest, ModesCompareWithTheirPayloads)
{
    EXPECT_NE(HudMode::error(QStringLiteral("a")), HudMode::error(QStringLiteral("b")));
    EXPECT_EQ(HudMode::routed({QStringLiteral("Sam"), QStringLiteral("Slack"), QStringLiteral("hi")}),
              HudMode::routed({QStringLiteral("Sam"), QStringLiteral("Slack"), QStringLiteral("hi")}));
    // Hidden to a and a to b are two changes; the second b equals the first and stays silent.
    QSignalSpy changes(&state, &HudState::modeChanged);
    state.setMode(HudMode::error(QStringLiteral("a")));
    state.setMode(HudMode::error(QStringLiteral("b")));
    state.setMode(HudMode::error(QStringLiteral("b")));
    EXPECT_EQ(changes.count(), 2);
}

// Seven modes keep a stage of their own and six share the result stage. A mode added to Case needs
// a row here, as the table is written by hand.
TEST(HudCancelStage, EveryResultModeIsTheResultStage)
{
    struct Row
    {
        Case mode;
        HudCancelStage stage;
    };
    const Row rows[] = {
        {Case::hidden, HudCancelStage::hidden},
        {Case::idle, HudCancelStage::idle},
        {Case::listening, HudCancelStage::listening},
        {Case::processing, HudCancelStage::processing},
        {Case::dictationListening, HudCancelStage::dictationListening},
        {Case::dictationCleaning, HudCancelStage::dictationCleaning},
        {Case::approval, HudCancelStage::approval},
        {Case::routed, HudCancelStage::result},
        {Case::error, HudCancelStage::result},
        {Case::cancelled, HudCancelStage::result},
        {Case::dictationInserted, HudCancelStage::result},
        {Case::dictationCopied, HudCancelStage::result},
        {Case::dictationAXLost, HudCancelStage::result},
    };
    for (const Row &row : rows)
        EXPECT_EQ(cancelStageOf(row.mode), row.stage) << int(row.mode);
}

} // namespace
