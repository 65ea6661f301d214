#pragma once

#include "platform/Input/KeyChord.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <optional>

namespace quillstead {

// What every large keycap of onboarding and the hot-key settings draws with: the dark key's
// gradient, its base (a darker shade of the key, so it reads as the key's own depth rather than a
// grey slab on a light ground) and the one face of its labels.
namespace KeycapLook {
inline QColor top()
{
    return {42, 39, 69};
}
inline QColor bottom()
{
    return {20, 18, 42};
}
inline QColor base(const QColor &keyBottom)
{
    return keyBottom.darker(170);
}
QFont face(qreal size);
} // namespace KeycapLook

// A square keycap picture of one hot key: a modifier key alone shows its key's word (Fn its
// symbol), any other key its label, over the dark keycap gradient with an accent dot. Size in points.
class HotkeyKeycap : public QWidget
{
    Q_OBJECT
public:
    HotkeyKeycap(const KeyChord &keyCode, qreal size, QWidget *parent = nullptr);

    void setKeyCode(const KeyChord &keyCode);
    KeyChord keyCode() const { return m_keyCode; }
    // The symbol name of a modifier key alone ("command", "globe"…), else none.
    std::optional<QString> symbol() const;
    // What the cap shows in its centre: the key cap text of the label.
    QString centreText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KeyChord m_keyCode;
    qreal m_size;
};

} // namespace quillstead
