/*
 * Checks that the fade at each edge of a sideways scrolling row follows the scroll position. Each
 * case lays out a row in a bare scroll area, moves the scroll bar, and asks the hint which edges
 * it marks.
 */
#include "ui/SidewaysScrollHint.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

struct Case
{
    const char *name;
    int contentWidth;
    int scrolledTo; // -1: to the end
    bool leading;
    bool trailing;
};

TEST(SidewaysScrollHint, FadesShowOnlyAtTheEdgesBeyondWhichMoreOfTheRowLies)
{
    // The viewport is 200 wide, so a row of 180 cannot scroll at all, and one of 600 scrolls from
    // 0 to 400, with 150 having more on both sides.
    const std::vector<Case> cases{
        {"a row that fits", 180, 0, false, false},
        {"at the start of a long row", 600, 0, false, true},
        {"half-way along", 600, 150, true, true},
        {"at its end", 600, -1, true, false},
    };
    for (const Case &c : cases) {
        QScrollArea area;
        // Without bars or a frame the viewport is the full 200 by 30.
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setFrameShape(QFrame::NoFrame);
        auto *row = new QWidget;
        row->setFixedSize(c.contentWidth, 30);
        area.setWidget(row);
        area.resize(200, 30);
        const SidewaysScrollHint hint(area, Qt::white);
        area.show();
        QApplication::processEvents();
        QScrollBar *bar = area.horizontalScrollBar();
        bar->setValue(c.scrolledTo < 0 ? bar->maximum() : c.scrolledTo);
        QApplication::processEvents();
        EXPECT_EQ(hint.showsLeading(), c.leading) << c.name;
        EXPECT_EQ(hint.showsTrailing(), c.trailing) << c.name;
    }
}

} // namespace
} // namespace quillstead
