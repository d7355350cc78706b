#pragma once

#include <QFont>

namespace nuvora::KitFont {

// Weights as the interface names them.
inline constexpr QFont::Weight regular = QFont::Normal;
inline constexpr QFont::Weight medium = QFont::Medium;
inline constexpr QFont::Weight semibold = QFont::DemiBold;

// The application font's family at `pixelSize` device-independent pixels (one
// interface point each) and `weight`, falling back to Noto Sans CJK SC for Chinese
// text. Sizes with a fraction (9.5) go through points at Qt 6's logical 96 dpi,
// which QFont keeps fractional; whole sizes are pixel sizes. Any weight from 1 to
// 1000 may be given.
QFont font(qreal pixelSize, int weight = QFont::Normal);

} // namespace nuvora::KitFont
