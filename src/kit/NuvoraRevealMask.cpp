/*
 * Builds a circle as a path: a 30 by 40 rectangle has a diagonal of 50, so progress 0.5 gives
 * radius 25.
 */
#include "kit/NuvoraRevealMask.h"

#include <cmath>

namespace nuvora {

QPainterPath NuvoraRevealMask::path(const QRectF &rect) const
{
    QPainterPath circle;
    const qreal radius = progress * std::hypot(rect.width(), rect.height());
    if (radius <= 0)
        return circle;
    circle.addEllipse(QPointF(rect.left(), rect.center().y()), radius, radius);
    return circle;
}

} // namespace nuvora
