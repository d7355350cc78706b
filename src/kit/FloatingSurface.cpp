/*
 * Turns a window into a floating plate in one of two ways, chosen once in the constructor. On the
 * translucent path the window gains margins, and paint() layers shadows, fill and hairline. On the
 * other the margins stay zero, and cut() masks the window to the outline, again after each resize.
 * Both paths paint from plate(), and the event filter repaints the window when its control context
 * changes.
 */
#include "kit/FloatingSurface.h"

#include "kit/ControlContext.h"
#include "kit/HairlineEdge.h"
#include "kit/NuvoraTheme.h"
#include "kit/ShadowCache.h"
#include "kit/Squircle.h"

#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace nuvora {

namespace {

ShadowStyle black(float opacity, qreal blur, qreal y) { return {QColor::fromRgbF(0, 0, 0, opacity), blur, {0, y}}; }

// Room for the shadows of both schemes, so a change of scheme never resizes.
QMargins shadowRoom()
{
    // Grows side by side to the largest reach of any shadow; starting from zero, no side can end
    // up negative.
    QMarginsF room;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const ShadowStyle &shadow : FloatingSurface::shadows(scheme)) {
            const QMarginsF reach = shadow.extent();
            room = QMarginsF(std::max(room.left(), reach.left()), std::max(room.top(), reach.top()),
                             std::max(room.right(), reach.right()), std::max(room.bottom(), reach.bottom()));
        }
    }
    // Rounded up because the margins are whole pixels and a smaller value would clip the shadow's
    // rim: a reach of 23.2 gives 24.
    return {int(std::ceil(room.left())), int(std::ceil(room.top())), int(std::ceil(room.right())),
            int(std::ceil(room.bottom()))};
}

} // namespace

FloatingSurface::FloatingSurface(QWidget *window, qreal radius)
    : QObject(window), m_window(window), m_radius(radius), m_translucent(ControlContext::windowsComposited(window))
{
    if (m_translucent) {
        m_window->setAttribute(Qt::WA_TranslucentBackground);
        m_margins = shadowRoom();
    }
    m_window->installEventFilter(this);
    // Cuts the mask for the size the window has now; later sizes come in through the event filter.
    // On the translucent path this returns at once.
    cut();
}

QRect FloatingSurface::plate() const { return m_window->rect().marginsRemoved(m_margins); }

QList<ShadowStyle> FloatingSurface::shadows(ColorScheme scheme)
{
    // A wide, soft shadow that lifts the plate off whatever lies under it (often a
    // surface of its own colour), and a tight one that draws its outline.
    if (scheme == ColorScheme::dark)
        return {black(0.42f, 18, 6), black(0.30f, 2, 1)};
    return {black(0.12f, 18, 6), black(0.06f, 2, 1)};
}

QColor FloatingSurface::hairline(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor::fromRgbF(1, 1, 1, 0.09f) : QColor::fromRgbF(0, 0, 0, 0.06f);
}

QColor FloatingSurface::cutEdge(ColorScheme scheme) { return NuvoraTheme::ink(scheme, 0.16); }

void FloatingSurface::paint(QPainter &painter) const
{
    const ColorScheme scheme = ControlContext::colorScheme(m_window);
    const QRectF plate = this->plate();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (m_translucent) {
        for (const ShadowStyle &shadow : shadows(scheme))
            ShadowCache::paint(painter, plate, m_radius, shadow);
        painter.setBrush(NuvoraTheme::surface(scheme));
        painter.drawPath(Squircle::path(plate, m_radius));
        painter.setPen(QPen(hairline(scheme), HairlineEdge::width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Squircle::path(Squircle::strokeInside(plate, HairlineEdge::width), m_radius));
    } else {
        // The edge colour everywhere the cut lets through, the plate inside it.
        painter.fillRect(plate, NuvoraTheme::surface(scheme));
        QPainterPath edge;
        edge.addRect(plate);
        // The inner outline is inset by the edge's width and its radius shrinks by as much, which
        // keeps the corners concentric: a radius of 28 becomes 27. The maximum stops a radius
        // below 1 from turning negative.
        edge.addPath(Squircle::path(plate.adjusted(cutEdgeWidth, cutEdgeWidth, -cutEdgeWidth, -cutEdgeWidth),
                                    std::max<qreal>(0, m_radius - cutEdgeWidth)));
        // A point inside both outlines counts as outside, so only the band between them takes the
        // edge colour and the plate's middle keeps its fill.
        edge.setFillRule(Qt::OddEvenFill);
        painter.setBrush(cutEdge(scheme));
        painter.drawPath(edge);
    }
    painter.restore();
}

void FloatingSurface::cut()
{
    if (m_translucent)
        return;
    // The pixels whose centres lie inside the outline, as the painter fills it
    // without antialiasing.
    QBitmap shape(m_window->size());
    // A new bitmap's contents are undefined, so it is cleared first; the window keeps only the
    // pixels then drawn in color1.
    shape.fill(Qt::color0);
    QPainter painter(&shape);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawPath(Squircle::path(m_window->rect(), m_radius));
    // The painter must let go of the bitmap before it is handed over as the mask.
    painter.end();
    m_window->setMask(shape);
}

bool FloatingSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize)
            cut();
        else if (event->type() == ControlContext::changeEvent())
            m_window->update();
    }
    // The filter only observes: the window still receives each event, resizes included.
    return false;
}

} // namespace nuvora

#include "moc_FloatingSurface.cpp"
