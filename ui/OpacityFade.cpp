/*
 * Fades a widget by driving a QGraphicsOpacityEffect from a QVariantAnimation. Each value goes
 * through apply(), and land() runs the waiting callback, either when the animation finishes or
 * straight from fadeTo() when nothing needs to play.
 */
#include "ui/OpacityFade.h"

#include "core/Services/Config/SharedInstance.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

#include <utility>

namespace quillstead {

bool Transitions::play()
{
    return SharedInstance<Transitions>::get().animated;
}

namespace {

QEasingCurve bezier(QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

} // namespace

QEasingCurve Transitions::easeInOut()
{
    return bezier(QPointF(0.42, 0), QPointF(0.58, 1));
}

QEasingCurve Transitions::easeOut()
{
    return bezier(QPointF(0, 0), QPointF(0.58, 1));
}

QEasingCurve Transitions::easeIn()
{
    return bezier(QPointF(0.42, 0), QPointF(1, 1));
}

OpacityFade::OpacityFade(QWidget *target, qreal opacity, int durationMs)
    : QObject(target)
    , m_widget(target)
    , m_effect(new QGraphicsOpacityEffect(target))
    , m_animation(new QVariantAnimation(this))
    , m_opacity(opacity)
    , m_target(opacity)
{
    target->setGraphicsEffect(m_effect);
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(Transitions::easeInOut());
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { apply(value.toReal()); });
    connect(m_animation, &QAbstractAnimation::finished, this, &OpacityFade::land);
    apply(opacity);
}

bool OpacityFade::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void OpacityFade::fadeTo(qreal target, std::function<void()> done)
{
    // Replaced before anything else, so the earlier callback can no longer run. When the same
    // target is already under way, only the callback changes and the animation keeps its remaining
    // time.
    m_done = std::move(done);
    if (isRunning() && target == m_target)
        return;
    // Stopping part-way does not emit finished(), so land() does not run the new callback early.
    m_animation->stop();
    m_target = target;
    if (m_opacity == target || !Transitions::play() || !m_widget->isVisible()) {
        apply(target);
        land();
        return;
    }
    // Starts from the opacity now shown: turned back at 0.4 on the way to 1, it runs from 0.4 to 0
    // over the full duration.
    m_animation->setStartValue(m_opacity);
    m_animation->setEndValue(target);
    m_animation->start();
}

void OpacityFade::apply(qreal opacity)
{
    m_opacity = opacity;
    m_effect->setOpacity(opacity);
    // An opaque widget paints directly, without the effect's off-screen pass.
    m_effect->setEnabled(opacity < 1);
    Q_EMIT opacityChanged(opacity);
}

void OpacityFade::land()
{
    // Emptied before the call, so a callback that starts another fadeTo() keeps the one it sets.
    if (auto done = std::exchange(m_done, {}))
        done();
}

} // namespace quillstead
