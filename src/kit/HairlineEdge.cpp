/*
 * Draws a thin outline from a child widget laid over its owner. The child filters the owner's
 * events to copy its size and to climb back on top when another widget is added.
 */
#include "kit/HairlineEdge.h"

#include "kit/Squircle.h"

#include <QChildEvent>
#include <QPainter>

namespace nuvora {

HairlineEdge::HairlineEdge(QWidget *owner, qreal radius, Color color)
    : QWidget(owner), m_radius(radius), m_color(std::move(color))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(owner->rect());
    owner->installEventFilter(this);
}

void HairlineEdge::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void HairlineEdge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_color(), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Squircle::path(Squircle::strokeInside(rect(), width), m_radius));
}

bool HairlineEdge::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize) {
            // The owner already has its new size when the resize event arrives.
            setGeometry(parentWidget()->rect());
        } else if (event->type() == QEvent::ChildAdded) {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            // The child may still be under construction here, so only its QObject side is asked.
            // Layouts and other non-widgets have no place in the stacking order.
            if (child != this && child->isWidgetType())
                raise();
        }
    }
    return false;
}

} // namespace nuvora

#include "moc_HairlineEdge.cpp"
