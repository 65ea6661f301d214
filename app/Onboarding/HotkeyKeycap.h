#pragma once

#include <QWidget>

#include <optional>

namespace quillstead {

// A square keycap picture of one hot-key code: the modifier's symbol for a modifier key alone,
// otherwise the code's label, over the dark keycap gradient with an accent dot. Size in points.
class HotkeyKeycap : public QWidget
{
    Q_OBJECT
public:
    HotkeyKeycap(quint16 keyCode, qreal size, QWidget *parent = nullptr);

    void setKeyCode(quint16 keyCode);
    quint16 keyCode() const { return m_keyCode; }
    // The symbol drawn for a modifier key alone ("command", "globe"…), else none.
    std::optional<QString> symbol() const;
    // What the cap shows in its centre: the symbol's glyph, or the label.
    QString centreText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    quint16 m_keyCode;
    qreal m_size;
};

} // namespace quillstead
