/*
 * Joins the brand's signal points, in their order, into an open path; it needs at least one point.
 */
#include "views/NuvoraSignal.h"

#include "core/NuvoraBrand.h"

namespace nuvora::NuvoraSignal {

QPainterPath path(const QRectF &rect)
{
    const auto points = NuvoraBrand::signal(rect);
    QPainterPath line(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        line.lineTo(points[i]);
    return line;
}

} // namespace nuvora::NuvoraSignal
