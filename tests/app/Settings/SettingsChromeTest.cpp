/*
 * Checks the geometry and the behaviour of the settings building blocks: a titled section, a radio
 * row and a scrolling panel. The layout tests show a widget, let pending events run and only then
 * read positions, because Qt settles a layout through events. Expected positions are worked out
 * from the neighbouring widget plus a spacing, padding or gap value, so they do not depend on the
 * height a font gives to a text.
 */
#include "app/Settings/SettingsPanelScroll.h"
#include "app/Settings/SettingsRadioRow.h"
#include "app/Settings/SettingsSection.h"
#include "tests/support/AccessibleNameAudit.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillstead;

namespace {

const QString longText = QStringLiteral("A long explanation that cannot fit on one line of a narrow section, so it "
                                        "has to wrap onto several lines and keep every word visible to the reader.");

// The section laid out at a width, as a panel would.
void layOut(QWidget &widget, int width)
{
    // Wrapped text makes the height depend on the width, so heightForWidth is asked first. A
    // widget without that dependency answers -1 and gets the height of its size hint instead.
    widget.resize(width, widget.heightForWidth(width) > 0 ? widget.heightForWidth(width) : widget.sizeHint().height());
    widget.show();
    // The tests read positions straight after this helper returns, so the pending layout work has
    // to run here.
    QCoreApplication::processEvents();
}

} // namespace

TEST(SettingsSection, TextsStandInOrderAboveTheContent)
{
    struct Case
    {
        std::optional<QString> description;
        std::optional<QString> footnote;
        QStringList labels; // object names top to bottom
    };
    const QList<Case> cases{
        {std::nullopt, std::nullopt, {"settingsSectionTitle"}},
        {std::nullopt, QStringLiteral("Note"), {"settingsSectionTitle", "settingsSectionFootnote"}},
        {QStringLiteral("Says why"),
         QStringLiteral("Note"),
         {"settingsSectionTitle", "settingsSectionDescription", "settingsSectionFootnote"}},
    };
    for (const Case &c : cases) {
        SettingsSection section(QStringLiteral("ABOUT"), c.description, c.footnote);
        auto *content = new QPushButton(QStringLiteral("Act"));
        section.addContent(content);
        layOut(section, 400);
        // Starts below zero so that a first label at y 0 still passes the strict comparison.
        int top = -1;
        QWidget *previous = nullptr;
        for (const QString &name : c.labels) {
            auto *label = section.findChild<QLabel *>(name);
            ASSERT_TRUE(label) << name.toStdString();
            EXPECT_GT(label->y(), top);
            if (previous) {
                // QRect::bottom() is y + height - 1, so the 1 leads to the first free pixel row. A
                // label at y 0 and 16 high has bottom 15; with a spacing of 14 the next one starts
                // at 15 + 1 + 14 = 30.
                EXPECT_EQ(label->y(), previous->geometry().bottom() + 1 + SettingsSection::spacing);
            }
            top = label->y();
            previous = label;
        }
        EXPECT_EQ(content->y(), previous->geometry().bottom() + 1 + SettingsSection::spacing)
            << "the content comes 14 px under the last text";
        // Catches a label made for an absent text, which the lookups by name would miss. The
        // content is a button, so it does not add to the count.
        EXPECT_EQ(section.findChildren<QLabel *>().size(), c.labels.size());
    }
}

TEST(SettingsSection, LongTextsWrapInsteadOfBeingCut)
{
    SettingsSection section(QStringLiteral("TONE"), longText, longText);
    layOut(section, 260);
    for (QLabel *label : {section.descriptionLabel(), section.footnoteLabel()}) {
        const int lineHeight = label->fontMetrics().lineSpacing();
        EXPECT_GE(label->height(), 2 * lineHeight);
        // Two lines of height show that the text wrapped; this shows that the label also got the
        // full height its text needs at its final width, so the last line is not clipped.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
}

TEST(SettingsRadioRow, AClickAnywhereOnTheRowChooses)
{
    QWidget host;
    auto *row = new SettingsRadioRow(false, QStringLiteral("Sonnet"), QStringLiteral("Balanced"), &host);
    host.resize(420, 60);
    // The host has no layout, so the row is placed by hand. At 420 wide, the first click below
    // lands at x 416.
    row->setGeometry(0, 0, 420, row->sizeHint().height());
    host.show();
    QSignalSpy clicks(row, &QAbstractButton::clicked);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2)); // the blank right
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(30, row->height() / 2));               // the name
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_FALSE(row->isSelected()) << "the owner decides what is selected";
    row->setSelected(true);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, row->height() / 2));
    EXPECT_EQ(clicks.size(), 3) << "choosing the selected row again still acts";
    EXPECT_EQ(row->accessibleName(), QStringLiteral("Sonnet"));
    // A description is a sentence to read, set in the text face; mono is for labels and meta lines.
    const auto *subtitle = row->findChild<QLabel *>(QStringLiteral("settingsRadioSubtitle"));
    ASSERT_TRUE(subtitle);
    // QFontInfo describes the font that was really matched, while QFont would repeat what was
    // asked for.
    EXPECT_FALSE(QFontInfo(subtitle->font()).fixedPitch());
}

TEST(SettingsPanelScroll, PadsItsColumnAndKeepsSectionsApart)
{
    SettingsPanelScroll scroll(28);
    auto *first = new SettingsSection(QStringLiteral("ONE"), longText);
    auto *second = new SettingsSection(QStringLiteral("TWO"));
    scroll.addItem(first);
    scroll.addDivider();
    scroll.addItem(second);
    scroll.resize(500, 200);
    scroll.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(first->pos(), QPoint(SettingsPanelScroll::padding, SettingsPanelScroll::padding));
    EXPECT_EQ(first->width(), scroll.viewport()->width() - 2 * SettingsPanelScroll::padding) << "full width";
    auto *divider = scroll.column()->findChild<QWidget *>(QStringLiteral("settingsDivider"));
    ASSERT_TRUE(divider);
    // The gap given to the constructor stands on both sides of the divider, not once between the
    // two sections.
    EXPECT_EQ(divider->y(), first->geometry().bottom() + 1 + 28);
    EXPECT_EQ(second->y(), divider->geometry().bottom() + 1 + 28);
    // The two gaps of 28 alone take 56 of these 80 pixels, so with the padding and the texts the
    // column must overflow.
    scroll.resize(500, 80);
    QCoreApplication::processEvents();
    EXPECT_GT(scroll.verticalScrollBar()->maximum(), 0) << "a tall panel scrolls";
}
