/*
 * Wraps items into lines at their size hints. itemSizes collects the hints of the non-empty items;
 * measure turns them into a height for a given width or a one-line size, and place turns them into
 * frames that setGeometry hands back in the same order. Both functions must break lines by the
 * same test, or the height reported would not fit the lines placed.
 */
#include "ui/FlowLayout.h"

#include <QWidget>

#include <cmath>
#include <limits>

namespace quillstead {

namespace FlowLayoutMath {

QSizeF measure(const QList<QSizeF> &sizes, qreal spacing, qreal lineSpacing, std::optional<qreal> proposedWidth)
{
    const qreal maxWidth = proposedWidth ? *proposedWidth : std::numeric_limits<qreal>::infinity();
    qreal x = 0;
    qreal y = 0;
    qreal lineHeight = 0;
    for (const QSizeF &size : sizes) {
        // The x > 0 test keeps an item wider than the line from leaving an empty line above it.
        // With spacing 6 and width 100, items 40, 50 and 30 wide: the second ends at 96 and stays,
        // the third would start at 102 and wraps.
        if (x > 0 && x + size.width() > maxWidth) {
            y += lineHeight + lineSpacing;
            x = 0;
            lineHeight = 0;
        }
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    return QSizeF(std::isinf(maxWidth) ? x : maxWidth, y + lineHeight);
}

QList<QRectF> place(const QList<QSizeF> &sizes, const QRectF &bounds, qreal spacing, qreal lineSpacing)
{
    QList<QRectF> frames;
    frames.reserve(sizes.size());
    qreal x = bounds.x();
    qreal y = bounds.y();
    qreal lineHeight = 0;
    for (const QSizeF &size : sizes) {
        if (x + size.width() > bounds.x() + bounds.width() && x > bounds.x()) {
            x = bounds.x();
            y += lineHeight + lineSpacing;
            lineHeight = 0;
        }
        frames.append(QRectF(QPointF(x, y), size));
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    return frames;
}

} // namespace FlowLayoutMath

FlowLayout::FlowLayout(QWidget *parent, qreal spacing, qreal lineSpacing)
    : QLayout(parent)
    , m_spacing(spacing)
    , m_lineSpacing(lineSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items; takeAt gives null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

QList<QSizeF> FlowLayout::itemSizes() const
{
    QList<QSizeF> sizes;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            sizes.append(QSizeF(item->sizeHint()));
    }
    return sizes;
}

int FlowLayout::heightForWidth(int width) const
{
    return int(std::ceil(FlowLayoutMath::measure(itemSizes(), m_spacing, m_lineSpacing, qreal(width)).height()));
}

QSize FlowLayout::sizeHint() const
{
    const QSizeF line = FlowLayoutMath::measure(itemSizes(), m_spacing, m_lineSpacing, std::nullopt);
    return QSize(int(std::ceil(line.width())), int(std::ceil(line.height())));
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item: wider content wraps instead of widening the parent.
    QSize widest;
    for (const QSizeF &size : itemSizes())
        widest = widest.expandedTo(size.toSize());
    // The height stays 0 because it depends on the width, which heightForWidth answers.
    return QSize(widest.width(), 0);
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QList<QRectF> frames = FlowLayoutMath::place(itemSizes(), QRectF(rect), m_spacing, m_lineSpacing);
    qsizetype next = 0;
    for (QLayoutItem *item : m_items) {
        // frames has no entry for an empty item, so this test must match the one in itemSizes or
        // later items would get their neighbour's frame.
        if (item->isEmpty())
            continue;
        item->setGeometry(frames[next++].toRect());
    }
}

} // namespace quillstead
