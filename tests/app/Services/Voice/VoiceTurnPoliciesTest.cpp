/*
 * Tables of inputs and wanted results check the decisions around one voice turn: whether the
 * microphone may be used, whether a key press belongs to a capture that failed, and how a short
 * hold is classed. These are static calls fed row by row, with the row's name printed on a
 * mismatch. The watchdog cases share a fixture instead. Its manual clock lets minutes pass without
 * waiting, and its vector gathers the tokens of the callbacks that ran.
 */
#include "app/Services/Voice/VoiceTurnPolicies.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cmath>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

using Kind = MicGateOutcome::Kind;

TEST(VoiceCaptureGate, DecidesBySourceAndPermission)
{
    // The source counts before the permission: the wearable is allowed even with access denied,
    // while the hot key gets three different answers for unknown, granted and denied.
    const struct
    {
        const char *name;
        TurnSource source;
        MicAuthStatus status;
        MicGateOutcome outcome;
    } rows[] = {
        {"wearable with access denied", TurnSource::omi, MicAuthStatus::denied, MicGateOutcome::allowed()},
        {"wearable never asked", TurnSource::omi, MicAuthStatus::unknown, MicGateOutcome::allowed()},
        {"hot key never asked", TurnSource::hotkey, MicAuthStatus::unknown, MicGateOutcome::needsPermission()},
        {"hot key granted", TurnSource::hotkey, MicAuthStatus::granted, MicGateOutcome::allowed()},
        {"hot key denied", TurnSource::hotkey, MicAuthStatus::denied,
         MicGateOutcome::denied(
             QStringLiteral("Microphone access is off — turn it on in your desktop's Privacy settings"))},
    };
    for (const auto &row : rows) {
        const MicGateOutcome got = VoiceCaptureGate::decide(row.source, row.status);
        EXPECT_EQ(got.kind, row.outcome.kind) << row.name;
        // The text is compared for the allowed and permission rows too, so a message that belongs
        // to a denial cannot slip into them.
        EXPECT_EQ(got.message, row.outcome.message) << row.name;
    }
}

TEST(CaptureErrorPolicy, ClaimsAPressFromZeroToFiveSecondsBefore)
{
    const QDateTime start(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);
    // Both ends of the window are included. With a start of 09:00:00.000, a press at 08:59:55.000
    // is claimed and one at 08:59:54.999 is not. The last row holds a value, but an invalid one,
    // so testing the optional alone is not enough.
    const struct
    {
        const char *name;
        std::optional<QDateTime> press;
        bool claimed;
    } rows[] = {
        {"no press", std::nullopt, false},
        {"exactly 5 s before", start.addMSecs(-5000), true},
        {"5.001 s before", start.addMSecs(-5001), false},
        {"at the start", start, true},
        {"after the start", start.addMSecs(1), false},
        {"an invalid time", QDateTime(), false},
    };
    for (const auto &row : rows) {
        const auto claimed = CaptureErrorPolicy::claimPress(row.press, start);
        EXPECT_EQ(claimed.has_value(), row.claimed) << row.name;
        if (claimed) {
            // A claimed press comes back unchanged, not moved to the start of the capture.
            EXPECT_EQ(*claimed, *row.press) << row.name;
        }
    }
}

TEST(VoiceTurnOutcomes, OnlyShortHoldsWithoutAudioOrSpeechAreTooShort)
{
    using O = VoiceTurnOutcome;
    using F = VoiceTurnFailure;
    // The class changes only when the turn failed for want of speech or audio and the hold is
    // known and under 0.5 s. So 0.49 becomes too short and loses its failure, while 0.5 keeps both
    // values. NaN compares false with every number, so the limit must be written so that such a
    // hold stays a failure.
    const struct
    {
        const char *name;
        O outcome;
        std::optional<F> failure;
        std::optional<double> held;
        O wantOutcome;
        std::optional<F> wantFailure;
    } rows[] = {
        {"no speech, 0.3 s", O::failed, F::noSpeech, 0.3, O::tooShort, std::nullopt},
        {"no audio, 0.49 s", O::failed, F::noAudio, 0.49, O::tooShort, std::nullopt},
        {"no speech, exactly 0.5 s", O::failed, F::noSpeech, 0.5, O::failed, F::noSpeech},
        {"no speech, no hold", O::failed, F::noSpeech, std::nullopt, O::failed, F::noSpeech},
        {"no speech, hold not a number", O::failed, F::noSpeech, std::nan(""), O::failed, F::noSpeech},
        {"transcription failed, 0.1 s", O::failed, F::transcribeFailed, 0.1, O::failed, F::transcribeFailed},
        {"completed, 0.1 s", O::completed, std::nullopt, 0.1, O::completed, std::nullopt},
    };
    for (const auto &row : rows) {
        const auto [outcome, failure] = VoiceTurnOutcomes::classifying(row.outcome, row.failure, row.held);
        EXPECT_EQ(outcome, row.wantOutcome) << row.name;
        EXPECT_EQ(failure, row.wantFailure) << row.name;
    }
    EXPECT_EQ(VoiceTurnOutcomes::wireName(O::tooShort), QStringLiteral("too_short"));
    EXPECT_EQ(VoiceTurnOutcomes::wireName(F::insertBlocked), QStringLiteral("insert_blocked"));
    EXPECT_STREQ(WarmupCapturePolicy::name(WarmupCapturePolicy::WaitResult::timedOut), "timedOut");
}

class VoiceTurnWatchdogTest : public ::testing::Test
{
protected:
    test::ManualClock clock;
    // Tokens in the order their callbacks ran, so a test can tell which arming fired and how
    // often.
    std::vector<qint64> fired;

    // The callback keeps a pointer to the fixture, which outlives the watchdogs because they are
    // locals of the test bodies.
    std::function<void()> record(qint64 token)
    {
        return [this, token] { fired.push_back(token); };
    }
    // Moving the clock makes a deadline due, and the rounds of event handling then deliver what
    // was queued. Handling one event may post another, hence more than one round.
    void pass(std::chrono::milliseconds by)
    {
        clock.advance(by);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(VoiceTurnWatchdogTest, OnlyTheLatestArmingFiresAtItsOwnDeadline)
{
    VoiceTurnWatchdog watchdog(clock);
    // Token 5 is due at 240 s. Arming token 6 at 100 s replaces it and sets a deadline of 340 s,
    // so the checks fall at 240 s and 340 s.
    watchdog.arm(240, 5, record(5));
    pass(100s);
    watchdog.arm(240, 6, record(6));
    pass(140s); // token 5's deadline
    EXPECT_TRUE(fired.empty());
    pass(100s);
    EXPECT_EQ(fired, std::vector<qint64>{6});
    EXPECT_EQ(watchdog.armedToken(), std::nullopt);
    // Another full period and more goes by to show that an arming fires once and does not repeat.
    pass(300s);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(VoiceTurnWatchdogTest, DisarmedOrReleasedNeverFires)
{
    {
        VoiceTurnWatchdog watchdog(clock);
        watchdog.arm(240, 1, record(1));
        pass(10s);
        watchdog.disarm();
        pass(300s);
    }
    {
        // This watchdog is destroyed while still armed. The clock lives on and passes the
        // deadline, so a callback left behind would add token 2.
        VoiceTurnWatchdog watchdog(clock);
        watchdog.arm(240, 2, record(2));
    }
    pass(300s);
    EXPECT_TRUE(fired.empty());
}

} // namespace
