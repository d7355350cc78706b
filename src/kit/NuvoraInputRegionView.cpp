#include "kit/NuvoraInputRegionView.h"

#include <QEvent>
#include <QList>

namespace nuvora {

NuvoraInputRegionView::NuvoraInputRegionView(QWidget *host) : QWidget(host)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
    lower();
    host->installEventFilter(this);
}

bool NuvoraInputRegionView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

bool NuvoraInputRegionView::contains(const QWidget *window, const QPointF &position)
{
    if (!window)
        return false;
    // The window's own tree holds its regions; a region inside a child window (a
    // sheet) belongs to that window, not to this one.
    const QList<NuvoraInputRegionView *> views = window->findChildren<NuvoraInputRegionView *>();
    for (const NuvoraInputRegionView *view : views) {
        if (view->window() != window || !view->isVisibleTo(window))
            continue;
        const QPointF at = view->mapFrom(window, position);
        if (at.x() >= 0 && at.y() >= 0 && at.x() < view->width() && at.y() < view->height())
            return true;
    }
    return false;
}

} // namespace nuvora

#include "moc_NuvoraInputRegionView.cpp"
