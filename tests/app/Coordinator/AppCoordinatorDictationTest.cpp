/*
 * Runs dictation turns from key press to idle and checks which words are typed, what goes to the
 * clean-up, what the HUD shows and what the closing report says. Tests preset the fakes, then
 * either call dictate() for an undisturbed turn or press and release separately when something has
 * to happen in between. A held clean-up answer keeps a turn open for a cancel, a timeout or a
 * changed setting. Time moves by advance(), so limits of several seconds are tested without
 * waiting for them. The revision tests start from one finished styled dictation and hold Alt for
 * the next press.
 */
#include "app/Services/Voice/HotkeyBinding.h"
#include "tests/app/Coordinator/VoiceTurnFixture.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;
using namespace std::chrono_literals;
using Case = CoordinatorPhase::Case;

namespace {

// A successful clean-up with the given text. The defaults, an email and not only filler, suit the
// tests where the kind doesn't matter.
DictationCleanupOutcome cleanedTo(const QString &text, DictationAppKind kind = DictationAppKind::email,
                                  bool fillerOnly = false)
{
    return DictationCleanupOutcome::cleanedWith({text, kind, fillerOnly});
}

class Dictation : public ::testing::Test, public VoiceTurnFixture
{
protected:
    Dictation()
    {
        coordinator = f.startIdle();
        EXPECT_TRUE(coordinator);
        // The spoken words keep a filler and lack an apostrophe, so they can't be mistaken for the
        // cleaned text in a check.
        f.voice->transcript = QStringLiteral("um lets meet at noon");
    }

    // Runs a whole turn, so results can be read as soon as it returns. A test that must act
    // between press and idle uses pressFor and handleHotkeyRelease instead.
    bool dictate(std::chrono::milliseconds held = 1500ms) { return turnOf(HotkeyMode::dictation, held); }
    // The insertion the user sees in the field afterwards, for the correction watch.
    void fieldShows(const QString &value)
    {
        // The reference is the same on each call, so a new value looks like a change in one field
        // and not like another field. The last number is the length of the text.
        f.dictation->field = TextInserter::FieldSnapshot{AccessibleRef{7}, value, value.size()};
    }
};

// Verbatim skips the clean-up, the reading of the surrounding text and the record of a styled
// insertion, so there is nothing for a later revision or a correction watch to work on.
TEST_F(Dictation, VerbatimTypesTheWordsAsSpokenAndAsksNoOne)
{
    dictationSettings.setVerbatim(true);
    ASSERT_TRUE(dictate());
    EXPECT_EQ(f.dictation->inserted, QStringList{QStringLiteral("um lets meet at noon")});
    EXPECT_TRUE(f.dictation->requests.isEmpty()) << "nothing goes to the backend";
    EXPECT_EQ(f.dictation->contextReads, 0);
    EXPECT_FALSE(coordinator->turn.lastStyledInsert);
    EXPECT_TRUE(f.hud->current.is(HudMode::Case::dictationInserted));
    EXPECT_EQ(stoppedValue("turn_kind"), QStringLiteral("dictation"));
    EXPECT_EQ(stoppedValue("outcome"), QStringLiteral("completed"));
    EXPECT_FALSE(f.voice->recordingKept());
    // The chat may hold messages of its own, so the check is that the last one is not the user's,
    // not that the list is empty.
    EXPECT_TRUE(coordinator->chat().messages().isEmpty()
                || coordinator->chat().messages().last().role != MessageRole::user)
        << "dictation never touches the chat";
}

TEST_F(Dictation, StyledSendsTheContextAndTypesTheCleanedTextAsReceived)
{
    // The outer spaces are deliberate: they must reach the field untouched, as the clean-up chose
    // them to fit the text around.
    f.dictation->cleanup = cleanedTo(QStringLiteral(" Let's meet at noon. "));
    // "Dear Sam, " followed by the inserted " Let's meet at noon. " gives the two spaces in the
    // middle.
    fieldShows(QStringLiteral("Dear Sam,  Let's meet at noon. "));
    ASSERT_TRUE(dictate());
    ASSERT_EQ(f.dictation->requests.size(), 1);
    // Refers into the fake's list, so it holds only while no further request is added.
    const DictationCleanupWire::Request &request = f.dictation->requests.first();
    EXPECT_EQ(request.transcript, QStringLiteral("um lets meet at noon"));
    EXPECT_EQ(request.appBundleId, QStringLiteral("gedit"));
    EXPECT_EQ(request.contextBefore, QStringLiteral("Dear Sam, "));
    EXPECT_EQ(request.mode, DictationCleanupMode::clean);
    EXPECT_FALSE(request.previousText);
    EXPECT_EQ(f.dictation->inserted, QStringList{QStringLiteral(" Let's meet at noon. ")}) << "spaces kept";
    ASSERT_TRUE(coordinator->turn.lastStyledInsert);
    EXPECT_EQ(coordinator->turn.lastStyledInsert->text, QStringLiteral(" Let's meet at noon. "));
    EXPECT_EQ(coordinator->turn.lastStyledInsert->appBundleId, QStringLiteral("gedit"));
    ASSERT_TRUE(coordinator->turn.lastStyledCorrectionContext);
    EXPECT_EQ(coordinator->turn.lastStyledCorrectionContext->appKind, DictationAppKind::email);

    // The correction watch starts 350 ms after the insertion. The clock has to be moved first,
    // since waiting for events alone would not reach that point.
    advance(350ms);
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->correctionTracker().isWatching(); }));
}

