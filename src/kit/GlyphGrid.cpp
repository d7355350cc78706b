/*
 * Maps a painter onto the glyph grid and supplies the pens, paths and tones drawn there. Duotone
 * ties these together: its constructor saves and maps the painter, its methods draw in grid units,
 * and its destructor restores the painter, which must therefore outlive it.
 */
#include "kit/GlyphGrid.h"

#include <QPainter>

namespace nuvora::GlyphGrid {

void map(QPainter &painter, const QRectF &target)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The move comes before the scaling so that it is not scaled too. For a 48 x 48 target at (10,
    // 20), grid point (12, 12) lands on (34, 44).
    painter.translate(target.topLeft());
    painter.scale(target.width() / side, target.height() / side);
}

void rotate(QPainter &painter, qreal degrees)
{
    // Points pass through these calls in reverse: the centre (12, 12) goes to the origin, is
    // turned there and comes back, so it stays fixed.
    painter.translate(side / 2, side / 2);
    painter.rotate(degrees);
    painter.translate(-side / 2, -side / 2);
}

QPen roundPen(const QColor &color, qreal width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    return pen;
}

QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    for (const QPointF &point : points) {
        if (path.elementCount() == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    return path;
}

QColor faded(QColor color, qreal factor)
{
    // Multiplies instead of replacing: an alpha of 0.5 with a factor of 0.4 gives 0.2.
    color.setAlphaF(static_cast<float>(color.alphaF() * factor));
    return color;
}

Duotone::Duotone(QPainter &painter, const QRectF &target, const QColor &base, qreal strokeWidth, qreal lightTone)
    : m_painter(painter), m_base(base), m_basePen(roundPen(base, strokeWidth)),
      m_lightPen(roundPen(faded(base, lightTone), strokeWidth))
{
    m_painter.save();
    map(m_painter, target);
}

Duotone::~Duotone() { m_painter.restore(); }

void Duotone::tint(const QPainterPath &area, qreal tone) { m_painter.fillPath(area, faded(m_base, tone)); }

void Duotone::stroke(const QPainterPath &back, const QPainterPath &front)
{
    // The light strokes go first so that the front marks cover them where they cross.
    m_painter.strokePath(back, m_lightPen);
    stroke(front);
}

void Duotone::stroke(const QPainterPath &front) { m_painter.strokePath(front, m_basePen); }

} // namespace nuvora::GlyphGrid
