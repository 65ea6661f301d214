/*
 * Checks the sheet that asks for a new project's name: which names it accepts, how it is submitted
 * or dismissed, how its card fits a narrow window and how it takes and returns the keyboard focus.
 * Most tests share a small harness that shows the sheet alone and records its signals. The last
 * one builds a real window around the sheet, because focus can only be handed back to a widget
 * outside it.
 */
#include "app/Main/NewProjectSheet.h"
#include "app/Main/Design/AccentPillButton.h"
#include "ui/RoundedPanel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

TEST(NewProjectSheet, CreatableNames)
{
    struct Row
    {
        const char *name;
        QString typed;
        std::optional<QString> created;
    };
    // Long enough to show that the name comes back whole, neither cut nor refused.
    const QString longName(5000, u'x');
    const Row rows[] = {
        {"empty", QString(), std::nullopt},
        {"blanks and newlines", QStringLiteral("  \n\t \r\n"), std::nullopt},
        {"trimmed at both ends, inner blanks kept", QStringLiteral("  Q3  launch \n"), QStringLiteral("Q3  launch")},
        {"no length limit", longName, longName},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Compares optionals, so a refused name must be nullopt and not merely an empty string.
        EXPECT_EQ(NewProjectSheet::creatableName(row.typed), row.created);
    }
}

// A sheet shown on its own, with the names it asked to create and a count of its dismissals.
// Nothing here hides the sheet when it is dismissed, so one run can dismiss it several times.
struct SheetRun
{
    SheetRun()
    {
        sheet.resize(1000, 700);
        QObject::connect(&sheet, &NewProjectSheet::createRequested, [this](const QString &name) { created << name; });
        QObject::connect(&sheet, &NewProjectSheet::dismissed, [this] { ++dismissals; });
        sheet.show();
    }
    NewProjectSheet sheet;
    QStringList created;
    int dismissals = 0;
};

TEST(NewProjectSheet, BlankNamesCannotBeSubmitted)
{
    SheetRun run;
    EXPECT_EQ(run.sheet.card()->width(), NewProjectSheet::maxCardWidth);
    EXPECT_FALSE(run.sheet.createButton()->isEnabled());
    // The field's edge is the faint hairline, not a black ring.
    QLineEdit *name = run.sheet.nameField();
    const QImage drawn = run.sheet.grab().toImage();
    // The middle of the field's top edge, in the sheet's coordinates because the whole sheet was
    // grabbed.
    const QPoint edge = name->mapTo(&run.sheet, QPoint(name->width() / 2, 0));
    // Grey runs from 0 for black to 255 for white, so anything above 180 is a light line.
    EXPECT_GT(qGray(drawn.pixel(edge)), 180);
    run.sheet.nameField()->setText(QStringLiteral("   \n"));
    EXPECT_FALSE(run.sheet.createButton()->isEnabled());
    // Return in the field is a second way to submit, so it must respect the same rule as the
    // disabled button.
    QTest::keyClick(run.sheet.nameField(), Qt::Key_Return);
    EXPECT_TRUE(run.created.isEmpty());
    EXPECT_EQ(run.dismissals, 0);

    run.sheet.nameField()->setText(QStringLiteral("  House hunt "));
    EXPECT_TRUE(run.sheet.createButton()->isEnabled());
    QTest::keyClick(run.sheet.nameField(), Qt::Key_Return);
    // The signal carries the trimmed name, and comparing the whole list also proves that the
    // earlier Return added nothing.
    EXPECT_EQ(run.created, QStringList{QStringLiteral("House hunt")});
    EXPECT_TRUE(run.sheet.nameField()->text().isEmpty());
}

TEST(NewProjectSheet, EscapeCloseAndBackdropDismissWithoutCreating)
{
    SheetRun run;
    run.sheet.nameField()->setText(QStringLiteral("Draft"));
    run.sheet.findChild<QAbstractButton *>(QStringLiteral("newProjectClose"))->click();
    EXPECT_EQ(run.dismissals, 1);
    // Dismissing drops the draft, so the next opening starts with an empty field.
    EXPECT_TRUE(run.sheet.nameField()->text().isEmpty());

    QTest::mouseClick(&run.sheet, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(run.dismissals, 2);
    // A click on the card is not on the backdrop.
    QTest::mouseClick(&run.sheet, Qt::LeftButton, {}, run.sheet.card()->geometry().center());
    EXPECT_EQ(run.dismissals, 2);

    run.sheet.activateWindow();
    run.sheet.nameField()->setFocus();
    QTest::keyClick(run.sheet.nameField(), Qt::Key_Escape);
    EXPECT_EQ(run.dismissals, 3);
    EXPECT_TRUE(run.created.isEmpty());
}

TEST(NewProjectSheet, ANarrowWindowKeepsTheCardOffItsEdges)
{
    SheetRun run;
    run.sheet.resize(400, 700);
    // The card gives up its maximum width to keep one margin on each side: a margin of 20, for
    // example, would leave 400 - 40 = 360.
    EXPECT_EQ(run.sheet.card()->width(), 400 - 2 * NewProjectSheet::edgeMargin);
    EXPECT_EQ(run.sheet.card()->x(), NewProjectSheet::edgeMargin);
}

// The sheet over a window, entered from its "New project" button and left as the window leaves it.
TEST(NewProjectSheet, ItHoldsTheKeyboardWhileInAndGivesTheFocusBackToWhatOpenedIt)
{
    QWidget window;
    window.resize(1000, 700);
    auto *column = new QVBoxLayout(&window);
    auto *opener = new QPushButton(QStringLiteral("New project"), &window);
    auto *other = new QPushButton(QStringLiteral("Help & feedback"), &window);
    column->addWidget(opener);
    column->addWidget(other);
    window.show();
    // Qt reports a focus widget only within the active window, so the focus checks below depend on
    // this.
    QApplication::setActiveWindow(&window);
    opener->setFocus();

    auto *sheet = new NewProjectSheet(&window);
    sheet->setGeometry(window.rect());
    // The sheet only announces the dismissal; its owner has to call leave(), here with nothing to
    // do afterwards.
    QObject::connect(sheet, &NewProjectSheet::dismissed, sheet, [sheet] { sheet->leave([] {}); });
    sheet->enter();
    QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(sheet);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("New project"));
    EXPECT_EQ(QApplication::focusWidget(), sheet->nameField());
    sheet->nameField()->setText(QStringLiteral("Q3 launch"));
    // Six presses each way are meant to go round the sheet's own controls and wrap, which would
    // expose a way out at either end.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), key);
            ASSERT_TRUE(sheet->isAncestorOf(QApplication::focusWidget())) << key << " " << i << " left the sheet";
        }
    }
    EXPECT_EQ(opener->focusPolicy(), Qt::NoFocus) << "the window under it is off the Tab chain";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // The focus is already back while the sheet is still leaving, so typing need not wait for it
    // to be gone.
    EXPECT_TRUE(sheet->isLeaving());
    EXPECT_EQ(QApplication::focusWidget(), opener);
    // StrongFocus is a push button's usual policy, so the opener got back what it had before the
    // sheet entered.
    EXPECT_EQ(opener->focusPolicy(), Qt::StrongFocus);
}

} // namespace
