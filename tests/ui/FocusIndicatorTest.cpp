/*
 * Checks the ring drawn around the focused control: when it shows, where it lies, what cuts it and
 * which window holds it. The fixture opens a window with two buttons, and the tests send it key
 * presses, clicks and focus changes, then compare the ring with the band expected around a
 * control. Tab brings the ring up and a pointer press takes it down, while focus set by the
 * program moves a visible ring but does not bring back a hidden one. The last test looks only at
 * the contrast of the two colours.
 */
#include "ui/FocusIndicator.h"

#include "ui/ColourContrast.h"
#include "ui/DesignTokens.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillstead {
namespace {

class FocusIndicatorTest : public ::testing::Test
{
protected:
    FocusIndicatorTest()
    {
        window.resize(320, 240);
        auto *column = new QVBoxLayout(&window);
        first = new QPushButton(QStringLiteral("First"), &window);
        second = new QPushButton(QStringLiteral("Second"), &window);
        column->addWidget(first);
        column->addWidget(second);
        column->addStretch(1);
        window.show();
        QApplication::setActiveWindow(&window);
        // The reason is not a keyboard one, so a ring seen at the start does not come from a Tab.
        first->setFocus(Qt::OtherFocusReason);
    }

    // Covers both ways of having no ring: none exists, or it is hidden.
    bool ringShown() const { return indicator.ring() && indicator.ring()->isVisible(); }
    // The ring's place in the window's coordinates.
    QRect ringInWindow() const
    {
        return QRect(indicator.ring()->mapTo(&window, QPoint(0, 0)), indicator.ring()->size());
    }
    // The control's rectangle in window coordinates, grown by the outset on all four sides: with
    // an outset of o, a 100 by 30 control gives 100 + 2o by 30 + 2o.
    static QRect bandOf(QWidget *control, QWidget *window)
    {
        const int o = FocusIndicator::outset;
        return QRect(control->mapTo(window, QPoint(0, 0)), control->size()).adjusted(-o, -o, o, o);
    }

    QWidget window;
    QPushButton *first = nullptr;
    QPushButton *second = nullptr;
    // Declared last, yet built before the constructor's body runs, so it is there when the window
    // is shown and the first focus is set. It is also destroyed before the window.
    FocusIndicator indicator{*qobject_cast<QApplication *>(QCoreApplication::instance())};
};

TEST_F(FocusIndicatorTest, ShowsOnceTheKeyboardMovesAndHidesAtAPointerPress)
{
    // The control a window starts on shows what Space would press before any key.
    ASSERT_TRUE(ringShown());
    EXPECT_EQ(ringInWindow(), bandOf(first, &window));
    // The button already has the focus, so it is the press that hides the ring, not a change of
    // focus.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_FALSE(ringShown());

    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    ASSERT_TRUE(ringShown());
    EXPECT_EQ(ringInWindow(), bandOf(second, &window));

    // Focus the program moves after a key keeps the ring; it goes with the focus.
    first->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(ringShown());
    EXPECT_EQ(ringInWindow(), bandOf(first, &window));

    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_FALSE(ringShown());
    first->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(ringShown()) << "after a pointer press, until the next navigation key";
}

TEST_F(FocusIndicatorTest, TheRingIsDrawnInTheWindowAroundTheControl)
{
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(ringShown());
    // Grabbing the window renders its child widgets too, so a ring in a separate window would not
    // appear in the picture.
    const QImage shot = window.grab().toImage();
    const QRect band = bandOf(second, &window);
    // The ring's line runs one pixel inside the band's outer halo.
    const QPoint onTheRing(band.center().x(), band.top() + 2);
    EXPECT_EQ(QColor(shot.pixel(onTheRing)).rgb(), AppColor::focusRing().rgb());
    const QImage without = [&] {
        // The focus stays on the button for both pictures, so the button's own focused look cannot
        // account for the difference.
        indicator.ring()->hide();
        return window.grab().toImage();
    }();
    EXPECT_NE(shot, without) << "the focused control's pixels differ from its unfocused pixels";
}

TEST_F(FocusIndicatorTest, AControlThatDrawsItsOwnFocusGetsNoRing)
{
    FocusIndicator::markDrawsOwnFocus(*second);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second);
    EXPECT_FALSE(ringShown());
    // Going back to the unmarked button brings the ring back, so the mark holds for that one
    // control and leaves the keyboard state alone.
    QTest::keyClick(second, Qt::Key_Backtab);
    EXPECT_TRUE(ringShown());
}

TEST_F(FocusIndicatorTest, AScrollAreaCutsTheRingAndItFollowsTheScroll)
{
    auto *area = new QScrollArea(&window);
    area->setGeometry(0, 100, 200, 100);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->resize(180, 600);
    auto *inside = new QPushButton(QStringLiteral("Inside"), content);
    inside->setGeometry(10, 300, 120, 30);
    area->setWidget(content);
    // A child added to a window that is already shown stays hidden until it is shown itself.
    area->show();

    QTest::keyClick(first, Qt::Key_Tab);
    // Focus set in code does not scroll a QScrollArea, so the button stays at 300 in the content
    // while the viewport shows less than the first 100.
    inside->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(ringShown()) << "scrolled out of view: no ring floats over the area's edge";

    // The button's top now lies at 300 - 260 = 40 in the viewport.
    area->verticalScrollBar()->setValue(260);
    ASSERT_TRUE(ringShown()) << "the scroll moves the control, and the ring with it";
    const QRect viewport(area->viewport()->mapTo(&window, QPoint(0, 0)), area->viewport()->size());
    // The expected ring is the band cut to the viewport, whichever part of it that leaves.
    EXPECT_EQ(ringInWindow(), bandOf(inside, &window) & viewport);
    EXPECT_TRUE(viewport.contains(ringInWindow()));
}

TEST_F(FocusIndicatorTest, FocusInAnotherWindowTakesTheRingThere)
{
    // Local to the test, so it is destroyed before the fixture: the indicator outlives the window
    // its ring was last in.
    QWidget other;
    other.resize(200, 100);
    auto *button = new QPushButton(QStringLiteral("Elsewhere"), &other);
    other.show();
    QTest::keyClick(first, Qt::Key_Tab);
    // A widget in an inactive window gets the focus only when that window is activated, so the
    // window comes first.
    QApplication::setActiveWindow(&other);
    button->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(ringShown());
    EXPECT_EQ(indicator.ring()->window(), &other);
}

TEST(FocusIndicatorColours, OneOfTheTwoTonesStandsOutFromEveryGround)
{
    const struct
    {
        const char *name;
        QColor ground;
    } grounds[] = {
        {"paper", AppColor::paper()},
        {"raised", AppColor::bgElev()},
        {"soft", AppColor::soft()},
        {"softer", AppColor::softer()},
        {"light sidebar", AppColor::sidebarBg()},
        {"accent tint", AppColor::accentSoft()},
        {"dark sidebar", AppColor::sideBg()},
        {"dark sidebar, raised", AppColor::sideBg2()},
        {"dark sidebar, active row", AppColor::sideActive()},
        {"voice panel glass", AppColor::hudGlass()},
        {"primary button", AppColor::accent()},
        {"ink", AppColor::fg()},
    };
    for (const auto &row : grounds) {
        // The larger ratio counts, so either tone may blend into a ground as long as the other
        // stands out: 1.5 and 4 pass, 2 and 2.5 do not.
        const double best = std::max(contrastRatio(AppColor::focusRing(), row.ground),
                                     contrastRatio(AppColor::focusHalo(), row.ground));
        EXPECT_GE(best, 3.0) << row.name;
    }
}

} // namespace
} // namespace quillstead
