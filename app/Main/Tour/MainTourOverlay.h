#pragma once

#include "app/Main/Tour/TourModel.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace quillstead {

class MainTourController;
class TourAnchors;

// The main tour drawn over a host widget: the welcome card over a dim, or a spotlight on the step's
// anchor with its callout beside it. It covers the host, swallows every click while a step shows,
// and follows the controller; Escape skips and Return presses the step's primary button.
class MainTourOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal calloutWidth = 320;
    static constexpr qreal calloutHalfHeight = 80;
    static constexpr qreal fallbackWidth = 340;

    // Lays a new overlay over `host` (parent: host), following `controller` and `anchors`.
    static MainTourOverlay *install(QWidget *host, MainTourController &controller, TourAnchors &anchors);

    MainTourOverlay(MainTourController &controller, TourAnchors &anchors, QWidget *host);

    // The two hot-key labels the script splices in; a change shows at once.
    void setHotkeyLabels(const QString &heroKey, const QString &dictationKey);

    // The current spotlight's cut-out in the overlay's coordinates; none for the welcome card and
    // for an anchor that is not on screen.
    const std::optional<QRectF> &hole() const { return m_hole; }
    qreal holeRadius() const { return m_radius; }
    // The card shown (a TourIntroCard or a TourCallout), when a step shows.
    QWidget *card() const { return m_card; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void render();
    void placeCard();
    void pressPrimary();
    void retireCard();

    MainTourController &m_controller;
    TourAnchors &m_anchors;
    QString m_heroKey;
    QString m_dictationKey;
    std::optional<int> m_shownIndex;
    std::optional<TourStep> m_step;
    std::optional<QRectF> m_hole;
    qreal m_radius = 0;
    QPointer<QWidget> m_card;
    QVariantAnimation *m_pulse = nullptr;
};

} // namespace quillstead
