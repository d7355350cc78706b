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

// A two-tone glyph being drawn: for as long as it lives the painter is mapped onto the
// grid of `target` (saved first, restored when it goes). Marks in front are stroked in
// the base colour, marks behind them in the base faded to `lightTone`, both round
// strokes of `strokeWidth`.
class Duotone {
public:
    Duotone(QPainter &painter, const QRectF &target, const QColor &base, qreal strokeWidth, qreal lightTone);
    ~Duotone();
    Duotone(const Duotone &) = delete;
    Duotone &operator=(const Duotone &) = delete;

    // Fills `area` in the base colour faded to `tone`.
    void tint(const QPainterPath &area, qreal tone);
    // Strokes `back` in the light tone, then `front` in the base colour.
    void stroke(const QPainterPath &back, const QPainterPath &front);
    // Strokes `front` in the base colour.
    void stroke(const QPainterPath &front);

private:
    QPainter &m_painter;
    QColor m_base;
    QPen m_basePen;
    QPen m_lightPen;
};

} // namespace nuvora::GlyphGrid
