#pragma once

// The one on/off switch of the views: a capsule track, accent when on and grey when off, with a white
// knob at the end of its position. Its accessible name is given by the owner.

#include <QAbstractButton>

class QPainter;

namespace quillstead {

class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {30, 18}; }

    // Draws a switch over `track`: `on` runs from 0 (off) to 1 (on), so a sliding knob passes between
    // the two looks. Disabled, it is drawn faded.
    static void paint(QPainter &painter, const QRectF &track, qreal on, bool enabled = true);
    // Where the knob stands on `track` at `on`.
    static QRectF knobRect(const QRectF &track, qreal on);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillstead
