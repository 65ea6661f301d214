#pragma once

#include "ui/RecentWidths.h"

#include <QLabel>

#include <QTextDocument>

#include <memory>
#include <optional>

namespace quillstead {

// A word-wrapped label that keeps its heights for the widths last asked about. QLabel shapes its whole
// text again at every ask, and a layout pass asks each label several times (the hint's width, the
// minimum, the real one); a long list of wrapped rows was shaped thousands of times a pass. The heights
// are forgotten when the text, its format, the font, the style or the margins change.
//
// A long text is measured on a copy of its own, once for each width, and takes its hints from those
// heights: QLabel lays its document out twice for each height asked and at about nine widths for its
// hints (every word on a line of its own among them), which for a body of ten thousand characters held
// the window longer than all the rest of its card.
class WrappedLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit WrappedLabel(const QString &text, QWidget *parent = nullptr);

    // From this many characters the hints are the label's own.
    static constexpr qsizetype longText = 2000;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Hints
    {
        QSize preferred;
        QSize minimum;
    };
    // Forgets what was measured when the text or its format changed since.
    void checkMeasured() const;
    bool hintsOwn() const;
    const Hints &hints() const;
    // A copy of the text set up as QLabel sets up its own.
    std::unique_ptr<QTextDocument> copy() const;
    // The copy laid out at the widths the label is asked about, and drawn.
    QTextDocument &measuring() const;
    // The copy laid out at the hints' widths, so that the one drawn keeps its layout at the label's.
    QTextDocument &aside() const;
    void forgetLayouts() const;
    // The height at `width` measured on `document`: QLabel lays its own document out twice for each
    // ask (at the width, then back at its own).
    int measuredHeight(int width, QTextDocument &document) const;
    // What the margins add to the text, across and down.
    QSize marginsAround() const;
    // The height of `document` laid out at `textWidth`.
    static int laidOut(QTextDocument &document, qreal textWidth);
    // A layout that breaks no line but the text's own tells the height at every wider width, and at
    // every width its widest line fits in.
    struct Unwrapped
    {
        int fitsFrom = 0;
        int height = 0;
    };
    void knowUnwrapped(int textWidth, int height) const;
    int unwrappedHeight() const;

    // The text and its format the heights were taken for.
    mutable QString m_measured;
    mutable Qt::TextFormat m_measuredFormat = Qt::AutoText;
    // A row is asked about a handful of widths: its column's as hinted, as laid out, in a scroll view.
    mutable RecentWidths<int> m_heights{8};
    mutable std::optional<Hints> m_hints;
    // Made for a long text only.
    mutable std::unique_ptr<QTextDocument> m_measure;
    mutable std::unique_ptr<QTextDocument> m_aside;
    mutable std::optional<Unwrapped> m_unwrapped;
};

} // namespace quillstead
