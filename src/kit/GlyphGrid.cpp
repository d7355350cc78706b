#include "kit/GlyphGrid.h"

#include <QPainter>

namespace nuvora::GlyphGrid {

void map(QPainter &painter, const QRectF &target)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    painter.scale(target.width() / side, target.height() / side);
}

void rotate(QPainter &painter, qreal degrees)
{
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
    color.setAlphaF(static_cast<float>(color.alphaF() * factor));
    return color;
}

} // namespace nuvora::GlyphGrid
