/*
 * Keeps a widget's shadows registered with the helper on its parent and has the parent repaint
 * them. attach() moves the registration, at construction and on a change of parent;
 * repaintParent() follows each change of look, geometry or visibility. paint() reads the owner's
 * geometry when called, so it needs no update beforehand.
 */
#include "kit/DropShadow.h"

#include "kit/DropShadowHost.h"
#include "kit/ShadowCache.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace nuvora {

DropShadow::DropShadow(QWidget *owner, qreal radius) : QObject(owner), m_owner(owner), m_radius(radius)
{
    owner->installEventFilter(this);
    attach();
}

DropShadow::~DropShadow()
{
    // Null if the host was destroyed first, as m_host is a QPointer.
    if (m_host)
        m_host->remove(this);
}

void DropShadow::setRadius(qreal radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    repaintParent();
}

void DropShadow::setShadows(const QList<ShadowStyle> &shadows)
{
    if (shadows == m_shadows)
        return;
    m_shadows = shadows;
    repaintParent();
}

QMarginsF DropShadow::extent() const
{
    QMarginsF reach;
    for (const ShadowStyle &shadow : m_shadows) {
        const QMarginsF one = shadow.extent();
        // Each side takes its largest reach: shadows reaching 10 and 20 below need 20, not 30.
        reach = QMarginsF(std::max(reach.left(), one.left()), std::max(reach.top(), one.top()),
                          std::max(reach.right(), one.right()), std::max(reach.bottom(), one.bottom()));
    }
    return reach;
}

QRect DropShadow::area() const
{
    // Empty when nothing shows, so repaintParent() then refreshes just the area covered before.
    if (m_owner->isHidden() || m_shadows.isEmpty())
        return {};
    // One more pixel for antialiased edges.
    return QRectF(m_owner->geometry()).marginsAdded(extent()).toAlignedRect().adjusted(-1, -1, 1, 1);
}

void DropShadow::paint(QPainter &painter) const
{
    if (m_owner->isHidden())
        return;
    for (const ShadowStyle &shadow : m_shadows)
        ShadowCache::paint(painter, QRectF(m_owner->geometry()), m_radius, shadow);
}

void DropShadow::attach()
{
    QWidget *parent = m_owner->parentWidget();
    DropShadowHost *host = parent ? DropShadowHost::of(parent) : nullptr;
    // Already registered there, or still without a parent.
    if (host == m_host)
        return;
    if (m_host)
        m_host->remove(this);
    m_host = host;
    if (m_host)
        m_host->add(this);
}

void DropShadow::repaintParent()
{
    QWidget *parent = m_owner->parentWidget();
    const QRect now = area();
    if (parent) {
        // The old area clears the shadow left behind, the new one draws it where the widget is
        // now.
        parent->update(m_painted);
        parent->update(now);
    }
    m_painted = now;
}

bool DropShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_owner)
        return false;
    switch (event->type()) {
    case QEvent::ParentChange:
        // The remembered area is in the former parent's coordinates and would mark the wrong place
        // in the new one.
        m_painted = {};
        attach();
        repaintParent();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        repaintParent();
        break;
    default:
        break;
    }
    // The filter only watches; the owner still gets its events.
    return false;
}

} // namespace nuvora

#include "moc_DropShadow.cpp"