// Covers a read that is ready, a read that is too slow, and the two settings that affect it. The
// starts list grows by one for each read begun, and its value tells whether the window may really
// be read.
TEST_F(Dictation, TheWindowReadAtThePressGoesWithTheCleanUpWhenReadyInTime)
{
    DictationScreenPayload payload{QStringLiteral("Re: lunch"), QStringLiteral("Sam: are we on?"),
                                   QStringLiteral("Sam")};
    f.screen->next = ScreenContextHandle::create(clock());
    // Completed before the press, so the payload is there when the clean-up stage begins.
    f.screen->next->complete(payload);
    f.dictation->cleanup = cleanedTo(QStringLiteral("Let's meet at noon."));
    ASSERT_TRUE(dictate());
    EXPECT_EQ(f.screen->starts, QList<bool>{true});
    ASSERT_EQ(f.dictation->requests.size(), 1);
    EXPECT_EQ(f.dictation->requests.first().screen, payload);
    ASSERT_TRUE(coordinator->turn.lastStyledCorrectionContext);
    EXPECT_EQ(coordinator->turn.lastStyledCorrectionContext->recipientHint, QStringLiteral("Sam"));

    // A read still running 150 ms into the clean-up stage is left behind.
    f.screen->next = ScreenContextHandle::create(clock());
    ASSERT_TRUE(pressFor(HotkeyMode::dictation, 1500ms));
    coordinator->handleHotkeyRelease(HotkeyMode::dictation);
    // The 150 ms count from the clean-up stage, so the clock may move only once that stage is
    // showing.
    ASSERT_TRUE(processEventsUntil([&] { return f.hud->current.is(HudMode::Case::dictationCleaning); }));
    advance(150ms);
    ASSERT_TRUE(processEventsUntil([&] { return f.dictation->requests.size() == 2; }));
    // The request still goes out, with an empty payload in place of the unfinished read.
    EXPECT_EQ(f.dictation->requests.last().screen, DictationScreenPayload());
    ASSERT_TRUE(f.settleUntil([&] { return coordinator->phase().is(Case::idle); }));

    // Verbatim reads nothing; the setting switched off starts a read that yields nothing.
    dictationSettings.setVerbatim(true);
    ASSERT_TRUE(dictate());
    // Still the two starts of the styled turns above; the verbatim turn added none.
    EXPECT_EQ(f.screen->starts.size(), 2);
    dictationSettings.setVerbatim(false);
    dictationSettings.setScreenContext(false);
    ASSERT_TRUE(dictate());
    EXPECT_EQ(f.screen->starts.last(), false);
}

