/*
 * Paints a white symbol centred on a rounded square whose colour comes from the tile; size and
 * content are fixed at construction.
 */
#include "ui/AgentTileBadge.h"

#include "ui/SymbolGlyphs.h"

#include <QPainter>

namespace quillstead {

AgentTileBadge::AgentTileBadge(AgentTile tile, const QString &systemImage, int size, qreal glyphSize, QWidget *parent)
    : QWidget(parent)
    , m_tile(tile)
    , m_systemImage(systemImage)
    , m_glyphSize(glyphSize)
{
    setObjectName(QStringLiteral("agentTileBadge"));
    setFixedSize(size, size);
}

void AgentTileBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(m_tile));
    // Proportional, so the corners keep their look at each size: 40 wide gives a radius of 11.6.
    const qreal radius = width() * 0.29;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    SymbolGlyphs::draw(painter, QRectF(rect()), m_systemImage, m_glyphSize, Qt::white);
}

} // namespace quillstead
