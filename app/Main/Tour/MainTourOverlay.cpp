/*
 * Draws the main tour over its host, as a dim with a spotlight hole, a pulsing ring and a card,
 * following the controller's run. A changed run or anchor leads to render, which swaps the card
 * when needed and lets placeCard compute where the hole and card should end up. m_fromSpot and
 * m_cardFrom hold where they started, and m_stepProgress runs from 0 to 1 between the two;
 * moveWithStep applies it to the card and drawnSpot to the painted hole. Buttons call the
 * controller, whose signal returns to render. When the run ends, leave fades the overlay out and
 * clear resets this state for the next run.
 */
#include "app/Main/Tour/MainTourOverlay.h"

#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Tour/MainTourController.h"
#include "app/Main/Tour/TourAnchors.h"
#include "app/Main/Tour/TourSpotlightGeometry.h"
#include "app/Main/Tour/TourViews.h"
#include "ui/DesignTokens.h"
#include "ui/ModalScope.h"
#include "ui/OpacityFade.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace quillstead {

namespace {

// A card may be the sender of the click that got here: hide it now, delete it later.
void retire(QWidget *card)
{
    // clear and fadeOutCard pass their cards without checking them, so null has to be accepted.
    if (!card)
        return;
    card->hide();
    card->deleteLater();
}

// Moves the corner and the size in a straight line: from x 100, width 40 to x 200, width 80, a
// progress of 0.25 gives x 125, width 50.
QRectF between(const QRectF &from, const QRectF &to, qreal progress)
{
    return QRectF(from.topLeft() + (to.topLeft() - from.topLeft()) * progress,
                  from.size() + (to.size() - from.size()) * progress);
}

} // namespace

MainTourOverlay *MainTourOverlay::install(QWidget *host, MainTourController &controller, TourAnchors &anchors)
{
    return new MainTourOverlay(controller, anchors, host); // parent: host
}

MainTourOverlay::MainTourOverlay(MainTourController &controller, TourAnchors &anchors, QWidget *host)
    : QWidget(host)
    , m_controller(controller)
    , m_anchors(anchors)
{
    setObjectName(QStringLiteral("tourOverlay"));
    setAccessibleName(QStringLiteral("Tour"));
    host->installEventFilter(this);
    setGeometry(host->rect());
    hide();
    m_scope = new ModalScope(this, host, ModalScope::Cover::dimmed, [this] { m_controller.skip(); });

    // Return is the main key and Enter the one on the keypad. The context limits both to times
    // when the focus is on the overlay or inside it.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *enter = new QShortcut(QKeySequence(key), this);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, this, &MainTourOverlay::pressPrimary);
    }

    // The ring pulses between its two looks every 0.9 s while a spotlight shows.
    m_pulse = new QVariantAnimation(this);
    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(900);
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    // Turning round at each end takes the value from 0 to 1 and back without a break; a plain loop
    // would jump from 1 to 0.
    connect(m_pulse, &QVariantAnimation::finished, this, [this] {
        m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                  : QAbstractAnimation::Forward);
        m_pulse->start();
    });
    // Repaints just the hole and a margin of 24 for the ring and glow, as the pulse changes
    // nothing else.
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this] {
        if (const std::optional<QRectF> hole = drawnHole())
            update(hole->adjusted(-24, -24, 24, 24).toAlignedRect());
    });

    m_fade = new OpacityFade(this, 0, transitionMs);
    m_fade->animation()->setObjectName(QStringLiteral("tourOverlayFade"));

    m_stepMotion = new QVariantAnimation(this);
    m_stepMotion->setObjectName(QStringLiteral("tourStepMotion"));
    m_stepMotion->setStartValue(0.0);
    m_stepMotion->setEndValue(1.0);
    m_stepMotion->setDuration(transitionMs);
    m_stepMotion->setEasingCurve(Transitions::easeInOut());
    connect(m_stepMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &progress) {
        m_stepProgress = progress.toReal();
        moveWithStep();
    });

    connect(&m_controller, &MainTourController::runChanged, this, &MainTourOverlay::render);
    connect(&m_anchors, &TourAnchors::anchorsChanged, this, &MainTourOverlay::render);
    // Comes last because render and leave use the scope, the pulse, the fade and the step motion.
    // It also picks up a run that began before the overlay existed.
    render();
}

