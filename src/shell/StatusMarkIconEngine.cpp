/*
 * Draws the application's mark afresh for each size and scale an icon is asked for. paint() and
 * pixmap() both go through scaledPixmap(), which turns the logical size into device pixels, has
 * markFor() draw on a transparent canvas and tags the result with the scale. The colour and the
 * optional edge are fixed at construction, so another colour needs another engine.
 */
#include "shell/StatusMarkIconEngine.h"

#include "shell/NuvoraStatusMark.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace nuvora {

namespace {

// The mark fills the shorter side of `size` device pixels, centred.
QImage markFor(const QSize &size, const QColor &color, const std::optional<QColor> &edge)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const int side = std::min(size.width(), size.height());
    if (side <= 0)
        return canvas;
    QImage mark = NuvoraStatusMark::image(color, qreal(side) / NuvoraStatusMark::side, edge);
    mark.setDevicePixelRatio(1.0); // placed pixel for pixel
    QPainter painter(&canvas);
    // A 32 by 22 canvas gives a side of 22 and places the mark at x = 5, y = 0.
    painter.drawImage(QPoint((size.width() - side) / 2, (size.height() - side) / 2), mark);
    return canvas;
}

} // namespace

StatusMarkIconEngine::StatusMarkIconEngine(const QColor &color, const std::optional<QColor> &edge)
    : m_color(color)
    , m_edge(edge)
{
}

void StatusMarkIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QPixmap pixels = scaledPixmap(rect.size(), mode, state, ratio);
    painter->drawPixmap(rect, pixels);
}

QPixmap StatusMarkIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap StatusMarkIconEngine::scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal scale)
{
    // At scale 2 a 22 by 22 request is drawn as 44 by 44 pixels, which still measure 22 by 22 when
    // laid out.
    QImage image = markFor(size * scale, m_color, m_edge);
    image.setDevicePixelRatio(scale);
    return QPixmap::fromImage(image);
}

QIconEngine *StatusMarkIconEngine::clone() const
{
    return new StatusMarkIconEngine(m_color, m_edge);
}

QString StatusMarkIconEngine::key() const
{
    return u"NuvoraStatusMark"_s;
}

} // namespace nuvora