// Without a clean-up the words are typed as spoken, but not remembered as styled. A clean-up that
// leaves only filler or spaces types nothing at all; the turn still counts as completed.
TEST_F(Dictation, CleanUpOutcomes)
{
    struct Row
    {
        const char *name;
        DictationCleanupOutcome outcome;
        QStringList inserted;
        bool styled;
    };
    const Row rows[] = {
        {"Unavailable", DictationCleanupOutcome::unavailable(), {QStringLiteral("um lets meet at noon")}, false},
        {"FillerOnly", cleanedTo(QStringLiteral("um"), DictationAppKind::chat, true), {}, false},
        {"OnlySpaces", cleanedTo(QStringLiteral("   ")), {}, false},
        {"Cleaned", cleanedTo(QStringLiteral("Let's meet at noon.")), {QStringLiteral("Let's meet at noon.")}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        f.dictation->cleanup = row.outcome;
        // The fake gathers insertions over all turns, and a styled record would outlive its row,
        // so both are emptied before the next turn.
        f.dictation->inserted.clear();
        coordinator->turn.lastStyledInsert.reset();
        ASSERT_TRUE(dictate());
        EXPECT_EQ(f.dictation->inserted, row.inserted);
        EXPECT_EQ(coordinator->turn.lastStyledInsert.has_value(), row.styled);
        EXPECT_EQ(stoppedValue("outcome"), QStringLiteral("completed"));
        // With nothing typed the HUD just goes away and doesn't claim an insertion.
        if (row.inserted.isEmpty()) {
            EXPECT_TRUE(f.hud->current.is(HudMode::Case::hidden));
        }
    }
}

TEST_F(Dictation, ACleanUpSlowerThanTwelveSecondsTypesTheWordsAsSpokenAndAbortsTheRequest)
{
    // The fake gets a copy that shares this answer, so completing it here later is what the
    // waiting turn would see.
    Completion<DictationCleanupOutcome> late;
    f.dictation->heldCleanup = late;
    ASSERT_TRUE(pressFor(HotkeyMode::dictation, 1500ms));
    coordinator->handleHotkeyRelease(HotkeyMode::dictation);
    // The request has to be out before the clock moves, so that the limit is already running.
    ASSERT_TRUE(processEventsUntil([&] { return f.dictation->requests.size() == 1; }));
    advance(11900ms);
    EXPECT_TRUE(f.dictation->inserted.isEmpty()) << "still within the limit";
    // 11900 ms and 100 ms make exactly the 12 seconds at which the spoken words win.
    advance(100ms);
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->phase().is(Case::idle); }));
    EXPECT_EQ(f.dictation->inserted, QStringList{QStringLiteral("um lets meet at noon")});
    EXPECT_EQ(f.dictation->cancelledRequests, QList<bool>{true}) << "the timer's win aborts the request";
    // The answer arrives after the turn has ended. It must neither type a second time nor leave a
    // styled record.
    late.complete(cleanedTo(QStringLiteral("too late")));
    advance(10ms);
    EXPECT_EQ(f.dictation->inserted.size(), 1);
    EXPECT_FALSE(coordinator->turn.lastStyledInsert);
}

// Only typed and pasted text counts as styled. A copy is on the clipboard and not in the field, so
// a revision would have nothing to replace, although the turn is still reported as completed.
TEST_F(Dictation, InsertionOutcomes)
{
    struct Row
    {
        const char *name;
        TextInsertOutcome outcome;
        HudMode::Case hud;
        QString result;
        // An empty QVariant means the report has no failure reason.
        QVariant failure;
        bool styled;
    };
    const Row rows[] = {
        {"Typed", TextInsertOutcome::typed, HudMode::Case::dictationInserted, QStringLiteral("completed"), {}, true},
        {"Pasted", TextInsertOutcome::pasted, HudMode::Case::dictationInserted, QStringLiteral("completed"), {}, true},
        {"Copied", TextInsertOutcome::copied, HudMode::Case::dictationCopied, QStringLiteral("completed"), {}, false},
        {"AccessibilityLost",
         TextInsertOutcome::copiedAXLost,
         HudMode::Case::dictationAXLost,
         QStringLiteral("completed"),
         {},
         false},
        {"PasswordField", TextInsertOutcome::refusedSecure, HudMode::Case::error, QStringLiteral("failed"),
         QStringLiteral("insert_blocked"), false},
        {"NoClipboard", TextInsertOutcome::uncopied, HudMode::Case::error, QStringLiteral("failed"),
         QStringLiteral("insert_blocked"), false},
    };
    f.dictation->cleanup = cleanedTo(QStringLiteral("Let's meet at noon."));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        f.dictation->insertOutcome = row.outcome;
        // Without the reset, the record left by the typed and pasted rows would make the copied
        // rows look styled.
        coordinator->turn.lastStyledInsert.reset();
        f.hud->errors.clear();
        ASSERT_TRUE(dictate());
        EXPECT_TRUE(f.hud->current.is(row.hud));
        EXPECT_EQ(stoppedValue("outcome"), row.result);
        EXPECT_EQ(stoppedValue("failure_reason"), row.failure);
        EXPECT_EQ(coordinator->turn.lastStyledInsert.has_value(), row.styled);
        // Both refusals are reported as insert_blocked, so the message is what tells the user
        // whether the field or the missing clipboard is the cause.
        if (row.outcome == TextInsertOutcome::refusedSecure) {
            ASSERT_EQ(f.hud->errors.size(), 1);
            EXPECT_EQ(f.hud->errors.first(),
                      std::pair(QStringLiteral("Can't type here — this field blocks dictation"), false));
        }
        if (row.outcome == TextInsertOutcome::uncopied) {
            ASSERT_EQ(f.hud->errors.size(), 1);
            EXPECT_EQ(
                f.hud->errors.first(),
                std::pair(QStringLiteral("Couldn't type or copy it — install wl-clipboard to dictate here"), false));
        }
    }
}

