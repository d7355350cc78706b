/*
 * Draws four small glyphs, each from two sets of lines placed by hand on a grid where y grows
 * downwards. paint() builds one GlyphGrid::Duotone for the target and colour, picks the pair of
 * paths for the kind and passes both to a single stroke() call; the delete glyph lays a faint tint
 * beneath them first.
 */
#include "kit/AccountActionIcon.h"

#include "kit/GlyphGrid.h"
#include "kit/Squircle.h"

#include <QPainter>
#include <QPainterPath>

namespace nuvora::AccountActionIcon {
namespace {

using GlyphGrid::polyline;

constexpr qreal strokeWidth = 2.15;
constexpr qreal lightTone = 0.64;
constexpr qreal tintTone = 0.06;

QPainterPath refreshArc()
{
    // Starts at (19, 8), the corner of the arrowhead added in paint(), and runs counter-clockwise
    // over the top to (19.7, 14), which leaves the gap on the right.
    QPainterPath arc({19, 8});
    arc.cubicTo({17.5, 5.4}, {15, 4}, {12, 4});
    arc.cubicTo({7.6, 4}, {4, 7.6}, {4, 12});
    arc.cubicTo({4, 16.4}, {7.6, 20}, {12, 20});
    arc.cubicTo({15.8, 20}, {18.9, 17.5}, {19.7, 14});
    return arc;
}

// The bin, open at the top.
QPainterPath binBody()
{
    QPainterPath body({6, 9});
    body.lineTo(6.7, 18);
    body.quadTo({6.8, 20}, {9, 20});
    body.lineTo(15, 20);
    body.quadTo({17.2, 20}, {17.3, 18});
    body.lineTo(18, 9);
    return body;
}

// Lid, handle and centre stroke: three separate lines of one path.
QPainterPath binMarks()
{
    QPainterPath marks = polyline({{4.5, 7}, {19.5, 7}});
    marks.addPath(polyline({{9, 4}, {15, 4}}));
    marks.addPath(polyline({{12, 11}, {12, 16}}));
    return marks;
}

} // namespace

void paint(QPainter &painter, AccountActionKind kind, const QRectF &target, const QColor &base)
{
    GlyphGrid::Duotone glyph(painter, target, base, strokeWidth, lightTone);
    switch (kind) {
    case AccountActionKind::up:
        return glyph.stroke(polyline({{12, 18}, {12, 6}}), polyline({{7, 11}, {12, 6}, {17, 11}}));
    case AccountActionKind::down:
        return glyph.stroke(polyline({{12, 6}, {12, 18}}), polyline({{7, 13}, {12, 18}, {17, 13}}));
    case AccountActionKind::refresh:
        return glyph.stroke(refreshArc(), polyline({{19, 3.5}, {19, 8}, {14.5, 8}}));
    case AccountActionKind::delete_: {
        // Spans y 7 to 20, from the lid line to the bottom of the body.
        QPainterPath bin = Squircle::path(QRectF(6, 7, 12, 13), 3);
        bin.setFillRule(Qt::WindingFill);
        glyph.tint(bin, tintTone);
        return glyph.stroke(binBody(), binMarks());
    }
    }
}

} // namespace nuvora::AccountActionIcon
