/*
 * Measures and draws with one enlarged font, dividing measurements and shrinking the painter by
 * the same factor, so that measured and drawn sizes agree.
 */
#include "kit/FractionalFont.h"

#include "kit/AppFont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace nuvora {

namespace {

constexpr qreal scale = 4;

} // namespace

// The size is rounded to a quarter pixel so that the enlarged font's is whole: 11.3 becomes 11.25,
// laid out at 45. `m_pixelSize` must stay declared before `m_large`, whose initializer reads it.
FractionalFont::FractionalFont(qreal pixelSize, int weight)
    : m_pixelSize(std::round(pixelSize * scale) / scale), m_large(AppFont::font(m_pixelSize * scale, weight))
{
}

qreal FractionalFont::horizontalAdvance(const QString &text) const
{
    return QFontMetricsF(m_large).horizontalAdvance(text) / scale;
}

qreal FractionalFont::ascent() const { return QFontMetricsF(m_large).ascent() / scale; }

qreal FractionalFont::descent() const { return QFontMetricsF(m_large).descent() / scale; }

qreal FractionalFont::height() const { return QFontMetricsF(m_large).height() / scale; }

QString FractionalFont::elidedText(const QString &text, Qt::TextElideMode mode, qreal width) const
{
    // The limit is scaled up to the enlarged font's units; the returned string needs no scaling
    // back.
    return QFontMetricsF(m_large).elidedText(text, mode, width * scale);
}

void FractionalFont::drawText(QPainter &painter, const QRectF &rect, int flags, const QString &text) const
{
    painter.save();
    // Moving before scaling keeps the offset in the caller's units; after it, the offset would
    // shrink to a quarter.
    painter.translate(rect.topLeft());
    painter.scale(1 / scale, 1 / scale);
    painter.setFont(m_large);
    painter.drawText(QRectF(0, 0, rect.width() * scale, rect.height() * scale), flags, text);
    painter.restore();
}

void FractionalFont::drawText(QPainter &painter, const QPointF &origin, const QString &text) const
{
    painter.save();
    painter.translate(origin);
    painter.scale(1 / scale, 1 / scale);
    painter.setFont(m_large);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}

} // namespace nuvora
