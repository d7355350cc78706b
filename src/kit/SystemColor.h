#pragma once

#include "kit/AdaptiveColor.h"

namespace nuvora::SystemColor {

// The desktop's warning orange (errors, low quota, the failure line of the notices):
// the same value on every desktop, so that warnings look alike everywhere.
const AdaptiveColor &orange();

// The desktop's label colour with its alpha replaced by `alpha`: black in the light
// scheme, white in the dark one (the thin scroller's knob).
QColor label(ColorScheme scheme, qreal alpha);

} // namespace nuvora::SystemColor
