#pragma once

#include "ui/DesignTokens.h"

#include <QWidget>

namespace quillstead {

// A helper's tile: a rounded square (radius 0.29 of its side) in the tile's colour with a white
// system symbol at `glyphSize`, medium weight. Not interactive.
class AgentTileBadge : public QWidget
{
public:
    AgentTileBadge(AgentTile tile, const QString &systemImage, int size, qreal glyphSize, QWidget *parent = nullptr);

    AgentTile tile() const { return m_tile; }
    const QString &systemImage() const { return m_systemImage; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AgentTile m_tile;
    QString m_systemImage;
    qreal m_glyphSize;
};

} // namespace quillstead
