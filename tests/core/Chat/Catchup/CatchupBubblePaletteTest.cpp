/*
 * Checks the colours given to catch-up channels and the darkening that keeps white text readable
 * on them. A channel string maps to a brand colour, bubble gives the colour used behind text, and
 * ensuringWhiteTextContrast lowers lightness until a wanted contrast is reached. Unknown channels
 * yield no colour.
 */
#include "core/Chat/Catchup/CatchupBubblePalette.h"

#include <gtest/gtest.h>

namespace quillstead {
namespace {

// The lookup neither trims nor ignores case, so "Slack" and " email" get no colour.
TEST(CatchupBubblePaletteTest, BrandMatchesTheExactWireStringOnly)
{
    struct Row
    {
        const char *name;
        QString channel;
        std::optional<RgbBytes> expected;
    };
    const std::vector<Row> rows{
        {"slack", QStringLiteral("slack"), RgbBytes{0x4A, 0x15, 0x4B}},
        {"imessage", QStringLiteral("imessage"), RgbBytes{0x34, 0xC7, 0x59}},
        {"sms", QStringLiteral("sms"), RgbBytes{0x5B, 0x5B, 0xF3}},
        {"teams", QStringLiteral("teams"), RgbBytes{0x46, 0x4E, 0xB8}},
        {"outlook", QStringLiteral("outlook"), RgbBytes{0x0F, 0x6C, 0xBD}},
        {"email", QStringLiteral("email"), RgbBytes{0x2F, 0x6F, 0xE5}},
        {"capitalised", QStringLiteral("Slack"), std::nullopt},
        {"padded", QStringLiteral(" email"), std::nullopt},
        {"no brand", QStringLiteral("linear"), std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CatchupBubblePalette::brand(row.channel), row.expected) << row.name;
}

// For iMessage the bubble is a blue, not the brand green 34C759 nor that green darkened, so bubble
// cannot simply be brand passed through the contrast step.
TEST(CatchupBubblePaletteTest, BubblesReachTheContrastByDarkeningOnlyWhereNeeded)
{
    struct Row
    {
        const char *name;
        QString channel;
        std::optional<RgbBytes> expected;
    };
    const std::vector<Row> rows{
        {"slack unchanged", QStringLiteral("slack"), RgbBytes{0x4A, 0x15, 0x4B}},
        {"sms unchanged", QStringLiteral("sms"), RgbBytes{0x5B, 0x5B, 0xF3}},
        {"teams unchanged", QStringLiteral("teams"), RgbBytes{0x46, 0x4E, 0xB8}},
        {"outlook unchanged", QStringLiteral("outlook"), RgbBytes{0x0F, 0x6C, 0xBD}},
        {"email unchanged", QStringLiteral("email"), RgbBytes{0x2F, 0x6F, 0xE5}},
        {"imessage blue darkened", QStringLiteral("imessage"), RgbBytes{0x00, 0x71, 0xED}},
        {"linear none", QStringLiteral("linear"), std::nullopt},
        {"empty none", QString(), std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CatchupBubblePalette::bubble(row.channel), row.expected) << row.name;
}

TEST(CatchupBubblePaletteTest, EnsuringContrastWalksLightnessDown)
{
    using CatchupBubblePalette::ensuringWhiteTextContrast;
    // Grey 117 has a contrast of about 4.61, but 118 would still pass with about 4.54. The result
    // is therefore where a lightness step lands, not the lightest passing grey.
    EXPECT_EQ(ensuringWhiteTextContrast({255, 255, 255}, 4.5), (RgbBytes{117, 117, 117}));
    // 21 is the highest possible contrast with white and only black reaches it, so the walk has to
    // run to the very end.
    EXPECT_EQ(ensuringWhiteTextContrast({255, 255, 255}, 21), (RgbBytes{0, 0, 0}));
    EXPECT_EQ(ensuringWhiteTextContrast({0x34, 0xC7, 0x59}, 4.5), (RgbBytes{0x24, 0x88, 0x3D}));
    EXPECT_EQ(ensuringWhiteTextContrast({0x4A, 0x15, 0x4B}, 4.5), (RgbBytes{0x4A, 0x15, 0x4B}));
    EXPECT_NEAR(CatchupBubblePalette::contrastWithWhite({0, 122, 255}), 4.02, 0.01);
}

} // namespace
} // namespace quillstead
