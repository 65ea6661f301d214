/*
 * Checks how the tracker watches a text field after a dictation and reports the user's correction.
 * A probe reads a shared fake field, the tests change that field between readings, and a manual
 * clock moves the watch on. A watch settles when focus leaves, at the deadline or on settleNow(),
 * and may then report. One that is replaced by a new arm() or whose tracker is destroyed ends
 * without a report.
 */
#include "app/Services/Dictation/DictationCorrectionTracker.h"
#include "core/Services/Async/Async.h"
#include "tests/app/Services/Dictation/DictationTestDriving.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quillstead;
using namespace std::chrono_literals;

namespace {

// The watched field as the probe sees it.
struct Field
{
    // No value means the field cannot be read, while an empty text is a reading like others, as
    // after a message is sent.
    std::optional<QString> value;
    bool focused = true;
    int reads = 0;
};

// The pointer is taken by value, so the coroutine keeps the field alive even if the test moves on
// to another one meanwhile.
QCoro::Task<std::optional<QString>> readField(std::shared_ptr<Field> field)
{
    ++field->reads;
    // A copy: QCoro's return_value moves from any lvalue of another type than the task's.
    const std::optional<QString> value = field->value;
    co_return value;
}

QCoro::Task<bool> fieldFocused(std::shared_ptr<Field> field)
{
    co_return field->focused;
}

// Both functions hold the pointer and not the fixture's member, so giving the fixture a new field
// leaves a running watch on the old one.
DictationFieldProbe probeOf(const std::shared_ptr<Field> &field)
{
    return {[field] { return readField(field); }, [field] { return fieldFocused(field); }};
}

const QString inserted = QStringLiteral("we should meet at noon on Friday");
// Differs from the inserted text by a single word, "noon" to "one", which the first test expects
// to be graded as a small edit.
const QString fixedOnce = QStringLiteral("we should meet at one on Friday");

// The first text is the raw dictation, which differs from the inserted one in "friday". The offset
// is where the inserted text starts: 0 when the field holds nothing else.
DictationCorrectionArm armFor(const QString &fieldValue)
{
    return {QStringLiteral("we should meet at noon on friday"),
            inserted,
            fieldValue,
            fieldValue.indexOf(inserted),
            DictationAppKind::chat,
            QStringLiteral("Ana"),
            false};
}

// Public: the table rows below drive it.
class DictationCorrectionTrackerTest : public ::testing::Test
{
public:
    std::unique_ptr<DictationCorrectionTracker> makeTracker()
    {
        // Verbatim mode is passed as a function, so a change during a watch is seen when the
        // tracker asks again.
        return std::make_unique<DictationCorrectionTracker>(
            clock, [this] { return verbatim; },
            [this](const DictationCorrectionSubmission &submission) { reports.push_back(submission); });
    }
    // Lets the watch take `polls` readings.
    void poll(int polls)
    {
        for (int i = 0; i < polls; ++i) {
            // One step of 1.5 s makes one reading due. The event loop turns after it let the
            // resumed tasks finish before time moves again.
            clock.advance(1500ms);
            for (int turn = 0; turn < 5; ++turn)
                QCoreApplication::processEvents();
        }
    }
    void settleEverything()
    {
        // Jumps from wake to wake until no detached task is left, so a watch still open runs to
        // its deadline.
        test::driveUntil(clock, [] { return detachedTasksRunning() == 0; });
    }

