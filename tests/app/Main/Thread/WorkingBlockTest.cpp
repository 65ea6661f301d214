#include "app/Main/Thread/WorkingBlock.h"

#include "tests/support/ManualClock.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::test;

namespace {

TEST(WorkBlockPresentation, HeadlineAndDetailTable)
{
    struct Row
    {
        const char *name;
        std::optional<QString> step;
        bool waking;
        std::optional<QString> narration;
        QString headline;
        std::optional<QString> detail;
    };
    const Row rows[] = {
        {"waking wins", QStringLiteral("Reading"), true, QStringLiteral("Waking Ondi…"), QStringLiteral("Waking Ondi…"),
         QStringLiteral("Waking Ondi…")},
        {"nothing", std::nullopt, false, std::nullopt, QStringLiteral("Working…"), std::nullopt},
        {"blank step and narration", QStringLiteral("  "), false, QStringLiteral(" \n"), QStringLiteral("Working…"),
         std::nullopt},
        {"step with a different narration", QStringLiteral("Reading mail"), false, QStringLiteral("  Looking\n"),
         QStringLiteral("Reading mail"), QStringLiteral("Looking")},
        {"step equal to the narration", QStringLiteral("Reading"), false, QStringLiteral("Reading "),
         QStringLiteral("Reading"), std::nullopt},
        {"narration alone", std::nullopt, false, QStringLiteral(" Thinking "), QStringLiteral("Thinking"),
         std::nullopt},
    };
    for (const Row &row : rows) {
        const QString headline = WorkBlockPresentation::liveHeadline(row.step, row.waking, row.narration);
        EXPECT_EQ(headline, row.headline) << row.name;
        if (row.waking)
            continue; // the caller's own rule: waking means the narration is the headline
        EXPECT_EQ(WorkBlockPresentation::liveDetail(headline, row.step, row.narration), row.detail) << row.name;
    }
    // The waking narration equals the headline, so there is no second line.
    const auto model = WorkingBlockModel::liveBlock(std::nullopt, WorkBlockPresentation::wakingLine, true);
    EXPECT_EQ(model.headline, WorkBlockPresentation::wakingLine);
    EXPECT_EQ(model.detail, std::nullopt);

    EXPECT_EQ(WorkBlockPresentation::earlierLine(0), std::nullopt);
    EXPECT_EQ(WorkBlockPresentation::earlierLine(1), QStringLiteral("1 earlier step"));
    EXPECT_EQ(WorkBlockPresentation::earlierLine(12), QStringLiteral("12 earlier steps"));
}

TEST(WorkingBlockModel, LiveBlockListsTheLastTwentyAndCountsAll)
{
    WorkStepList list(QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));
    for (int i = 0; i < 21; ++i)
        list.applyToolUse(QString::number(i), QStringLiteral("Step %1").arg(i), std::nullopt);
    list.applyToolUse(QStringLiteral("hidden"), std::nullopt, std::nullopt);
    const auto model = WorkingBlockModel::liveBlock(list, std::nullopt, false);
    EXPECT_EQ(model.rows.size(), 21);
    EXPECT_EQ(model.stepCountText(), QStringLiteral("21 steps"));
    EXPECT_EQ(model.earlierText(), QStringLiteral("1 earlier step"));
    EXPECT_EQ(model.listedRows().size(), 20);
    EXPECT_EQ(model.listedRows().first().label, QStringLiteral("Step 1"));
    EXPECT_EQ(model.headline, QStringLiteral("Step 20")) << "the last running visible step";
}

TEST(WorkingBlockModel, FinishedBlockFromASummary)
{
    WorkSummary summary;
    for (int i = 0; i < 20; ++i)
        summary.steps.append({QStringLiteral("Step %1").arg(i), WorkStepState::done});
    summary.totalSteps = 32;
    summary.durationMs = 4000;
    const auto model = WorkingBlockModel::finished(summary);
    EXPECT_EQ(model.earlierText(), QStringLiteral("12 earlier steps"));
    EXPECT_EQ(model.stepCountText(), std::nullopt) << "the finished header has no count";
    EXPECT_EQ(model.rows.at(3).id, QStringLiteral("3"));
    EXPECT_EQ(model.headline, summary.displayLine());

    summary.interrupted = true;
    const auto stopped = WorkingBlockModel::finished(summary);
    EXPECT_TRUE(stopped.interrupted);
    EXPECT_TRUE(stopped.headline.startsWith(QStringLiteral("Stopped early · ")));
}

