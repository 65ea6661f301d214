/*
 * Checks the decisions taken once a voice recording ends: what is left of the transcript, whether
 * the audio is worth passing on, which message a short or long hold leads to, and how the hold is
 * reported. The rules are plain functions of their arguments, so every check is a single call. A
 * missing hold is an input of its own and not a hold of zero.
 */
#include "core/Services/Dictation/VoiceReleaseRules.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quillstead;
namespace Rules = quillstead::VoiceReleaseRules;

namespace {

TEST(VoiceReleaseRules, CleanTranscript)
{
    struct Row
    {
        const char *name;
        QString raw;
        QString cleaned;
    };
    // Known placeholders are removed whatever their case or inner blanks, and the rest is trimmed.
    // Dots count as empty only when nothing else is left, so "... so" keeps them. No space is put
    // in where a placeholder stood, and other brackets, as in "[Sam]", stay.
    const Row rows[] = {
        {"PlaceholderAlone", QStringLiteral("[BLANK_AUDIO]"), QString()},
        {"LowerAndMixedCase", QStringLiteral("[blank_audio] (Silence) [No_Speech]"), QString()},
        {"SpacedInaudibleLeavesNoBracket", QStringLiteral("[ INAUDIBLE ] hi [INAUDIBLE]"), QStringLiteral("hi")},
        {"BetweenWordsWithoutBlanksJoinsThem", QStringLiteral("call[SILENCE]mom"), QStringLiteral("callmom")},
        {"TrimmedWhiteSpaceAndNewlines", QStringLiteral("\n  book a table \t"), QStringLiteral("book a table")},
        {"ThreeDotsAlone", QStringLiteral("  ...  "), QString()},
        {"EllipsisCharacterAlone", QStringLiteral("(no speech) …"), QString()},
        {"ThreeDotsThenAWord", QStringLiteral("... so"), QStringLiteral("... so")},
        {"OrdinaryTextUntouched", QStringLiteral("Send it to [Sam]"), QStringLiteral("Send it to [Sam]")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Rules::cleanTranscript(row.raw), row.cleaned) << row.name;
}

TEST(VoiceReleaseRules, AudioGateAndHolds)
{
    EXPECT_TRUE(Rules::isQuiet(0.019f));
    EXPECT_FALSE(Rules::isQuiet(0.02f)) << "a peak of 0.02 runs the detector";
    EXPECT_EQ(Rules::gateWithoutDetector(false, true), AudioGateDecision::noFile) << "no file wins over quiet";
    EXPECT_EQ(Rules::gateWithoutDetector(true, true), AudioGateDecision::noSignal);
    // No value means that neither early exit applies and the detector has to decide.
    EXPECT_EQ(Rules::gateWithoutDetector(true, false), std::nullopt);

    EXPECT_TRUE(Rules::showsNoBuffersError(1.5));
    EXPECT_FALSE(Rules::showsNoBuffersError(1.4));
    EXPECT_FALSE(Rules::showsNoBuffersError(std::nullopt)) << "a wearable turn has no hold";
    EXPECT_TRUE(Rules::rejectsSilently(0.8));
    EXPECT_FALSE(Rules::rejectsSilently(1.2));
    EXPECT_FALSE(Rules::rejectsSilently(std::nullopt)) << "without a hold the message shows";

    EXPECT_EQ(Rules::holdMilliseconds(0.3), 300);
    // 0.0005 s is half a millisecond, which rounds up to 1.
    EXPECT_EQ(Rules::holdMilliseconds(0.0005), 1) << "halves away from zero";
    EXPECT_EQ(Rules::holdMilliseconds(-0.2), 0) << "a clock that went back never reports a negative hold";
    EXPECT_EQ(Rules::holdMilliseconds(std::nullopt), std::nullopt);
    // NaN cannot be turned into a whole number of milliseconds, so it is reported like a missing
    // hold.
    EXPECT_EQ(Rules::holdMilliseconds(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

} // namespace
