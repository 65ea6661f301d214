#pragma once

#include "app/Main/Tour/TourModel.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QVariantAnimation;

namespace quillstead {

class MainTourController;
class ModalScope;
class OpacityFade;
class TourAnchors;

// The main tour drawn over a host widget: the welcome card over a dim, or a spotlight on the step's
// anchor with its callout beside it. It covers the host, swallows every click while a step shows,
// holds the keyboard (Tab cycles the card's buttons), and follows the controller; Escape skips and
// Return presses the step's primary button. It fades in
// when a run appears and out when it ends, and a step change moves the spotlight and its callout from
// the old place to the new one, or fades between the two looks when one of them has no cut-out; all
// over 0.2 s, ease-in-out.
class MainTourOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal calloutWidth = 320;
    static constexpr qreal calloutHalfHeight = 80;
    static constexpr qreal fallbackWidth = 340;
    static constexpr int transitionMs = 200;

    // Lays a new overlay over `host` (parent: host), following `controller` and `anchors`.
    static MainTourOverlay *install(QWidget *host, MainTourController &controller, TourAnchors &anchors);

    MainTourOverlay(MainTourController &controller, TourAnchors &anchors, QWidget *host);

    // The two hot-key labels the script splices in; a change shows at once.
    void setHotkeyLabels(const QString &assistantKey, const QString &dictationKey, HeldKeysReach reach = {});

    // The current spotlight's cut-out in the overlay's coordinates; none for the welcome card and
    // for an anchor that is not on screen.
    const std::optional<QRectF> &hole() const { return m_hole; }
    qreal holeRadius() const { return m_radius; }
    // The cut-out as drawn now, on its way to hole() during a step change; none while closed.
    std::optional<QRectF> drawnHole() const;
    // The card shown (a TourIntroCard or a TourCallout), when a step shows.
    QWidget *card() const { return m_card; }
    ModalScope *scope() const { return m_scope; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The cut-out drawn: its rectangle and radius, and how far it is open (0 closed, 1 open).
    struct Spot
    {
        std::optional<QRectF> hole;
        qreal radius = 0;
        qreal open = 0;
    };

    void render();
    void buildCard(int index, int stepCount);
    void placeCard();
    void moveWithStep();
    Spot drawnSpot() const;
    void leave();
    void clear();
    void pressPrimary();
    QAbstractButton *primaryButton() const;
    void retireCard();
    void fadeOutCard();

    MainTourController &m_controller;
    TourAnchors &m_anchors;
    QString m_assistantKey;
    QString m_dictationKey;
    HeldKeysReach m_keysReach;
    std::optional<int> m_shownIndex;
    std::optional<TourStep> m_step;
    std::optional<QRectF> m_hole;
    qreal m_radius = 0;
    QPointer<QWidget> m_card;
    QRect m_cardTarget;
    QVariantAnimation *m_pulse = nullptr;
    OpacityFade *m_fade = nullptr;             // the whole overlay entering and leaving
    QVariantAnimation *m_stepMotion = nullptr; // 0 to 1 across a step change
    qreal m_stepProgress = 1;
    Spot m_fromSpot;                 // where the step change started
    std::optional<QRect> m_cardFrom; // where a callout slides from
    QPointer<QWidget> m_leavingCard; // fading out under a card of another kind
    ModalScope *m_scope;             // parent: this
};

} // namespace quillstead
