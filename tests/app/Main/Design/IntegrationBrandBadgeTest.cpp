/*
 * Separates the decision from the drawing: plan turns a provider id, an optional catalogue entry
 * and a tile size into a colour, a mark and measures, and the table checks that without a widget.
 * The later tests build the badge and look for the child that carries the mark, a GlyphIcon for a
 * brand or symbol and a QLabel for a letter. The last one also counts light pixels, so a child
 * that exists but paints nothing is caught.
 */
#include "app/Main/Design/IntegrationBrandBadge.h"
#include "ui/DesignTokens.h"

#include "tests/support/DrawnColours.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace quillstead {
namespace {

using Plan = IntegrationBrandBadge::Plan;

// Entries differ in id, name and colour; the other fields are the same in all rows, so none of
// them can explain a difference between plans.
IntegrationsCatalog::Entry entry(const char *id, const char *name, const char *hex)
{
    return IntegrationsCatalog::Entry{id, name, {}, true, false, hex, false};
}

TEST(IntegrationBrandBadgeTest, ColourAndGlyphByProvider)
{
    const QColor grey(0x4A, 0x4A, 0x4A);
    // Built-in ids are matched with case, and slack and linear keep their own colour even against
    // a red entry. Other ids take the entry's colour, or grey without one, and an upper-case
    // initial. An empty id has no letter, so its plan carries no mark at all.
    const struct
    {
        const char *name;
        QString id;
        std::optional<IntegrationsCatalog::Entry> entry;
        QColor background;
        std::optional<BrandGlyph> brand;
        QString symbol;
        QString letter;
        qreal glyphSize;
    } rows[] = {
        {"slack ignores its entry", "slack", entry("slack", "S", "#FF0000"), ChannelColor::bg(ThreadChannel::slack),
         std::nullopt, "number", "", 16},
        {"google", "google", std::nullopt, ChannelColor::bg(ThreadChannel::email), std::nullopt, "envelope.fill", "",
         16},
        {"microsoft", "microsoft", std::nullopt, ChannelColor::bg(ThreadChannel::outlook), std::nullopt,
         "person.2.fill", "", 16},
        {"linear", "linear", entry("linear", "L", "#FF0000"), LinearBrand::nordicGray(), BrandGlyph::linear, "", "",
         16},
        {"attio without entry", "attio", std::nullopt, grey, BrandGlyph::attio, "", "", 18},
        {"notion with its entry", "notion", entry("notion", "Notion", "#000000"), QColor(0, 0, 0), std::nullopt, "",
         "N", 16},
        {"notion without entry", "notion", std::nullopt, grey, std::nullopt, "", "N", 16},
        {"a capital S is not built in", "Slack", std::nullopt, grey, std::nullopt, "", "S", 16},
        {"an empty id", "", std::nullopt, grey, std::nullopt, "", "", 16},
    };
    for (const auto &row : rows) {
        const Plan plan = IntegrationBrandBadge::plan(row.id, row.entry, 36);
        // The rgb() values compare 8-bit channels; == on QColor would also compare alpha and how
        // the colour was specified.
        EXPECT_EQ(plan.background.rgb(), row.background.rgb()) << row.name;
        EXPECT_EQ(plan.brand, row.brand) << row.name;
        EXPECT_EQ(plan.symbol, row.symbol) << row.name;
        EXPECT_EQ(plan.letter, row.letter) << row.name;
        EXPECT_DOUBLE_EQ(plan.glyphSize, row.glyphSize) << row.name;
        EXPECT_DOUBLE_EQ(plan.cornerRadius, 8) << row.name;
    }
    // Measures grow with the tile: 72 is twice 36, so the radius goes from 8 to 16 and the glyph
    // from 16 to 32.
    const Plan doubled = IntegrationBrandBadge::plan(QStringLiteral("notion"), std::nullopt, 72);
    EXPECT_DOUBLE_EQ(doubled.cornerRadius, 16);
    EXPECT_DOUBLE_EQ(doubled.glyphSize, 32);
}

TEST(IntegrationBrandBadgeTest, TheWidgetHoldsTheGlyphOrTheLetter)
{
    IntegrationBrandBadge google(QStringLiteral("google"), std::nullopt, 36);
    EXPECT_EQ(google.size(), QSize(36, 36));
    ASSERT_NE(google.findChild<GlyphIcon *>(), nullptr);
    EXPECT_EQ(google.findChild<GlyphIcon *>()->symbol(), QStringLiteral("envelope.fill"));
    // Without an entry the id is all there is to name the badge by; with one, the entry's name is
    // used, as below.
    EXPECT_EQ(google.accessibleName(), QStringLiteral("google"));

    IntegrationBrandBadge notion(QStringLiteral("notion"), entry("notion", "Notion", "#000000"), 36);
    ASSERT_NE(notion.findChild<QLabel *>(), nullptr);
    EXPECT_EQ(notion.findChild<QLabel *>()->text(), QStringLiteral("N"));
    EXPECT_EQ(notion.findChild<GlyphIcon *>(), nullptr);
    EXPECT_EQ(notion.accessibleName(), QStringLiteral("Notion"));
}

// A provider with a symbol or a brand mark shows it, in white ink on its tile, never a letter tile;
// only a provider with neither falls back to its letter.
TEST(IntegrationBrandBadgeTest, EachProviderWithAMarkDrawsIt)
{
    const auto whiteInk = [](const QImage &picture) {
        int inked = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                inked += qGray(picture.pixel(x, y)) > 200 && qAlpha(picture.pixel(x, y)) == 255;
        return inked;
    };
    for (const char *id : {"slack", "google", "microsoft", "linear", "attio"}) {
        IntegrationBrandBadge badge(QString::fromLatin1(id), std::nullopt, 36);
        EXPECT_NE(badge.findChild<GlyphIcon *>(), nullptr) << id;
        EXPECT_EQ(badge.findChild<QLabel *>(), nullptr) << id;
        // The bar is low so that thin strokes pass, while a dark tile without its mark falls
        // short.
        EXPECT_GE(whiteInk(test::drawnAlone(badge)), 20) << id;
    }
    IntegrationBrandBadge unknown(QStringLiteral("zendesk"), std::nullopt, 36);
    ASSERT_NE(unknown.findChild<QLabel *>(), nullptr);
    EXPECT_EQ(unknown.findChild<QLabel *>()->text(), QStringLiteral("Z"));
    EXPECT_GE(whiteInk(test::drawnAlone(unknown)), 20);
}

} // namespace
} // namespace quillstead
