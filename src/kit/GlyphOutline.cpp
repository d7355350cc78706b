/*
 * Grows and trims one path: each operation scales its grid-unit input by `precision` first, then
 * unites it with the stored shape or subtracts it. Calls take effect in order, so a cut removes
 * only what was added before it and a later stroke can cover the gap again.
 */
#include "kit/GlyphOutline.h"

#include "kit/GlyphGrid.h"

#include <QPainterPathStroker>
#include <QTransform>

namespace nuvora {
namespace {

QPainterPath scaled(const QPainterPath &path)
{
    return QTransform::fromScale(GlyphOutline::precision, GlyphOutline::precision).map(path);
}

} // namespace

QPainterPath GlyphOutline::strokeOutline(const QPainterPath &path, qreal width) const
{
    QPainterPathStroker stroker;
    // A width of zero or less takes the default. With a default of 1.5 the pen is 1.5 * 64 = 96
    // wide, matching the path scaled by the same factor.
    stroker.setWidth((width > 0 ? width : m_stroke) * precision);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(scaled(path));
}

void GlyphOutline::stroke(const QPainterPath &path, qreal width)
{
    m_shape = m_shape.united(strokeOutline(path, width));
}

void GlyphOutline::line(std::initializer_list<QPointF> points, qreal width)
{
    stroke(GlyphGrid::polyline(points), width);
}

void GlyphOutline::fill(const QPainterPath &path)
{
    m_shape = m_shape.united(scaled(path));
}

void GlyphOutline::cut(const QPainterPath &path)
{
    m_shape = m_shape.subtracted(scaled(path));
}

void GlyphOutline::cutStroke(const QPainterPath &path, qreal width)
{
    m_shape = m_shape.subtracted(strokeOutline(path, width));
}

} // namespace nuvora
