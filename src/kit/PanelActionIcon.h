#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace nuvora {

// The menu panel's actions: refresh, add an account, quit.
enum class PanelActionKind {
    refresh,
    add,
    power,
};

// The panel's action glyphs: a half-strength secondary stroke under a full-strength
// primary one, in the colour the enclosing control publishes. Decorative; the button
// around a glyph carries the label.
namespace PanelActionIcon {

// Draws `kind` scaled into `target` (a square of the glyph's size) in `color`, turned
// by `rotation` degrees about the centre, clockwise on screen (the refresh glyph turns).
void paint(QPainter &painter, PanelActionKind kind, const QRectF &target, const QColor &color,
           qreal rotation = 0);

} // namespace PanelActionIcon
} // namespace nuvora