TEST(WorkingBlock, ElapsedCounterTicksOnlyWhileALiveBlockIsShown)
{
    ScopedManualClock clock;
    WorkStepList list(clock.clock.now().addSecs(-75));
    list.applyToolUse(QStringLiteral("s"), QStringLiteral("Reading"), std::nullopt);
    WorkingBlock block(WorkingBlockModel::liveBlock(list, std::nullopt, false));
    EXPECT_FALSE(block.isTicking()) << "not on screen";
    block.show();
    EXPECT_TRUE(block.isTicking());
    EXPECT_EQ(block.elapsedLabelText(), WorkSummaryFormat::duration(75000));
    block.hide();
    EXPECT_FALSE(block.isTicking());

    WorkingBlock noStart(WorkingBlockModel::liveBlock(std::nullopt, QStringLiteral("Thinking"), false));
    noStart.show();
    EXPECT_FALSE(noStart.isTicking());
    EXPECT_EQ(noStart.elapsedLabelText(), QString());

    WorkSummary summary;
    summary.steps.append({QStringLiteral("Done"), WorkStepState::done});
    summary.totalSteps = 1;
    WorkingBlock finished(WorkingBlockModel::finished(summary));
    finished.show();
    EXPECT_FALSE(finished.isTicking());
}

TEST(WorkingBlock, OpensOnlyWithRowsAndKeepsItsStateAcrossUpdates)
{
    WorkingBlock empty(WorkingBlockModel::liveBlock(std::nullopt, std::nullopt, false));
    empty.setExpanded(true);
    EXPECT_FALSE(empty.isExpanded());

    WorkStepList list(QDateTime::currentDateTimeUtc());
    list.applyToolUse(QStringLiteral("a"), QStringLiteral("Reading"), std::nullopt);
    WorkingBlock block(WorkingBlockModel::liveBlock(list, std::nullopt, false));
    block.setExpanded(true);
    list.applyToolUse(QStringLiteral("b"), QStringLiteral("Writing"), std::nullopt);
    block.setModel(WorkingBlockModel::liveBlock(list, std::nullopt, false));
    EXPECT_TRUE(block.isExpanded());
    EXPECT_EQ(block.headlineText(), QStringLiteral("Writing"));
}

// The header over the steps reads as a button that expands, and a screen reader's press opens it.
TEST(WorkingBlock, TheHeaderReadsAsADisclosureThatAScreenReaderOpens)
{
    WorkStepList list(QDateTime::currentDateTimeUtc());
    list.applyToolUse(QStringLiteral("a"), QStringLiteral("Reading"), std::nullopt);
    WorkingBlock block(WorkingBlockModel::liveBlock(list, std::nullopt, false));
    QWidget *header = block.findChild<QWidget *>(QStringLiteral("workingBlockHeader"));
    ASSERT_NE(header, nullptr);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(header);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_TRUE(node->state().expandable);
    EXPECT_TRUE(node->state().collapsed);
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(block.isExpanded());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(header)->state().expanded);
}

} // namespace

// The seconds stay whole at the header's right edge, with and without the step count and chevron beside them.
TEST(WorkingBlock, TheElapsedSecondsFitInsideTheHeader)
{
    ScopedManualClock clock;
    for (const bool withSteps : {false, true}) {
        WorkStepList list(clock.clock.now().addSecs(-12));
        list.applyToolUse(QStringLiteral("s"), withSteps ? std::optional(QStringLiteral("Reading")) : std::nullopt,
                          std::nullopt);
        WorkingBlock block(WorkingBlockModel::liveBlock(list, std::nullopt, false));
        block.resize(420, block.sizeHint().height());
        block.show();
        QCoreApplication::processEvents();
        const auto *header = block.findChild<QWidget *>(QStringLiteral("workingBlockHeader"));
        const auto *elapsed = block.findChild<QLabel *>(QStringLiteral("workingElapsed"));
        ASSERT_TRUE(header && elapsed);
        ASSERT_EQ(block.elapsedLabelText(), WorkSummaryFormat::duration(12000));
        EXPECT_LE(elapsed->geometry().right(), header->width() - 1) << "steps shown: " << withSteps;
        EXPECT_GE(elapsed->width(), elapsed->sizeHint().width()) << "steps shown: " << withSteps;
    }
}
