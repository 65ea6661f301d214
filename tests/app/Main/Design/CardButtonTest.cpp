/*
 * Builds card buttons directly and reads back what they offer a layout, a painter and a screen
 * reader. A look fixes the padding, corner, fill, border and label colour, while the size hint
 * follows from that padding, the font and the label. A symbol adds to the width, and setButtonText
 * must keep the label and the accessible name in step. The last test holds PlainTextButton to the
 * same rule for ampersands.
 */
#include "app/Main/Design/CardButton.h"
#include "app/Main/Design/PlainTextButton.h"

#include "ui/DesignTokens.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillstead;

TEST(CardButton, EachLookHasItsPaddingCornerFillAndLabelColour)
{
    struct Row
    {
        const char *name;
        CardButton::Look look;
        QMargins padding;
        qreal radius;
        QColor fill;
        bool bordered;
        QColor label;
    };
    const std::vector<Row> rows{
        {"primary", CardButton::Look::primary, {15, 8, 15, 8}, 8, AppColor::accent(), false, Qt::white},
        {"ghost", CardButton::Look::ghost, {13, 8, 13, 8}, 8, Qt::white, true, AppColor::fgSoft()},
        {"accent", CardButton::Look::accent, {16, 8, 16, 8}, 9, AppColor::accent(), false, Qt::white},
    };
    for (const Row &row : rows) {
        CardButton button(row.look, QStringLiteral("Approve"));
        const QFontMetrics metrics(button.font());
        EXPECT_EQ(button.padding(), row.padding) << row.name;
        EXPECT_EQ(button.radius(), row.radius) << row.name;
        EXPECT_EQ(button.fillColour(), row.fill) << row.name;
        EXPECT_EQ(button.borderColour().has_value(), row.bordered) << row.name;
        EXPECT_EQ(button.labelColour(), row.label) << row.name;
        // The hint is measured with the button's own font, so the check holds whatever font is in
        // use: a label 50 wide gives 50 + 15 + 15 = 80 for primary and 50 + 13 + 13 = 76 for
        // ghost.
        EXPECT_EQ(button.sizeHint().width(),
                  metrics.horizontalAdvance(QStringLiteral("Approve")) + row.padding.left() + row.padding.right())
            << row.name;
        // The 16 is the 8 above plus the 8 below, the same in all three looks.
        EXPECT_EQ(button.sizeHint().height(), metrics.height() + 16) << row.name;
        EXPECT_EQ(button.accessibleName(), QStringLiteral("Approve")) << row.name;
    }
}

TEST(CardButton, ASymbolWidensTheLabelAndATextChangeRenamesIt)
{
    CardButton plain(CardButton::Look::primary, QStringLiteral("Send"));
    CardButton withSymbol(CardButton::Look::primary, QStringLiteral("Send"),
                          CardButton::Symbol{QStringLiteral("arrow.up"), 12, 6});
    EXPECT_EQ(withSymbol.sizeHint().width(), plain.sizeHint().width() + 12 + 6);
    withSymbol.setButtonText(QStringLiteral("Sending…"));
    EXPECT_EQ(withSymbol.accessibleName(), QStringLiteral("Sending…"));
}

TEST(CardButton, ADisabledButtonTakesNoClick)
{
    CardButton button(CardButton::Look::ghost, QStringLiteral("Edit"));
    button.resize(button.sizeHint());
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    button.setEnabled(false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 0);
    // The second click is the control: it lands in the same place and is counted, so the zero
    // above came from the disabled state and not from a click that missed.
    button.setEnabled(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
}

TEST(CardButton, AnAmpersandIsDrawnAsWrittenAndMakesNoShortcut)
{
    // A lone "&" would give Alt and the character after it: Alt+Space would press "Approve & send".
    const QString text = QStringLiteral("Approve & send");
    CardButton made(CardButton::Look::primary, text);
    CardButton renamed(CardButton::Look::primary, QStringLiteral("Send"));
    renamed.setButtonText(text);
    PlainTextButton plain(text, {AppFont::geist(12), AppColor::fg(), {}, {}, {}, {}});
    // Text can arrive through the constructor or through setButtonText, so both ways are tried;
    // base class pointers let one loop check two button types.
    const std::pair<const char *, QAbstractButton *> rows[]
        = {{"card button", &made}, {"card button renamed", &renamed}, {"plain text button", &plain}};
    for (const auto &[name, button] : rows) {
        EXPECT_EQ(button->text(), text) << name;
        EXPECT_TRUE(button->shortcut().isEmpty()) << name << ": " << qPrintable(button->shortcut().toString());
        EXPECT_EQ(button->accessibleName(), text) << name;
    }
}
