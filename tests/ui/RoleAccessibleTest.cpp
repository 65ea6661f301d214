#include "ui/RoleAccessible.h"

#include <QAccessible>
#include <QFrame>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

class ProjectFrame : public QFrame
{
    Q_OBJECT
};

TEST(RoleAccessibleTest, AWidgetReadsWithItsRoleAndName)
{
    struct Row
    {
        const char *what;
        std::function<QWidget *()> make;
        QAccessible::Role role;
    };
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

} // namespace
} // namespace quillstead

#include "RoleAccessibleTest.moc"
