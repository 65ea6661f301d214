/*
 * Follows symbol names down to pixels: the font must resolve to its own family, names must map to
 * code points the font supports, and drawing must leave visible ink. An earlier link can hold
 * while a later one is broken, so each is checked on its own. Names without a symbol must give
 * empty results and a single log message, counted by a LogCapture that listens while the calls are
 * made.
 */
#include "ui/SymbolGlyphs.h"

#include "tests/support/LogCapture.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <gtest/gtest.h>

namespace quillstead {
namespace {

TEST(SymbolGlyphsTest, TheSymbolFontResolvesToItsOwnFamily)
{
    // QFontInfo reports the font that was really matched, not the one asked for, so a silent
    // substitution shows up here as another family name.
    EXPECT_EQ(QFontInfo(SymbolGlyphs::font(14)).family(), QString::fromLatin1(SymbolGlyphs::fontFamily));
}

TEST(SymbolGlyphsTest, NamesTheViewsDrawHaveAGlyphInTheFont)
{
    const QRawFont raw = QRawFont::fromFont(SymbolGlyphs::font(14));
    ASSERT_TRUE(raw.isValid());
    for (const char *name :
         {"sparkles", "number", "message.fill", "envelope.fill", "text.bubble.fill", "person.2.fill", "doc.fill",
          "rectangle.stack.fill", "text.quote", "chevron.down", "chevron.up", "star.fill", "mappin.circle",
          "tray.full.fill", "lightbulb.max.fill", "calendar.badge.clock", "chart.line.uptrend.xyaxis",
          // the Drive chips and attachment previews
          "doc.richtext", "tablecells", "rectangle.on.rectangle", "folder.fill", "photo", "film", "waveform", "doc",
          "doc.text", "arrow.down.circle.fill", "play.fill", "pause.fill",
          // the thread header's menu and the notification popover
          "pin", "pin.slash", "bell", "bell.slash", "bell.fill", "moon.zzz", "sunrise"}) {
        const auto point = SymbolGlyphs::codePoint(QString::fromLatin1(name));
        ASSERT_TRUE(point.has_value()) << name;
        // QChar holds one UTF-16 unit, so this lookup covers code points up to 0xFFFF.
        EXPECT_TRUE(raw.supportsCharacter(QChar(*point))) << name;
    }
}

// What a person sees: each symbol of the table, drawn as the views draw it, leaves ink. A font option
// once made every symbol draw nothing while the font and its code points still checked out.
TEST(SymbolGlyphsTest, EverySymbolOfTheTableDrawsInk)
{
    const QStringList all = SymbolGlyphs::names();
    ASSERT_FALSE(all.isEmpty());
    for (const QString &name : all) {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory; without the fill, leftover bytes could count as
        // ink.
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image's pixels are read.
            QPainter painter(&image);
            SymbolGlyphs::draw(painter, QRectF(0, 0, 24, 24), name, 18, Qt::black);
        }
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
        // Pixels at most half opaque are not counted, so 8 of the 576 must be solidly drawn. That
        // is low enough for a thin symbol and still fails an empty one.
        EXPECT_GE(inked, 8) << qPrintable(name);
    }
}

TEST(SymbolGlyphsTest, IconsAtOneAndTwoTimesAndNoneForAnUnknownName)
{
    const QIcon pin = SymbolGlyphs::icon(u"pin", 13, Qt::black);
    ASSERT_FALSE(pin.isNull());
    EXPECT_EQ(pin.availableSizes(), (QList<QSize>{QSize(13, 13), QSize(26, 26)}));
    // Capture starts after the pin icon is made, so the count covers the unknown menu name alone.
    test::LogCapture log("com.quillstead.design");
    EXPECT_TRUE(SymbolGlyphs::menuIcon(u"no.such.menu.symbol").isNull());
    EXPECT_EQ(log.messages().size(), 1);
}

TEST(SymbolGlyphsTest, UnknownNamesDrawNothingAndAreLoggedOnce)
{
    test::LogCapture log("com.quillstead.design");
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        SymbolGlyphs::draw(painter, QRectF(0, 0, 32, 32), u"no.such.symbol", 20, Qt::black);
        SymbolGlyphs::draw(painter, QRectF(0, 0, 32, 32), u"no.such.symbol", 20, Qt::black);
    }
    EXPECT_EQ(image, [] {
        QImage blank(32, 32, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        return blank;
    }());
    EXPECT_TRUE(SymbolGlyphs::text(u"no.such.symbol").isEmpty());
    // Two draws and one text lookup used the same unknown name, yet one message is expected. The
    // lookups below come after this count and are not part of it.
    EXPECT_EQ(log.messages().size(), 1);
    EXPECT_FALSE(SymbolGlyphs::codePoint(u"").has_value());
    // An accented letter must not be folded into the known name "sparkles".
    EXPECT_FALSE(SymbolGlyphs::codePoint(u"sparklés").has_value());
}

} // namespace
} // namespace quillstead
