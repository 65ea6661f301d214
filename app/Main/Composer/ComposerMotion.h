#pragma once

#include <QEasingCurve>

namespace quillstead::ComposerMotion {

// The drop-target look of the box.
inline constexpr int dropTargetMs = 120;
// The staging error line fading in and out.
inline constexpr int errorFadeMs = 150;

// Ease-out as the design's transitions run it: the cubic Bézier (0, 0) (0.58, 1).
inline QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace quillstead::ComposerMotion
