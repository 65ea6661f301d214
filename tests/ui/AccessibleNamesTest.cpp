#include "tests/support/AccessibleNameAudit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(AccessibleNameAuditTest, FindsOnlyShownInteractiveWidgetsWithoutAName)
{
    struct Row
    {
        const char *name;
        std::function<QWidget *()> make;
        bool flagged;
    };
    const std::vector<Row> rows{
        {"button with text", [] { return new QPushButton(QStringLiteral("Send")); }, false},
        {"icon-only button", [] { return new QToolButton; }, true},
        {"icon-only button with a name",
         [] {
             auto *button = new QToolButton;
             button->setAccessibleName(QStringLiteral("Close"));
             return button;
         },
         false},
        {"unnamed text field", [] { return new QLineEdit; }, true},
        {"check box with text", [] { return new QCheckBox(QStringLiteral("Remember")); }, false},
        {"label", [] { return new QLabel(QStringLiteral("Just text")); }, false},
        {"selectable text without a name", [] { return new QTextBrowser; }, true},
        {"hidden unnamed button",
         [] {
             auto *button = new QToolButton;
             button->setVisible(false);
             return button;
         },
         false},
    };
    for (const Row &row : rows) {
        QWidget root;
        auto *layout = new QVBoxLayout(&root);
        QWidget *child = row.make();
        child->setObjectName(QStringLiteral("probe"));
        // A widget without a parent counts as hidden; only an explicit hide() is kept.
        const bool hidden = child->testAttribute(Qt::WA_WState_ExplicitShowHide) && child->isHidden();
        layout->addWidget(child);
        if (hidden)
            child->hide();
        const QStringList unnamed = AccessibleNames::unnamedInteractive(&root);
        EXPECT_EQ(!unnamed.isEmpty(), row.flagged) << row.name << ": " << unnamed.join(u',').toStdString();
        if (row.flagged && !unnamed.isEmpty()) {
            EXPECT_TRUE(unnamed.first().contains(QStringLiteral("'probe'"))) << row.name;
        }
        EXPECT_EQ(bool(test::everyInteractiveWidgetIsNamed(&root)), !row.flagged) << row.name;
    }
}

} // namespace
} // namespace quillstead
