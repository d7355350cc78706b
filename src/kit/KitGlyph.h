#pragma once

#include <QColor>
#include <QRectF>

#include <functional>

class QPainter;

namespace nuvora {

// A glyph as the kit's controls draw it: painted into `rect` in `color` (the
// foreground the control's ink publishes). The glyph families' painter functions
// fit this shape, e.g.
//     [](QPainter &p, const QRectF &r, const QColor &c) { PanelActionIcon::paint(p, PanelActionKind::add, r, c); }
using KitGlyph = std::function<void(QPainter &painter, const QRectF &rect, const QColor &color)>;

} // namespace nuvora
