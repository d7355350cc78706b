#include "kit/DropShadowHost.h"

#include "kit/DropShadow.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace nuvora {

DropShadowHost *DropShadowHost::of(QWidget *parent)
{
    if (auto *host = parent->findChild<DropShadowHost *>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    return new DropShadowHost(parent);
}

DropShadowHost::DropShadowHost(QWidget *parent) : QObject(parent), m_parent(parent)
{
    parent->installEventFilter(this);
}

void DropShadowHost::add(DropShadow *shadow)
{
    if (!m_shadows.contains(shadow))
        m_shadows.append(shadow);
}

void DropShadowHost::remove(DropShadow *shadow) { m_shadows.removeAll(shadow); }

bool DropShadowHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_parent || event->type() != QEvent::Paint)
        return false;
    m_shadows.removeAll(nullptr);
    // The parent paints first (QObject::event is public and skips the filters),
    // then the shadows go over its background, and Qt paints the children after.
    static_cast<QObject *>(m_parent)->event(event);
    if (m_shadows.isEmpty())
        return true;
    QPainter painter(m_parent);
    painter.setClipRegion(static_cast<QPaintEvent *>(event)->region());
    // Stacking order: a later sibling's shadow falls over an earlier sibling's.
    const QObjectList &children = m_parent->children();
    QList<DropShadow *> ordered;
    for (const QPointer<DropShadow> &shadow : std::as_const(m_shadows))
        ordered.append(shadow.data());
    std::sort(ordered.begin(), ordered.end(), [&children](const DropShadow *a, const DropShadow *b) {
        return children.indexOf(a->parent()) < children.indexOf(b->parent());
    });
    for (const DropShadow *shadow : std::as_const(ordered))
        shadow->paint(painter);
    return true;
}

} // namespace nuvora

#include "moc_DropShadowHost.cpp"
