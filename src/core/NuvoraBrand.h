#pragma once

#include <QPointF>
#include <QRectF>

#include <array>

// Geometry every drawing of the product mark shares: a rounded tile with one
// heartbeat-like signal line across it.
namespace nuvora::NuvoraBrand {

inline constexpr double cornerRatio = 0.3; // corner radius / tile side
inline constexpr double strokeRatio = 0.05; // signal line width / tile side

// The seven points of the open polyline (one move, six lines) fitted into `rect`,
// in y-down coordinates. Painters stroke it with round caps and joins.
std::array<QPointF, 7> signal(const QRectF &rect);

} // namespace nuvora::NuvoraBrand
