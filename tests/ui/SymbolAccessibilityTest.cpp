#include "ui/SymbolGlyphs.h"
#include "ui/TextLabel.h"

#include <QAccessible>
#include <QLabel>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// What a screen reader meets on a label that shows a symbol: never the font's private-use code point.
TEST(SymbolAccessibility, ALabelShowingASymbolIsReadByItsWordsOrNotAtAll)
{
    const QString check = SymbolGlyphs::text(u"checkmark");
    ASSERT_FALSE(check.isEmpty());
    struct Row
    {
        const char *name;
        QString text;
        QString accessibleName;
        QString heard; // empty: decorative
    };
    const Row rows[] = {
        {"a symbol alone is decorative", check, {}, {}},
        {"a symbol before words reads the words", check + QStringLiteral(" LARDERLY CART"), {}, "LARDERLY CART"},
        {"a symbol between words", QStringLiteral("Sent ") + check + QStringLiteral(" 6"), {}, "Sent 6"},
        {"the owner's name wins", check, QStringLiteral("Done"), "Done"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QLabel *label = textLabel(row.text, SymbolGlyphs::font(12), Qt::black, QStringLiteral("symbol"));
        std::unique_ptr<QLabel> owner(label);
        label->setAccessibleName(row.accessibleName);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(label);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->text(QAccessible::Name), row.heard);
        if (row.heard.isEmpty())
            EXPECT_NE(face->role(), QAccessible::StaticText) << "a decorative symbol is not read as text";
        else
            EXPECT_EQ(face->role(), QAccessible::StaticText);
    }

    // A label of words alone keeps its own reading.
    QLabel words(QStringLiteral("Ready"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&words)->text(QAccessible::Name), QStringLiteral("Ready"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&words)->role(), QAccessible::StaticText);
}

// The glyph swapped for another, or for words, is read as it now is.
TEST(SymbolAccessibility, ALabelIsReadAsItsTextNowIs)
{
    QLabel label;
    label.setFont(SymbolGlyphs::font(12));
    label.setText(SymbolGlyphs::text(u"chevron.right"));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&label);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->text(QAccessible::Name), QString());
    label.setText(SymbolGlyphs::text(u"checkmark") + QStringLiteral(" Copied"));
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Copied"));
}

} // namespace
} // namespace quillstead
