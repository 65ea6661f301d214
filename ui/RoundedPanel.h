#pragma once

#include <QColor>
#include <QFrame>

#include <optional>

namespace quillstead {

// A container drawn as a filled rounded rectangle, optionally with a one-pixel border inside its edge;
// its children are clipped to the rounded shape by nothing but their own layout margins. A radius past
// half the shorter side is drawn as that half, so a large one gives a capsule.
class RoundedPanel : public QFrame
{
    Q_OBJECT

public:
    explicit RoundedPanel(QColor fill, qreal radius, std::optional<QColor> border = std::nullopt,
                          QWidget *parent = nullptr);

    const QColor &fill() const { return m_fill; }
    qreal radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    qreal m_radius;
    std::optional<QColor> m_border;
};

} // namespace quillstead
