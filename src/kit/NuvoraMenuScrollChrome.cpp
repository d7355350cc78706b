#include "kit/NuvoraMenuScrollChrome.h"

#include "kit/ThinScroller.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

namespace nuvora {

NuvoraMenuScrollChrome::NuvoraMenuScrollChrome(QAbstractScrollArea *area)
    : QObject(area), m_area(area), m_scroller(new ThinScroller(area->verticalScrollBar(), area))
{
    setObjectName(QStringLiteral("NuvoraMenuScrollChrome"));
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
}

NuvoraMenuScrollChrome *NuvoraMenuScrollChrome::of(const QAbstractScrollArea *area)
{
    return area ? area->findChild<NuvoraMenuScrollChrome *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

NuvoraMenuScrollChrome *NuvoraMenuScrollChrome::apply(QAbstractScrollArea *area)
{
    if (!area)
        return nullptr;
    NuvoraMenuScrollChrome *chrome = of(area);
    if (!chrome)
        chrome = new NuvoraMenuScrollChrome(area);
    chrome->configure();
    return chrome;
}

void NuvoraMenuScrollChrome::configure()
{
    // The overlay scroller takes the vertical bar's place; the area's own bars stay
    // hidden (the vertical one still carries the range the scroller mirrors).
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->follow();
    place();
}

void NuvoraMenuScrollChrome::place()
{
    const QRect viewport = m_area->viewport()->geometry();
    m_scroller->setGeometry(viewport.right() + 1 - ThinScroller::stripWidth, viewport.top(), ThinScroller::stripWidth,
                            viewport.height());
    m_scroller->raise();
}

bool NuvoraMenuScrollChrome::eventFilter(QObject *watched, QEvent *event)
{
    // Only geometry changes matter; the area may be on its way out for anything else.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Resize || type == QEvent::Move) && (watched == m_area || watched == m_area->viewport()))
        place();
    return false;
}

} // namespace nuvora

#include "moc_NuvoraMenuScrollChrome.cpp"
