#include "ui/FocusSaidFirst.h"

#include "tests/support/TempFixtures.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// What the field told a screen reader, in order.
QObject *g_field = nullptr;
QList<QAccessible::Event> g_told;

void record(QAccessibleEvent *event)
{
    if (event->object() == g_field)
        g_told.append(event->type());
}

// Under a screen reader's bridge (the accessibility script's display), where Qt passes the events on.
TEST(FocusSaidFirstUnderAtspi, AFieldTheFocusEntersTellsItsFocusBeforeItsCaretAndSelection)
{
    static const bool installed = [] {
        FocusSaidFirst::install(*qApp);
        return true;
    }();
    Q_UNUSED(installed);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *before = new QPushButton(QStringLiteral("Before"), &window);
    auto *empty = new QLineEdit(&window);
    empty->setAccessibleName(QStringLiteral("What do you do?"));
    auto *filled = new QLineEdit(QStringLiteral("Dev"), &window);
    filled->setAccessibleName(QStringLiteral("First name"));
    column->addWidget(before);
    column->addWidget(empty);
    column->addWidget(filled);
    window.show();
    // No window manager on that display: the window is made the active one by hand.
    QApplication::setActiveWindow(&window);
    // The bridge turns on once it has asked the bus.
    if (!test::processEventsUntil([] { return QAccessible::isActive(); }))
        GTEST_SKIP() << "no accessibility bridge on this display";

    const struct
    {
        const char *name;
        QLineEdit *field;
        QWidget *from;
    } rows[] = {{"Tab into an empty field", empty, before}, {"Tab into a filled one", filled, empty}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        row.from->setFocus();
        g_field = row.field;
        g_told.clear();
        const auto previous = QAccessible::installUpdateHandler(record);
        QTest::keyClick(row.from, Qt::Key_Tab);
        QAccessible::installUpdateHandler(previous);
        ASSERT_EQ(QApplication::focusWidget(), row.field);
        ASSERT_FALSE(g_told.isEmpty());
        EXPECT_EQ(g_told.first(), QAccessible::Focus) << "a caret or selection told first hides the focus";
    }
}

} // namespace
} // namespace quillstead
