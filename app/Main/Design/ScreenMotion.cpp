/*
 * Runs the screens' motions through MotionValue, which carries one number to a target and hands
 * each step to an `apply` function. HoverMotion drives it from enter and leave events; the free
 * functions turn its level into opacity, height or position, where 0 is gone and 1 is fully there.
 * Each motion is a child of the widget it moves, so it ends with that widget and can be found
 * again for a turn back.
 */
#include "app/Main/Design/ScreenMotion.h"

#include "core/Services/Config/SharedInstance.h"
#include "platform/Desktop/ReducedMotion.h"
#include "ui/OpacityFade.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>
#include <utility>

namespace quillstead {

bool ScreenMotion::plays()
{
    if (!Transitions::play())
        return false;
    // A `reduced` function set on the shared instance takes the place of the desktop's setting.
    const ScreenMotion &motion = SharedInstance<ScreenMotion>::get();
    return !(motion.reduced ? motion.reduced() : ReducedMotion::requested());
}

// The starting value is only stored, not applied; a caller that needs it on screen applies it
// itself, as revealPanel() does.
MotionValue::MotionValue(qreal value, int durationMs, const QEasingCurve &curve, std::function<void(qreal)> apply,
                         QObject *parent)
    : QObject(parent)
    , m_animation(new QVariantAnimation(this))
    , m_apply(std::move(apply))
    , m_value(value)
    , m_target(value)
{
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(curve);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &step) {
        m_value = step.toReal();
        m_apply(m_value);
    });
    connect(m_animation, &QAbstractAnimation::finished, this, &MotionValue::land);
}

bool MotionValue::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void MotionValue::moveTo(qreal target, bool animate, std::function<void()> done)
{
    m_target = target;
    // Replaces the callback of a move still under way, which is then dropped uncalled.
    m_done = std::move(done);
    m_animation->stop();
    // With nothing to animate, `apply` and `done` run before moveTo() returns.
    if (!animate || m_value == target) {
        land();
        return;
    }
    // Starts from the present value, so a move turned back at 0.4 goes on from 0.4 without a jump.
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->start();
}

void MotionValue::land()
{
    m_value = m_target;
    m_apply(m_value);
    // The member is emptied before the call, so `done` runs once and may itself start a move with
    // a new callback.
    if (const std::function<void()> done = std::exchange(m_done, {}))
        done();
}

HoverMotion::HoverMotion(QWidget *widget, int durationMs, std::function<void(qreal)> apply)
    : QObject(widget)
    , m_widget(widget)
    , m_motion(new MotionValue(0, durationMs, Transitions::easeOut(), std::move(apply), this))
{
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
}

qreal HoverMotion::level() const
{
    return m_motion->value();
}

bool HoverMotion::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        m_hovering = event->type() == QEvent::Enter;
        // A widget that is not visible jumps straight to its level.
        m_motion->moveTo(m_hovering ? 1 : 0, m_animate && m_widget->isVisible());
    }
    return QObject::eventFilter(watched, event);
}

QColor blendColour(const QColor &from, const QColor &to, qreal level)
{
    // Mixes each channel in a straight line: from 0.2 to 0.6 at level 0.25 gives 0.3.
    const auto mix = [level](float a, float b) { return a + (b - a) * float(level); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

// Opaque widgets carry no effect: rendering through one costs every frame.
void setOpacityLevel(QWidget *widget, qreal level)
{
    if (level >= 1) {
        // Qt deletes the effect it removes, so the next level below 1 makes a new one.
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (!fade) {
        fade = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(fade); // the widget owns it from here
    }
    fade->setOpacity(level);
}

void revealFromTop(QWidget *panel, qreal level)
{
    setOpacityLevel(panel, level);
    // At level 0.5 a panel with a hint of 200 may be 100 high. At 1 the limit is lifted, so the
    // panel can grow with its content.
    panel->setMaximumHeight(level >= 1 ? QWIDGETSIZE_MAX : int(level * panel->sizeHint().height()));
}

void fadeIn(QWidget *widget, int durationMs, const QEasingCurve &curve, bool animate)
{
    if (!animate || !widget->window()->isVisible())
        return;
    setOpacityLevel(widget, 0);
    auto *motion = new MotionValue(
        0, durationMs, curve, [widget](qreal level) { setOpacityLevel(widget, level); }, widget);
    // Landing on 1 takes the opacity effect off again.
    motion->moveTo(1, true);
}

void revealPanel(QWidget *panel, bool in, bool animate, int durationMs, std::function<void()> gone)
{
    // One motion per panel: a turn back reverses from where it is.
    auto *motion = panel->findChild<MotionValue *>(QString(), Qt::FindDirectChildrenOnly);
    if (!motion) {
        motion = new MotionValue(
            in ? 0 : 1, durationMs, Transitions::easeInOut(), [panel](qreal level) { revealFromTop(panel, level); },
            panel);
        if (in)
            revealFromTop(panel, 0);
    }
    // `gone` runs on landing in either direction, unless a later call replaces it first.
    motion->moveTo(in ? 1 : 0, animate && panel->window()->isVisible(), std::move(gone));
}

void slideFromTrailing(QWidget *page, bool in, bool animate, int durationMs, std::function<void()> gone)
{
    // Its own kind of motion: a page may also carry a panel's reveal.
    const QString name = QStringLiteral("slideFromTrailing");
    auto *motion = page->findChild<MotionValue *>(name, Qt::FindDirectChildrenOnly);
    const auto apply = [page](qreal level) {
        setOpacityLevel(page, level);
        // A page 400 wide stands at x 300 at level 0.25, and at exactly 0 once it has arrived; y
        // is kept.
        page->move(level >= 1 ? 0 : int(std::lround((1 - level) * page->width())), page->y());
    };
    if (!motion) {
        motion = new MotionValue(in ? 0 : 1, durationMs, Transitions::easeOut(), apply, page);
        motion->setObjectName(name);
        if (in)
            apply(0);
    }
    // A reused motion takes this call's duration, so leaving can last longer or shorter than
    // entering.
    motion->animation()->setDuration(durationMs);
    motion->moveTo(in ? 1 : 0, animate && page->window()->isVisible(), std::move(gone));
}

} // namespace quillstead