// A password field in focus when the key goes down: what is said over it never leaves the computer,
// whatever takes the focus while the key is held, in either mode.
TEST_F(Dictation, APasswordFieldAtThePressSendsNothingAndTypesNothing)
{
    const struct
    {
        const char *name;
        bool verbatim;
    } rows[] = {{"styled", false}, {"verbatim", true}};
    f.dictation->cleanup = cleanedTo(QStringLiteral("Let's meet at noon."));
    f.dictation->passwordInFocus = true;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        dictationSettings.setVerbatim(row.verbatim);
        f.hud->errors.clear();
        // Back to zero for each mode, so that the count of one below belongs to this press alone.
        f.dictation->focusKindReads = 0;
        ASSERT_TRUE(dictate());
        EXPECT_EQ(f.dictation->focusKindReads, 1) << "read once, at the press";
        // The requests and insertions are not cleared between the rows, so these checks cover both
        // modes together.
        EXPECT_TRUE(f.dictation->requests.isEmpty()) << "no clean-up request";
        EXPECT_TRUE(f.dictation->inserted.isEmpty());
        EXPECT_EQ(f.dictation->contextReads, 0) << "the field's text is never read";
        EXPECT_TRUE(f.hud->current.is(HudMode::Case::error));
        ASSERT_EQ(f.hud->errors.size(), 1);
        EXPECT_EQ(f.hud->errors.first(),
                  std::pair(QStringLiteral("Can't type here — this field blocks dictation"), false));
        EXPECT_EQ(stoppedValue("outcome"), QStringLiteral("failed"));
        EXPECT_EQ(stoppedValue("failure_reason"), QStringLiteral("insert_blocked"));
        EXPECT_FALSE(f.voice->recordingKept());
    }
    // The next dictation into an ordinary field goes as before.
    f.dictation->passwordInFocus = false;
    dictationSettings.setVerbatim(false);
    ASSERT_TRUE(dictate());
    // A total over the three dictations: the two over the password field added nothing.
    EXPECT_EQ(f.dictation->requests.size(), 1);
    EXPECT_EQ(f.dictation->inserted, QStringList{QStringLiteral("Let's meet at noon.")});
}

// The setting is read again once the answer is in. The styled text is still typed and recorded, so
// it can be revised, but no correction context is kept and therefore no watch starts.
TEST_F(Dictation, VerbatimSwitchedOnAfterTheCleanUpStillRecordsTheInsertButArmsNoWatch)
{
    f.dictation->cleanup = cleanedTo(QStringLiteral("Let's meet at noon."));
    Completion<DictationCleanupOutcome> answer;
    f.dictation->heldCleanup = answer;
    fieldShows(QStringLiteral("Let's meet at noon."));
    ASSERT_TRUE(pressFor(HotkeyMode::dictation, 1500ms));
    coordinator->handleHotkeyRelease(HotkeyMode::dictation);
    ASSERT_TRUE(processEventsUntil([&] { return f.dictation->requests.size() == 1; }));
    // Switched after the request has gone out and before its answer, which is the only gap where
    // this case can arise.
    dictationSettings.setVerbatim(true);
    answer.complete(cleanedTo(QStringLiteral("Let's meet at noon.")));
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->phase().is(Case::idle); }));
    EXPECT_TRUE(coordinator->turn.lastStyledInsert);
    EXPECT_FALSE(coordinator->turn.lastStyledCorrectionContext);
    // Past the 350 ms arming delay, so a watch that was still planned would have started by now.
    advance(400ms);
    EXPECT_FALSE(coordinator->correctionTracker().isWatching());
}

