/*
 * Checks the two accessibility audits, one for interactive widgets without a name and one for
 * focusable nodes whose role does not say what they are, and the helpers that make scroll areas
 * and buttons pass them. Each table row builds one widget, places it in a fresh parent and
 * compares the audit's list with the expected flag. The assertion used by other tests is checked
 * on the same tree, and must give the opposite of that flag. The last test follows the names of
 * scroll bars through showing and renaming.
 */
#include "tests/support/AccessibleNameAudit.h"
#include "ui/RoleAccessible.h"
#include "ui/ScrollAreaAccess.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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
        // Builds a widget without a parent. The layout of the row's root adopts it, so it is
        // deleted with the root at the end of the iteration.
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
        // The root is never shown, so no child is visible in Qt's sense either. The flagged rows
        // are still expected, so the audit has to tell hidden widgets by their own hidden state.
        QWidget root;
        auto *layout = new QVBoxLayout(&root);
        QWidget *child = row.make();
        // Read before the child gets a parent, and applied again after the layout has taken it, so
        // that the row for the hidden button really tests a hidden child.
        child->setObjectName(QStringLiteral("probe"));
        // A widget without a parent counts as hidden; only an explicit hide() is kept.
        const bool hidden = child->testAttribute(Qt::WA_WState_ExplicitShowHide) && child->isHidden();
        layout->addWidget(child);
        if (hidden)
            child->hide();
        const QStringList unnamed = AccessibleNames::unnamedInteractive(&root);
        EXPECT_EQ(!unnamed.isEmpty(), row.flagged) << row.name << ": " << unnamed.join(u',').toStdString();
        if (row.flagged && !unnamed.isEmpty()) {
            // The finding must carry the object name in quotes, so that a failure in a real view
            // leads to the widget.
            EXPECT_TRUE(unnamed.first().contains(QStringLiteral("'probe'"))) << row.name;
        }
        EXPECT_EQ(bool(test::everyInteractiveWidgetIsNamed(&root)), !row.flagged) << row.name;
    }
}

// A node that takes Tab but says only its name (a bare container, a scroll area of controls) is
// misread; controls and document views that scroll by keys are not.
TEST(AccessibleNameAuditTest, FindsFocusableNodesWithNoRoleOfAControl)
{
    struct Row
    {
        const char *name;
        std::function<QWidget *()> make;
        bool flagged;
    };
    // The three buttons given no role differ only in their text: "Send" and "Show 10 more" pass,
    // while "Show full request" is flagged until it is read as a disclosure.
    const std::vector<Row> rows{
        {"a button", [] { return new QPushButton(QStringLiteral("Send")); }, false},
        {"a container that takes Tab",
         [] {
             auto *box = new QWidget;
             box->setFocusPolicy(Qt::StrongFocus);
             // The container has a name, so what gets it flagged is its role alone.
             box->setAccessibleName(QStringLiteral("Tour"));
             return box;
         },
         true},
        {"a scroll area of controls", [] { return new QScrollArea; }, true},
        {"a scroll area that holds its controls",
         [] {
             // A plain QScrollArea takes Tab by default. This helper takes it out of the focus
             // order, as the test of the bars below confirms with Qt::NoFocus.
             auto *area = new QScrollArea;
             ScrollAreaAccess::holdControls(*area);
             return area;
         },
         false},
        {"a scroll area read by scrolling it",
         [] {
             auto *area = new QScrollArea;
             // The other way to pass: the area is itself something to read by scrolling, not a
             // mere holder of controls.
             ScrollAreaAccess::scrollsByKeys(*area);
             return area;
         },
         false},
        {"a text view", [] { return new QTextBrowser; }, false},
        {"a button that shows more, read as a plain button",
         [] { return new QPushButton(QStringLiteral("Show full request")); }, true},
        {"a button that shows more, read as a disclosure",
         [] {
             // The same text as in the row before, so the disclosure reading alone turns the
             // result.
             auto *button = new QPushButton(QStringLiteral("Show full request"));
             RoleAccessible::readAsDisclosure(*button, false);
             return button;
         },
         false},
        {"a button that pages a list", [] { return new QPushButton(QStringLiteral("Show 10 more")); }, false},
        {"a row of its own that takes Tab, read as one of several choices",
         [] {
             auto *row = new QWidget;
             // The same focus policy as the flagged container above; the choice role is what makes
             // the difference.
             row->setFocusPolicy(Qt::StrongFocus);
             row->setAccessibleName(QStringLiteral("Sounds good, see you then"));
             RoleAccessible::readAsChoice(*row, false);
             return row;
         },
         false},
    };
    for (const Row &row : rows) {
        QWidget root;
        auto *layout = new QVBoxLayout(&root);
        QWidget *child = row.make();
        child->setObjectName(QStringLiteral("probe"));
        layout->addWidget(child);
        const QStringList misread = AccessibleNames::misreadNodes(&root);
        EXPECT_EQ(!misread.isEmpty(), row.flagged) << row.name << ": " << misread.join(u',').toStdString();
        EXPECT_EQ(bool(test::everyNodeReadsAsWhatItIs(&root)), !row.flagged) << row.name;
    }
}

// The bars of a scroll area are named after it when it shows, a name of their own kept.
TEST(ScrollAreaAccessTest, TheBarsTakeTheAreasName)
{
    QScrollArea area;
    ScrollAreaAccess::holdControls(area);
    area.setAccessibleName(QStringLiteral("Conversation"));
    // Set before the area shows, since that is when the bars get their names; a bar that already
    // has one must keep it.
    area.horizontalScrollBar()->setAccessibleName(QStringLiteral("Wide lines"));
    area.show();
    EXPECT_EQ(area.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(area.verticalScrollBar()->accessibleName(), QStringLiteral("Conversation scroll bar"));
    EXPECT_EQ(area.horizontalScrollBar()->accessibleName(), QStringLiteral("Wide lines"));
    // Renaming alone is not expected to reach the bars, so the area is hidden and shown again. The
    // name derived at the first show must not count as the bar's own, or "Conversation scroll bar"
    // would stay.
    area.hide();
    area.setAccessibleName(QStringLiteral("Drafted replies"));
    area.show();
    EXPECT_EQ(area.verticalScrollBar()->accessibleName(), QStringLiteral("Drafted replies scroll bar"));
}

} // namespace
} // namespace quillstead
