/*
 * Sizes and wraps chips. One pure function walks the chips' size hints row by row, and the
 * layout's two size queries both go through it, once with a fixed width and once with none, so
 * they cannot disagree on where rows break.
 */
#include "app/Onboarding/ChipFlow.h"

#include <cmath>
#include <limits>

namespace quillstead {

namespace ChipFlowMath {

// Three 40 by 20 chips, spacing 8, limit 100: the second ends at 88 and fits, the third would end
// at 136 and wraps, giving 88 by 48. An empty list gives zero height.
QSizeF measure(const QList<QSizeF> &sizes, qreal spacing, std::optional<qreal> proposedWidth)
{
    const qreal limit = proposedWidth ? *proposedWidth : std::numeric_limits<qreal>::infinity();
    qreal x = 0;
    qreal y = 0;
    qreal rowHeight = 0;
    qreal widest = 0;
    for (const QSizeF &size : sizes) {
        // The x > 0 test keeps an over-wide first chip from opening an empty row above itself.
        if (x > 0 && x + size.width() > limit) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        x += size.width() + spacing;
        rowHeight = std::max(rowHeight, size.height());
        widest = std::max(widest, x - spacing);
    }
    return QSizeF(std::min(limit, widest), y + rowHeight);
}

} // namespace ChipFlowMath

ChipFlow::ChipFlow(QWidget *parent, qreal spacing)
    : FlowLayout(parent, spacing, spacing)
{
}

QList<QSizeF> ChipFlow::chipSizes() const
{
    QList<QSizeF> sizes;
    for (int i = 0; i < count(); ++i) {
        QLayoutItem *item = itemAt(i);
        if (!item->isEmpty())
            sizes.append(QSizeF(item->sizeHint()));
    }
    return sizes;
}

int ChipFlow::heightForWidth(int width) const
{
    // Rounded up, since a truncated height would cut the last row.
    return int(std::ceil(ChipFlowMath::measure(chipSizes(), itemSpacing(), qreal(width)).height()));
}

QSize ChipFlow::sizeHint() const
{
    const QSizeF size = ChipFlowMath::measure(chipSizes(), itemSpacing(), std::nullopt);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

} // namespace quillstead
