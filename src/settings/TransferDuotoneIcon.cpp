/*
 * Builds each glyph from a few paths around the centre line x = 12 and draws them through one
 * GlyphGrid::Duotone set up for the target and colour. The path helpers hold only geometry;
 * paint() picks the paths, the pen width and the drawing order.
 */
#include "settings/TransferDuotoneIcon.h"

#include "kit/GlyphGrid.h"
#include "kit/Squircle.h"

#include <QPainter>
#include <QPainterPath>

namespace nuvora::TransferDuotoneIcon {
namespace {

using GlyphGrid::polyline;

constexpr qreal strokeWidth = 1.9;
constexpr qreal checkWidth = 2.0;
constexpr qreal lightTone = 0.36;
constexpr qreal shieldTint = 0.045;

// The open tray that export and merge share.
QPainterPath tray()
{
    QPainterPath path({4, 12});
    path.lineTo(4, 17);
    path.quadTo({4, 20}, {7, 20});
    path.lineTo(17, 20);
    path.quadTo({20, 20}, {20, 17});
    path.lineTo(20, 12);
    return path;
}

// Shaft and head in one path, so a translucent colour does not double where they meet.
QPainterPath arrow(QPointF tail, QPointF tip, qreal wingY)
{
    // y grows downwards. For export the tip (12, 3.5) lies above the wings at 7.5, so the head
    // points up; for merge the tip (12, 15) lies below the wings at 11, so it points down.
    QPainterPath path = polyline({tail, tip});
    path.addPath(polyline({{8, wingY}, tip, {16, wingY}}));
    return path;
}

QPainterPath shield()
{
    QPainterPath path({12, 3});
    path.setFillRule(Qt::WindingFill);
    path.lineTo(20, 6);
    path.lineTo(20, 11);
    path.quadTo({20, 17.5}, {12, 21});
    path.quadTo({4, 17.5}, {4, 11});
    path.lineTo(4, 6);
    // Without this the stroked outline would lack its upper left edge, from (4, 6) to (12, 3).
    path.closeSubpath();
    return path;
}

QPainterPath shackle()
{
    QPainterPath path({7.5, 10});
    path.lineTo(7.5, 7.5);
    // The curve peaks at y = (7.5 + 3 * 1.5 + 3 * 1.5 + 7.5) / 8 = 3, and both legs end at 10, the
    // top edge of the lock's body.
    path.cubicTo({7.5, 1.5}, {16.5, 1.5}, {16.5, 7.5});
    path.lineTo(16.5, 10);
    return path;
}

} // namespace

void paint(QPainter &painter, TransferIconKind kind, const QRectF &target, const QColor &base)
{
    // The check is one tone only, drawn a little bolder.
    const bool check = kind == TransferIconKind::check;
    GlyphGrid::Duotone glyph(painter, target, base, check ? checkWidth : strokeWidth, lightTone);
    switch (kind) {
    case TransferIconKind::export_:
        return glyph.stroke(tray(), arrow({12, 15}, {12, 3.5}, 7.5));
    case TransferIconKind::merge:
        return glyph.stroke(tray(), arrow({12, 3.5}, {12, 15}, 11));
    case TransferIconKind::shield:
        // The tint comes first, so that the lines are drawn over it.
        glyph.tint(shield(), shieldTint);
        return glyph.stroke(shield(), polyline({{8, 12}, {10.7, 14.7}, {16, 9.5}}));
    case TransferIconKind::lock:
        return glyph.stroke(shackle(), Squircle::path(QRectF(5.5, 10, 13, 11), 3));
    case TransferIconKind::check:
        return glyph.stroke(polyline({{5, 12}, {10, 17}, {19, 7}}));
    }
}

} // namespace nuvora::TransferDuotoneIcon
