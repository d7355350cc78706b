/*
 * Draws each symbol as one filled path designed on a grid 24 units wide. Painting fetches the path
 * for a symbol and weight from a per-thread cache; on a miss, the weight is turned into a stroke
 * width and the symbol's builder adds strokes, fills and cuts to a fresh outline, whose finished
 * shape is stored. The painter is then mapped from the grid to the largest centred square of the
 * box and the path is filled in a single call. Colour and size play no part in the cache, so
 * changing them costs no new path.
 */
#include "kit/SymbolIcon.h"

#include "kit/GlyphGrid.h"
#include "kit/GlyphOutline.h"

#include <QHash>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace nuvora::SymbolIcon {
namespace {

constexpr QPointF centre(12, 12);

// A point `radius` from the grid centre at `degrees` from +x toward +y (clockwise on
// screen).
QPointF polar(qreal radius, qreal degrees)
{
    const qreal radians = degrees * std::numbers::pi / 180;
    return centre + QPointF(radius * std::cos(radians), radius * std::sin(radians));
}

QPainterPath circle(QPointF middle, qreal radius)
{
    QPainterPath path;
    path.addEllipse(middle, radius, radius);
    return path;
}

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A polyline through `points` whose inner corners are rounded by `radius`; a closed
// one rounds every corner.
QPainterPath rounded(const std::vector<QPointF> &points, qreal radius, bool closed)
{
    // Gives the point `radius` along the edge from `from` to `to`, but no further than the middle,
    // so the two corners sharing a short edge cannot overlap. Neighbouring points must differ,
    // because the edge length is the divisor.
    const auto toward = [radius](QPointF from, QPointF to) {
        const QPointF delta = to - from;
        const qreal length = std::hypot(delta.x(), delta.y());
        return from + delta * (std::min(radius, length / 2) / length);
    };
    const std::size_t count = points.size();
    QPainterPath path;
    const auto corner = [&](std::size_t i) {
        const QPointF point = points[i];
        path.lineTo(toward(point, points[(i + count - 1) % count]));
        path.quadTo(point, toward(point, points[(i + 1) % count]));
    };
    if (closed) {
        // Starts where corner 0 ends, on the edge to point 1. Corner 0 is therefore drawn last,
        // and its curve finishes exactly on this starting point.
        path.moveTo(toward(points[0], points[1]));
        for (std::size_t i = 1; i < count; ++i)
            corner(i);
        corner(0);
        path.closeSubpath();
    } else {
        path.moveTo(points.front());
        for (std::size_t i = 1; i + 1 < count; ++i)
            corner(i);
        path.lineTo(points.back());
    }
    return path;
}

// A dot that reads as the end of a stroke of `stroke` width.
QPainterPath dot(QPointF middle, qreal stroke)
{
    // The dot is 1.3 strokes across, a little wider than the line it goes with: a stroke of 1.75
    // gives a diameter of 2.275.
    return circle(middle, stroke * 0.65);
}

void gearshape(GlyphOutline &o)
{
    constexpr int teeth = 8;
    constexpr qreal pitch = 360.0 / teeth;
    constexpr qreal rootRadius = 7.3;
    constexpr qreal tipRadius = 9.7;
    constexpr qreal rootHalf = 13;
    constexpr qreal tipHalf = 8.5;
    QPainterPath gear;
    for (int i = 0; i < teeth; ++i) {
        // The first tooth points straight up (-90 degrees) and the others follow clockwise, 45
        // degrees apart.
        const qreal middle = -90 + i * pitch;
        const QPointF start = polar(rootRadius, middle - rootHalf);
        if (i == 0)
            gear.moveTo(start);
        else
            gear.lineTo(start);
        gear.lineTo(polar(tipRadius, middle - tipHalf));
        gear.lineTo(polar(tipRadius, middle + tipHalf));
        gear.lineTo(polar(rootRadius, middle + rootHalf));
        // Follows the root circle between two teeth in 5 degree steps, so the gap looks round.
        // Measured from the tooth's middle, the gap runs from 13 to 32 degrees (45 - 13) and gets
        // points at 18, 23 and 28; the next tooth's start, or the closing line after the last one,
        // completes it.
        for (qreal angle = middle + rootHalf + 5; angle < middle + pitch - rootHalf; angle += 5)
            gear.lineTo(polar(rootRadius, angle));
    }
    gear.closeSubpath();
    o.stroke(gear);
    o.stroke(circle(centre, 3.2));
}

void clock(GlyphOutline &o)
{
    o.stroke(circle(centre, 9));
    o.line({{12, 6.5}, {12, 12}, {16, 14.5}});
}

void eye(GlyphOutline &o)
{
    QPainterPath lids({2, 12});
    lids.cubicTo({4.8, 7.2}, {8.2, 5.5}, {12, 5.5});
    lids.cubicTo({15.8, 5.5}, {19.2, 7.2}, {22, 12});
    lids.cubicTo({19.2, 16.8}, {15.8, 18.5}, {12, 18.5});
    lids.cubicTo({8.2, 18.5}, {4.8, 16.8}, {2, 12});
    lids.closeSubpath();
    o.stroke(lids);
    o.fill(circle(centre, 3.3));
}

void terminal(GlyphOutline &o)
{
    o.stroke(roundedRect({2.5, 4, 19, 16}, 3.5));
    o.line({{7, 9}, {10, 12}, {7, 15}});
    o.line({{12.5, 15}, {17, 15}});
}

void asterisk(GlyphOutline &o)
{
    // Three full diameters, 60 degrees apart, make the six arms.
    for (const qreal angle : {-90.0, -30.0, 30.0})
        o.line({polar(8, angle), polar(8, angle + 180)});
}

void keyFill(GlyphOutline &o)
{
    // Designed lying along +x with the bow at the origin, then turned so the blade
    // points down-right and centred on the grid.
    std::array<QPainterPath, 4> parts;
    parts[0].addEllipse(QPointF(0, 0), 5, 5);
    parts[1].addRoundedRect(QRectF(3, -1.6, 11.5, 3.2), 1, 1);
    parts[2].addRoundedRect(QRectF(9.3, 0, 2.2, 4.3), 0.7, 0.7);
    parts[3].addRoundedRect(QRectF(12.3, 0, 2.2, 3.5), 0.7, 0.7);
    QTransform turn;
    turn.rotate(45);
    turn.scale(1.15, 1.15);
    QPainterPath whole;
    for (const QPainterPath &part : parts)
        whole.addPath(part);
    // The centre is measured on the turned and scaled key, since its bounding box changes with the
    // turn. The product below applies `turn` first and the shift second; the other way round, the
    // shift itself would be rotated and scaled.
    const QPointF offset = centre - turn.map(whole).boundingRect().center();
    const QTransform place = turn * QTransform::fromTranslate(offset.x(), offset.y());
    for (const QPainterPath &part : parts)
        o.fill(place.map(part));
    // The hole goes through the same transform as the parts, so it stays in the bow. It spans x
    // from -3.5 to -0.1 in the key's own frame, clear of the blade, which begins at 3.
    o.cut(place.map(circle({-1.8, 0}, 1.7)));
}

void lockShield(GlyphOutline &o)
{
    QPainterPath shield({12, 2.5});
    shield.cubicTo({14.4, 4.1}, {16.9, 4.9}, {19.5, 5.2});
    shield.lineTo(19.5, 11);
    shield.cubicTo({19.5, 16.2}, {16.4, 19.6}, {12, 21.5});
    shield.cubicTo({7.6, 19.6}, {4.5, 16.2}, {4.5, 11});
    shield.lineTo(4.5, 5.2);
    shield.cubicTo({7.1, 4.9}, {9.6, 4.1}, {12, 2.5});
    shield.closeSubpath();
    o.stroke(shield);
    o.fill(roundedRect({8.8, 11.2, 6.4, 4.9}, 1.1));
    // Both legs end at y 11.5, just below the body's top edge at 11.2, so the shackle joins the
    // body without a gap.
    QPainterPath shackle({10.2, 11.5});
    shackle.lineTo(10.2, 9.7);
    // Qt measures angles counter-clockwise, so a sweep of -180 from the left end passes over the
    // top. The arc has its centre at (12, 9.7) and radius 1.8, and ends at (13.8, 9.7), above the
    // right leg.
    shackle.arcTo({10.2, 7.9, 3.6, 3.6}, 180, -180);
    shackle.lineTo(13.8, 11.5);
    o.stroke(shackle, o.strokeWidth() * 0.8);
}

void docText(GlyphOutline &o)
{
    QPainterPath page({13.5, 2.5});
    page.lineTo(7.5, 2.5);
    page.quadTo({5, 2.5}, {5, 5});
    page.lineTo(5, 19);
    page.quadTo({5, 21.5}, {7.5, 21.5});
    page.lineTo(16.5, 21.5);
    page.quadTo({19, 21.5}, {19, 19});
    page.lineTo(19, 8);
    // Closing draws the slanted edge from (19, 8) back to (13.5, 2.5); the fold below adds the two
    // inner edges of the turned corner.
    page.closeSubpath();
    o.stroke(page);
    QPainterPath fold({13.5, 2.5});
    fold.lineTo(13.5, 6.5);
    fold.quadTo({13.5, 8}, {15, 8});
    fold.lineTo(19, 8);
    o.stroke(fold);
    o.line({{8.5, 12}, {15.5, 12}});
    o.line({{8.5, 15.3}, {15.5, 15.3}});
    o.line({{8.5, 18.6}, {12.5, 18.6}});
}

void exclamationmarkCircle(GlyphOutline &o)
{
    o.stroke(circle(centre, 9));
    o.line({{12, 7}, {12, 12.6}});
    o.fill(dot({12, 16.3}, o.strokeWidth()));
}

void exclamationmarkTriangle(GlyphOutline &o)
{
    o.stroke(rounded({{12, 3.4}, {21.6, 20.4}, {2.4, 20.4}}, 2.6, true));
    o.line({{12, 9.4}, {12, 13.9}});
    o.fill(dot({12, 17.2}, o.strokeWidth()));
}

void infoCircle(GlyphOutline &o)
{
    o.stroke(circle(centre, 9));
    o.line({{12, 10.9}, {12, 16.6}});
    o.fill(dot({12, 7.5}, o.strokeWidth()));
}

void link(GlyphOutline &o)
{
    // Two open links facing each other, joined by a bar, along a line that runs from
    // bottom left to top right.
    QTransform turn = QTransform::fromTranslate(centre.x(), centre.y());
    turn.rotate(-45);
    // `side` is -1 for the left link and 1 for the right one, and mirrors both the x positions and
    // the direction of the sweep. Either arc goes from the top of its end to the bottom around the
    // outside, reaching x = 10 or -10 before the turn.
    const auto half = [&](qreal side) {
        QPainterPath hook({side * 1.6, -3.6});
        hook.lineTo(side * 6.4, -3.6);
        hook.arcTo(QRectF(side * 6.4 - 3.6, -3.6, 7.2, 7.2), 90, -180 * side); // round the far end
        hook.lineTo(side * 1.6, 3.6);
        o.stroke(turn.map(hook));
    };
    half(-1);
    half(1);
    o.stroke(turn.map(GlyphGrid::polyline({{-3.6, 0}, {3.6, 0}})));
}

void arrowUpCircleFill(GlyphOutline &o)
{
    // Half a stroke is added so the disc is as large as the outer edge of the stroked circles of
    // radius 9: 9.875 at a stroke of 1.75.
    o.fill(circle(centre, 9 + o.strokeWidth() / 2));
    QPainterPath arrow = GlyphGrid::polyline({{12, 16.6}, {12, 7.6}});
    arrow.addPath(GlyphGrid::polyline({{7.9, 11.7}, {12, 7.6}, {16.1, 11.7}}));
    o.cutStroke(arrow, o.strokeWidth());
}

// The open tray the share arrows leave and enter.
QPainterPath tray()
{
    // The gap from x 9 to 15 in the top edge leaves room for the arrow. The top edges are only 4
    // long, so there the rounding takes 2 instead of 2.5: the first corner runs from (7, 8.5) to
    // (5, 11).
    return rounded({{9, 8.5}, {5, 8.5}, {5, 21}, {19, 21}, {19, 8.5}, {15, 8.5}}, 2.5, false);
}

void squareAndArrowUp(GlyphOutline &o)
{
    o.stroke(tray());
    o.line({{12, 14.5}, {12, 2.5}});
    o.line({{8.6, 5.9}, {12, 2.5}, {15.4, 5.9}});
}

void squareAndArrowDown(GlyphOutline &o)
{
    o.stroke(tray());
    o.line({{12, 2.5}, {12, 15}});
    o.line({{8.6, 11.6}, {12, 15}, {15.4, 11.6}});
}

void personCropCircleBadgePlus(GlyphOutline &o)
{
    const QPointF face(10.8, 10.8);
    o.stroke(circle(face, 8));
    o.stroke(circle({10.8, 8.5}, 2.8));
    // The shoulders end on the circle, 40 degrees below its horizontal.
    QPainterPath shoulders({5.66, 16.93});
    shoulders.cubicTo({6.9, 14.3}, {8.7, 13.2}, {10.8, 13.2});
    shoulders.cubicTo({12.9, 13.2}, {14.7, 14.3}, {15.94, 16.93});
    o.stroke(shoulders);
    const QPointF badge(18, 18);
    // Clears a disc around the badge so the plus stands apart from the face. The plus reaches only
    // 3.2 from the badge's centre, well inside the cut, so it has to be added afterwards.
    o.cut(circle(badge, 5));
    o.line({badge - QPointF(0, 3.2), badge + QPointF(0, 3.2)});
    o.line({badge - QPointF(3.2, 0), badge + QPointF(3.2, 0)});
}

void build(GlyphOutline &o, Symbol symbol)
{
    // There is no default case, so compilers that check enum switches can report a symbol without
    // a builder. A value that matches no case adds nothing to the outline.
    switch (symbol) {
    case Symbol::gearshape:
        return gearshape(o);
    case Symbol::chevronDown:
        return o.line({{5, 8.5}, {12, 15.5}, {19, 8.5}});
    case Symbol::chevronRight:
        return o.line({{8.5, 5}, {15.5, 12}, {8.5, 19}});
    case Symbol::checkmark:
        return o.line({{4.5, 12.8}, {9.6, 18}, {19.5, 6}});
    case Symbol::clock:
        return clock(o);
    case Symbol::eye:
        return eye(o);
    case Symbol::terminal:
        return terminal(o);
    case Symbol::asterisk:
        return asterisk(o);
    case Symbol::keyFill:
        return keyFill(o);
    case Symbol::lockShield:
        return lockShield(o);
    case Symbol::docText:
        return docText(o);
    case Symbol::exclamationmarkCircle:
        return exclamationmarkCircle(o);
    case Symbol::exclamationmarkTriangle:
        return exclamationmarkTriangle(o);
    case Symbol::infoCircle:
        return infoCircle(o);
    case Symbol::link:
        return link(o);
    case Symbol::arrowUpCircleFill:
        return arrowUpCircleFill(o);
    case Symbol::squareAndArrowUp:
        return squareAndArrowUp(o);
    case Symbol::squareAndArrowDown:
        return squareAndArrowDown(o);
    case Symbol::personCropCircleBadgePlus:
        return personCropCircleBadgePlus(o);
    }
}

// Regular strokes are 1.75 grid units; each step of 100 in font weight adds a quarter.
qreal strokeFor(int weight)
{
    // Weight 400 gives 1.75 and 700 gives 2.5. The limits 1.0 and 3.0 are met exactly at weights
    // 100 and 900, so only weights beyond those are clamped.
    return std::clamp(1.75 + (weight - QFont::Normal) / 400.0, 1.0, 3.0);
}

// Shapes are built once per symbol and weight: path arithmetic is too slow to repeat
// on every paint. One cache per thread, so painting into an image elsewhere is safe.
const QPainterPath &shapeOf(Symbol symbol, int weight)
{
    thread_local QHash<int, QPainterPath> shapes;
    // Keys stay distinct for weights from 1 to 1000, Qt's range: `checkmark` is symbol 3, so at
    // weight 700 its key is 3700.
    const int key = static_cast<int>(symbol) * 1000 + weight;
    auto found = shapes.find(key);
    if (found == shapes.end()) {
        GlyphOutline outline(strokeFor(weight));
        build(outline, symbol);
        found = shapes.insert(key, outline.shape());
    }
    // The reference points into the hash, where a later insertion may move entries, so it must be
    // used before the next call.
    return *found;
}

} // namespace

qreal side(qreal pointSize)
{
    // A circled symbol spans 18 of the grid's 24 units.
    return pointSize * GlyphGrid::side / 18;
}

void paint(QPainter &painter, Symbol symbol, const QRectF &box, const QColor &color, QFont::Weight weight)
{
    const qreal length = std::min(box.width(), box.height());
    QRectF square(0, 0, length, length);
    square.moveCenter(box.center());
    painter.save();
    GlyphGrid::map(painter, square);
    // The stored shape is `precision` times larger than grid units; this brings it back to the
    // grid's scale.
    painter.scale(1 / GlyphOutline::precision, 1 / GlyphOutline::precision);
    painter.fillPath(shapeOf(symbol, weight), color);
    painter.restore();
}

} // namespace nuvora::SymbolIcon
