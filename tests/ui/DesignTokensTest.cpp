/*
 * Holds the design tokens, fonts, brand images and application-wide look to exact expected values.
 * Several tests are tables of literals, so a deliberate change to a token needs its row changed as
 * well. The font tests lean on state made earlier, because the test main has already registered
 * the fonts, and they pass an explicit set of faces to reach the fallbacks. The last test
 * overwrites the application's palette and counts on AppAppearance::install to put the light one
 * back.
 */
#include "ui/DesignTokens.h"
#include "ui/AppAppearance.h"
#include "ui/BrandImages.h"
#include "ui/BrandMark.h"
#include "ui/SymbolGlyphs.h"

#include <QApplication>
#include <QFontDatabase>
#include <QProxyStyle>
#include <QStyle>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(DesignTokensTest, HexAndTranslucentTokensHaveExactComponents)
{
    struct Row
    {
        const char *name;
        // Refers to the token itself, so an accessor must return a long-lived object; a temporary
        // would be gone once the table is built.
        const QColor &colour;
        QRgb rgb;
        float alpha;
    };
    const std::vector<Row> rows{
        {"bgElev", AppColor::bgElev(), 0xFBFBFD, 1.0f},
        {"hairline", AppColor::hairline(), 0x000000, 0.07f},
        {"cardShadow", AppColor::cardShadow(), 0x14122A, 0.035f},
        {"dangerBg", AppColor::dangerBg(), 0xB43A2A, 0.10f},
        {"sideHover", AppColor::sideHover(), 0xFFFFFF, 0.04f},
        {"accentDeep", AppColor::accentDeep(), 0x2E1A6E, 1.0f},
        {"CardHue.linear", CardHue::linear(), 0x222326, 1.0f},
        {"CardHue.cron", CardHue::cron(), 0x4B2FB8, 1.0f},
        {"LinearBrand.markOnDark", LinearBrand::markOnDark(), 0xFFFFFF, 1.0f},
    };
    for (const Row &row : rows) {
        // QColor::rgb() sets the top byte to 0xFF, so it is masked off: 0xFFFBFBFD becomes
        // 0xFBFBFD.
        EXPECT_EQ(row.colour.rgb() & 0xFFFFFF, row.rgb) << row.name;
        // The tolerance is just over half of one step in 255, so an alpha rounded to eight bits
        // passes: 0.07 becomes 18/255, about 0.0706.
        EXPECT_NEAR(row.colour.alphaF(), row.alpha, 0.002) << row.name;
    }
}

TEST(DesignTokensTest, TokensAreMadeOnceAndShared)
{
    // Compares addresses, not values: two calls must hand out the same object.
    EXPECT_EQ(&AppColor::accent(), &AppColor::accent());
    EXPECT_EQ(&CardHue::email(), &CardHue::email());
    // Equal values stay separate tokens.
    EXPECT_NE(&AppColor::peach(), &AppColor::accentSoft());
    EXPECT_EQ(AppColor::peach(), AppColor::accentSoft());
}

TEST(DesignTokensTest, AgentTilesOfTheMailKindsShareTheEmailHue)
{
    // Compared with the token instead of a literal, so these rows still hold if the email hue
    // changes.
    EXPECT_EQ(color(AgentTile::inbox), CardHue::email());
    EXPECT_EQ(color(AgentTile::cos), CardHue::email());
    EXPECT_EQ(color(AgentTile::flag), CardHue::email());
    EXPECT_EQ(color(AgentTile::tasks), CardHue::drive());
    EXPECT_EQ(color(AgentTile::bell), QColor(0xC9, 0x8A, 0x5E));
}