    test::ManualClock clock;
    bool verbatim = false;
    std::vector<DictationCorrectionSubmission> reports;
    std::shared_ptr<Field> field = std::make_shared<Field>(Field{inserted});
    // Last on purpose: building it uses the clock, and its callbacks use the flag and the list, so
    // it must be destroyed before them.
    std::unique_ptr<DictationCorrectionTracker> tracker = makeTracker();
};

TEST_F(DictationCorrectionTrackerTest, AFixSeenBeforeTheMessageWasSentIsReportedWhenFocusLeaves)
{
    tracker->arm(armFor(inserted), probeOf(field));
    field->value = fixedOnce;
    poll(1);
    field->value = QString(); // sent
    poll(1);
    EXPECT_TRUE(reports.empty());
    field->focused = false;
    poll(1);
    settleEverything();
    ASSERT_EQ(reports.size(), 1u);
    // The report holds the text from the first reading; the emptied field did not replace it.
    EXPECT_EQ(reports[0].correction.corrected, fixedOnce);
    EXPECT_EQ(reports[0].correction.editSize, DictationEditSize::small);
    EXPECT_EQ(reports[0].appKind, DictationAppKind::chat);
    EXPECT_EQ(reports[0].recipientHint, QStringLiteral("Ana"));
    EXPECT_FALSE(tracker->isWatching());
}

TEST_F(DictationCorrectionTrackerTest, Settling)
{
    struct Row
    {
        const char *name;
        std::function<void(DictationCorrectionTrackerTest &)> during;
        bool reported;
    };
    const Row rows[] = {
        {"edited, then undone: nothing",
         [](auto &t) {
             // The edit is seen once and then undone. The last reading equals the inserted text,
             // so the edit seen earlier no longer counts.
             t.field->value = fixedOnce;
             t.poll(1);
             t.field->value = inserted;
         },
         false},
        {"the field cannot be read at the end: what was seen",
         [](auto &t) {
             t.field->value = fixedOnce;
             t.poll(1);
             // Unlike an undone edit, a failed reading says nothing about the text, so the last
             // one seen stands.
             t.field->value = std::nullopt;
         },
         true},
        {"verbatim turned on during the watch: nothing",
         [](auto &t) {
             t.field->value = fixedOnce;
             t.poll(1);
             // The mode was off at arm(), so it has to be asked again before the report is made.
             t.verbatim = true;
         },
         false},
        {"a fix made just before the deadline is read at the end", [](auto &t) { t.field->value = fixedOnce; }, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        reports.clear();
        verbatim = false;
        // The rows share one tracker, so each gets a new field and its own arm() to start from a
        // clean state.
        field = std::make_shared<Field>(Field{inserted});
        tracker->arm(armFor(inserted), probeOf(field));
        row.during(*this);
        settleEverything(); // runs to the 90 s deadline
        EXPECT_EQ(reports.size(), row.reported ? 1u : 0u);
        EXPECT_FALSE(tracker->isWatching());
    }
}

TEST_F(DictationCorrectionTrackerTest, TheDeadlineIsNinetySeconds)
{
    const qint64 start = clock.monotonicMs();
    tracker->arm(armFor(inserted), probeOf(field));
    field->value = fixedOnce;
    settleEverything();
    ASSERT_EQ(reports.size(), 1u);
    // The exact number holds because the clock jumps straight to each wake: no real delay adds to
    // the 90,000 ms.
    EXPECT_EQ(clock.monotonicMs() - start, 90'000);
}

TEST_F(DictationCorrectionTrackerTest, TheNextDictationSettlesAtOnce)
{
    tracker->arm(armFor(inserted), probeOf(field));
    field->value = fixedOnce;
    const qint64 start = clock.monotonicMs();
    tracker->settleNow();
    settleEverything();
    ASSERT_EQ(reports.size(), 1u);
    // The clock has not moved, so settling reads the field at once and does not wait for the next
    // poll.
    EXPECT_EQ(clock.monotonicMs(), start);
    tracker->settleNow(); // nothing armed: no second report
    settleEverything();
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(DictationCorrectionTrackerTest, ArmingWithVerbatimOnWatchesNothingAndDropsTheEarlierWatch)
{
    tracker->arm(armFor(inserted), probeOf(field));
    field->value = fixedOnce;
    poll(1);
    // The earlier watch has already seen a fix, so an empty list at the end shows that it was
    // dropped and not settled.
    verbatim = true;
    tracker->arm(armFor(inserted), probeOf(field));
    EXPECT_FALSE(tracker->isWatching());
    settleEverything();
    EXPECT_TRUE(reports.empty());
}

TEST_F(DictationCorrectionTrackerTest, ANewArmDropsTheEarlierWatchUnreported)
{
    tracker->arm(armFor(inserted), probeOf(field));
    field->value = fixedOnce;
    poll(1);
    // A separate field makes the two watches distinguishable: the read count of the first must
    // stay where it was.
    auto second = std::make_shared<Field>(Field{inserted});
    tracker->arm(armFor(inserted), probeOf(second));
    settleEverything();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(field->reads, 1); // the first field is never read again
}

TEST_F(DictationCorrectionTrackerTest, AReleasedTrackerReportsNothing)
{
    tracker->arm(armFor(inserted), probeOf(field));
    field->value = fixedOnce;
    poll(1);
    // The fix has been seen but not settled. Destroying the tracker must end the watch without
    // calling back into the test.
    tracker.reset();
    settleEverything();
    EXPECT_TRUE(reports.empty());
}

} // namespace
