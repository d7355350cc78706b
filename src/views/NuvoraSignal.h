#pragma once

#include <QPainterPath>
#include <QRectF>

// The brand's signal line as a shape: the open polyline of the logo geometry, inset
// within `rect`. Stroked, never filled.
namespace nuvora::NuvoraSignal {

QPainterPath path(const QRectF &rect);

} // namespace nuvora::NuvoraSignal
