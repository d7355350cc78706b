#include "kit/Squircle.h"

#include <algorithm>

namespace nuvora::Squircle {

namespace {

// How far a continuous corner of radius 1 reaches along each edge.
constexpr qreal continuousReach = 1.52866483;

// One corner in its own frame: `u` runs from the corner back along the edge that
// arrives, `v` from the corner along the edge that leaves.
struct Corner {
    QPointF at;
    QPointF back;
    QPointF forward;

    QPointF point(qreal u, qreal v) const { return at + back * u + forward * v; }
};

// Appends the corner from its point on the arriving edge to its point on the leaving
// edge; the path's current position is already on the arriving edge.
void addCorner(QPainterPath &path, const Corner &corner, qreal radius, qreal half)
{
    if (radius <= 0) {
        path.lineTo(corner.at);
        return;
    }
    if (radius * continuousReach <= half) {
        const qreal r = radius;
        const auto p = [&](qreal u, qreal v) { return corner.point(u * r, v * r); };
        path.lineTo(p(continuousReach, 0));
        path.cubicTo(p(1.08849323, 0), p(0.86840689, 0.02265600), p(0.66993427, 0.06549600));
        path.lineTo(p(0.63149399, 0.07491100));
        path.cubicTo(p(0.37282392, 0.16905899), p(0.16905899, 0.37282392), p(0.07491100, 0.63149399));
        path.lineTo(p(0.06549600, 0.66993427));
        path.cubicTo(p(0.02265600, 0.86840689), p(0, 1.08849323), p(0, continuousReach));
        return;
    }
    // Circular quarter, as a cubic with the usual 0.5523 handle.
    const qreal r = std::min(radius, half);
    const qreal handle = r * (1 - 0.55228475);
    path.lineTo(corner.point(r, 0));
    path.cubicTo(corner.point(handle, 0), corner.point(0, handle), corner.point(0, r));
}

// Where the path leaves a corner along its leaving edge.
qreal reach(qreal radius, qreal half)
{
    if (radius <= 0)
        return 0;
    return radius * continuousReach <= half ? radius * continuousReach : std::min(radius, half);
}

} // namespace

QPainterPath path(const QRectF &rect, qreal radius) { return path(rect, radius, radius, radius, radius); }

QPainterPath path(const QRectF &rect, qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft)
{
    QPainterPath result;
    const QRectF r = rect.normalized();
    if (r.isEmpty())
        return result;
    const qreal half = std::min(r.width(), r.height()) / 2;
    const Corner tl{r.topLeft(), {0, 1}, {1, 0}};
    const Corner tr{r.topRight(), {-1, 0}, {0, 1}};
    const Corner br{r.bottomRight(), {0, -1}, {-1, 0}};
    const Corner bl{r.bottomLeft(), {1, 0}, {0, -1}};

    result.moveTo(tl.point(0, reach(topLeft, half)));
    addCorner(result, tr, topRight, half);
    addCorner(result, br, bottomRight, half);
    addCorner(result, bl, bottomLeft, half);
    addCorner(result, tl, topLeft, half);
    result.closeSubpath();
    return result;
}

QRectF strokeInside(const QRectF &rect, qreal lineWidth)
{
    const qreal inset = lineWidth / 2;
    return rect.adjusted(inset, inset, -inset, -inset);
}

} // namespace nuvora::Squircle
