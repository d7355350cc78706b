#pragma once

#include <QFont>

namespace nuvora::AppFont {

// Weights as the interface names them; any weight from 1 to 1000 may be given.
inline constexpr QFont::Weight regular = QFont::Normal;
inline constexpr QFont::Weight medium = QFont::Medium;
inline constexpr QFont::Weight semibold = QFont::DemiBold;

// The application font's family at `pixelSize` device-independent pixels (one
// interface point each) and `weight`, falling back to Noto Sans CJK SC for Chinese
// text. Qt matches fonts at whole pixel sizes, so a fraction is rounded here; text
// at a fractional size goes through FractionalFont.
QFont font(qreal pixelSize, int weight = QFont::Normal);

// Reads the desktop's font list that every font is matched in.
void loadFontList();
// Opens the faces that Latin and Chinese text at `weight` is drawn in, which the
// first text laid out in them would otherwise wait for.
void loadFaces(int weight);

} // namespace nuvora::AppFont