void MainTourOverlay::setHotkeyLabels(const QString &assistantKey, const QString &dictationKey, HeldKeysReach reach)
{
    if (assistantKey == m_assistantKey && dictationKey == m_dictationKey && reach == m_keysReach)
        return;
    m_assistantKey = assistantKey;
    m_dictationKey = dictationKey;
    m_keysReach = reach;
    // With m_shownIndex empty but m_step kept, render sees no change of step and swaps the card
    // without motion.
    m_shownIndex.reset(); // the texts changed: build the card again
    render();
}

std::optional<QRectF> MainTourOverlay::drawnHole() const
{
    return drawnSpot().hole;
}

void MainTourOverlay::render()
{
    const auto &run = m_controller.run();
    const std::vector<TourStep> steps = MainTourScript::steps(m_assistantKey, m_dictationKey, m_keysReach);
    // The controller counts the steps with its own call to the script, so the index is checked
    // against the list built here before it is used.
    if (!run || run->isFinished || run->index >= int(steps.size())) {
        leave();
        return;
    }
    const int index = run->index;
    // Only a move from one drawn step to another is animated; a rebuild of the same step is not.
    const bool stepChanged = m_step && m_shownIndex && *m_shownIndex != index;
    if (m_shownIndex != index) {
        if (stepChanged) {
            // Taken before the progress and the hole change, since drawnSpot reads both. A step
            // that comes in mid-motion thus starts from what is on screen, not from the former
            // step's end.
            m_fromSpot = drawnSpot();
            m_stepMotion->stop();
            m_stepProgress = 0;
        }
        m_step = steps[size_t(index)];
        // Here m_step is already the new step and m_card still the old card. Callout to callout
        // slides; a change to or from the intro card crossfades.
        const bool slide = stepChanged && m_step->anchor && qobject_cast<TourCallout *>(m_card.data());
        m_cardFrom.reset();
        if (slide) {
            m_cardFrom = m_card->geometry();
            retireCard();
        } else if (stepChanged && m_card) {
            fadeOutCard();
        } else {
            retireCard();
        }
        m_shownIndex = index;
        buildCard(index, run->stepCount);
        if (stepChanged && !slide) {
            // A card of the other kind fades in over the one leaving.
            auto *fade = new OpacityFade(m_card, 0, transitionMs);
            fade->animation()->setObjectName(QStringLiteral("tourCardFade"));
            // Shown only once its fade stands at 0, so the card does not flash at full opacity.
            m_card->show();
            fade->fadeTo(1);
        } else {
            m_card->show();
        }
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // placeCard measures within rect(), so the overlay has to cover the host first.
    setGeometry(parentWidget()->rect());
    placeCard();
    show();
    raise();
    m_scope->hold();
    m_scope->settle(primaryButton());
    if (m_hole && m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
    if (stepChanged) {
        if (Transitions::play() && isVisible()) {
            m_stepMotion->start();
        } else {
            // With no motion to play, the progress must jump to its end; left at 0, the card and
            // the hole would stay where the former step had them.
            m_stepProgress = 1;
            moveWithStep();
        }
    }
    m_fade->fadeTo(1);
    update();
}

void MainTourOverlay::buildCard(int index, int stepCount)
{
    // A step without an anchor has nothing to point at and gets the centred welcome card.
    if (!m_step->anchor) {
        m_card = new TourIntroCard({QStringLiteral("bubble.left.fill"), m_step->title, m_step->body,
                                    QStringLiteral("Show me around"), [this] { m_controller.advance(); },
                                    [this] { m_controller.skip(); }},
                                   this);
        return;
    }
    const bool last = index == stepCount - 1;
    TourCallout::Content content;
    content.title = m_step->title;
    content.message = m_step->body;
    // The index counts from 0, so index 1 of 5 steps reads "2 OF 5".
    content.progress = QStringLiteral("%1 OF %2").arg(index + 1).arg(stepCount);
    content.primaryLabel = last ? QStringLiteral("Finish") : QStringLiteral("Next");
    content.onPrimary = [this] { m_controller.advance(); };
    if (index > 0)
        content.onBack = [this] { m_controller.back(); };
    if (!last)
        content.onSkip = [this] { m_controller.skip(); };
    m_card = new TourCallout(std::move(content), this);
}

// Works out where the current step comes to rest: m_hole, m_radius and m_cardTarget. The card is
// moved by moveWithStep instead, so a call in the middle of a slide changes the destination
// without cutting the slide short.
void MainTourOverlay::placeCard()
{
    m_hole.reset();
    if (!m_card || !m_step)
        return;
    const QRectF area = rect();
    std::optional<QRectF> frame;
    if (m_step->anchor)
        frame = m_anchors.frame(*m_step->anchor, *this);
    if (frame) {
        m_hole = TourSpotlightGeometry::hole(*frame, area);
        m_radius = TourSpotlightGeometry::radius(*m_hole, m_step->corner);
        // In a host narrower than the callout the card takes the full width. The height is asked
        // for afterwards because wrapped text depends on the width.
        const int width = int(std::min(calloutWidth, area.width()));
        const int height = m_card->heightForWidth(width);
        const QPointF centre = TourSpotlightGeometry::calloutPosition(*m_hole, area.size(), m_step->placement,
                                                                      calloutWidth, calloutHalfHeight);
        m_cardTarget = QRectF(centre.x() - width / 2.0, centre.y() - height / 2.0, width, height).toRect();
    } else {
        // An anchored step gets here when its anchor has no frame; it is then centred without a
        // hole.
        const qreal maxWidth = m_step->anchor ? fallbackWidth : qreal(TourIntroCard::width);
        const int width = int(std::min(maxWidth, area.width()));
        const int height = m_card->heightForWidth(width);
        m_cardTarget
            = QRectF(area.center().x() - width / 2.0, area.center().y() - height / 2.0, width, height).toRect();
    }
    moveWithStep();
}

void MainTourOverlay::moveWithStep()
{
    if (m_card) {
        // m_cardFrom is set only for a slide, so a card that fades in sits on its target from the
        // start.
        const bool sliding = m_cardFrom && m_stepProgress < 1;
        m_card->setGeometry(sliding ? between(*m_cardFrom, m_cardTarget, m_stepProgress).toRect() : m_cardTarget);
    }
    update();
}

MainTourOverlay::Spot MainTourOverlay::drawnSpot() const
{
    const qreal progress = m_stepProgress;
    Spot spot;
    // How far the hole is open, from 0 to 1. From half open (0.5) towards a step with a hole, a
    // progress of 0.25 gives 0.625; from fully open towards a step without one it gives 0.75.
    spot.open = m_fromSpot.open + ((m_hole ? 1.0 : 0.0) - m_fromSpot.open) * progress;
    if (m_hole && m_fromSpot.hole) {
        spot.hole = between(*m_fromSpot.hole, *m_hole, progress);
        spot.radius = m_fromSpot.radius + (m_radius - m_fromSpot.radius) * progress;
    } else if (m_hole) {
        // There is no earlier hole to move from, so this one stays at its final place and only its
        // openness grows.
        spot.hole = m_hole;
        spot.radius = m_radius;
    } else {
        // Closing where it was.
        spot.hole = m_fromSpot.hole;
        spot.radius = m_fromSpot.radius;
    }
    // Once fully closed the hole is dropped, so that paintEvent draws no ring and the pulse
    // requests no repaint.
    if (spot.open <= 0)
        spot.hole.reset();
    return spot;
}

// The last step stays drawn while the overlay fades out; it takes no clicks meanwhile.
void MainTourOverlay::leave()
{
    // No step has been drawn, so there is nothing to fade and the overlay hides at once.
    if (!m_step) {
        m_scope->release();
        clear();
        hide();
        return;
    }
    // The end of a run signals twice, finished and then empty, and anchors may move during the
    // fade. Those later calls must not start it again.
    if (m_fade->target() == 0)
        return;
    m_scope->release();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fade->fadeTo(0, [this] {
        clear();
        hide();
    });
}

void MainTourOverlay::clear()
{
    m_shownIndex.reset();
    m_step.reset();
    m_hole.reset();
    retireCard();
    retire(m_leavingCard);
    m_stepMotion->stop();
    // At a progress of 1 drawnSpot gives the target itself, so the first step of the next run
    // appears in place without moving.
    m_stepProgress = 1;
    m_fromSpot = {};
    m_cardFrom.reset();
    m_pulse->stop();
}

void MainTourOverlay::retireCard()
{
    retire(m_card);
    m_card = nullptr;
}

// The card fades out under its successor, taking no input; one still leaving goes at once.
void MainTourOverlay::fadeOutCard()
{
    retire(m_leavingCard);
    // A local pointer is needed because m_card is emptied here and then filled by buildCard, while
    // the fade's end still has to find this card.
    QWidget *card = m_card;
    m_card = nullptr;
    m_leavingCard = card;
    // The focus waits on the overlay for the next card's button.
    if (card->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A card that came in by crossfade already has a fade, perhaps still running. Using it again
    // avoids a second one working on the same card's opacity.
    auto *fade = card->findChild<OpacityFade *>(QString(), Qt::FindDirectChildrenOnly);
    if (!fade) {
        fade = new OpacityFade(card, 1, transitionMs);
        fade->animation()->setObjectName(QStringLiteral("tourCardFade"));
    }
    // Captures the card itself, not m_leavingCard, which may name a later card by the time the
    // fade ends.
    fade->fadeTo(0, [card] { retire(card); });
}

QAbstractButton *MainTourOverlay::primaryButton() const
{
    if (auto *callout = qobject_cast<TourCallout *>(m_card.data()))
        return callout->primaryButton();
    if (auto *intro = qobject_cast<TourIntroCard *>(m_card.data()))
        return intro->primaryButton();
    return nullptr;
}

// Goes through the button's own click, so Return takes the same path as the mouse. Without a card
// it does nothing.
void MainTourOverlay::pressPrimary()
{
    if (QAbstractButton *primary = primaryButton())
        primary->click();
}

bool MainTourOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // Anchors move with the host's layout: place again once it has settled.
    if (watched == parentWidget() && m_step
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show
            || event->type() == QEvent::LayoutRequest)) {
        // The filter sees the event before the host has handled it, so the anchors would still be
        // at their old places. The step is tested again because the tour may have ended before the
        // timer fires.
        QTimer::singleShot(0, this, [this] {
            if (!m_step)
                return;
            setGeometry(parentWidget()->rect());
            placeCard();
            // An anchor may get its frame only with this layout, in which case render found no
            // hole and left the pulse stopped.
            if (m_hole && m_pulse->state() != QAbstractAnimation::Running)
                m_pulse->start();
            update();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void MainTourOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Spot spot = drawnSpot();
    paintTourScrim(painter, rect(), spot.hole, spot.radius);
    if (!spot.hole)
        return;
    const qreal radius = spot.radius;
    // The scrim above was drawn with the hole fully cut out, so the missing dim is painted back
    // inside it: at 0.25 open, with an opacity of 0.75.
    if (spot.open < 1) {
        // The cut-out opening or closing: what is left of the dim inside it.
        QPainterPath cut;
        cut.addRoundedRect(*spot.hole, radius, radius);
        painter.save();
        painter.setClipPath(cut);
        painter.setOpacity(1 - spot.open);
        // Drawn one unit larger on each side so that the clip path, not the rectangle, forms the
        // edge.
        paintTourScrim(painter, spot.hole->adjusted(-1, -1, 1, 1), std::nullopt, 0);
        painter.restore();
        // Left set for the rest of the painting, so the ring fades in and out together with its
        // hole.
        painter.setOpacity(spot.open);
    }
    const qreal on = m_pulse->currentValue().toReal();
    const qreal scale = 1 + 0.04 * on;
    const QRectF ring = TourSpotlightGeometry::ring(*spot.hole, on, rect());
    QColor glow = AppColor::accent();
    glow.setAlphaF(0.7 * 0.35);
    // Over one pulse the glow widens from 3 to 10 while the dashed line above it fades from an
    // alpha of 1 to 0.55 and the corners grow by 4 percent.
    const qreal glowWidth = 3 + 7 * on;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(glow, glowWidth));
    painter.drawRoundedRect(ring, radius * scale, radius * scale);
    QColor stroke = AppColor::accent();
    stroke.setAlphaF(1 - 0.45 * on);
    // Dashed: a solid line round a control is the focus ring, and the focus is on the callout's button.
    QPen outline(stroke, 2.5);
    outline.setStyle(Qt::DashLine);
    painter.setPen(outline);
    painter.drawRoundedRect(ring, radius * scale, radius * scale);
}

// Clicks on the dim and on the highlighted control do nothing during the main tour.
void MainTourOverlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void MainTourOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void MainTourOverlay::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

// An ignored wheel event would go on to the host, which could scroll the highlighted control away
// from its hole.
void MainTourOverlay::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

} // namespace quillstead
