#pragma once

// The large input of the Discover tab where the user describes a helper. While empty it shows a
// rotating example request (a new one every 2.6 s, frozen while there is text). It sends nothing:
// Return or the arrow button emits `submitted`; the owner reads and clears the text.

#include <QTimer>
#include <QWidget>

#include <chrono>

class QLabel;
class QLineEdit;

namespace quillstead {

class GlyphButton;

class HelperAskBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds rotationInterval{2600};
    static constexpr int barHeight = 62;

    explicit HelperAskBar(int maxWidth, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QLabel *placeholder() const { return m_placeholder; }
    GlyphButton *sendButton() const { return m_send; }
    int placeholderIndex() const { return m_index; }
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
    GlyphButton *m_send;
    QTimer m_cycle;
    int m_index = 0;
};

} // namespace quillstead
