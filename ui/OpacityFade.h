#pragma once

#include <QEasingCurve>
#include <QObject>

#include <functional>

class QGraphicsOpacityEffect;
class QVariantAnimation;
class QWidget;

namespace quillstead {

// Whether transitions play over time, one for the process (SharedInstance<Transitions>). A test that
// asserts end states right after a change overrides it with one whose `animated` is false.
struct Transitions
{
    bool animated = true;

    // The shared setting: true unless overridden.
    static bool play();
    // The design's curves as cubic Béziers: ease-in-out (0.42, 0) (0.58, 1), ease-out (0, 0) (0.58, 1),
    // ease-in (0.42, 0) (1, 1).
    static QEasingCurve easeInOut();
    static QEasingCurve easeOut();
    static QEasingCurve easeIn();
};

// A widget's opacity moving to a target over a fixed time, ease-in-out, always from where it is
// now, so a fade turned back half-way reverses without a jump. Applied through an opacity effect
// that is switched off while the widget is opaque. A fade nobody can watch (the widget is not
// visible, or transitions do not play) lands at once.
class OpacityFade : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultMs = 200;

    // Installs the effect on `target` at `opacity` (parent: target).
    OpacityFade(QWidget *target, qreal opacity, int durationMs = defaultMs);

    qreal opacity() const { return m_opacity; }
    qreal target() const { return m_target; }
    bool isRunning() const;
    // What a test drives to its end (setCurrentTime) instead of waiting.
    QVariantAnimation *animation() const { return m_animation; }

    // Moves to `target`; `done` runs once it is there, also at once when it is there already. A later
    // fadeTo drops the `done` of one still running. `done` may deleteLater the widget, never delete it.
    void fadeTo(qreal target, std::function<void()> done = {});

Q_SIGNALS:
    void opacityChanged(qreal opacity);

private:
    void apply(qreal opacity);
    void land();

    QWidget *m_widget;                // owns this
    QGraphicsOpacityEffect *m_effect; // parent: the widget
    QVariantAnimation *m_animation;   // parent: this
    qreal m_opacity;
    qreal m_target;
    std::function<void()> m_done;
};

} // namespace quillstead
