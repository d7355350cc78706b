/*
 * Paints a rounded plate and keeps its two helpers, the shadow and the edge line, in step with it.
 * A new radius goes to both, and a change event from ControlContext runs restyle(), which sets the
 * shadow for the current scheme and asks for a repaint. The plate's own colour is looked up at
 * each paint.
 */
#include "kit/NuvoraSurfaceLayer.h"

#include "kit/ControlContext.h"
#include "kit/DropShadow.h"
#include "kit/HairlineEdge.h"
#include "kit/NuvoraTheme.h"
#include "kit/Squircle.h"

#include <QPainter>

namespace nuvora {

namespace {

// The surface's shadow: its blur and how far it falls.
constexpr qreal shadowBlur = 10;
constexpr qreal shadowDrop = 3;

} // namespace

NuvoraSurfaceLayer::NuvoraSurfaceLayer(qreal radius, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_shadow(new DropShadow(this, radius)),
      m_edge(new HairlineEdge(this, radius, [this] {
          // A function rather than a fixed colour, so the scheme is read each time it is called.
          return ControlContext::colorScheme(this) == ColorScheme::dark ? QColor::fromRgbF(1, 1, 1, 0.045f)
                                                                   : QColor::fromRgbF(0, 0, 0, 0.025f);
      }))
{
    restyle();
}

void NuvoraSurfaceLayer::setRadius(qreal radius)
{
    m_radius = radius;
    m_shadow->setRadius(radius);
    update();
    m_edge->setRadius(radius);
}

QMarginsF NuvoraSurfaceLayer::shadowExtent() const { return m_shadow->extent(); }

void NuvoraSurfaceLayer::restyle()
{
    const bool dark = ControlContext::colorScheme(this) == ColorScheme::dark;
    // The shadow is given a finished colour, so it has to be set again after each scheme change.
    m_shadow->setShadows({{QColor::fromRgbF(0, 0, 0, dark ? 0.12f : 0.026f), shadowBlur, {0, shadowDrop}}});
    update();
    m_edge->update();
}

void NuvoraSurfaceLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NuvoraTheme::surface(ControlContext::colorScheme(this)));
    painter.drawPath(Squircle::path(rect(), m_radius));
}

bool NuvoraSurfaceLayer::event(QEvent *event)
{
    if (event->type() == ControlContext::changeEvent())
        restyle();
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_NuvoraSurfaceLayer.cpp"
