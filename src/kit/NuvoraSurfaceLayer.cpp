#include "kit/NuvoraSurfaceLayer.h"

#include "kit/DropShadow.h"
#include "kit/KitContext.h"
#include "kit/NuvoraTheme.h"
#include "kit/Squircle.h"

#include <QChildEvent>
#include <QPainter>

namespace nuvora {

namespace {

constexpr qreal edgeWidth = 0.5;

} // namespace

// The hairline over the content, kept above every child and out of the way of the
// pointer.
class NuvoraSurfaceLayer::Edge final : public QWidget {
public:
    explicit Edge(NuvoraSurfaceLayer *surface) : QWidget(surface), m_surface(surface)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = KitContext::colorScheme(m_surface) == ColorScheme::dark;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(dark ? QColor::fromRgbF(1, 1, 1, 0.045f) : QColor::fromRgbF(0, 0, 0, 0.025f), edgeWidth,
                            Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Squircle::path(Squircle::strokeInside(rect(), edgeWidth), m_surface->radius()));
    }

private:
    NuvoraSurfaceLayer *m_surface;
};

NuvoraSurfaceLayer::NuvoraSurfaceLayer(qreal radius, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_shadow(new DropShadow(this, radius))
{
    m_edge = new Edge(this);
    restyle();
}

void NuvoraSurfaceLayer::setRadius(qreal radius)
{
    m_radius = radius;
    m_shadow->setRadius(radius);
    update();
    m_edge->update();
}

QMarginsF NuvoraSurfaceLayer::shadowExtent() const { return m_shadow->extent(); }

void NuvoraSurfaceLayer::restyle()
{
    const bool dark = KitContext::colorScheme(this) == ColorScheme::dark;
    m_shadow->setShadows({{QColor::fromRgbF(0, 0, 0, dark ? 0.12f : 0.026f), 10, {0, 3}}});
    update();
    m_edge->update();
}

void NuvoraSurfaceLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NuvoraTheme::surface(KitContext::colorScheme(this)));
    painter.drawPath(Squircle::path(rect(), m_radius));
}

void NuvoraSurfaceLayer::resizeEvent(QResizeEvent *event)
{
    m_edge->setGeometry(rect());
    QWidget::resizeEvent(event);
}

bool NuvoraSurfaceLayer::event(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == KitContext::changeEvent())
        restyle();
    else if (type == QEvent::ChildAdded && m_edge && static_cast<QChildEvent *>(event)->child() != m_edge
             && static_cast<QChildEvent *>(event)->child()->isWidgetType())
        m_edge->raise();
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_NuvoraSurfaceLayer.cpp"
