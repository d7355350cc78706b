#pragma once

#include <QEasingCurve>

// The timing curves of the kit's motion, as cubic Bézier curves from (0, 0) to (1, 1)
// given by their two control points.
namespace nuvora::Easing {

QEasingCurve cubic(qreal x1, qreal y1, qreal x2, qreal y2);

// Hover changes of every kit control: (0.22, 0.85) (0.25, 1.0).
QEasingCurve hover();
// The standard ease-out (0, 0) (0.58, 1), ease-in (0.42, 0) (1, 1) and ease-in-out
// (0.42, 0) (0.58, 1); press changes ease out.
QEasingCurve easeOut();
QEasingCurve easeIn();
QEasingCurve easeInOut();

} // namespace nuvora::Easing
