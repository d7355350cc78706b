#include "kit/NuvoraInputRegionView.h"

#include <QEvent>
#include <QList>
#include <QPointer>

namespace nuvora {

namespace {

// Every live region of every window, in the order they were made; few at any time.
// Main thread only, like the widgets.
class NuvoraInputRegionRegistry {
public:
    static QList<QPointer<NuvoraInputRegionView>> &views()
    {
        static QList<QPointer<NuvoraInputRegionView>> table;
        return table;
    }

    static void add(NuvoraInputRegionView *view)
    {
        views().removeAll(nullptr);
        views().append(view);
    }

    static void remove(NuvoraInputRegionView *view)
    {
        views().removeIf([view](const QPointer<NuvoraInputRegionView> &entry) { return !entry || entry == view; });
    }
};

} // namespace

NuvoraInputRegionView::NuvoraInputRegionView(QWidget *host) : QWidget(host)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
    lower();
    host->installEventFilter(this);
    NuvoraInputRegionRegistry::add(this);
}

NuvoraInputRegionView::~NuvoraInputRegionView() { NuvoraInputRegionRegistry::remove(this); }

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
    for (const QPointer<NuvoraInputRegionView> &entry : std::as_const(NuvoraInputRegionRegistry::views())) {
        const NuvoraInputRegionView *view = entry.data();
        if (!view || view->window() != window || !view->isVisibleTo(window))
            continue;
        const QPointF at = view->mapFrom(window, position);
        if (at.x() >= 0 && at.y() >= 0 && at.x() < view->width() && at.y() < view->height())
            return true;
    }
    return false;
}

} // namespace nuvora

#include "moc_NuvoraInputRegionView.cpp"
