#pragma once

#include "kit/ColorScheme.h"

#include <QColor>

// The colours the views take from the desktop's vocabulary rather than the palette:
// the warning orange, the destructive red and the secondary and tertiary levels of
// text. The levels are the palette's ink at lower opacity, so they follow the colour
// scheme with it.
namespace nuvora::SystemColor {

// Warnings: low quota, errors, the expired-login key, the Claude tile's tint.
QColor orange(ColorScheme scheme, qreal opacity = 1.0);
// Destructive actions (a button that removes something): a red that keeps 4.5:1
// against an inset button's fill at rest and hovered.
QColor red(ColorScheme scheme, qreal opacity = 1.0);
// Captions, sub-lines and units beside a figure.
QColor secondary(ColorScheme scheme);
// Footnotes below the secondary level.
QColor tertiary(ColorScheme scheme);

} // namespace nuvora::SystemColor