TEST_F(Dictation, ANewDictationWithinTheArmingDelayVoidsTheOldArming)
{
    f.dictation->cleanup = cleanedTo(QStringLiteral("Let's meet at noon."));
    fieldShows(QStringLiteral("Let's meet at noon."));
    // The first turn is over here, but its watch has yet to be armed, as the clock has not moved
    // the 350 ms since the insertion.
    ASSERT_TRUE(dictate(1500ms));
    coordinator->startDictation(false); // the next press, before 0.35 s passed
    // Together with the next step this is 360 ms, just beyond the moment when the old arming would
    // have fired.
    advance(350ms);
    advance(10ms);
    EXPECT_FALSE(coordinator->correctionTracker().isWatching());
    // Ends the dictation started above, which would otherwise still be running when the test
    // finishes.
    coordinator->cancelActiveTurn();
}

TEST_F(Dictation, EscapeDuringTheCleanUpInsertsNothing)
{
    Completion<DictationCleanupOutcome> answer;
    f.dictation->heldCleanup = answer;
    ASSERT_TRUE(pressFor(HotkeyMode::dictation, 1500ms));
    coordinator->handleHotkeyRelease(HotkeyMode::dictation);
    ASSERT_TRUE(processEventsUntil([&] { return f.dictation->requests.size() == 1; }));
    // Cancelled while the request is out, so the answer completed on the next line finds a turn
    // that is already over.
    coordinator->cancelActiveTurn();
    answer.complete(cleanedTo(QStringLiteral("Let's meet at noon.")));
    // Waits until the recording is gone, which gives the late answer the chance to type something
    // by mistake before the check.
    ASSERT_TRUE(processEventsUntil([&] { return !f.voice->recordingKept(); }));
    EXPECT_TRUE(f.dictation->inserted.isEmpty());
    EXPECT_EQ(stoppedValue("outcome"), QStringLiteral("cancelled"));
}

TEST_F(Dictation, TheSurroundingTextIsReadAtTheReleaseBeforeAnyWait)
{
    // Holds the turn in the transcribing stage after the release. The surrounding text has to be
    // read by then, because the focus may have moved when the engines are ready.
    f.voice->ready = false;
    ASSERT_TRUE(pressFor(HotkeyMode::dictation, 1500ms));
    coordinator->handleHotkeyRelease(HotkeyMode::dictation);
    advance(10ms);
    EXPECT_EQ(f.dictation->contextReads, 1) << "read while the engines still warm";
    EXPECT_TRUE(f.hud->current.is(HudMode::Case::dictationCleaning)) << "the transcribing stage";
    f.voice->ready = true;
    ASSERT_TRUE(f.settleUntil([&] { return coordinator->phase().is(Case::idle); }));
}

TEST_F(Dictation, MentionsTaggedForSlackAreCountedInTheReport)
{
    // Verbatim is on, so the tagging is shown to work without a clean-up. The fake returns the
    // tagged text and the number of mentions, and that number goes into the report.
    dictationSettings.setVerbatim(true);
    f.dictation->slack = {QStringLiteral("ask @Sam Lee"), 1};
    ASSERT_TRUE(dictate());
    EXPECT_EQ(f.dictation->inserted, QStringList{QStringLiteral("ask @Sam Lee")});
    EXPECT_EQ(stoppedValue("slack_mentions_tagged"), 1);
}

