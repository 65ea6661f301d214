/*
 * Runs centredWithin over a table of anchors, window sizes and screen areas, checking the exact
 * rectangle and that it lies whole within the area.
 */
#include "ui/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// Two screens side by side, each with a panel taking the top 32 pixels.
const QRect leftScreen(0, 32, 1920, 1048);
// Starting at x 1920, it makes a placement that slips onto the left screen visible as a smaller x.
const QRect rightScreen(1920, 32, 1280, 992);

TEST(WindowPlacement, OpensWholeOnTheAnchorsScreen)
{
    // The odd-looking numbers come from QRect's integer centre. In the first row it is (460 +
    // 1459) / 2 = 959, and 959 - 280 = 679. Near the bottom right the limits decide: 3200 - 560 =
    // 2640 and 1024 - 480 = 544. A null anchor centres on the area itself.
    const struct
    {
        const char *name;
        QRect anchor;
        QSize size;
        QRect area;
        QRect expected;
    } rows[] = {
        {"centred over a main window in the middle", QRect(460, 240, 1000, 700), QSize(560, 480), leftScreen,
         QRect(679, 349, 560, 480)},
        {"main window at the left edge", QRect(0, 32, 400, 300), QSize(560, 480), leftScreen, QRect(0, 32, 560, 480)},
        {"main window near the bottom right of the right screen", QRect(2900, 900, 600, 400), QSize(560, 480),
         rightScreen, QRect(2640, 544, 560, 480)},
        {"main window hanging off the right screen's left side", QRect(1700, 400, 500, 400), QSize(560, 480),
         rightScreen, QRect(1920, 359, 560, 480)},
        {"bigger than the screen", QRect(2000, 100, 800, 600), QSize(1600, 1200), rightScreen, rightScreen},
        {"taller than the screen only", QRect(100, 100, 800, 600), QSize(560, 2000), leftScreen,
         QRect(219, 32, 560, 1048)},
        {"no main window frame yet", QRect(), QSize(560, 480), rightScreen, QRect(2279, 287, 560, 480)},
    };
    for (const auto &row : rows) {
        const QRect placed = WindowPlacement::centredWithin(row.anchor, row.size, row.area);
        EXPECT_EQ(placed, row.expected) << row.name;
        EXPECT_TRUE(row.area.contains(placed)) << row.name << ": lies whole within the screen";
    }
}

} // namespace
