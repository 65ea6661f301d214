/*
 * Maps brand glyphs to and from their stored names and shows either a brand image or a font symbol
 * in one fixed-size widget. When a brand is set it wins and the symbol is ignored, in the size as
 * in the painting.
 */
#include "app/Main/Design/BrandGlyphs.h"

#include "ui/SymbolGlyphs.h"

#include <QPainter>

#include <cmath>

namespace quillstead {

QString rawValue(BrandGlyph glyph)
{
    return glyph == BrandGlyph::linear ? QStringLiteral("linear") : QStringLiteral("attio");
}

std::optional<BrandGlyph> brandGlyphFromRawValue(const QString &raw)
{
    // The match is exact and case-sensitive; other text, the empty string included, gives no
    // glyph.
    if (raw == u"linear")
        return BrandGlyph::linear;
    if (raw == u"attio")
        return BrandGlyph::attio;
    return std::nullopt;
}

// Without a valid colour the palette's text colour is read once, here, so later palette changes do
// not reach the icon.
GlyphIcon::GlyphIcon(std::optional<BrandGlyph> brand, QString symbol, qreal size, QFont::Weight /*weight*/,
                     QColor colour, QWidget *parent)
    : QWidget(parent)
    , m_brand(brand)
    , m_symbol(std::move(symbol))
    , m_size(size)
    , m_colour(colour.isValid() ? colour : palette().color(QPalette::WindowText))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

void GlyphIcon::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

QSize GlyphIcon::sizeHint() const
{
    // For size 16 a brand needs 18.4 and gets 19, a symbol needs 19.2 and gets 20.
    const int side = int(std::ceil(m_brand ? 1.15 * m_size : 1.2 * m_size));
    return QSize(side, side);
}

void GlyphIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_brand) {
        const qreal side = 1.15 * m_size;
        const QImage &image = m_brandImage.image(m_brand == BrandGlyph::linear ? QStringLiteral("LinearMark")
                                                                               : QStringLiteral("AttioMark"),
                                                 QSizeF(side, side), devicePixelRatioF(), m_colour);
        painter.drawImage(QPointF((width() - side) / 2, (height() - side) / 2), image);
        return;
    }
    SymbolGlyphs::draw(painter, QRectF(rect()), m_symbol, m_size, m_colour);
}

} // namespace quillstead
