#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace nuvora {

// The logo's colour field at one point of its loop: a diagonal blue-violet-rose
// gradient under three drifting soft blobs of the same colours and a drifting pale
// highlight. Every motion is periodic in the phase, so phase 1 draws the picture of
// phase 0 and the loop has no seam. Opaque over its whole rectangle.
struct FlowingLogoField {
    double phase = 0; // the position in the loop, 0 <= phase < 1
    QColor blue;
    QColor violet;
    QColor rose;

    void paint(QPainter &painter, const QRectF &rect) const;
};

} // namespace nuvora
