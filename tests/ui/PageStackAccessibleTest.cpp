#include "ui/PageStackAccessible.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

class OwnStack final : public QStackedWidget
{
};

// A screen reader names a layered pane each time the focus enters it ("layered pane, Invite team push
// button"): a stack of pages, and a view of the program's own made on one, reads as a plain container
// that holds its pages.
TEST(PageStackAccessible, AStackOfPagesReadsAsAPlainContainer)
{
    PageStackAccessible::install();
    QStackedWidget plain;
    OwnStack own;
    for (QStackedWidget *stack : {&plain, static_cast<QStackedWidget *>(&own)}) {
        auto *first = new QPushButton(QStringLiteral("First"));
        stack->addWidget(first);
        stack->addWidget(new QLabel(QStringLiteral("Second")));
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(stack);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::Client);
        EXPECT_EQ(node->childCount(), 2);
        EXPECT_GE(node->indexOfChild(QAccessible::queryAccessibleInterface(first)), 0);
    }
}

} // namespace
} // namespace quillstead
