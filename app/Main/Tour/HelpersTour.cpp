/*
 * Runs the helpers screen's tour as an overlay child of its host. A step set through setStep goes
 * to rebuild, which swaps the card, takes or releases the modal hold and starts the fades; place
 * then measures the anchor and derives the hole and card rectangle that painting and the mouse
 * handlers rely on. The overlay does not move to another step by itself: the buttons, the lit
 * control and a click in the hole only emit a request, and the owner has to answer with setStep.
 * HelpersTourScript supplies the order of the steps and their wording.
 */
#include "app/Main/Tour/HelpersTour.h"

#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Design/ScreenMotion.h"
#include "app/Main/Tour/TourAnchors.h"
#include "app/Main/Tour/TourSpotlightGeometry.h"
#include "app/Main/Tour/TourViews.h"
#include "ui/ModalScope.h"
#include "ui/OpacityFade.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace quillstead {

std::optional<HelpersTour> HelpersTourScript::fromRaw(int raw)
{
    // The bounds are the enum's first and last values: 5 gives done, while -1 and 6 give nothing.
    // An enumerator added to the enum needs the upper bound raised here.
    if (raw < 0 || raw > 5)
        return std::nullopt;
    return static_cast<HelpersTour>(raw);
}

HelpersTour HelpersTourScript::next(HelpersTour step)
{
    // Relies on the enumerators being consecutive: library (3) becomes backToHelpers (4), which
    // becomes done (5). Without the test, done would be cast from 6, a value that names no step.
    return step == HelpersTour::done ? step : static_cast<HelpersTour>(static_cast<int>(step) + 1);
}

std::optional<HelpersTourScript::Spot> HelpersTourScript::spot(HelpersTour step)
{
    using P = TourCalloutPlacement;
    switch (step) {
    case HelpersTour::running:
        return Spot{TourAnchor::runningSeg,
                    std::nullopt,
                    P::below,
                    true,
                    QStringLiteral("See what's working for you"),
                    QStringLiteral("**Running** holds every task and helper active on your behalf. Review, pause, "
                                   "or adjust any of them here. Open it to take a look.")};
    case HelpersTour::back:
        return Spot{TourAnchor::discoverSeg,
                    std::nullopt,
                    P::below,
                    true,
                    QStringLiteral("Start anything from Discover"),
                    QStringLiteral("**Discover** is your starting point. Ask for whatever you need, by voice or text, "
                                   "and it's handled. Head back there now.")};
    case HelpersTour::library:
        return Spot{TourAnchor::libraryDoor,
                    18,
                    P::above,
                    true,
                    QStringLiteral("Switch on a ready-made helper"),
                    QStringLiteral("**Browse starter helpers** is a library of prebuilt helpers you can enable "
                                   "in one click. Step inside and take a look.")};
    // The one spotlight that is not gated: rebuild gives it no skip handler and opens no passage,
    // and a release inside its hole asks for nothing.
    case HelpersTour::backToHelpers:
        return Spot{TourAnchor::libraryBack,
                    std::nullopt,
                    P::below,
                    false,
                    QStringLiteral("That's the tour \u2014 explore at your own pace"),
                    QStringLiteral("Take your time browsing the starter library and switch on anything useful. When "
                                   "you're done, **Helpers** up here brings you home \u2014 go back whenever you're "
                                   "ready.")};
    case HelpersTour::intro:
    case HelpersTour::done:
        break;
    }
    return std::nullopt;
}

namespace {

// Finds the button that rebuild hands to the modal scope, by trying both card classes. A null card
// fails both casts and gives null.
QAbstractButton *primaryOf(QWidget *card)
{
    if (auto *intro = qobject_cast<TourIntroCard *>(card))
        return intro->primaryButton();
    if (auto *callout = qobject_cast<TourCallout *>(card))
        return callout->primaryButton();
    return nullptr;
}

} // namespace

HelpersTourOverlay::HelpersTourOverlay(TourAnchors &anchors, QWidget *host)
    : QWidget(host)
    , m_anchors(anchors)
    , m_presence(new MotionValue(
          0, startMs, Transitions::easeOut(), [this](qreal level) { setOpacityLevel(this, level); }, this))
{
    setObjectName(QStringLiteral("helpersTourOverlay"));
    setAccessibleName(QStringLiteral("Helpers tour"));
    // A child widget does not follow its parent's size by itself, so the overlay watches the
    // host's events and resizes in eventFilter.
    host->installEventFilter(this);
    setGeometry(host->rect());
    connect(&m_anchors, &TourAnchors::anchorsChanged, this, &HelpersTourOverlay::place);
    m_scope = new ModalScope(this, host, ModalScope::Cover::dimmed, [this] { Q_EMIT skipRequested(); });
    // Without an explicit hide the overlay would appear together with the host when that is first
    // shown.
    hide();
}

void HelpersTourOverlay::setStep(HelpersTour step)
{
    // Repeating the current step keeps its card. As m_step starts as done, an initial
    // setStep(done) does nothing either.
    if (step == m_step)
        return;
    m_step = step;
    rebuild();
}

void HelpersTourOverlay::retireCard()
{
    if (m_card) {
        // The call may come from a click on this very card (button, advanceRequested, setStep,
        // rebuild), so deleting it here would destroy the button inside its own signal. Hiding
        // covers the wait until the event loop deletes it.
        m_card->hide();
        m_card->deleteLater();
    }
    m_card = nullptr;
}

