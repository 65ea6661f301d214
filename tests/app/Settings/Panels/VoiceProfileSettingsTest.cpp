/*
 * Exercises the voice profile panel against a fake service: the wording of the build summary, the
 * rebuild button, and the two style toggles. A toggle is not one request but a run of them, one
 * for each pair of channel and category, sent one after the other. The tests count and order the
 * recorded calls to pin down what happens when toggles change in mid-run or single writes fail.
 * Results arrive through detached tasks, so settled() comes before they are checked.
 */
#include "app/Settings/Panels/VoiceProfileSettings.h"
#include "core/Services/Async/Async.h"
#include "tests/support/FakeAccountPanelServices.h"
#include "tests/support/QtPrinters.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Bucket = VoiceBuildSummary::Bucket;

// Runs the event loop while it waits, which lets finished requests reach the panel. Gives up with
// false after five seconds.
bool settled()
{
    return QTest::qWaitFor([] { return detachedTasksRunning() == 0; }, 5000);
}

// The number of messages is the sum over the buckets, 200 + 150 + 62 = 412, and each bucket counts
// by itself even when two share a source. Only an empty bucket list changes the sentence; the ok
// flag does not.
TEST(VoiceProfileCopyTest, SummaryLines)
{
    struct Row
    {
        const char *name;
        VoiceBuildSummary summary;
        QString line;
    };
    const Row rows[] = {
        {"empty even when ok", {true, {}}, QStringLiteral("No samples \u2014 connect Gmail/Slack first.")},
        {"three buckets",
         {true, {{"gmail", "work", 200}, {"gmail", "personal", 150}, {"slack", "work", 62}}},
         QStringLiteral("Built from 412 sent messages across 3 buckets.")},
        {"one bucket keeps the plural",
         {true, {{"gmail", "work", 5}}},
         QStringLiteral("Built from 5 sent messages across 1 buckets.")},
        {"not ok is still a summary",
         {false, {{"slack", "unknown", 12345}}},
         QStringLiteral("Built from 12345 sent messages across 1 buckets.")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(VoiceProfileCopy::summaryLine(row.summary), row.line) << row.name;
}

class VoiceProfileSettingsTest : public ::testing::Test
{
protected:
    // The panel is local to the test body and already gone here; waiting makes sure that no task
    // still uses the service when the fixture goes.
    void TearDown() override { EXPECT_TRUE(settled()); }
    test::FakeVoiceProfileService service;
};

TEST_F(VoiceProfileSettingsTest, OpensWithoutRequestsAndARebuildShowsItsSummaryThenAnError)
{
    VoiceProfileSettings panel(service);
    panel.show();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(service.calls.isEmpty());
    EXPECT_FALSE(panel.terseToggle()->isChecked());
    EXPECT_FALSE(panel.greetingToggle()->isChecked());
    // Measured before the first rebuild, while there is no summary to share the row with.
    const int compact = panel.rebuildButton()->width();
    EXPECT_EQ(compact, panel.rebuildButton()->sizeHint().width()) << "as wide as its words, with no summary beside it";
    EXPECT_LT(panel.rebuildButton()->x(), panel.width() / 4) << "at the leading edge, as with a summary";

    // Holding the request keeps the panel in its rebuilding state, in which the button is disabled
    // and a second rebuild can't be started.
    service.gate.holding = true;
    service.builds.push_back(VoiceBuildSummary{true, {Bucket{"gmail", "work", 12}, Bucket{"slack", "work", 30}}});
    panel.rebuildButton()->click();
    EXPECT_FALSE(panel.rebuildButton()->isEnabled());
    EXPECT_EQ(panel.rebuildButton()->text(), QStringLiteral("Rebuilding\u2026"));
    service.gate.open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(panel.summaryLabel()->text(), QStringLiteral("Built from 42 sent messages across 2 buckets."));
    EXPECT_EQ(panel.rebuildButton()->text(), QStringLiteral("Rebuild profile"));

    // Used by the next rebuild only. The gate stays open from here on, so that rebuild runs
    // through without help.
    service.builds.push_back(test::failure(VoiceProfileClient::ClientError::http(500, QStringLiteral("oops"))));
    panel.rebuildButton()->click();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(panel.summaryLabel()->isVisibleTo(&panel)) << "the earlier summary stays";
    EXPECT_TRUE(panel.errorLabel()->isVisibleTo(&panel));
    EXPECT_EQ(panel.errorLabel()->text(),
              QStringLiteral("Couldn't rebuild your voice profile. The server had a problem — try again in a moment."))
        << "what failed, then why";
}

TEST_F(VoiceProfileSettingsTest, ANudgeWritesEveryPairInOrderAndQuickChangesEndWithTheLastChoice)
{
    VoiceProfileSettings panel(service);
    panel.show();
    panel.terseToggle()->click();
    ASSERT_TRUE(settled());
    // The expected order is channel by channel, with the categories inside each; the panel has to
    // send its writes in the same order.
    QStringList expected;
    for (const QString &channel : VoiceProfileCopy::channels)
        for (const QString &category : VoiceProfileCopy::categories)
            expected.append(QStringLiteral("force_terse %1/%2 on").arg(channel, category));
    EXPECT_EQ(service.calls, expected);

    // on (running) → off → on while the first request is held: the older sequence stops after its
    // request in flight and one sequence with the last value follows.
    service.calls.clear();
    service.gate.holding = true;
    panel.greetingToggle()->click(); // on
    panel.greetingToggle()->click(); // off
    panel.greetingToggle()->click(); // on
    panel.greetingToggle()->click(); // off
    EXPECT_EQ(service.calls.size(), 1) << "one request at a time";
    service.gate.open();
    ASSERT_TRUE(settled());
    // Nine is one plus eight: the "on" write for gmail/work that was already in flight, then a
    // full run of eight with the final "off". The two changes in between send nothing.
    EXPECT_EQ(service.calls.size(), 9);
    EXPECT_EQ(service.calls.first(), QStringLiteral("skip_greeting gmail/work on"));
    for (const QString &channel : VoiceProfileCopy::channels)
        for (const QString &category : VoiceProfileCopy::categories)
            EXPECT_FALSE(
                service.stored.value(QStringLiteral("skip_greeting ") + channel + QLatin1Char('/') + category, true))
                << channel.toStdString() << "/" << category.toStdString();
    EXPECT_FALSE(panel.nudgeErrorLabel()->isVisibleTo(&panel));
}

TEST_F(VoiceProfileSettingsTest, FailedNudgeWritesGoOnAndShowOneLine)
{
    VoiceProfileSettings panel(service);
    panel.show();
    // Scripts the first three writes: a server error, a success (nullptr) and an unreadable
    // answer. The other five have no script and succeed.
    service.writes = {test::failure(VoiceProfileClient::ClientError::http(500, QString())), nullptr,
                      test::failure(VoiceProfileClient::ClientError::decode(QStringLiteral("not a json object")))};
    panel.greetingToggle()->click();
    ASSERT_TRUE(settled());
    // A failed write does not end the run; all eight pairs are still sent.
    EXPECT_EQ(service.calls.size(), 8);
    // The toggle keeps the user's choice and is not turned back by the failures.
    EXPECT_TRUE(panel.greetingToggle()->isChecked());
    EXPECT_TRUE(panel.nudgeErrorLabel()->isVisibleTo(&panel));
    EXPECT_EQ(panel.nudgeErrorLabel()->text(),
              QStringLiteral("Couldn't save “Skip the greeting on email replies”. The server had a problem — try again "
                             "in a moment."))
        << "the nudge named, with the first failure's reason";
    // The scripted results are used up, so this run succeeds and the old message must be gone.
    panel.greetingToggle()->click();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(panel.nudgeErrorLabel()->isVisibleTo(&panel)) << "a new change starts clean";
}

} // namespace
} // namespace quillstead
