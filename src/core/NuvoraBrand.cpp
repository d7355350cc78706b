/*
 * Scales a fixed set of fractional points into an inset area of the given rectangle, so the line
 * keeps its proportions at any size.
 */
#include "core/NuvoraBrand.h"

namespace nuvora::NuvoraBrand {

std::array<QPointF, 7> signal(const QRectF &rect)
{
    static constexpr std::array<QPointF, 7> fractions = {{
        {0.04, 0.52}, {0.26, 0.52}, {0.39, 0.13}, {0.53, 0.87}, {0.66, 0.34}, {0.76, 0.52}, {0.96, 0.52},
    }};
    // Normalizing makes negative widths and heights positive, which keeps the line from being
    // mirrored.
    const QRectF whole = rect.normalized();
    // A 100 by 100 tile at the origin gives an area from (14, 19) to (86, 81), and the first point
    // lands at (16.88, 51.24).
    const QRectF inner(whole.x() + 0.14 * whole.width(), whole.y() + 0.19 * whole.height(),
                       0.72 * whole.width(), 0.62 * whole.height());
    std::array<QPointF, 7> points;
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {inner.x() + fractions[i].x() * inner.width(),
                     inner.y() + fractions[i].y() * inner.height()};
    return points;
}

} // namespace nuvora::NuvoraBrand
