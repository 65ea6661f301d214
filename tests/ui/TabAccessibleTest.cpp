#include "ui/TabAccessible.h"

#include <QAccessible>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillstead;

// A filter chip or a settings tab switches what shows: a screen reader hears a tab, selected while it
// is chosen, and its action chooses it; a plain toggle stays a check box.
TEST(TabAccessible, AChoosingButtonReadsAsATabAndItsActionChoosesIt)
{
    TabButton chip(QStringLiteral("Today"));
    QPushButton toggle(QStringLiteral("Mute"));
    toggle.setCheckable(true);
    chip.show();
    toggle.show();

    QAccessibleInterface *tab = QAccessible::queryAccessibleInterface(&chip);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(tab->text(QAccessible::Name), QStringLiteral("Today"));
    EXPECT_FALSE(tab->state().selected);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&toggle)->role(), QAccessible::CheckBox);

    QSignalSpy clicks(&chip, &QAbstractButton::clicked);
    ASSERT_TRUE(tab->actionInterface());
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_TRUE(tab->state().selected);

    QTest::keyClick(&chip, Qt::Key_Return);
    EXPECT_EQ(clicks.size(), 1) << "Enter is the owner's to route through clickOnEnter";
}
