/*
 * Checks the rules that pick, switch, budget and report speech models, using plain values with no
 * service, clock or runtime behind them. A choice pairs a tier with the reason for it, and the
 * switcher keeps a current choice plus at most one parked choice. Load events move a state object,
 * and the bridge and budget rules read that state. Objects with memory are driven through call
 * sequences whose order matters, while several of the pure rules are checked in tables whose row
 * name is printed on failure.
 */
#include "app/Services/Voice/TranscriptionModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quillstead;

namespace {
using T = TranscriptionModelTier;
using R = TranscriptionModelChoiceReason;
using P = TranscriptionModelPreference;
using S = TranscriptionPathState;
using Path = TranscriptionComputePath;
using Kind = TranscriptionLoadEvent::Kind;
using ActionKind = TranscriptionModelSwitcher::Action::Kind;
// NaN makes every ordered comparison false, so a guard such as elapsed < 0 would let it through.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST(TranscriptionModelPolicy, ChoiceRule)
{
    // The third row sets the slow flag without a Neural Engine and still expects the intel reason,
    // so the hardware check has to come before the flag. A user's pick comes before both, as the
    // first row shows.
    const struct
    {
        const char *name;
        P preference;
        bool neuralEngine, slowFlag;
        TranscriptionModelChoice expected;
    } rows[] = {
        {"accurateWithoutNeuralEngine", P::accurate, false, true, {T::full, R::userChoice}},
        {"fast", P::fast, true, false, {T::light, R::userChoice}},
        {"automaticWithoutNeuralEngineIgnoresFlag", P::automatic, false, true, {T::light, R::intel}},
        {"automaticSlowHardware", P::automatic, true, true, {T::light, R::slowHardware}},
        {"automaticDefault", P::automatic, true, false, {T::full, R::defaultChoice}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(TranscriptionModelPolicy::choice(row.preference, row.neuralEngine, row.slowFlag), row.expected)
            << row.name;
}

TEST(TranscriptionModelSwitcher, RequestsSwitchDeferAndCancelParkedChoices)
{
    TranscriptionModelSwitcher switcher{{T::light, R::slowHardware}, std::nullopt};
    // The tier stays light, so there is nothing to load, but the stored reason must still move to
    // userChoice.
    EXPECT_EQ(switcher.request({T::light, R::userChoice}, false).kind, ActionKind::reasonChanged);
    EXPECT_EQ(switcher.current, (TranscriptionModelChoice{T::light, R::userChoice}));
    EXPECT_EQ(switcher.request({T::light, R::userChoice}, false).kind, ActionKind::unchanged);

    TranscriptionModelSwitcher compiling{{T::full, R::defaultChoice}, std::nullopt};
    // With true as the second argument a tier change is parked: current stays full and the light
    // choice waits in pending.
    EXPECT_EQ(compiling.request({T::light, R::userChoice}, true).kind, ActionKind::deferred);
    EXPECT_EQ(compiling.current, (TranscriptionModelChoice{T::full, R::defaultChoice}));
    // Asking for the current choice again withdraws the parked one. Otherwise a later takePending
    // would switch to a light model that is no longer wanted.
    EXPECT_EQ(compiling.request({T::full, R::defaultChoice}, true).kind, ActionKind::unchanged);
    EXPECT_EQ(compiling.pending, std::nullopt);
    EXPECT_EQ(compiling.takePending(), std::nullopt);

    EXPECT_EQ(compiling.request({T::light, R::userChoice}, true).kind, ActionKind::deferred);
    // Taking the parked choice also makes it current, so the caller has no second step to record
    // it.
    EXPECT_EQ(compiling.takePending(), (TranscriptionModelChoice{T::light, R::userChoice}));
    EXPECT_EQ(compiling.current, (TranscriptionModelChoice{T::light, R::userChoice}));

    const auto action = compiling.request({T::full, R::userChoice}, false);
    EXPECT_EQ(action, (TranscriptionModelSwitcher::Action{ActionKind::switchTo, {T::full, R::userChoice}}));
}

TEST(TranscriptionBridgePolicy, BridgeTierUpgradeAndPrefetch)
{
    // The light bridge needs three things at once: a default choice, a Neural Engine path that may
    // still come, and true as the last argument. A timed-out path still counts as one that may
    // come, a failed one does not. The other three checks each break one condition and get the
    // full tier.
    const TranscriptionModelChoice byDefault{T::full, R::defaultChoice};
    EXPECT_EQ(TranscriptionBridgePolicy::bridgeTier({T::full, R::userChoice}, S::loading, true), T::full);
    EXPECT_EQ(TranscriptionBridgePolicy::bridgeTier(byDefault, S::timedOut, true), T::light);
    EXPECT_EQ(TranscriptionBridgePolicy::bridgeTier(byDefault, S::failed, true), T::full);
    EXPECT_EQ(TranscriptionBridgePolicy::bridgeTier(byDefault, S::loading, false), T::full);

    TranscriptionModelState state;
    state.neuralEngine = S::failed;
    EXPECT_FALSE(TranscriptionBridgePolicy::shouldUpgradeBridge(byDefault, T::light, state)) << "no active path yet";
    state.activePath = Path::cpuOnly;
    EXPECT_TRUE(TranscriptionBridgePolicy::shouldUpgradeBridge(byDefault, T::light, state));
    EXPECT_FALSE(TranscriptionBridgePolicy::shouldUpgradeBridge(byDefault, T::full, state)) << "already full";
    // Only activePath changes here while neuralEngine still says failed, so the answer has to
    // follow the path in use.
    state.activePath = Path::neuralEngine;
    EXPECT_FALSE(TranscriptionBridgePolicy::shouldUpgradeBridge(byDefault, T::light, state)) << "Neural Engine serving";

    EXPECT_TRUE(TranscriptionBridgePolicy::shouldPrefetchLightModel(byDefault, false, S::ready));
    EXPECT_FALSE(TranscriptionBridgePolicy::shouldPrefetchLightModel(byDefault, true, S::ready));
    EXPECT_FALSE(TranscriptionBridgePolicy::shouldPrefetchLightModel(byDefault, false, S::loading));
}

TEST(SlowTranscriptionDetector, ThreeSlowPassesInARowTripOnce)
{
    // The rows fit a limit of eight seconds or the audio's length, whichever is longer, and a pass
    // must exceed it: 5 s of audio in 8 s is not slow, in 8.5 s it is. In
    // incompleteFastPassKeepsRun the count goes 1, 2, 2, 3 and trips on the last pass, because an
    // unfinished fast pass does not reset it.
    const struct
    {
        const char *name;
        QList<std::tuple<double, double, bool>> passes; // audio, elapsed, completed
        QList<bool> expected;
        // The count runs on past the trip, to 4 in threeSlowTrip, so the fourth slow pass returns
        // false instead of tripping again.
        int finalCount;
    } rows[] = {
        {"eightSecondsIsNotSlow", {{5, 8, true}, {5, 8, true}, {5, 8, true}}, {false, false, false}, 0},
        {"threeSlowTrip",
         {{5, 8.5, true}, {5, 8.5, true}, {5, 8.5, true}, {5, 9, true}},
         {false, false, true, false},
         4},
        {"completedFastPassResets",
         {{10, 12, true}, {10, 12, true}, {10, 5, true}, {10, 12, true}},
         {false, false, false, false},
         1},
        {"incompleteFastPassKeepsRun",
         {{10, 12, false}, {10, 12, true}, {10, 5, false}, {10, 12, true}},
         {false, false, false, true},
         3},
        {"unusableElapsedIgnored", {{10, notANumber, true}, {10, -1, true}}, {false, false}, 0},
        {"nanAudioUsesEightSeconds", {{notANumber, 8.1, true}}, {false}, 1},
    };
    for (const auto &row : rows) {
        // The count carries over between record calls, so each row needs its own detector.
        SlowTranscriptionDetector detector;
        QList<bool> got;
        for (const auto &[audio, elapsed, completed] : row.passes)
            got.append(detector.record(audio, elapsed, completed));
        EXPECT_EQ(got, row.expected) << row.name;
        EXPECT_EQ(detector.consecutiveSlow, row.finalCount) << row.name;
    }
}

TEST(TranscribeBudget, FloorsAndSpeeds)
{
    TranscriptionModelState neuralEngineActive;
    neuralEngineActive.neuralEngine = S::ready;
    neuralEngineActive.activePath = Path::neuralEngine;
    TranscriptionModelState cpuActive;
    cpuActive.neuralEngine = S::loading;
    cpuActive.activePath = Path::cpuOnly;
    // activePath stays unset, so the long budgets below follow from the unsupported state.
    TranscriptionModelState noNeuralEngine;
    noNeuralEngine.neuralEngine = S::unsupported;
    // On the CPU 30 s of audio gives 30 / 0.85 + 5, about 40.3 s, while zero audio would give 5
    // and is raised to the floor of 20. Without a Neural Engine the rows fit ten times the audio
    // plus 5, as in 30 * 10 + 5 = 305. NaN audio must still give a finite budget.
    const struct
    {
        const char *name;
        double audio;
        TranscriptionModelState state;
        double expected;
    } rows[] = {
        {"neuralEngine30", 30, neuralEngineActive, 20},
        {"neuralEngine120", 120, neuralEngineActive, 45},
        {"cpu30", 30, cpuActive, 30 / 0.85 + 5},
        {"cpu120", 120, cpuActive, 120 / 0.85 + 5},
        {"noNeuralEngine30", 30, noNeuralEngine, 305},
        {"noNeuralEngine120", 120, noNeuralEngine, 1205},
        {"zeroAudio", 0, cpuActive, 20},
        {"negativeAudio", -3, cpuActive, 20},
        {"nanAudioWithoutNeuralEngine", notANumber, noNeuralEngine, 180},
    };
    for (const auto &row : rows)
        EXPECT_NEAR(TranscribeBudget::seconds(row.audio, row.state), row.expected, 0.01) << row.name;
}

TEST(TranscriptionModelState, EventsMoveTheState)
{
    TranscriptionModelState unsupported;
    unsupported.neuralEngine = S::unsupported;
    // Unsupported is final: a ready event cannot bring the Neural Engine path to life.
    EXPECT_FALSE(unsupported.apply({Kind::neuralEngineReady, {}}));
    EXPECT_EQ(unsupported.neuralEngine, S::unsupported);
    EXPECT_TRUE(unsupported.apply({Kind::fastReady, {}}));
    EXPECT_FALSE(unsupported.apply({Kind::fastReady, {}}));
    EXPECT_EQ(unsupported.detail(),
              QStringLiteral("PocketSphinx and Whisper decode on the CPU, the fastest path on this computer."));

    TranscriptionModelState both;
    EXPECT_TRUE(both.apply({Kind::neuralEngineReady, {}}));
    // The fast path does become ready, yet apply returns false. Its result tells whether the
    // active path changed, and the Neural Engine is already serving.
    EXPECT_FALSE(both.apply({Kind::fastReady, {}}));
    EXPECT_EQ(both.fast, S::ready);
    EXPECT_EQ(both.activePath, Path::neuralEngine);
    EXPECT_FALSE(both.apply({Kind::fastReplaced, {}}));

    TranscriptionModelState late;
    late.apply({Kind::neuralEngineFailed, QStringLiteral("x")});
    // A deadline that fires after the failure must not overwrite it, or a dead load would look
    // like one that may still finish.
    late.apply({Kind::neuralEngineTimedOut, {}});
    EXPECT_EQ(late.neuralEngine, S::failed);
    TranscriptionModelState slow;
    slow.apply({Kind::neuralEngineTimedOut, {}});
    EXPECT_EQ(slow.neuralEngine, S::timedOut);
    // A timeout is not final, so a late compile can still take over.
    EXPECT_TRUE(slow.apply({Kind::neuralEngineReady, {}}));

    TranscriptionModelState failing;
    failing.apply({Kind::fastFailed, QStringLiteral("no model")});
    EXPECT_EQ(failing.detail(), QStringLiteral("Load failed (no model). Retrying automatically."));
    failing.apply({Kind::fastLoading, {}});
    EXPECT_EQ(failing.fast, S::loading);
    failing.apply({Kind::fastReady, {}});
    failing.apply({Kind::fastLoading, {}});
    EXPECT_EQ(failing.fast, S::ready) << "fastLoading does not undo ready";
}

TEST(TranscriptionFailureText, FirstLineTrimmedAndCut)
{
    const QString long121(121, QLatin1Char('a'));
    // Three emoji tied by joiners: one visible character but eight UTF-16 units. Cutting after 119
    // units would split a surrogate pair, so the length has to be counted in visible characters.
    const QString family = QStringLiteral("👨‍👩‍👧");
    // The limit of 120 includes the ellipsis: 121 letters become 119 plus the ellipsis, while
    // exactly 120 pass uncut. U+2028 ends a line too, so splitting at \n alone would not satisfy
    // the last row.
    const struct
    {
        const char *name;
        QString description;
        QString expected;
    } rows[] = {
        {"blankLinesThenPadded", QStringLiteral("\n\n  model broken  \nmore\nlines"), QStringLiteral("model broken")},
        {"tabsTrimmed", QStringLiteral("\tdisk full\t\r\nsecond"), QStringLiteral("disk full")},
        {"empty", QString(), QStringLiteral("unknown error")},
        {"blank", QStringLiteral(" \t \n  "), QStringLiteral("unknown error")},
        {"exactly120", QString(120, QLatin1Char('b')), QString(120, QLatin1Char('b'))},
        {"121cut", long121, QString(119, QLatin1Char('a')) + QStringLiteral("…")},
        {"emojiCountOnce", family.repeated(121), family.repeated(119) + QStringLiteral("…")},
        {"lineSeparator", QStringLiteral("first\u2028second"), QStringLiteral("first")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(TranscriptionFailureText::shortText(row.description), row.expected) << row.name;
}
