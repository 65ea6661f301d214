/*
 * Times painting one short label and a row of 24 icons through AppFont, AppColor and SymbolGlyphs,
 * then times the same picture from hand-built fonts and fixed colours, so the gap between the two
 * is the design layer's own cost. Both benchmarks register the fonts and fetch the shared canvas
 * and names before their loops, which keeps that setup out of the timings.
 */
#include "ui/DesignTokens.h"
#include "ui/SymbolGlyphs.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace quillstead;

namespace {

// The 24 symbols of a busy screen: channel marks, card icons, the chevrons of disclosure rows.
const std::array<const char *, 24> symbols{"sparkles",
                                           "number",
                                           "message.fill",
                                           "envelope.fill",
                                           "text.bubble.fill",
                                           "person.2.fill",
                                           "doc.fill",
                                           "rectangle.stack.fill",
                                           "text.quote",
                                           "chevron.down",
                                           "chevron.up",
                                           "star.fill",
                                           "mappin.circle",
                                           "tray.full.fill",
                                           "lightbulb.max.fill",
                                           "calendar.badge.clock",
                                           "chart.bar.fill",
                                           "megaphone.fill",
                                           "checkmark.seal.fill",
                                           "lock.shield.fill",
                                           "magnifyingglass",
                                           "gearshape.2.fill",
                                           "dollarsign.circle.fill",
                                           "doc.text.fill"};

const std::array<QString, 24> &symbolNames()
{
    // Converted on the first call and kept for the process, so the loops pass ready QStrings and
    // no Latin-1 conversion is timed.
    static const std::array<QString, 24> names = [] {
        std::array<QString, 24> out;
        for (std::size_t i = 0; i < symbols.size(); ++i)
            out[i] = QString::fromLatin1(symbols[i]);
        return out;
    }();
    return names;
}

QImage &canvas()
{
    // 24 cells of 20 px give a width of 480; icons fill the top 20 rows and the label's baseline
    // sits at y = 38. The image is never cleared, so each frame paints over the last one.
    static QImage image(24 * 20, 40, QImage::Format_ARGB32_Premultiplied);
    return image;
}

void ensureFonts()
{
    // The static's initialiser runs once per process, whichever benchmark comes first; the bool
    // exists only to trigger it.
    static const bool installed = [] {
        AppFont::registerFonts();
        return true;
    }();
    (void)installed;
}

// Token and font look-ups and 24 glyphs through the design layer, as a view's paint does it.
void BM_DesignGlyphRow(benchmark::State &state)
{
    ensureFonts();
    QImage &image = canvas();
    const auto &names = symbolNames();
    for (auto _ : state) {
        // Built and destroyed in each iteration, so starting and ending a paint counts here and in
        // the floor alike.
        QPainter painter(&image);
        painter.setFont(AppFont::geist(13, QFont::Medium));
        painter.setPen(AppColor::fg());
        painter.drawText(QPointF(0, 38), QStringLiteral("Inbox"));
        for (std::size_t i = 0; i < symbols.size(); ++i)
            SymbolGlyphs::draw(painter, QRectF(qreal(i) * 20, 0, 20, 20), names[i], 16, AppColor::muted());
    }
}
BENCHMARK(BM_DesignGlyphRow);

// The floor: the same fonts built by hand and the same code points drawn directly.
void BM_DesignGlyphRowFloor(benchmark::State &state)
{
    ensureFonts();
    QImage &image = canvas();
    std::array<QChar, 24> points{};
    // Resolved ahead of the loop, leaving name look-up out of the floor. Every entry in symbols
    // must have a code point, and one that fits the single UTF-16 unit a QChar holds.
    for (std::size_t i = 0; i < symbols.size(); ++i)
        points[i] = QChar(*SymbolGlyphs::codePoint(symbolNames()[i]));
    const QColor text(0x14, 0x12, 0x2A);
    const QColor muted(0x6B, 0x69, 0x83);
    for (auto _ : state) {
        QPainter painter(&image);
        QFont inter(QStringLiteral("Inter"));
        inter.setWeight(QFont::Medium);
        inter.setPointSizeF(AppFont::qtPointSize(13));
        painter.setFont(inter);
        painter.setPen(text);
        painter.drawText(QPointF(0, 38), QStringLiteral("Inbox"));
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Constructed anew for each icon, so a frame of the floor includes 24 icon font
            // set-ups, not one.
            QFont icons(QStringLiteral("Material Icons"));
            icons.setPointSizeF(AppFont::qtPointSize(16));
            painter.setFont(icons);
            painter.setPen(muted);
            painter.drawText(QRectF(qreal(i) * 20, 0, 20, 20), Qt::AlignCenter, QString(points[i]));
        }
    }
}
BENCHMARK(BM_DesignGlyphRowFloor);

} // namespace