// The tagging is a nicety: a directory that cannot be read leaves the words as spoken, typed.
TEST_F(Dictation, AFailedSlackTaggingTypesTheWordsUntaggedAndTheTurnEnds)
{
    dictationSettings.setVerbatim(true);
    f.dictation->slackFails = true;
    ASSERT_TRUE(dictate());
    EXPECT_EQ(f.dictation->inserted, QStringList{QStringLiteral("um lets meet at noon")});
    EXPECT_TRUE(f.hud->current.is(HudMode::Case::dictationInserted));
    // The report says 0 and does not leave the value out, so a failed tagging looks like a text
    // without mentions.
    EXPECT_EQ(stoppedValue("slack_mentions_tagged"), 0);
}

// Where the desktop gave the panel the keyboard anyway, it hands it back before any key goes out.
TEST_F(Dictation, ThePanelHandsTheFocusBackBeforeTheWordsAreTyped)
{
    // Notes how many insertions existed at each hand-back. A single 0 proves that it happened once
    // and before the typing; a hand-back after the typing would have noted 1.
    QList<qsizetype> insertedWhenHandedBack;
    f.hud->onHandBackFocus = [&] { insertedWhenHandedBack << f.dictation->inserted.size(); };
    ASSERT_TRUE(dictate());
    EXPECT_EQ(f.dictation->inserted.size(), 1);
    EXPECT_EQ(insertedWhenHandedBack, QList<qsizetype>{0});
}

// --- revision -------------------------------------------------------------------------------------

class Revision : public Dictation
{
protected:
    Revision()
    {
        f.dictation->cleanup = cleanedTo(QStringLiteral("Let's meet at noon."), DictationAppKind::email);
        fieldShows(QStringLiteral("Let's meet at noon."));
        EXPECT_TRUE(dictate());
        // Goes past the 350 ms arming delay, so the first dictation has fully settled before the
        // revision begins.
        advance(400ms);
        f.voice->transcript = QStringLiteral("make it more formal");
        // Set after the first dictation, which therefore ran as a plain insertion; the presses
        // that follow count as made with Alt held.
        altHeld = true;
    }
};

// The spoken words are an instruction here, not text to type. They go out together with the stored
// insertion, and the answer replaces that insertion in the field. The record then holds the new
// text, so a further revision would build on it.
TEST_F(Revision, AnOptionPressWithinAMinuteRevisesTheLastStyledInsertion)
{
    QList<qsizetype> replacedWhenHandedBack;
    f.hud->onHandBackFocus = [&] { replacedWhenHandedBack << f.dictation->replacements.size(); };
    // The kind is unknown on purpose, to show that it does not overwrite the email kind of the
    // first dictation.
    f.dictation->cleanup = cleanedTo(QStringLiteral("Shall we meet at noon?"), DictationAppKind::unknown);
    fieldShows(QStringLiteral("Shall we meet at noon?"));
    ASSERT_TRUE(pressFor(HotkeyMode::dictation, 1500ms));
    // The target is chosen at the press, before a word is spoken, so it can be checked while the
    // key is still held.
    EXPECT_TRUE(coordinator->turn.pendingRevisionTarget);
    coordinator->handleHotkeyRelease(HotkeyMode::dictation);
    ASSERT_TRUE(f.settleUntil([&] { return coordinator->phase().is(Case::idle); }));
    ASSERT_EQ(f.dictation->requests.size(), 2);
    const DictationCleanupWire::Request &revise = f.dictation->requests.last();
    EXPECT_EQ(revise.mode, DictationCleanupMode::revise);
    EXPECT_EQ(revise.transcript, QStringLiteral("make it more formal"));
    EXPECT_EQ(revise.previousText, QStringLiteral("Let's meet at noon."));
    EXPECT_FALSE(revise.contextBefore) << "no surrounding text for a revision";
    EXPECT_EQ(f.dictation->replacements,
              (QList<std::pair<QString, QString>>{
                  {QStringLiteral("Let's meet at noon."), QStringLiteral("Shall we meet at noon?")}}));
    EXPECT_EQ(replacedWhenHandedBack, QList<qsizetype>{0}) << "the focus is handed back before the revision";
    EXPECT_EQ(f.dictation->inserted.size(), 1) << "a revision types nothing new";
    ASSERT_TRUE(coordinator->turn.lastStyledInsert);
    EXPECT_EQ(coordinator->turn.lastStyledInsert->text, QStringLiteral("Shall we meet at noon?"));
    ASSERT_TRUE(coordinator->turn.lastStyledCorrectionContext);
    EXPECT_EQ(coordinator->turn.lastStyledCorrectionContext->rawTranscript, QStringLiteral("um lets meet at noon"))
        << "reported against the words first dictated";
    EXPECT_EQ(coordinator->turn.lastStyledCorrectionContext->appKind, DictationAppKind::email)
        << "an unknown kind keeps the first dictation's";
    EXPECT_TRUE(f.hud->current.is(HudMode::Case::dictationInserted));
}

