#pragma once

#include "kit/ColorScheme.h"

#include <QColor>

class QWidget;

namespace nuvora {

// The levels of the ambient foreground that texts and symbols are drawn in: primary
// content, secondary (captions, hints, symbols beside a title) and tertiary (notes,
// footers). The ambient foreground is the enclosing kit control's published colour,
// or the palette's ink outside any control; the lower levels are that colour at the
// opacity of the secondary and tertiary colours of SystemColor.
enum class ForegroundStyle { primary, secondary, tertiary };

// The opacity factor of `style` against a background of `scheme`.
qreal foregroundOpacity(ForegroundStyle style, ColorScheme scheme);

// The colour of `style` where `widget` sits, resolved through ControlContext now. Views
// call it while painting, so it follows scheme and control changes by itself.
QColor foregroundColor(const QWidget *widget, ForegroundStyle style);

} // namespace nuvora