TEST(DesignTokensTest, ChannelColoursAndNames)
{
    struct Row
    {
        ThreadChannel channel;
        QColor colour;
        const char *name;
    };
    const std::vector<Row> rows{
        {ThreadChannel::assistant, AppColor::fg(), "Ondi"},
        {ThreadChannel::slack, QColor(0x4A, 0x15, 0x4B), "Slack"},
        {ThreadChannel::imessage, QColor(0x34, 0xC7, 0x59), "iMessage"},
        {ThreadChannel::email, QColor(0x2F, 0x6F, 0xE5), "Email"},
        {ThreadChannel::sms, QColor(0x5B, 0x5B, 0xF3), "SMS"},
        {ThreadChannel::outlook, QColor(0x0F, 0x6C, 0xBD), "Outlook"},
        {ThreadChannel::teams, QColor(0x46, 0x4E, 0xB8), "Teams"},
        {ThreadChannel::linear, LinearBrand::nordicGray(), "Linear"},
        {ThreadChannel::notion, QColor(0x19, 0x19, 0x19), "Notion"},
        {ThreadChannel::project, AppColor::fg(), "Project"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(ChannelColor::bg(row.channel), row.colour) << row.name;
        EXPECT_EQ(ChannelColor::name(row.channel), QString::fromUtf8(row.name));
    }
}

// A repeated registration reports 0, so the faces checked here must come from the earlier call.
TEST(AppFontTest, RegistrationRunsOnceAndFindsThePackagedFaces)
{
    // The test main already installed the appearance, which registered the fonts.
    EXPECT_EQ(AppFont::registerFonts(), 0);
    const AppFont::Faces &faces = AppFont::availableFaces();
    for (const char *face : {AppFont::geistRegular, AppFont::geistMedium, AppFont::geistSemiBold,
                             AppFont::geistMonoRegular, AppFont::geistMonoMedium})
        EXPECT_TRUE(faces.contains(QString::fromLatin1(face))) << face;
    // The symbol font comes with the first symbol font asked for.
    SymbolGlyphs::font(14);
    EXPECT_TRUE(QFontDatabase::hasFamily(QStringLiteral("Material Icons")));
}

TEST(AppFontTest, WeightPicksTheFace)
{
    struct Row
    {
        const char *name;
        QFont::Weight weight;
        const char *face;
    };
    // Only medium, semibold and bold leave the regular face. Black goes to regular too, so a test
    // such as "at least semibold" in geistFace would break that row.
    const std::vector<Row> rows{
        {"bold", QFont::Bold, AppFont::geistSemiBold},   {"semibold", QFont::DemiBold, AppFont::geistSemiBold},
        {"medium", QFont::Medium, AppFont::geistMedium}, {"regular", QFont::Normal, AppFont::geistRegular},
        {"light", QFont::Light, AppFont::geistRegular},  {"black", QFont::Black, AppFont::geistRegular},
    };
    for (const Row &row : rows)
        EXPECT_EQ(AppFont::geistFace(row.weight), QString::fromLatin1(row.face)) << row.name;
    // With the face present, bold and semibold draw the same font: the face carries the weight.
    EXPECT_EQ(AppFont::geist(13, QFont::Bold), AppFont::geist(13, QFont::DemiBold));
    // The family Qt reports is Inter, although the constants and functions say geist.
    EXPECT_EQ(AppFont::geist(13, QFont::DemiBold).family(), QStringLiteral("Inter"));
    // A light request ends up at normal weight, because the regular face serves it.
    EXPECT_EQ(AppFont::geist(13, QFont::Light).weight(), QFont::Normal);
    // The HUD and the content views draw in the same face as the rest, not the desktop's default.
    EXPECT_EQ(AppFont::system(12, QFont::Medium), AppFont::geist(12, QFont::Medium));
}

TEST(AppFontTest, MissingFacesFallBackToTheSystemFonts)
{
    // An empty set reaches the fallback without unregistering the fonts that the other tests use.
    const AppFont::Faces none;
    const QFont sans = AppFont::geist(15, QFont::Medium, none);
    EXPECT_EQ(sans.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    // With no face to carry the weight, the font itself must keep the one asked for.
    EXPECT_EQ(sans.weight(), QFont::Medium);
    EXPECT_DOUBLE_EQ(sans.pointSizeF(), AppFont::qtPointSize(15));

    const QFont mono = AppFont::geistMono(10, none);
    EXPECT_EQ(mono.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());

    const QFont serif = AppFont::serif(22, none);
    // The fallback is still italic and hints at a serif, so a missing font keeps the style as far
    // as the system allows.
    EXPECT_TRUE(serif.italic());
    EXPECT_EQ(serif.styleHint(), QFont::Serif);
    EXPECT_DOUBLE_EQ(serif.pointSizeF(), AppFont::qtPointSize(22));

    // An installed serif is preferred under either of its names.
    const QFont instrument = AppFont::serif(22, {QString::fromLatin1(AppFont::instrumentSerifItalicPostScript)});
    EXPECT_TRUE(instrument.italic());
    // Only the PostScript name was in the set, yet the font is asked for by its family name.
    EXPECT_EQ(instrument.family(), QStringLiteral("InstrumentSerif"));
}

TEST(AppFontTest, LayoutSizesAreDeviceIndependentPixelsAtNinetySixDpi)
{
    // A pixel at 96 dpi is 72/96 of a point, so 16 gives 12 and 10 gives 7.5.
    EXPECT_DOUBLE_EQ(AppFont::qtPointSize(16), 12.0);
    EXPECT_DOUBLE_EQ(AppFont::geistMono(10).pointSizeF(), 7.5);
}

TEST(BrandMarkTest, ShadowFollowsSizeAndElevation)
{
    const auto flat = BrandMark::shadowFor(44, false);
    // Without elevation the shadow is fully transparent, but its measures are still worked out.
    EXPECT_EQ(flat.colour.alpha(), 0);
    // The measures grow with the mark: the radius is 0.04 of its size, 44 giving 1.76 and 22
    // giving 0.88, and the downward offset is 0.012 of it, 44 giving 0.528.
    EXPECT_DOUBLE_EQ(flat.radius, 1.76);
    EXPECT_DOUBLE_EQ(flat.offset.y(), 0.528);
    EXPECT_DOUBLE_EQ(flat.offset.x(), 0.0);
    const auto raised = BrandMark::shadowFor(22, true);
    EXPECT_NEAR(raised.colour.alphaF(), 0.16, 0.002);
    EXPECT_DOUBLE_EQ(raised.radius, 0.88);

    BrandMark mark(44, true, false);
    EXPECT_EQ(mark.size(), QSize(44, 44));
}

TEST(BrandImagesTest, RenderCacheDrawsAgainOnlyWhenTheDrawingChanges)
{
    BrandImages::RenderCache cache;
    const QString icon = QStringLiteral("BrandIcon");
    // Images share a cacheKey only when they share their contents, so an equal key on the second
    // call shows that nothing was drawn again.
    const qint64 first = cache.image(icon, QSizeF(22, 22), 1).cacheKey();
    EXPECT_EQ(cache.image(icon, QSizeF(22, 22), 1).cacheKey(), first);
    const QImage tinted = cache.image(icon, QSizeF(22, 22), 1, QColor(Qt::red));
    EXPECT_NE(tinted.cacheKey(), first);
    // Compares pixels with a direct render, so the cache can neither change a drawing nor answer
    // with the untinted one.
    EXPECT_EQ(tinted, BrandImages::render(icon, QSizeF(22, 22), 1, QColor(Qt::red)));
    // The scale has to be part of what the cache looks up: 22 units at scale 2 make 44 pixels, and
    // the entry for scale 1 would be too small.
    EXPECT_EQ(cache.image(icon, QSizeF(22, 22), 2, QColor(Qt::red)).size(), QSize(44, 44));
    // An unknown asset gives a null image.
    EXPECT_TRUE(cache.image(QStringLiteral("NoSuchAsset"), QSizeF(22, 22), 1).isNull());
}

TEST(AppAppearanceTest, InstallSetsFusionAndTheLightPaletteWhateverTheDesktop)
{
    // Spoils the palette first; the test main has already installed the appearance, so an install
    // that did nothing would otherwise pass.
    QApplication::setPalette(QPalette(Qt::black));
    AppAppearance::install();
    const auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
    // Stops the test here if the style is of another class, because the pointer is used next.
    ASSERT_TRUE(style);
    EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));
    for (const auto icon : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
        EXPECT_EQ(style->standardIcon(icon).availableSizes(), (QList<QSize>{{16, 16}, {32, 32}})) << icon;
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Window), AppColor::bgElev());
    EXPECT_EQ(palette.color(QPalette::Base), AppColor::paper());
    EXPECT_EQ(palette.color(QPalette::Text), AppColor::fg());
    EXPECT_EQ(palette.color(QPalette::Highlight), AppColor::accent());
    EXPECT_EQ(palette.color(QPalette::Link), AppColor::link());
}

} // namespace
} // namespace quillstead
