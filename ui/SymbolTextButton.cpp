/*
 * Measures and paints a button as one row of leading symbol, text and trailing symbol, with sizes,
 * fonts and colour taken from a Look. sizeHint() and paintEvent() each add up the same widths and
 * gaps, so a change to one has to be made in the other. labelRect() is derived from the hint, and
 * painting starts at its left edge.
 */
#include "ui/SymbolTextButton.h"

#include "ui/SymbolGlyphs.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quillstead {

namespace {

qreal symbolWidth(const QString &symbol, qreal size)
{
    return symbol.isEmpty() ? 0 : size * 1.2;
}

} // namespace

SymbolTextButton::SymbolTextButton(Look look, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void SymbolTextButton::setLook(Look look)
{
    m_look = std::move(look);
    updateGeometry();
    update();
}

QRectF SymbolTextButton::labelRect() const
{
    const QRect content = contentsRect();
    // Taking the margins off undoes what sizeHint() added, which leaves the label's own width; a
    // widget narrower than that limits it to the content width.
    const QSize label = sizeHint().shrunkBy(contentsMargins());
    return QRectF(content.x(), content.y(), std::min(label.width(), content.width()), content.height());
}

QSize SymbolTextButton::sizeHint() const
{
    const QFontMetricsF metrics(m_look.textFont);
    qreal width = metrics.horizontalAdvance(text());
    // The text counts as a part even when empty, since painting steps past it too. A 40 px text
    // with a leading symbol of 11 and spacing 5 gives 40 + 13.2 + 5 = 58.2, rounded up to 59.
    int parts = 1;
    for (const auto &[symbol, size] :
         {std::pair{m_look.leadingSymbol, m_look.leadingSize}, std::pair{m_look.trailingSymbol, m_look.trailingSize}}) {
        if (!symbol.isEmpty()) {
            width += symbolWidth(symbol, size);
            ++parts;
        }
    }
    width += (parts - 1) * m_look.spacing;
    const qreal height = std::max({metrics.height(), m_look.leadingSize * 1.2, m_look.trailingSize * 1.2});
    return QSize(int(std::ceil(width)), int(std::ceil(height))).grownBy(contentsMargins());
}

void SymbolTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor colour = m_look.colour;
    if (isDown())
        colour.setAlphaF(colour.alphaF() * 0.6f);
    const QRectF label = labelRect();
    qreal x = label.x();
    const qreal top = label.y();
    const qreal height = label.height();
    if (!m_look.leadingSymbol.isEmpty()) {
        const qreal w = symbolWidth(m_look.leadingSymbol, m_look.leadingSize);
        SymbolGlyphs::draw(painter, QRectF(x, top, w, height), m_look.leadingSymbol, m_look.leadingSize, colour);
        x += w + m_look.spacing;
    }
    painter.setFont(m_look.textFont);
    painter.setPen(colour);
    const qreal textWidth = QFontMetricsF(m_look.textFont).horizontalAdvance(text());
    // The extra pixel is slack for the text alone; x moves on by textWidth without it, in step
    // with sizeHint().
    painter.drawText(QRectF(x, top, textWidth + 1, height), Qt::AlignVCenter | Qt::AlignLeft, text());
    x += textWidth + m_look.spacing;
    if (!m_look.trailingSymbol.isEmpty()) {
        SymbolGlyphs::draw(painter, QRectF(x, top, symbolWidth(m_look.trailingSymbol, m_look.trailingSize), height),
                           m_look.trailingSymbol, m_look.trailingSize, colour);
    }
}

} // namespace quillstead
