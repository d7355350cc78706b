/*
 * Builds each glyph as two open paths and strokes them in the grid's coordinates, which paint()
 * maps onto the target. Choosing the paths is separate from painting, so a new glyph needs only
 * its own function and a case in pathsOf().
 */
#include "kit/PanelActionIcon.h"

#include "kit/GlyphGrid.h"

#include <QPainter>
#include <QPainterPath>

namespace nuvora::PanelActionIcon {
namespace {

using GlyphGrid::polyline;

constexpr qreal strokeWidth = 1.8;
constexpr qreal secondaryTone = 0.5;

struct Paths {
    QPainterPath secondary;
    QPainterPath primary;
};

Paths refresh()
{
    QPainterPath arc({19.2, 8});
    arc.cubicTo({17.7, 5.4}, {14.8, 4}, {11.8, 4});
    arc.cubicTo({7.4, 4}, {4, 7.6}, {4, 12});
    arc.cubicTo({4, 16.4}, {7.6, 20}, {12, 20});
    arc.cubicTo({15.8, 20}, {18.9, 17.5}, {19.7, 14});
    // The arrow head's corner is the arc's starting point, (19.2, 8), so the two strokes join
    // there.
    return {arc, polyline({{19.2, 3.5}, {19.2, 8}, {14.7, 8}})};
}

Paths add()
{
    return {polyline({{5, 12}, {19, 12}}), polyline({{12, 5}, {12, 19}})};
}

Paths power()
{
    // 276 degrees clockwise on screen from -48 to 228 (angles from +x toward +y),
    // leaving an 84-degree gap centred on the top for the stem. Qt counts angles
    // the other way round.
    const QRectF circle(4.5, 4.5, 15, 15);
    QPainterPath ring;
    // Screen angle -48 is 48 in Qt's sense, and the negative sweep runs clockwise to 48 - 276 =
    // -228. Without the move first, arcTo() would draw a line from the origin.
    ring.arcMoveTo(circle, 48);
    ring.arcTo(circle, 48, -276);
    return {ring, polyline({{12, 3}, {12, 11}})};
}

Paths pathsOf(PanelActionKind kind)
{
    switch (kind) {
    case PanelActionKind::refresh:
        return refresh();
    case PanelActionKind::add:
        return add();
    case PanelActionKind::power:
        return power();
    }
    return {};
}

} // namespace

void paint(QPainter &painter, PanelActionKind kind, const QRectF &target, const QColor &color,
           qreal rotation)
{
    const Paths paths = pathsOf(kind);
    painter.save();
    GlyphGrid::map(painter, target);
    GlyphGrid::rotate(painter, rotation);
    // The faded stroke goes first, so the full one covers it where they cross, as at (12, 12) in
    // the plus.
    painter.strokePath(paths.secondary, GlyphGrid::roundPen(GlyphGrid::faded(color, secondaryTone), strokeWidth));
    painter.strokePath(paths.primary, GlyphGrid::roundPen(color, strokeWidth));
    painter.restore();
}

} // namespace nuvora::PanelActionIcon
