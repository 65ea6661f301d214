/*
 * Checks what a screen reader is told about a widget once RoleAccessible has marked it. Each test
 * marks a widget, asks Qt for its accessible interface, and reads the role, name or state from
 * that; the later two also trigger the press action and count what reaches the widget. The name
 * comes from the widget itself and must survive the mark. The moc include at the end is needed
 * because a class with Q_OBJECT is declared in this source file.
 */
#include "ui/RoleAccessible.h"

#include <QAccessible>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// Q_OBJECT gives the class its own name in the meta-object system. Qt looks up accessible
// interfaces by class name, so this stands for a widget whose name Qt does not know.
class ProjectFrame : public QFrame
{
    Q_OBJECT
};

// Counts presses of Space on the widget it is installed on. It returns false so that the event
// still goes on to the widget, which behaves as if nobody were listening.
class KeyCounter final : public QObject
{
public:
    explicit KeyCounter(int &spaces)
        : m_spaces(spaces)
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space)
            ++m_spaces;
        return false;
    }

private:
    // Refers to the caller's counter, which must outlive this object; the test declares the int
    // first.
    int &m_spaces;
};

TEST(RoleAccessibleTest, AWidgetReadsWithItsRoleAndName)
{
    struct Row
    {
        const char *what;
        std::function<QWidget *()> make;
        QAccessible::Role role;
    };
    // The last two rows build the same kind of widget and differ only in the role asked for, so
    // the role read back can come only from the mark.
    const std::vector<Row> rows{
        {"a frame of the project's", [] { return new ProjectFrame; }, QAccessible::Grouping},
        {"a plain widget", [] { return new QWidget; }, QAccessible::Grouping},
        {"a drawn mark", [] { return new QWidget; }, QAccessible::Graphic},
    };
    for (const Row &row : rows) {
        std::unique_ptr<QWidget> widget(row.make());
        // Naming a widget makes its reading: the mark after it still holds.
        widget->setAccessibleName(QStringLiteral("Email to Sam: Lunch"));
        RoleAccessible::readAs(*widget, row.role);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget.get());
        ASSERT_NE(node, nullptr) << row.what;
        EXPECT_EQ(node->role(), row.role) << row.what;
        EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Email to Sam: Lunch")) << row.what;
    }
}

// A disclosure says it expands and whether it is open; one of several choices says whether it is chosen;
// a control of our own that is not a button is pressed as the keyboard presses it.
TEST(RoleAccessibleTest, DisclosuresAndChoicesSayTheirStateAndPress)
{
    struct Row
    {
        const char *what;
        std::function<void(QWidget &)> mark;
        QAccessible::Role role;
        // A disclosure sets exactly one of expanded and collapsed, while a choice sets neither and
        // is not expandable.
        bool expandable, expanded, collapsed, checked;
    };
    const std::vector<Row> rows{
        {"a closed disclosure", [](QWidget &w) { RoleAccessible::readAsDisclosure(w, false); }, QAccessible::Button,
         true, false, true, false},
        {"an open disclosure", [](QWidget &w) { RoleAccessible::readAsDisclosure(w, true); }, QAccessible::Button, true,
         true, false, false},
        {"a disclosure that turned",
         [](QWidget &w) {
             // Marking a second time must update the state already given, as happens when a
             // disclosure is opened.
             RoleAccessible::readAsDisclosure(w, false);
             RoleAccessible::readAsDisclosure(w, true);
         },
         QAccessible::Button, true, true, false, false},
        {"the chosen choice", [](QWidget &w) { RoleAccessible::readAsChoice(w, true); }, QAccessible::RadioButton,
         false, false, false, true},
        {"another choice", [](QWidget &w) { RoleAccessible::readAsChoice(w, false); }, QAccessible::RadioButton, false,
         false, false, false},
    };
    for (const Row &row : rows) {
        QWidget widget;
        int spaces = 0;
        KeyCounter counter(spaces);
        widget.installEventFilter(&counter);
        // A plain widget takes no focus by default; this makes it a control the keyboard can
        // reach.
        widget.setFocusPolicy(Qt::StrongFocus);
        widget.setAccessibleName(QStringLiteral("Working. Reading your inbox"));
        row.mark(widget);
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&widget);
        ASSERT_NE(node, nullptr) << row.what;
        EXPECT_EQ(node->role(), row.role) << row.what;
        const QAccessible::State state = node->state();
        EXPECT_EQ(bool(state.expandable), row.expandable) << row.what;
        EXPECT_EQ(bool(state.expanded), row.expanded) << row.what;
        EXPECT_EQ(bool(state.collapsed), row.collapsed) << row.what;
        EXPECT_EQ(bool(state.checked), row.checked) << row.what;
        QAccessibleActionInterface *actions = node->actionInterface();
        ASSERT_NE(actions, nullptr) << row.what;
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction())) << row.what;
        // The press arrives as a Space key within this call, so the count can be read without
        // running the event loop, and it must be one press, not two.
        actions->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(spaces, 1) << row.what;
    }
}

// A stock button read as a disclosure keeps its text as its name and clicks when pressed.
TEST(RoleAccessibleTest, AStockButtonReadAsADisclosureKeepsItsTextAndClick)
{
    // The ampersand marks the shortcut letter and is not part of the words, so the accessible name
    // is expected without it.
    QPushButton button(QStringLiteral("Show &more"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
    // Its stock reading exists before the mark.
    ASSERT_NE(QAccessible::queryAccessibleInterface(&button), nullptr);
    // Qt keeps the interface it has made for an object, so the mark has to take effect even though
    // the stock one is already there. The interface is asked for again afterwards, as the old one
    // may have been replaced.
    RoleAccessible::readAsDisclosure(button, false);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&button);
    EXPECT_TRUE(node->state().expandable);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Show more"));
    node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace quillstead

#include "RoleAccessibleTest.moc"
