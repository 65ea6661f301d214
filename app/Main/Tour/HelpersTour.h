#pragma once

// The helpers screen's five-step tour: a welcome card, then spotlights on the Running and Discover
// segments, the library door and the library's way back. Gated steps move on by the lit control
// (a click, or its key press: it stays in the Tab cycle) or by "Next"; the last by "Continue".
// "Skip tour" and Escape end it early. The screen performs what each step's control does (switching
// tab, opening the library); this overlay only draws the step and asks to advance or to skip. It
// holds the keyboard over the screen while a step shows.

#include "app/Main/Tour/TourModel.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace quillstead {

class ModalScope;
class MotionValue;
class TourAnchors;

enum class HelpersTour { intro = 0, running = 1, back = 2, library = 3, backToHelpers = 4, done = 5 };

namespace HelpersTourScript {

inline constexpr int stepCount = 5;
inline const QString seenKey = QStringLiteral("helpers.tour.v1.seen");

std::optional<HelpersTour> fromRaw(int raw);
// The step after `step`; done stays done.
HelpersTour next(HelpersTour step);

struct Spot
{
    TourAnchor anchor;
    std::optional<double> corner; // none: half the hole's height
    TourCalloutPlacement placement;
    bool gated;
    QString title;
    QString body; // inline markdown
};
// The spotlight of a step; none for intro and done.
std::optional<Spot> spot(HelpersTour step);

} // namespace HelpersTourScript

class HelpersTourOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal calloutWidth = 320;
    static constexpr qreal calloutHalfHeight = 60;
    static constexpr qreal fallbackWidth = 340;
    // The tour's motion: it enters over startMs, each new step's card fades in over stepMs
    // (ease-in-out) and the overlay leaves over advanceMs, the time of a step's own change.
    static constexpr int startMs = 250;
    static constexpr int stepMs = 200;
    static constexpr int advanceMs = 180;

    // Covers `host` (parent: host); hidden while the step is done.
    HelpersTourOverlay(TourAnchors &anchors, QWidget *host);

    HelpersTour step() const { return m_step; }
    void setStep(HelpersTour step);
    // Whether it fades in and out and between steps (off: every change lands at once).
    void setAnimated(bool animated) { m_animate = animated; }
    // The overlay's own opacity, 0 to 1; what a test drives to its end.
    MotionValue *presence() const { return m_presence; }
    // Puts the hole and the callout where the anchor is now (it moved with the screen).
    void place();
    const std::optional<QRectF> &hole() const { return m_hole; }
    // The intro card or the callout, while a step shows.
    QWidget *card() const { return m_card; }
    ModalScope *scope() const { return m_scope; }

Q_SIGNALS:
    void advanceRequested();
    void skipRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void rebuild();
    void retireCard();
    // The lit control of a gated step: in the Tab cycle, and its press moves the tour on.
    void openPassage(QWidget *control);

    TourAnchors &m_anchors;
    HelpersTour m_step = HelpersTour::done;
    std::optional<QRectF> m_hole;
    qreal m_radius = 0;
    QPointer<QWidget> m_card;
    MotionValue *m_presence; // parent: this
    ModalScope *m_scope;     // parent: this
    QMetaObject::Connection m_passagePress;
    bool m_animate = false;
};

} // namespace quillstead
