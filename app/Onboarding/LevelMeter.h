#pragma once

#include <QColor>
#include <QWidget>

namespace quillstead {

// A capsule track with a fill as wide as the level (clamped to 0…1): the accent from the level that
// counts as hearing the user (0.25), muted below it.
class LevelMeter : public QWidget
{
    Q_OBJECT
public:
    static constexpr float heardLevel = 0.25f;

    explicit LevelMeter(float level = 0, QWidget *parent = nullptr);

    void setLevel(float level);
    float level() const { return m_level; }
    qreal fillWidth() const;
    QColor fillColor() const;

    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float m_level;
};

} // namespace quillstead
