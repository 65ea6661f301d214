#include "ui/ScrollToFocus.h"
#include "tests/support/ActiveWindow.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// A column of buttons far taller than its scroll area's viewport, inside a second scroll area, as a
// settings panel sits inside its sheet.
struct TallColumn
{
    TallColumn()
    {
        ScrollToFocus::install();
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(&outer);
        outer.setWidgetResizable(true);
        auto *outerContent = new QWidget;
        auto *outerColumn = new QVBoxLayout(outerContent);
        outerColumn->addSpacing(600);
        outerColumn->addWidget(&inner);
        outer.setWidget(outerContent);
        inner.setFixedHeight(200);
        inner.setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        for (int i = 0; i < 40; ++i) {
            auto *button = new QPushButton(QStringLiteral("Button %1").arg(i), content);
            buttons.append(button);
            column->addWidget(button);
        }
        inner.setWidget(content);
        window.resize(300, 300);
        EXPECT_TRUE(test::showActive(window));
    }

    // The widget lies wholly inside the area's viewport.
    static bool shows(const QScrollArea &area, const QWidget *widget)
    {
        const QRect inViewport(widget->mapTo(area.viewport(), QPoint(0, 0)), widget->size());
        return area.viewport()->rect().contains(inViewport);
    }

    QWidget window;
    QScrollArea outer;
    QScrollArea inner;
    QList<QPushButton *> buttons;
};

TEST(ScrollToFocus, TheFocusedControlIsScrolledIntoViewUnlessAClickPutItThere)
{
    const struct
    {
        const char *name;
        Qt::FocusReason reason;
        bool scrolls;
    } rows[] = {
        {"Tab", Qt::TabFocusReason, true},           {"Shift+Tab", Qt::BacktabFocusReason, true},
        {"the program", Qt::OtherFocusReason, true}, {"a shortcut", Qt::ShortcutFocusReason, true},
        {"a click", Qt::MouseFocusReason, false},    {"the window coming back", Qt::ActiveWindowFocusReason, false},
    };
    for (const auto &row : rows) {
        TallColumn column;
        QPushButton *below = column.buttons.at(30);
        ASSERT_FALSE(TallColumn::shows(column.inner, below)) << row.name;
        below->setFocus(row.reason);
        ASSERT_TRUE(below->hasFocus()) << row.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(TallColumn::shows(column.inner, below), row.scrolls) << row.name;
        EXPECT_EQ(TallColumn::shows(column.outer, below), row.scrolls) << row.name << ": the outer area too";
    }
}

// An overlay that held the focus goes away: Qt hands the focus on to the next control as if by Tab,
// but nobody went there, and what the person was looking at stays in view.
TEST(ScrollToFocus, AFocusHandedOnFromAControlThatWentAwayMovesNothing)
{
    TallColumn column;
    auto *overlay = new QPushButton(QStringLiteral("Overlay"), &column.window);
    overlay->show();
    QWidget::setTabOrder(overlay, column.buttons.at(30));
    overlay->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    const int before = column.inner.verticalScrollBar()->value();
    overlay->hide();
    ASSERT_EQ(QApplication::focusWidget(), column.buttons.at(30));
    QCoreApplication::processEvents();
    EXPECT_EQ(column.inner.verticalScrollBar()->value(), before);
}

} // namespace
