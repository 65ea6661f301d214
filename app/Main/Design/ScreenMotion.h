#pragma once

// How the helpers, reminders and tasks screens move: whether they animate at all, the design's
// curves, and one animated value that lands at once when they do not.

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

} // namespace quillstead
