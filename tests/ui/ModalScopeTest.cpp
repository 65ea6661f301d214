/*
 * Checks how a modal panel takes keyboard focus, Tab and Escape from the window it covers, and how
 * it gives them back. Each test builds a small window with controls under the modal and one above
 * it, calls hold(), looks at focus, visibility and focus policies, and in two tests calls
 * release() to see the earlier state return. Passages, the covered widgets that stay reachable,
 * have to be named before hold() in the test that uses them.
 */
#include "ui/ModalScope.h"

#include "ui/FirstFocus.h"

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace quillstead;

namespace {

// A project's own class: Qt answers for its own before any factory is asked.
class Sheet final : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// A window with two controls, a panel above them that stays uncovered, and a modal with two
// buttons laid between the two (stacked over the controls, under the panel).
struct Window
{
    explicit Window(ModalScope::Cover cover)
    {
        window.resize(600, 400);
        auto *column = new QVBoxLayout(&window);
        opener = new QPushButton(QStringLiteral("Open"), &window);
        other = new QPushButton(QStringLiteral("Other"), &window);
        hiddenBefore = new QPushButton(QStringLiteral("Hidden before"), &window);
        column->addWidget(opener);
        column->addWidget(other);
        column->addWidget(hiddenBefore);
        // Hidden before the modal takes hold, so that release() can be checked for not showing it.
        hiddenBefore->hide();
        modal = new Sheet(&window);
        modal->setAccessibleName(QStringLiteral("Sheet"));
        modal->setGeometry(window.rect());
        auto *row = new QVBoxLayout(modal);
        first = new QPushButton(QStringLiteral("First"), modal);
        second = new QPushButton(QStringLiteral("Second"), modal);
        row->addWidget(first);
        row->addWidget(second);
        // Created after the modal, and Qt stacks later siblings on top; that order alone puts it
        // above. It is placed by hand and not by the layout.
        above = new QPushButton(QStringLiteral("Above"), &window);
        above->move(0, 0);
        scope = new ModalScope(modal, &window, cover, [this] { ++escapes; });
        window.show();
        // focusWidget() answers for the active window only, so the window is activated before the
        // opener gets the focus that release() should return to.
        QApplication::setActiveWindow(&window);
        opener->setFocus();
    }

    QWidget window;
    QPushButton *opener;
    QPushButton *other;
    QPushButton *hiddenBefore;
    QWidget *modal;
    QPushButton *first;
    QPushButton *second;
    QPushButton *above;
    ModalScope *scope;
    int escapes = 0;
};

TEST(ModalScope, ItReadsAsAModalDialogByItsName)
{
    Window w(ModalScope::Cover::dimmed);
    // hold() has not been called in this test: the dialog role and the modal state are there as
    // soon as the scope exists.
    QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(w.modal);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->role(), QAccessible::Dialog);
    EXPECT_TRUE(dialog->state().modal);
    EXPECT_EQ(dialog->text(QAccessible::Name), QStringLiteral("Sheet"));
}

TEST(ModalScope, WhatItCoversIsOutOfReachUntilItIsReleased)
{
    for (const auto cover : {ModalScope::Cover::dimmed, ModalScope::Cover::opaque}) {
        const bool opaque = cover == ModalScope::Cover::opaque;
        SCOPED_TRACE(opaque ? "opaque" : "dimmed");
        Window w(cover);
        w.scope->hold();
        EXPECT_EQ(QApplication::focusWidget(), w.first);
        EXPECT_TRUE(w.scope->covers(w.other));
        EXPECT_FALSE(w.scope->covers(w.above)) << "stacked over the modal";
        // The two covers use different means. Opaque hides what lies beneath; dimmed leaves it
        // visible and sets its focus policy to NoFocus. Each check fails if the other means is
        // used.
        EXPECT_EQ(w.other->isVisible(), !opaque);
        EXPECT_EQ(w.other->focusPolicy() == Qt::NoFocus, !opaque);
        EXPECT_EQ(w.above->focusPolicy(), Qt::StrongFocus);

        // Focus put under it by hand comes back.
        w.other->setFocus();
        EXPECT_TRUE(w.modal->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(w.escapes, 1);

        w.scope->release();
        EXPECT_EQ(QApplication::focusWidget(), w.opener);
        EXPECT_TRUE(w.other->isVisible());
        EXPECT_EQ(w.other->focusPolicy(), Qt::StrongFocus);
        EXPECT_TRUE(w.hiddenBefore->isHidden()) << "what was hidden before stays hidden";
        // The count stays at the 1 from before, although the key goes to a widget in the same
        // window.
        QTest::keyClick(w.opener, Qt::Key_Escape);
        EXPECT_EQ(w.escapes, 1) << "released, Escape is not its own";
    }
}

// A modal that opened with its window found the focus nowhere: released, the focus goes where the window
// starts (its marked control), not to its first stop at the top.
TEST(ModalScope, ReleasedWithNothingToGoBackToTheFocusGoesWhereTheRegionStarts)
{
    Window w(ModalScope::Cover::dimmed);
    FirstFocus::mark(*w.other);
    // Undoes the focus given by the Window constructor, so hold() has no widget to remember.
    w.opener->clearFocus();
    w.scope->hold();
    w.scope->release();
    EXPECT_EQ(QApplication::focusWidget(), w.other);
}

TEST(ModalScope, TabCyclesTheModalThenItsPassagesAndLeavesATypedTabAlone)
{
    Window w(ModalScope::Cover::dimmed);
    w.scope->setPassages({w.other});
    w.scope->hold();
    EXPECT_EQ(w.other->focusPolicy(), Qt::StrongFocus) << "a passage stays in reach";
    EXPECT_EQ(w.opener->focusPolicy(), Qt::NoFocus);
    // From the first button, Tab goes to the second, then to the passage, then round to the first.
    // Backtab from there wraps to the passage and returns to the second, so the passage comes last
    // in the cycle.
    const struct
    {
        Qt::Key key;
        QWidget *expected;
    } steps[] = {
        {Qt::Key_Tab, w.second},    {Qt::Key_Tab, w.other},      {Qt::Key_Tab, w.first},
        {Qt::Key_Backtab, w.other}, {Qt::Key_Backtab, w.second},
    };
    for (const auto &step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(QApplication::focusWidget(), step.expected) << qPrintable(step.expected->accessibleName());
    }

    auto *editor = new QPlainTextEdit(w.modal);
    editor->show();
    editor->setFocus();
    // A plain text editor takes Tab as input by default. The scope must let the key through, so
    // the focus stays and the text gains a tab character.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("\t"));
}

} // namespace

#include "ModalScopeTest.moc"
