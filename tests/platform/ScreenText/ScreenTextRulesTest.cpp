/*
 * Checks the pure rules behind reading text from a window: which window to capture, at what size,
 * and in what order the recognised lines are read. The rules take plain values, so tables of rows
 * suffice and neither a display nor a recognition engine is needed.
 */
#include "platform/ScreenText/ScreenTextRules.h"

#include <gtest/gtest.h>

using namespace quillstead;
using namespace quillstead::ScreenTextRules;

namespace {

// A null title becomes nullopt, a window without a title, which is not the same as one with an
// empty title.
WindowCandidate windowOf(quint64 id, qint64 pid, QRect frame, const char *title = nullptr, bool viewable = true)
{
    return WindowCandidate{id, pid, title ? std::optional<QString>(QString::fromUtf8(title)) : std::nullopt, frame,
                           viewable};
}

TEST(ScreenTextRulesTest, TheWindowToCapture)
{
    struct Row
    {
        const char *name;
        std::vector<WindowCandidate> windows;
        std::optional<QString> title;
        std::optional<quint64> chosen;
    };
    // In the tie both areas are 120000. Title matching respects case, so "compose" finds nothing
    // and size decides. Visibility and size are checked before the title: in the row of hidden and
    // small windows both "Compose" windows drop out, and an untitled 51 by 51 window wins because
    // each side must exceed 50 pixels.
    const Row rows[] = {
        {"no window", {}, std::nullopt, std::nullopt},
        {"another process's only", {windowOf(1, 99, QRect(0, 0, 800, 600))}, std::nullopt, std::nullopt},
        {"the largest of the process",
         {windowOf(1, 7, QRect(0, 0, 300, 200)), windowOf(2, 7, QRect(0, 0, 800, 600)),
          windowOf(3, 99, QRect(0, 0, 1900, 1000))},
         std::nullopt,
         2},
        {"a tie goes to the earlier",
         {windowOf(1, 7, QRect(0, 0, 400, 300)), windowOf(2, 7, QRect(9, 9, 300, 400))},
         std::nullopt,
         1},
        {"the exact title wins over size",
         {windowOf(1, 7, QRect(0, 0, 800, 600), "Main"), windowOf(2, 7, QRect(0, 0, 300, 200), "Compose")},
         QStringLiteral("Compose"),
         2},
        {"no title match: the largest",
         {windowOf(1, 7, QRect(0, 0, 800, 600), "Main"), windowOf(2, 7, QRect(0, 0, 300, 200), "Compose")},
         QStringLiteral("compose"),
         1},
        {"hidden and small windows never count",
         {windowOf(1, 7, QRect(0, 0, 800, 600), "Compose", false), windowOf(2, 7, QRect(0, 0, 50, 600), "Compose"),
          windowOf(3, 7, QRect(0, 0, 600, 50)), windowOf(4, 7, QRect(0, 0, 51, 51))},
         QStringLiteral("Compose"),
         4},
        {"a window naming no process",
         {WindowCandidate{5, std::nullopt, std::nullopt, QRect(0, 0, 800, 600), true}},
         std::nullopt,
         std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<WindowCandidate> chosen = chooseWindow(row.windows, 7, row.title);
        // Only the identifiers are compared, and nullopt on both sides means that rightly no
        // window was chosen.
        EXPECT_EQ(chosen ? std::optional<quint64>(chosen->window) : std::nullopt, row.chosen);
    }
}

TEST(ScreenTextRulesTest, TheCaptureIsAtMost1600PixelsWideAndTwiceTheWindow)
{
    struct Row
    {
        QSize window;
        double scale;
        QSize capture;
    };
    // The scale is 2 until that would pass 1600 pixels, so it changes just after a width of 800.
    // Heights are rounded down: 1001 * 1600 / 3000 is 533.87 and gives 533. A width of 0 keeps the
    // scale of 2, with no division by zero.
    const Row rows[] = {
        {QSize(1, 40), 2.0, QSize(2, 80)},
        {QSize(0, 40), 2.0, QSize(0, 80)},
        {QSize(400, 300), 2.0, QSize(800, 600)},
        {QSize(800, 600), 2.0, QSize(1600, 1200)},
        {QSize(801, 601), 1600.0 / 801, QSize(1600, 1200)},
        {QSize(1600, 900), 1.0, QSize(1600, 900)},
        {QSize(3000, 1001), 1600.0 / 3000, QSize(1600, 533)},
    };
    for (const Row &row : rows) {
        // The widths differ from row to row, so the width is enough to name the failing one.
        SCOPED_TRACE(row.window.width());
        EXPECT_DOUBLE_EQ(captureScale(row.window.width()), row.scale);
        EXPECT_EQ(captureSize(row.window), row.capture);
    }
}

TEST(ScreenTextRulesTest, LinesReadTopDownAndLeftToRightWithinOnePercentOfTheHeight)
{
    struct Row
    {
        const char *name;
        std::vector<RecognizedLine> lines;
        int height;
        QStringList expected;
    };
    auto line = [](const char *text, int left, int top) {
        return RecognizedLine{QString::fromUtf8(text), QRect(left, top, 100, 20)};
    };
    // At a height of 1000 the tolerance is 10 pixels: tops at 100 and 110 are one row, 100 and 111
    // are two. In the two-column page the tops 100 and 102 form one row, 199 and 200 the next, and
    // each is then read from the left. At a height of 40 the tolerance is under a pixel, so tops
    // at 0 and 30 stay apart.
    const Row rows[] = {
        {"already in order", {line("a", 0, 0), line("b", 0, 100)}, 1000, {"a", "b"}},
        {"the higher first", {line("lower", 0, 300), line("upper", 500, 10)}, 1000, {"upper", "lower"}},
        {"tops within 1%: the left one first",
         {line("right", 600, 110), line("left", 20, 100)},
         1000,
         {"left", "right"}},
        {"just over 1%: the higher first",
         {line("left but lower", 20, 111), line("right", 600, 100)},
         1000,
         {"right", "left but lower"}},
        {"exactly 1% apart is one row", {line("right", 600, 100), line("left", 20, 110)}, 1000, {"left", "right"}},
        {"the same box keeps the engine's order",
         {line("first", 5, 5), line("second", 5, 5)},
         1000,
         {"first", "second"}},
        {"a small image still tells rows apart", {line("b", 0, 30), line("a", 90, 0)}, 40, {"a", "b"}},
        {"columns of a two-column page",
         {line("col2 row1", 500, 100), line("col1 row2", 10, 200), line("col1 row1", 10, 102),
          line("col2 row2", 500, 199)},
         1000,
         {"col1 row1", "col2 row1", "col1 row2", "col2 row2"}},
        {"no lines", {}, 1000, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(orderedLines(row.lines, row.height), row.expected);
    }
}

} // namespace
