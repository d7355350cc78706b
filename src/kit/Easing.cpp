/*
 * Builds the kit's timing curves, each named one a single Bézier segment made by cubic().
 */
#include "kit/Easing.h"

#include <QPointF>

namespace nuvora::Easing {

QEasingCurve cubic(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The segment ends at (1, 1), so a finished animation lands exactly on its end value.
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

QEasingCurve hover() { return cubic(0.22, 0.85, 0.25, 1.0); }
QEasingCurve easeOut() { return cubic(0, 0, 0.58, 1); }
QEasingCurve easeIn() { return cubic(0.42, 0, 1, 1); }
QEasingCurve easeInOut() { return cubic(0.42, 0, 0.58, 1); }

} // namespace nuvora::Easing
