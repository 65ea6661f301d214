/*
 * Checks the plain arithmetic that turns a measured text height into lines and lines into a panel
 * height, with no widget involved. Measured lines are held to a block's limit, and the lines
 * beyond those the base panel has room for make it taller.
 */
#include "app/HUD/HudTranscriptLayout.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quillstead;
using HudTranscriptLayout::Block;

namespace {

// One point is taken off before rounding up: 17 gives 16 / 16 = 1 line, 17.5 gives 16.5 / 16 and
// so 2. Input that cannot be divided sensibly, such as a zero line height, infinity or NaN, counts
// as 1 line.
TEST(HudTranscriptLayout, MeasuredLinesAllowOnePointOverAWholeLine)
{
    struct Row
    {
        const char *name;
        qreal textHeight, lineHeight;
        int lines;
    };
    const Row rows[] = {
        {"Empty", 0, 16, 1},
        {"OneLineAndAPoint", 17, 16, 1},
        {"TwoLinesAndAPoint", 33, 16, 2},
        {"ThreeLinesAndAPoint", 49, 16, 3},
        {"JustOverTheSlack", 17.5, 16, 2},
        {"ZeroLineHeight", 40, 0, 1},
        {"NegativeHeight", -5, 16, 1},
        {"InfiniteHeight", std::numeric_limits<qreal>::infinity(), 16, 1},
        {"NotANumber", std::numeric_limits<qreal>::quiet_NaN(), 16, 1},
    };
    for (const Row &row : rows)
        EXPECT_EQ(HudTranscriptLayout::measuredLines(row.textHeight, row.lineHeight), row.lines) << row.name;
}

// Listening has 2 free lines of 16, so 4 lines give 96 + 2 * 16 = 128 and 10 stop at 6, giving
// 160. Processing has 3 free lines of 15 and stops at 8: 96 + 5 * 15 = 171.
TEST(HudTranscriptLayout, PanelGrowsPastTheFreeLinesUpToTheBlocksLimit)
{
    struct Row
    {
        const char *name;
        qreal base;
        int visible;
        Block block;
        qreal height;
    };
    const Row rows[] = {
        {"ListeningNone", 96, 0, Block::listening, 96},        {"ListeningTwoFree", 96, 2, Block::listening, 96},
        {"ListeningFour", 96, 4, Block::listening, 128},       {"ListeningCapped", 96, 10, Block::listening, 160},
        {"ProcessingThreeFree", 96, 3, Block::processing, 96}, {"ProcessingEight", 96, 8, Block::processing, 171},
        {"ProcessingCapped", 96, 12, Block::processing, 171},  {"DictationSix", 138, 6, Block::dictation, 202},
        {"DictationOne", 138, 1, Block::dictation, 138},
    };
    for (const Row &row : rows)
        EXPECT_EQ(HudTranscriptLayout::panelHeight(row.base, row.visible, row.block), row.height) << row.name;
}

// The count is held between 1 and the block's limit, so an empty transcript still takes one line.
TEST(HudTranscriptLayout, VisibleLinesOfABlock)
{
    EXPECT_EQ(HudTranscriptLayout::visibleLines(0, Block::listening), 1);
    EXPECT_EQ(HudTranscriptLayout::visibleLines(20, Block::listening), 6);
    EXPECT_EQ(HudTranscriptLayout::visibleLines(20, Block::processing), 8);
    EXPECT_EQ(HudTranscriptLayout::visibleLines(4, Block::dictation), 4);
}

} // namespace
