#include "app/Main/Tour/MainTourOverlay.h"

#include "app/Main/Design/PlainTextButton.h"
#include "app/Main/Tour/MainTourController.h"
#include "app/Main/Tour/TourAnchors.h"
#include "app/Main/Tour/TourSpotlightGeometry.h"
#include "app/Main/Tour/TourViews.h"
#include "ui/DesignTokens.h"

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
    setFocusPolicy(Qt::StrongFocus);
    host->installEventFilter(this);
    setGeometry(host->rect());
    hide();

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { m_controller.skip(); });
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
    connect(m_pulse, &QVariantAnimation::finished, this, [this] {
        m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                  : QAbstractAnimation::Forward);
        m_pulse->start();
    });
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this] {
        if (m_hole)
            update(m_hole->adjusted(-24, -24, 24, 24).toAlignedRect());
    });

    connect(&m_controller, &MainTourController::runChanged, this, &MainTourOverlay::render);
    connect(&m_anchors, &TourAnchors::anchorsChanged, this, &MainTourOverlay::render);
    render();
}

void MainTourOverlay::setHotkeyLabels(const QString &heroKey, const QString &dictationKey)
{
    if (heroKey == m_heroKey && dictationKey == m_dictationKey)
        return;
    m_heroKey = heroKey;
    m_dictationKey = dictationKey;
    m_shownIndex.reset(); // the texts changed: build the card again
    render();
}

void MainTourOverlay::render()
{
    const auto &run = m_controller.run();
    const std::vector<TourStep> steps = MainTourScript::steps(m_heroKey, m_dictationKey);
    if (!run || run->isFinished || run->index >= int(steps.size())) {
        m_shownIndex.reset();
        m_step.reset();
        m_hole.reset();
        retireCard();
        m_pulse->stop();
        hide();
        return;
    }
    const int index = run->index;
    if (m_shownIndex != index) {
        m_shownIndex = index;
        m_step = steps[size_t(index)];
        retireCard();
        if (!m_step->anchor) {
            m_card = new TourIntroCard({QStringLiteral("bubble.left.fill"), m_step->title, m_step->body,
                                        QStringLiteral("Show me around"), [this] { m_controller.advance(); },
                                        [this] { m_controller.skip(); }},
                                       this);
        } else {
            const bool last = index == run->stepCount - 1;
            TourCallout::Content content;
            content.title = m_step->title;
            content.message = m_step->body;
            content.progress = QStringLiteral("%1 OF %2").arg(index + 1).arg(run->stepCount);
            content.primaryLabel = last ? QStringLiteral("Finish") : QStringLiteral("Next");
            content.onPrimary = [this] { m_controller.advance(); };
            if (index > 0)
                content.onBack = [this] { m_controller.back(); };
            if (!last)
                content.onSkip = [this] { m_controller.skip(); };
            m_card = new TourCallout(std::move(content), this);
        }
        m_card->show();
    }
    setGeometry(parentWidget()->rect());
    placeCard();
    show();
    raise();
    if (!hasFocus() && !isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
    if (m_hole && m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
    update();
}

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
        m_hole = TourSpotlightGeometry::hole(*frame);
        m_radius = TourSpotlightGeometry::radius(*m_hole, m_step->corner);
        const int width = int(std::min(calloutWidth, area.width()));
        const int height = m_card->heightForWidth(width);
        const QPointF centre = TourSpotlightGeometry::calloutPosition(*m_hole, area.size(), m_step->placement,
                                                                      calloutWidth, calloutHalfHeight);
        m_card->setGeometry(QRectF(centre.x() - width / 2.0, centre.y() - height / 2.0, width, height).toRect());
        return;
    }
    const qreal maxWidth = m_step->anchor ? fallbackWidth : qreal(TourIntroCard::width);
    const int width = int(std::min(maxWidth, area.width()));
    const int height = m_card->heightForWidth(width);
    m_card->setGeometry(QRectF(area.center().x() - width / 2.0, area.center().y() - height / 2.0, width, height)
                            .toRect());
}

// The card may be the sender of the click that got here: hide it now, delete it later.
void MainTourOverlay::retireCard()
{
    if (!m_card)
        return;
    m_card->hide();
    m_card->deleteLater();
    m_card = nullptr;
}

void MainTourOverlay::pressPrimary()
{
    if (!m_card)
        return;
    if (auto *callout = qobject_cast<TourCallout *>(m_card.data()); callout && callout->primaryButton())
        callout->primaryButton()->click();
    else if (auto *intro = qobject_cast<TourIntroCard *>(m_card.data()))
        intro->primaryButton()->click();
}

bool MainTourOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // Anchors move with the host's layout: place again once it has settled.
    if (watched == parentWidget() && m_step
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show
            || event->type() == QEvent::LayoutRequest)) {
        QTimer::singleShot(0, this, [this] {
            if (!m_step)
                return;
            setGeometry(parentWidget()->rect());
            placeCard();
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
    paintTourScrim(painter, rect(), m_hole, m_radius);
    if (!m_hole)
        return;
    const qreal on = m_pulse->currentValue().toReal();
    const qreal scale = 1 + 0.04 * on;
    QRectF ring = *m_hole;
    ring = QRectF(ring.center() - QPointF(ring.width() * scale / 2, ring.height() * scale / 2),
                  ring.size() * scale);
    QColor glow = AppColor::accent();
    glow.setAlphaF(0.7 * 0.35);
    const qreal glowWidth = 3 + 7 * on;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(glow, glowWidth));
    painter.drawRoundedRect(ring, m_radius * scale, m_radius * scale);
    QColor stroke = AppColor::accent();
    stroke.setAlphaF(1 - 0.45 * on);
    painter.setPen(QPen(stroke, 2.5));
    painter.drawRoundedRect(ring, m_radius * scale, m_radius * scale);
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

void MainTourOverlay::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

} // namespace quillstead
