/*
 * Paints a fixed square button wholly from its Look: the rounded fill first, unless it is fully
 * transparent, then the symbol centred on the same square. The focus indicator takes its radius
 * from the Look too, so constructor and setLook() both pass it on.
 */
#include "app/Main/Design/GlyphButton.h"

#include "ui/FocusIndicator.h"
#include "ui/SymbolGlyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace quillstead {

GlyphButton::GlyphButton(Look look, int side, QWidget *parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    FocusIndicator::setRadius(*this, m_look.radius);
}

void GlyphButton::setLook(Look look)
{
    // The composer sets its looks on every keystroke: only a change repaints.
    if (look == m_look)
        return;
    m_look = std::move(look);
    FocusIndicator::setRadius(*this, m_look.radius);
    update();
}

void GlyphButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    if (m_look.fill.alpha() > 0) {
        QPainterPath shape;
        shape.addRoundedRect(box, m_look.radius, m_look.radius);
        painter.fillPath(shape, m_look.fill);
    }
    QColor colour = m_look.symbolColour;
    // Pressing fades the symbol alone, in proportion to its own alpha: 0.5 becomes 0.3. The fill
    // stays as it is.
    if (isDown())
        colour.setAlphaF(colour.alphaF() * 0.6f);
    SymbolGlyphs::draw(painter, box, m_look.symbol, m_look.symbolSize, colour);
}

} // namespace quillstead
