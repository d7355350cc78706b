#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QRectF>

#include <initializer_list>

class QPainter;

// What every glyph family of the kit shares: glyphs are designed on a 24 x 24 grid
// (origin top-left, y down) and scaled onto the rectangle they are drawn in, so that
// coordinates and stroke widths are grid units.
namespace nuvora::GlyphGrid {

inline constexpr qreal side = 24;

// Scales the painter so that the grid covers `target` (W / 24 across, H / 24 down) and
// turns on antialiasing. Callers save and restore the painter around it.
void map(QPainter &painter, const QRectF &target);

// Turns the mapped grid about its centre by `degrees`, clockwise on screen.
void rotate(QPainter &painter, qreal degrees);

// A stroke of `width` grid units: round caps and joins, miter limit 10, no dash.
QPen roundPen(const QColor &color, qreal width);

// An open path through `points` in order.
QPainterPath polyline(std::initializer_list<QPointF> points);

// `color` with its opacity multiplied by `factor`: tones of one colour compose with
// whatever opacity the colour already carries.
QColor faded(QColor color, qreal factor);

} // namespace nuvora::GlyphGrid
