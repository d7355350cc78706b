#pragma once

#include <QPainterPath>
#include <QRectF>

namespace nuvora::Squircle {

// Rounded rectangles with continuous corners: the curvature eases into each edge
// instead of jumping at the tangent point, so a corner of radius r reaches 1.53 r
// along each edge. A corner too large for that (1.53 r above half the shorter side)
// becomes a circular arc of at most half the shorter side, so low buttons with large
// corners and capsules keep their round ends.
QPainterPath path(const QRectF &rect, qreal radius);

// The same with one radius per corner, clockwise from the top left.
QPainterPath path(const QRectF &rect, qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft);

// `rect` moved inwards by half of `lineWidth`, so that a stroke of that width on
// the result stays inside `rect` (the "inside border" of a shape).
QRectF strokeInside(const QRectF &rect, qreal lineWidth);

} // namespace nuvora::Squircle
