#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QApplication;

namespace quillstead {

// One ring around the control that holds the keyboard focus, for every control of the application: a
// control draws no focus of its own. It shows from the start, and again once the person moves by keyboard
// (Tab, arrows, a page key), and hides at a pointer press, as a focus ring on the desktop does; focus moved
// by the program after a key keeps it. Two tones from the design tokens, so that one of them stands out from any ground. The ring is
// cut where a scroll area cuts the control, and follows it as it moves.
class FocusIndicator final : public QObject
{
    Q_OBJECT

public:
    explicit FocusIndicator(QApplication &app);
    ~FocusIndicator() override;

    // The ring's widget, a child of the focused control's window; hidden when nothing is drawn.
    QWidget *ring() const;
    bool keyboardMoving() const { return m_keyboard; }

    // A control that shows its focus its own way (a menu's highlighted row, a text caret is not one).
    static void markDrawsOwnFocus(QWidget &widget);

    static constexpr int outset = 4;
    static constexpr qreal defaultRadius = 8;
    // A control's corner radius, when it is not the default: the ring keeps the control's shape.
    static constexpr char radiusProperty[] = "focusRingRadius";
    static void setRadius(QWidget &widget, qreal radius);
    // The radius of a pill: half the control's height, whatever it is.
    static constexpr qreal pill = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWidget *focused);
    void watchChain(bool on);
    void place();

    QPointer<QWidget> m_focused;
    QList<QPointer<QWidget>> m_chain;
    QPointer<QWidget> m_ring;
    // Until a pointer is pressed the person may be on the keyboard alone: the control a window starts on
    // shows what Space would press.
    bool m_keyboard = true;
};

} // namespace quillstead
