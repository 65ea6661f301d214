#pragma once

// How the helpers, reminders and tasks screens move: whether they animate at all, the design's
// curves, and one animated value that lands at once when they do not.

#include <QColor>
#include <QEasingCurve>
#include <QObject>

#include <functional>

class QVariantAnimation;
class QWidget;

namespace quillstead {

// Whether the screens animate their changes: transitions play and the desktop does not ask to reduce
// motion (SharedInstance<ScreenMotion>; tests override `reduced`). A screen reads it once when it is
// built; screens are built afresh each time their pane becomes active.
struct ScreenMotion
{
    // None: the desktop's setting, asked over the settings portal.
    std::function<bool()> reduced;

    static bool plays();
};

// A value between 0 and 1 that moves to a target over a fixed time on one curve, always from where it
// is, so a change turned back half-way reverses without a jump. `apply` sees every step. Without
// motion it lands at once and no animation runs. Main thread.
class MotionValue final : public QObject
{
    Q_OBJECT
public:
    MotionValue(qreal value, int durationMs, const QEasingCurve &curve, std::function<void(qreal)> apply,
                QObject *parent);

    qreal value() const { return m_value; }
    qreal target() const { return m_target; }
    bool isRunning() const;
    // What a test drives to its end instead of waiting.
    QVariantAnimation *animation() const { return m_animation; }

    // `done` runs once the value is there (at once when it lands at once); a later moveTo drops it.
    void moveTo(qreal target, bool animate, std::function<void()> done = {});

private:
    void land();

    QVariantAnimation *m_animation; // parent: this
    std::function<void(qreal)> m_apply;
    std::function<void()> m_done;
    qreal m_value;
    qreal m_target;
};

// A widget's hover as a level from 0 (away) to 1 (under the pointer), following the pointer's entry
// and exit over `durationMs` ease-out when animated, else at once; `apply` sees every step. It
// watches the widget's own events and is the widget's child.
class HoverMotion final : public QObject
{
    Q_OBJECT
public:
    HoverMotion(QWidget *widget, int durationMs, std::function<void(qreal)> apply);

    void setAnimated(bool animated) { m_animate = animated; }
    bool hovering() const { return m_hovering; }
    qreal level() const;
    MotionValue *motion() const { return m_motion; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_widget;     // owns this
    MotionValue *m_motion; // parent: this
    bool m_hovering = false;
    bool m_animate = false;
};

// The colour `level` (0 to 1) of the way from `from` to `to`, alpha included.
QColor blendColour(const QColor &from, const QColor &to, qreal level);

// `widget` drawn at `level` (0 to 1) of its opacity; at 1 it carries no effect.
void setOpacityLevel(QWidget *widget, qreal level);

// A detail panel coming in or going out at `level` (0 to 1): faded and unfolded from its top edge to
// that share of its height. At 1 it is whole again, with no effect left on it.
void revealFromTop(QWidget *panel, qreal level);

// A widget just shown fading in from transparent over `durationMs` on `curve` when `animate`; else
// it stays as it is. The motion is the widget's child and ends with it.
void fadeIn(QWidget *widget, int durationMs, const QEasingCurve &curve, bool animate);

// Brings a panel just added in (`in`), or takes a shown one out and then runs `gone` (which may
// deleteLater it), over `durationMs` ease-in-out when `animate`, else at once. The motion is the
// panel's child (a MotionValue): it ends with the panel.
void revealPanel(QWidget *panel, bool in, bool animate, int durationMs, std::function<void()> gone = {});

// Brings a page just shown in from its parent's trailing edge (`in`), or takes one out to it and
// then runs `gone`, fading with the move, over `durationMs` ease-out when `animate`, else at once.
// The page sits at the left of its parent once in. The motion is the page's child.
void slideFromTrailing(QWidget *page, bool in, bool animate, int durationMs, std::function<void()> gone = {});

} // namespace quillstead
