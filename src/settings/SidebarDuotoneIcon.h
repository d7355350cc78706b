#pragma once

#include "kit/ColorScheme.h"

#include <QColor>
#include <QRectF>
#include <QStringView>

#include <optional>

class QPainter;

namespace nuvora {

// The two-tone glyphs of the settings sidebar, one for each page: a person, two
// sliders and an information sign. A selected button's glyph shows its lighter parts a
// little stronger. Decorative; the sidebar button carries the text.
enum class SidebarSymbol { person, sliders, info };

namespace SidebarDuotoneIcon {

// The icon's fixed side in points.
inline constexpr qreal side = 24;

// The base colour: the enclosing control's foreground when there is one, else the
// palette's onInk for a selected button and its ink otherwise.
QColor baseColor(const std::optional<QColor> &controlForeground, bool selected, ColorScheme scheme);

// Draws `symbol` scaled into `target` in `base`. The lighter parts use `base` at
// part of its opacity, a larger part when `selected`.
void paint(QPainter &painter, SidebarSymbol symbol, bool selected, const QRectF &target, const QColor &base);

} // namespace SidebarDuotoneIcon
} // namespace nuvora
