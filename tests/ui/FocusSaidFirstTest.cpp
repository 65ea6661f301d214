#include "ui/FocusSaidFirst.h"

#include "tests/support/TempFixtures.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>

namespace quillstead {
namespace {

// What the field told a screen reader, in order.
QObject *g_field = nullptr;
QList<QAccessible::Event> g_told;

// Stands where the platform's bridge does, behind what is installed over it, and hands each event on.
void record(QAccessibleEvent *event)
{
    if (event->object() == g_field)
        g_told.append(event->type());
    const QAccessible::UpdateHandler own = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(own);
}

// Under a screen reader's bridge (the accessibility script's display), where Qt passes the events on.
TEST(FocusSaidFirstUnderAtspi, AFieldTheFocusEntersTellsItsFocusBeforeItsCaretAndSelection)
{
    static const bool installed = [] {
        QAccessible::installUpdateHandler(record);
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

    const auto isCaret = [](QAccessible::Event type) {
        return type == QAccessible::TextCaretMoved || type == QAccessible::TextSelectionChanged;
    };
    const struct
    {
        const char *name;
        QLineEdit *field;
        QWidget *from;
        std::optional<QString> filledFirst; // set just before the focus comes, as a prefilled name is
    } rows[] = {{"Tab into an empty field", empty, before, std::nullopt},
                {"Tab into a filled one", filled, empty, std::nullopt},
                {"a field filled as the screen shows, then given the focus", empty, before, QStringLiteral("Dev")}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        row.from->setFocus();
        QCoreApplication::processEvents();
        g_field = row.field;
        g_told.clear();
        if (row.filledFirst) {
            row.field->setText(*row.filledFirst);
            row.field->setFocus(Qt::OtherFocusReason);
        } else {
            QTest::keyClick(row.from, Qt::Key_Tab);
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), row.field);
        const qsizetype focus = g_told.indexOf(QAccessible::Focus);
        ASSERT_GE(focus, 0);
        EXPECT_TRUE(std::none_of(g_told.cbegin(), g_told.cbegin() + focus, isCaret))
            << "a caret or selection told first hides the focus";
        if (!row.filledFirst)
            EXPECT_EQ(focus, 0);
    }
    g_field = nullptr;
}

} // namespace
} // namespace quillstead
