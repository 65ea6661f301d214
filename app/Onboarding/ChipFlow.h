#pragma once

#include "ui/FlowLayout.h"

#include <QList>
#include <QSizeF>

#include <optional>

namespace quillstead {

// Chips in left-aligned wrapping rows, `spacing` apart both ways. It places as FlowLayout does; its size is
// the widest row (no spacing after the last chip), never more than the proposal, so a row of a few chips
// does not claim the whole width.
namespace ChipFlowMath {

// With no proposal every chip shares one row. The first chip of a row stays on it however wide.
QSizeF measure(const QList<QSizeF> &sizes, qreal spacing, std::optional<qreal> proposedWidth);

} // namespace ChipFlowMath

class ChipFlow : public FlowLayout
{
public:
    explicit ChipFlow(QWidget *parent = nullptr, qreal spacing = 8);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    QList<QSizeF> chipSizes() const;
};

} // namespace quillstead
