/*
 * Replays tool-use and tool-result events into a WorkStepList and checks the steps, their states
 * and the summary drawn from them. Events are matched by step id: the first one for an id adds the
 * step, and later ones fill in what is missing or settle its state. Times are passed in as offsets
 * from a fixed start, except in one test that moves a manual clock. The text formatting, the row
 * window and the stored JSON form are then checked without a list.
 */
#include "core/Chat/Model/WorkSteps.h"
#include "tests/support/ManualClock.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// A fixed UTC time keeps the expected durations exact on any machine and in any time zone.
const QDateTime start(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);

// Malformed text gives a null document and so an empty object. A slip in a literal would therefore
// act like an event without an id and not raise an error.
QJsonObject event(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(WorkStepList, ReadsToolEventsTolerantly)
{
    WorkStepList list(start);
    // An event without a usable text id is dropped whole, even when it carries a good label, since
    // no later result could be matched to it.
    list.applyToolUse(event(R"({"tool_use_id":"","label":"Empty id"})"));
    list.applyToolUse(event(R"({"tool_use_id":7,"label":"Number id"})"));
    list.applyToolUse(event(R"({"label":"No id"})"));
    EXPECT_TRUE(list.steps().isEmpty());

    // Label and source are trimmed at both ends, and the unknown key is ignored.
    list.applyToolUse(event(R"({"tool_use_id":"a","label":"  Read mail \n","source":" Gmail ","extra":1})"));
    // A blank label and a source that is not text both read as absent. The step is still recorded,
    // but without a label it stays hidden.
    list.applyToolUse(event(R"({"tool_use_id":"b","label":" \n\t ","source":3})"));
    list.applyToolResult(event(R"({"tool_use_id":"a","is_error":"yes"})")); // not a Boolean: false
    ASSERT_EQ(list.steps().size(), 2);
    EXPECT_EQ(list.steps()[0], (WorkStep{"a", u"Read mail"_qs, u"Gmail"_qs, WorkStepState::done}));
    EXPECT_EQ(list.steps()[1], (WorkStep{"b", std::nullopt, std::nullopt, WorkStepState::running}));
    EXPECT_EQ(list.visibleSteps().size(), 1);
    EXPECT_FALSE(list.currentStep()) << "a hidden running step is never current";
    // The total counts visible steps: two are recorded, but b has no label, so the result is 1.
    EXPECT_EQ(list.summary(start.addSecs(1))->totalSteps, 1);
}

TEST(WorkStepList, LabelsFillOnceAndFirstResultWins)
{
    WorkStepList list(start);
    list.applyToolUse(QStringLiteral("a"), u"First"_qs, std::nullopt);
    // Each field is filled on its own and only while it is absent: this event cannot replace the
    // label "First", yet it supplies the missing source "Drive".
    list.applyToolUse(QStringLiteral("a"), u"Second"_qs, u"Drive"_qs);
    list.applyToolUse(QStringLiteral("b"), std::nullopt, std::nullopt);
    list.applyToolUse(QStringLiteral("b"), u"Second"_qs, std::nullopt);
    EXPECT_EQ(list.steps()[0].label, u"First"_qs);
    EXPECT_EQ(list.steps()[0].source, u"Drive"_qs);
    EXPECT_EQ(list.steps()[1].label, u"Second"_qs);

    list.applyToolResult(QStringLiteral("a"), true);
    // The state is settled by the first result, so a later success does not clear the error.
    list.applyToolResult(QStringLiteral("a"), false);
    EXPECT_EQ(list.steps()[0].state, WorkStepState::error);

    // A result before its tool use: hidden and done; the tool use then names it.
    list.applyToolResult(QStringLiteral("c"), false);
    EXPECT_EQ(list.steps()[2], (WorkStep{"c", std::nullopt, std::nullopt, WorkStepState::done}));
    list.applyToolUse(QStringLiteral("c"), u"Late"_qs, std::nullopt);
    EXPECT_EQ(list.steps()[2], (WorkStep{"c", u"Late"_qs, std::nullopt, WorkStepState::done}));
    // By now a has failed and c is done, which leaves b as the only step still running.
    EXPECT_EQ(list.currentStep()->id, u"b");
}

TEST(WorkStepList, FinishStopsOrCompletesRunningStepsOnce)
{
    // Both kinds of ending run on the same steps: a and b are still running, while c already has
    // its result and must keep it even when the run is aborted.
    for (const bool aborted : {true, false}) {
        WorkStepList list(start);
        list.applyToolUse(QStringLiteral("a"), u"A"_qs, std::nullopt);
        list.applyToolUse(QStringLiteral("b"), u"B"_qs, std::nullopt);
        list.applyToolUse(QStringLiteral("c"), u"C"_qs, std::nullopt);
        list.applyToolResult(QStringLiteral("c"), false);
        list.finish(start.addSecs(5), aborted);
        list.finish(start.addSecs(9), true); // ignored: the first finish wins
        const WorkStepState ended = aborted ? WorkStepState::stopped : WorkStepState::done;
        EXPECT_EQ(list.endedAt(), start.addSecs(5));
        EXPECT_EQ(list.steps()[0].state, ended);
        EXPECT_EQ(list.steps()[1].state, ended);
        EXPECT_EQ(list.steps()[2].state, WorkStepState::done);
        EXPECT_FALSE(list.currentStep());

        // Without an argument the summary of a finished list uses its recorded end, hence 5000 ms,
        // and neither the clock nor the 9 seconds of the ignored second finish.
        const WorkSummary summary = *list.summary();
        EXPECT_EQ(summary.durationMs, 5000);
        EXPECT_EQ(summary.interrupted, aborted);
        EXPECT_EQ(summary.displayLine().startsWith(u"Stopped early \u00B7 "), aborted);

        // Finished lists still take events: new steps arrive done, stopped steps take results.
        list.applyToolUse(QStringLiteral("d"), u"D"_qs, std::nullopt);
        EXPECT_EQ(list.steps()[3].state, WorkStepState::done);
        list.applyToolResult(QStringLiteral("a"), true);
        // A stopped step is still open to its late result and turns to error. A step that finish
        // marked done counts as settled and stays done.
        EXPECT_EQ(list.steps()[0].state, aborted ? WorkStepState::error : WorkStepState::done);
    }
}

TEST(WorkStepList, SummaryKeepsTheLastTwentyAndDistinctSources)
{
    WorkStepList list(start);
    // A list without visible steps has no summary at all, which differs from a summary with zero
    // steps.
    EXPECT_FALSE(list.summary(start));
    const char *sources[] = {"A", "B", "A", "C", "D"};
    // The sources sit on steps 1 to 5, the very ones cut from the kept twenty, so finding them in
    // the summary shows that they are gathered from the whole list. "A" comes twice and must be
    // listed once, at its first place.
    for (int i = 1; i <= 25; ++i)
        list.applyToolUse(QString::number(i), QStringLiteral("Step %1").arg(i),
                          i <= 5 ? std::optional<QString>(QString::fromLatin1(sources[i - 1])) : std::nullopt);
    const WorkSummary summary = *list.summary(start.addMSecs(4200));
    ASSERT_EQ(summary.steps.size(), 20);
    EXPECT_EQ(summary.steps.first().label, u"Step 6");
    EXPECT_EQ(summary.steps.last().label, u"Step 25");
    // Only the copy in the summary is meant: no result ever arrived for these steps.
    EXPECT_EQ(summary.steps.first().state, WorkStepState::done) << "running is recorded as done";
    EXPECT_EQ(summary.totalSteps, 25);
    EXPECT_EQ(summary.omittedSteps(), 5);
    EXPECT_EQ(summary.sources, (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(summary.durationMs, 4200);
    // Three sources are named and the rest counted, so four give "1 more". The 4200 ms are cut
    // down to whole seconds.
    EXPECT_EQ(summary.line(), u"Checked A, B, C and 1 more \u00B7 4s");
    EXPECT_FALSE(summary.interrupted);

    // An end before the start is held at zero and does not become -3000.
    EXPECT_EQ(list.summary(start.addSecs(-3))->durationMs, 0);
}

TEST(WorkStepList, SummaryWithoutAnEndTimeReadsTheClock)
{
    test::ScopedManualClock clock;
    // The start is taken from the same manual clock that the summary reads later, so the
    // difference is exactly the time advanced. The list is never finished, which leaves the clock
    // as the source of the end time.
    WorkStepList list(clock.clock.now());
    list.applyToolUse(QStringLiteral("a"), u"A"_qs, std::nullopt);
    clock.clock.advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(list.summary()->durationMs, 1500);
}

TEST(WorkSummaryFormat, Texts)
{
    // Durations are cut, not rounded: 59'999 ms gives "59s". From one hour on the seconds are
    // dropped, so 3'659'999 ms, which is 1 h 0 min 59 s, reads "1h", and parts that are zero are
    // left out. The step number given to headline shows only when there are no sources: three
    // sources with 9 steps never mention the 9.
    const struct
    {
        QString actual;
        const char16_t *expected;
    } cases[] = {
        {WorkSummaryFormat::joinList({}), u""},
        {WorkSummaryFormat::joinList({"A"}), u"A"},
        {WorkSummaryFormat::joinList({"A", "B"}), u"A and B"},
        {WorkSummaryFormat::joinList({"A", "B", "C"}), u"A, B and C"},
        {WorkSummaryFormat::headline({"A", "B", "C"}, 9), u"Checked A, B and C"},
        {WorkSummaryFormat::headline({"A", "B", "C", "D", "E"}, 9), u"Checked A, B, C and 2 more"},
        {WorkSummaryFormat::headline({}, 0), u"Worked through 0 steps"},
        {WorkSummaryFormat::headline({}, 1), u"Worked through 1 step"},
        {WorkSummaryFormat::duration(999), u"0s"},
        {WorkSummaryFormat::duration(59'999), u"59s"},
        {WorkSummaryFormat::duration(60'000), u"1m"},
        {WorkSummaryFormat::duration(61'000), u"1m 1s"},
        {WorkSummaryFormat::duration(3'599'999), u"59m 59s"},
        {WorkSummaryFormat::duration(3'600'000), u"1h"},
        {WorkSummaryFormat::duration(3'659'999), u"1h"},
        {WorkSummaryFormat::duration(3'660'000), u"1h 1m"},
        {WorkSummaryFormat::duration(8'100'000), u"2h 15m"},
        {WorkSummaryFormat::duration(-5), u"0s"},
        {WorkSummaryFormat::stepCount(0), u"0 steps"},
        {WorkSummaryFormat::stepCount(1), u"1 step"},
        {WorkSummaryFormat::stepCount(2), u"2 steps"},
        {WorkSummary{{}, 2, {"A", "B"}, 4200, false}.displayLine(), u"Checked A and B \u00B7 4s"},
        {WorkSummary{{}, 3, {}, 65'000, true}.displayLine(),
         u"Stopped early \u00B7 Worked through 3 steps \u00B7 1m 5s"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.actual, QStringView(c.expected));
}

TEST(WorkStepWindow, ShowsTheMostRecentRows)
{
    const QList<int> items{1, 2, 3, 4, 5};
    // Zero and negative limits mean no limit, and a limit at or above the five rows changes
    // nothing either.
    for (const int max : {0, -1, 5, 9}) {
        const auto w = WorkStepWindow::window(items, max);
        EXPECT_EQ(w.shown, items) << max;
        EXPECT_EQ(w.earlier, 0) << max;
    }
    const auto w = WorkStepWindow::window(items, 2);
    EXPECT_EQ(w.shown, (QList<int>{4, 5}));
    // Five rows with two shown leave three earlier ones; the two numbers always add up to the
    // length of the list here.
    EXPECT_EQ(w.earlier, 3);
}

TEST(WorkSummary, StoredFormIsStrict)
{
    const QByteArray stored
        = R"({"steps":[{"label":"L","state":"error"}],"totalSteps":1,"sources":[],"durationMs":7,"interrupted":false})";
    const auto summary = JsonDecoder::chatPersistence().decode<WorkSummary>(stored);
    EXPECT_EQ(summary, (WorkSummary{{{"L", WorkStepState::error}}, 1, {}, 7, false}));
    // For this record the persistence encoder must write the same bytes as the plain one.
    EXPECT_EQ(JsonEncoder::chatPersistence().encode(summary), JsonEncoder::plain().encode(summary));
    // Three refusals: an unknown state name, a missing sources key, and a total given as text.
    // Stored summaries do not get the tolerance that live tool events get.
    for (
        const char *bad : {
            R"({"steps":[{"label":"L","state":"paused"}],"totalSteps":1,"sources":[],"durationMs":7,"interrupted":false})",
            R"({"steps":[],"totalSteps":1,"durationMs":7,"interrupted":false})",
            R"({"steps":[],"totalSteps":"1","sources":[],"durationMs":7,"interrupted":false})",
        })
        EXPECT_THROW(JsonDecoder::chatPersistence().decode<WorkSummary>(bad), DecodingError) << bad;

    const WorkStep step{"id", std::nullopt, u"S"_qs, WorkStepState::stopped};
    // The absent label leaves no key, and the line below shows that a missing key reads back as
    // absent.
    EXPECT_EQ(JsonEncoder::plain().encode(step), QByteArray(R"({"id":"id","source":"S","state":"stopped"})"));
    EXPECT_EQ(JsonDecoder::plain().decode<WorkStep>(JsonEncoder::plain().encode(step)), step);
}

} // namespace
