#pragma once

#include <QColor>
#include <QMarginsF>
#include <QPointF>

namespace nuvora {

// One drop shadow as the views declare it: a colour (its alpha is the opacity), a
// blur radius and an offset in points. The blur is a Gaussian of σ = blur / 2, the
// convention of CSS and of Qt's own drop-shadow effect.
struct ShadowStyle {
    QColor color;
    qreal blur = 0;
    QPointF offset;

    bool operator==(const ShadowStyle &other) const = default;

    // How far the shadow reaches beyond its shape on each side.
    QMarginsF extent() const;
};

} // namespace nuvora
