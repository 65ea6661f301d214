#pragma once

#include "ui/RecentWidths.h"

#include <QLabel>

namespace quillstead {

// A word-wrapped label that keeps its heights for the widths last asked about. QLabel shapes its whole
// text again at every ask, and a layout pass asks each label several times (the hint's width, the
// minimum, the real one); a long list of wrapped rows was shaped thousands of times a pass. The heights
// are forgotten when the text, its format, the font, the style or the margins change.
class WrappedLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit WrappedLabel(const QString &text, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // The text and its format the heights were taken for.
    mutable QString m_measured;
    mutable Qt::TextFormat m_measuredFormat = Qt::AutoText;
    // A row is asked about a handful of widths: its column's as hinted, as laid out, in a scroll view.
    mutable RecentWidths<int> m_heights{8};
};

} // namespace quillstead