void HelpersTourOverlay::rebuild()
{
    if (m_step == HelpersTour::done) {
        // The passage and the modal hold go before the fade starts, so the screen is usable again
        // while the overlay is still fading.
        openPassage(nullptr);
        m_scope->release();
        // The last step stays drawn while the overlay fades out; the scrim lets clicks through meanwhile.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_presence->animation()->setDuration(advanceMs);
        m_presence->moveTo(0, m_animate && isVisible(), [this] {
            retireCard();
            m_hole.reset();
            hide();
        });
        return;
    }
    // Undoes the click-through left by an earlier run that reached done.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Has to be read before moveTo(1) below changes it. A target of 0 means the overlay is hidden
    // or on its way out, so the whole of it must fade in.
    const bool entering = m_presence->target() == 0;
    retireCard();
    m_hole.reset();
    const auto advance = [this] { Q_EMIT advanceRequested(); };
    const auto skip = [this] { Q_EMIT skipRequested(); };
    QWidget *passage = nullptr;
    if (m_step == HelpersTour::intro) {
        m_card = new TourIntroCard({QStringLiteral("square.grid.2x2.fill"), QStringLiteral("Welcome to Helpers"),
                                    QStringLiteral("Helpers is where you delegate. Describe what you need in plain "
                                                   "words and it's taken care of \u2014 and anything worth repeating "
                                                   "runs on its own, on a schedule you set. Here's a quick tour of "
                                                   "how it works."),
                                    QStringLiteral("Start the tour"), advance, skip},
                                   this);
    } else {
        // Intro and done were dealt with above, so a spot is present. A new step needs its own
        // case in spot, or this would dereference an empty optional.
        const HelpersTourScript::Spot spot = *HelpersTourScript::spot(m_step);
        TourCallout::Content content{spot.title, spot.body, std::nullopt, std::nullopt, {}, {}, {}};
        // A gated step moves on by the lit control or "Next"; without a frame "Continue" stands in.
        if (spot.gated)
            passage = m_anchors.widget(spot.anchor, *this);
        content.primaryLabel = passage ? QStringLiteral("Next") : QStringLiteral("Continue");
        content.onPrimary = advance;
        if (spot.gated)
            content.onSkip = skip;
        m_card = new TourCallout(std::move(content), this);
    }
    m_card->show();
    // The geometry has to be current before place runs, since place maps the anchor and centres
    // the card within rect().
    setGeometry(parentWidget()->rect());
    show();
    raise();
    openPassage(passage);
    m_scope->hold();
    m_scope->settle(primaryOf(m_card));
    place();
    if (entering) {
        m_presence->animation()->setDuration(startMs);
        m_presence->moveTo(1, m_animate && window()->isVisible());
    } else {
        // The overlay is already up, so just the new card fades in. On entry the card comes in
        // with the overlay's own fade instead.
        fadeIn(m_card, stepMs, Transitions::easeInOut(), m_animate);
    }
}

void HelpersTourOverlay::openPassage(QWidget *control)
{
    // One connection is kept at a time: without this, the control of an earlier step would still
    // advance the tour when clicked.
    QObject::disconnect(m_passagePress);
    m_scope->setPassages(control ? QList<QWidget *>{control} : QList<QWidget *>{});
    // The screen does what the control does; the tour only moves on.
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        m_passagePress = connect(button, &QAbstractButton::clicked, this, [this] { Q_EMIT advanceRequested(); });
}

void HelpersTourOverlay::place()
{
    if (!m_card)
        return;
    // Cleared first, so an anchor without a frame leaves no hole from its former place.
    m_hole.reset();
    const QRectF area = rect();
    const std::optional<HelpersTourScript::Spot> spot = HelpersTourScript::spot(m_step);
    std::optional<QRectF> frame = spot ? m_anchors.frame(spot->anchor, *this) : std::nullopt;
    if (frame) {
        m_hole = TourSpotlightGeometry::hole(*frame, area);
        m_radius = TourSpotlightGeometry::radius(*m_hole, spot->corner);
        const int width = int(std::min(calloutWidth, area.width()));
        const int height = m_card->heightForWidth(width);
        const QPointF centre = TourSpotlightGeometry::calloutPosition(*m_hole, area.size(), spot->placement,
                                                                      calloutWidth, calloutHalfHeight);
        // The position is a centre, turned here into a top left corner: centre (400, 200) with a
        // 320 by 140 card gives (240, 130).
        m_card->setGeometry(QRectF(centre.x() - width / 2.0, centre.y() - height / 2.0, width, height).toRect());
    } else {
        // Intro has no spot and takes its card's own width; a spotlight whose anchor has no frame
        // is centred with the fallback width.
        const qreal maxWidth = spot ? fallbackWidth : qreal(TourIntroCard::width);
        const int width = int(std::min(maxWidth, area.width()));
        const int height = m_card->heightForWidth(width);
        m_card->setGeometry(
            QRectF(area.center().x() - width / 2.0, area.center().y() - height / 2.0, width, height).toRect());
    }
    update();
}

bool HelpersTourOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // LayoutRequest matters as well as Resize, because a new layout can move the anchors while the
    // host keeps its size.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        setGeometry(parentWidget()->rect());
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void HelpersTourOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintTourScrim(painter, rect(), m_hole, m_radius);
}

// An accepted press stops at the overlay instead of going on to the host.
void HelpersTourOverlay::mousePressEvent(QMouseEvent *event)
{
    // The scrim swallows every click.
    event->accept();
}

void HelpersTourOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const std::optional<HelpersTourScript::Spot> spot = HelpersTourScript::spot(m_step);
    // The event position and m_hole are both in overlay coordinates. A step without a spot, or one
    // whose anchor had no frame, fails the test and emits nothing.
    if (spot && spot->gated && m_hole && m_hole->contains(event->position()))
        Q_EMIT advanceRequested();
}

} // namespace quillstead
