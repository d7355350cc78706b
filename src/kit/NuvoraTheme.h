#pragma once

#include "kit/AdaptiveColor.h"

namespace nuvora::NuvoraTheme {

// The application's palette: seven opaque colours by role, each with a light and a
// dark value, defined here rather than looked up anywhere. Made once on first use.
//
//   accent   the brand colour: the Codex tile, the update capsule, highlights
//   claude   the Claude provider tile
//   canvas   background of the menu panel, the settings window and the transfer sheet
//   surface  cards, raised surfaces, the dropdown list, compact resting fields
//   inset    recessed areas: text fields, quota rows
//   ink      text, glyphs and hairlines; the glyphs' colour outside any kit control
//   onInk    what is drawn on an ink-filled area (the selected sidebar button)
//
// Each role has two forms: `ink()` is the named colour, `ink(scheme, opacity)` its
// value for a scheme, at an opacity of the caller's.
const AdaptiveColor &accent();
const AdaptiveColor &claude();
const AdaptiveColor &canvas();
const AdaptiveColor &surface();
const AdaptiveColor &inset();
const AdaptiveColor &ink();
const AdaptiveColor &onInk();

inline QColor accent(ColorScheme scheme, qreal opacity = 1.0) { return accent()(scheme, opacity); }
inline QColor claude(ColorScheme scheme, qreal opacity = 1.0) { return claude()(scheme, opacity); }
inline QColor canvas(ColorScheme scheme, qreal opacity = 1.0) { return canvas()(scheme, opacity); }
inline QColor surface(ColorScheme scheme, qreal opacity = 1.0) { return surface()(scheme, opacity); }
inline QColor inset(ColorScheme scheme, qreal opacity = 1.0) { return inset()(scheme, opacity); }
inline QColor ink(ColorScheme scheme, qreal opacity = 1.0) { return ink()(scheme, opacity); }
inline QColor onInk(ColorScheme scheme, qreal opacity = 1.0) { return onInk()(scheme, opacity); }

// A further named colour with the same resolution rule as the seven above.
AdaptiveColor adaptive(const char *name, const QColor &light, const QColor &dark);

} // namespace nuvora::NuvoraTheme