// One row fails before the replacement and one at the replacement itself. In both the HUD shows an
// error while the turn is reported as completed, and the stored insertion is kept so that the user
// can try again.
TEST_F(Revision, FailuresLeaveTheTextAndTheStoredInsertionAlone)
{
    struct Row
    {
        const char *name;
        DictationCleanupOutcome outcome;
        bool replaces;
        QString message;
    };
    const Row rows[] = {
        {"CleanUpUnavailable", DictationCleanupOutcome::unavailable(), true,
         QStringLiteral("Couldn't revise — your text is unchanged")},
        {"ReplacementRefused", cleanedTo(QStringLiteral("Shall we meet?")), false,
         QStringLiteral("Can't find the last dictation to revise.")},
    };
    // Taken once before the loop, so the second row also proves that the first failure changed
    // nothing.
    const std::optional<LastStyledInsert> before = coordinator->turn.lastStyledInsert;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        f.dictation->cleanup = row.outcome;
        f.dictation->replaces = row.replaces;
        f.hud->errors.clear();
        ASSERT_TRUE(dictate());
        ASSERT_EQ(f.hud->errors.size(), 1);
        EXPECT_EQ(f.hud->errors.first(), std::pair(row.message, false));
        EXPECT_EQ(coordinator->turn.lastStyledInsert, before);
        EXPECT_EQ(stoppedValue("outcome"), QStringLiteral("completed"));
    }
}

// A revision has a longer limit than the 12 seconds of a plain dictation, so an answer at 14 s
// separates the two: under the shorter limit it would come too late.
TEST_F(Revision, ARevisionWaitsFifteenSecondsForItsCleanUp)
{
    Completion<DictationCleanupOutcome> answer;
    f.dictation->heldCleanup = answer;
    ASSERT_TRUE(pressFor(HotkeyMode::dictation, 1500ms));
    coordinator->handleHotkeyRelease(HotkeyMode::dictation);
    // The second request is the revision's; waiting for a count of one would succeed at once on
    // the first dictation's.
    ASSERT_TRUE(processEventsUntil([&] { return f.dictation->requests.size() == 2; }));
    advance(14000ms);
    answer.complete(cleanedTo(QStringLiteral("Shall we meet at noon?")));
    ASSERT_TRUE(processEventsUntil([&] { return coordinator->phase().is(Case::idle); }));
    EXPECT_EQ(f.dictation->replacements.size(), 1) << "an answer after 14 s is used";
}

// Alt is passed as held in both halves, so it is the key binding and then the application in front
// that prevents the revision.
TEST_F(Revision, NoRevisionWithTheDictationKeyOnOptionOrAnotherApplicationInFront)
{
    {
        HotkeyBinding binding(f.defaults(), f.settings);
        // Lasts until the end of the block, so the second half runs with the usual binding again
        // and tests the application alone.
        SharedInstance<HotkeyBinding>::ScopedOverride installed(&binding);
        binding.updateDictation({XKB_KEY_Alt_L}); // left Alt: it cannot also say "Alt held"
        coordinator->handleHotkeyPress(HotkeyMode::dictation, true);
        advance(450ms);
        // The press still starts an ordinary dictation; only the revision is left out.
        EXPECT_TRUE(coordinator->phase().is(Case::dictating));
        EXPECT_FALSE(coordinator->turn.pendingRevisionTarget);
        coordinator->cancelActiveTurn();
    }

    // The first dictation went into another application, and its text can't be replaced from here.
    f.dictation->front = QStringLiteral("firefox");
    coordinator->handleHotkeyPress(HotkeyMode::dictation, true);
    advance(450ms);
    EXPECT_FALSE(coordinator->turn.pendingRevisionTarget);
    coordinator->cancelActiveTurn();
}

} // namespace
