#pragma once

// The small shapes of the helpers screen: a text on a capsule or rounded rectangle (filled,
// outlined or both), and a symbol-and-text button on such a shape.

#include "ui/SymbolTextButton.h"

#include <QLabel>

#include <optional>

namespace quillstead {

struct PillShape
{
    QColor fill = Qt::transparent;
    std::optional<QColor> border;
    // Negative: a capsule (half the height).
    qreal radius = -1;
};

// Not interactive; the text is never read as markup.
class OutlinePill : public QLabel
{
    Q_OBJECT
public:
    OutlinePill(const QString &text, const QFont &font, const QColor &colour, QMargins padding,
                QWidget *parent = nullptr, PillShape shape = {Qt::transparent, QColor(), -1});
    const PillShape &shape() const { return m_shape; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PillShape m_shape;
};

class FramedSymbolButton : public SymbolTextButton
{
    Q_OBJECT
public:
    FramedSymbolButton(Look look, PillShape shape, QMargins padding, QWidget *parent = nullptr);
    void setShape(PillShape shape);
    const PillShape &shape() const { return m_shape; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PillShape m_shape;
};

// A caption in Geist Mono with letter spacing; the text is never read as markup.
QLabel *captionLabel(const QString &text, qreal size, qreal spacing, const QColor &colour, const QString &name,
                     QWidget *parent);

// Draws `shape` over `rect` (half a pixel in, so a one-pixel border is crisp).
void paintPillShape(QPainter &painter, const QRectF &rect, const PillShape &shape);

} // namespace quillstead
