/*
 * Draws the sidebar symbols as vector paths in two strengths of one colour. paint() maps the
 * painter onto the glyph grid, prepares a full and a faded pen, and passes them or the plain
 * colour to the function for the symbol. Those functions work in grid units, so a glyph scales
 * with its target rectangle.
 */
#include "settings/SidebarDuotoneIcon.h"

#include "kit/GlyphGrid.h"
#include "kit/NuvoraTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace nuvora::SidebarDuotoneIcon {
namespace {

using namespace Qt::StringLiterals;
using GlyphGrid::polyline;

constexpr qreal strokeWidth = 1.9;
constexpr qreal stemWidth = 2.1;
constexpr qreal lightSelected = 0.43;
constexpr qreal lightResting = 0.36;

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(centre, radius, radius);
    return path;
}

// An open path, so no line is drawn along the foot. The two curves mirror each other and meet at
// (12, 13.3), where level control points on both sides keep the top smooth.
QPainterPath shoulders()
{
    QPainterPath path({4.5, 20.5});
    path.lineTo(4.5, 18.7);
    path.cubicTo({4.5, 15.4}, {7.4, 13.3}, {12, 13.3});
    path.cubicTo({16.6, 13.3}, {19.5, 15.4}, {19.5, 18.7});
    path.lineTo(19.5, 20.5);
    return path;
}

// The parts do not touch: with strokes 1.9 wide the head ends at 6.8 + 3.5 + 0.95 = 11.25 and the
// shoulders begin at 13.3 - 0.95 = 12.35.
void person(QPainter &painter, const QPen &base, const QPen &light)
{
    painter.strokePath(shoulders(), light);
    painter.strokePath(circle({12, 6.8}, 3.5), base);
}

// Each knob is drawn after its rail and covers it.
void sliders(QPainter &painter, const QColor &base, const QPen &light)
{
    painter.strokePath(polyline({{3, 8}, {21, 8}}), light);
    // A knob 5 across hides the 1.9 wide rail beneath it. The upper one sits 5 from the left end,
    // the lower one 5 from the right.
    painter.fillPath(circle({8, 8}, 2.5), base);
    painter.strokePath(polyline({{3, 16}, {21, 16}}), light);
    painter.fillPath(circle({16, 16}, 2.5), base);
}

// Takes the base as a colour rather than a pen because the stem has its own width and the dot is
// filled. The dot ends at 7.45 + 1.15 = 8.6, clear of the stem's start at 10.8.
void information(QPainter &painter, const QColor &base, const QPen &light)
{
    painter.strokePath(circle({12, 12}, 9), light);
    QPen stem = GlyphGrid::roundPen(base, stemWidth);
    stem.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(polyline({{12, 10.8}, {12, 17}}), stem);
    painter.fillPath(circle({12, 7.45}, 1.15), base);
}

} // namespace

// A foreground given by the control wins, and selection and scheme then play no part.
QColor baseColor(const std::optional<QColor> &controlForeground, bool selected, ColorScheme scheme)
{
    if (controlForeground)
        return *controlForeground;
    return selected ? NuvoraTheme::onInk(scheme) : NuvoraTheme::ink(scheme);
}

void paint(QPainter &painter, SidebarSymbol symbol, bool selected, const QRectF &target, const QColor &base)
{
    // The matching restore undoes the grid mapping, so the caller goes on in its own coordinates.
    painter.save();
    GlyphGrid::map(painter, target);
    const QPen basePen = GlyphGrid::roundPen(base, strokeWidth);
    // Selection changes the strength of the light parts here; the base colour is used as passed
    // in.
    const QPen lightPen =
        GlyphGrid::roundPen(GlyphGrid::faded(base, selected ? lightSelected : lightResting), strokeWidth);
    switch (symbol) {
    case SidebarSymbol::person:
        person(painter, basePen, lightPen);
        break;
    case SidebarSymbol::sliders:
        sliders(painter, base, lightPen);
        break;
    case SidebarSymbol::info:
        information(painter, base, lightPen);
        break;
    }
    painter.restore();
}

} // namespace nuvora::SidebarDuotoneIcon
