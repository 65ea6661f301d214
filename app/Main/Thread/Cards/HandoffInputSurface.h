#pragma once

// The transparent layer over the hand-off card's live frame that takes the user's pointer, wheel and
// keys for the remote page: press, move while pressed and release with either button; wheel deltas
// in the web's convention; keys through the hand-off key map. Tab and Shift+Tab reach the page
// instead of moving the focus; a shortcut is taken over only for a chord the map turns into a page
// key (Ctrl+A, Ctrl+Z…), so the application's other shortcuts keep working. Input-method commits and
// AltGr or Compose characters arrive as text. No hover moves, no cursor of its own.

#include "app/Main/Thread/Cards/HandoffInputForwarder.h"

#include <QWidget>

#include <functional>

namespace quillstead {

class HandoffInputSurface final : public QWidget
{
    Q_OBJECT

public:
    struct Handlers
    {
        std::function<void(HandoffInputForwarder::Phase, QPointF, QSizeF, const QString &button)> onPointer;
        std::function<void(double webDx, double webDy, QPointF, QSizeF)> onScroll;
        std::function<void(const HandoffKeyIntent &)> onKey;
        // True when it used the Escape key itself (the expanded sheet closed).
        std::function<bool()> onEscape;
        std::function<void(bool focused)> onFocusChange;
    };

    // `autoFocus`: takes the keyboard focus once shown in a window. The first `resignToken` never
    // takes the focus away.
    HandoffInputSurface(Handlers handlers, bool autoFocus, int resignToken, QWidget *parent = nullptr);

    // A new token gives up the keyboard focus.
    void setResignToken(int token);

    // A key press as the surface handles it; true when handled (it then goes nowhere else).
    bool handleKey(const QKeyEvent &event);

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    void pointer(HandoffInputForwarder::Phase phase, QMouseEvent *event);
    static std::optional<HandoffKeyIntent> intentOf(const QKeyEvent &event);

    Handlers m_handlers;
    bool m_autoFocus;
    int m_lastResignToken;
};

} // namespace quillstead
