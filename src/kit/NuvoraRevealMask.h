#pragma once

#include <QPainterPath>
#include <QRectF>

namespace nuvora {

// The growing circle that reveals a switch's hover shade: centred on the middle of
// the leading edge, of radius `progress` times the rectangle's diagonal. Empty at 0,
// covering the whole rectangle at 1, so the shade sweeps in from the left on hover
// and shrinks back to the left on exit.
struct NuvoraRevealMask {
    qreal progress = 0;

    QPainterPath path(const QRectF &rect) const;
};

} // namespace nuvora
