#pragma once

// The large input of the Discover tab where the user describes a helper. While empty it shows a
// rotating example request (a new one every 2.6 s, cross-fading over 0.45 s, frozen while there is
// text). It sends nothing:
// Return or the arrow button emits `submitted`; the owner reads and clears the text.

#include <QTimer>
#include <QWidget>

#include <chrono>

class QLabel;
class QLineEdit;

namespace quillstead {

class GlyphButton;
class MotionValue;

class HelperAskBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds rotationInterval{2600};
    static constexpr int barHeight = 62;
    static constexpr int crossFadeMs = 450;

    explicit HelperAskBar(int maxWidth, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QLabel *placeholder() const { return m_placeholder; }
    GlyphButton *sendButton() const { return m_send; }
    int placeholderIndex() const { return m_index; }
    // Whether a new placeholder cross-fades (off: it replaces the old at once).
    void setAnimated(bool animated) { m_animate = animated; }
    // The old placeholder fading out over the new one; what a test drives to its end.
    QLabel *leavingPlaceholder() const { return m_leaving; }
    MotionValue *crossFade() const { return m_crossFade; }
    // One tick of the rotation (the timer's).
    void rotate();

Q_SIGNALS:
    void submitted();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showPlaceholder();

    QLineEdit *m_field;
    QLabel *m_placeholder;
    QLabel *m_leaving;
    MotionValue *m_crossFade; // parent: this; 0 shows the old text, 1 the new
    bool m_animate = false;
    GlyphButton *m_send;
    QTimer m_cycle;
    int m_index = 0;
};

} // namespace quillstead
