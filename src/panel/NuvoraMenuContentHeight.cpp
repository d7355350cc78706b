/*
 * Watches one widget through an event filter and turns its layout requests, shows and width
 * changes into calls to measure(), which keeps the height and announces it when it differs.
 */
#include "panel/NuvoraMenuContentHeight.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>

namespace nuvora {

NuvoraMenuContentHeight::NuvoraMenuContentHeight(QObject *parent) : QObject(parent) {}

void NuvoraMenuContentHeight::setContent(QWidget *content)
{
    if (m_content)
        m_content->removeEventFilter(this);
    m_content = content;
    if (m_content)
        m_content->installEventFilter(this);
}

void NuvoraMenuContentHeight::measure()
{
    if (!m_content)
        return;
    // Laid out for real only once shown: until then its width is a guess, and the
    // width it will be shown at stands in.
    const int width = m_content->isVisible() ? m_content->width() : m_layoutWidth;
    if (width <= 0)
        return;
    const qreal height = m_content->hasHeightForWidth() ? m_content->heightForWidth(width)
                                                        : m_content->sizeHint().height();
    // Qt reports -1 where a widget has no preferred height; the last value then stands.
    if (height < 0 || height == m_value)
        return;
    // Stored before the signal, so a slot that reads value() or measures again sees the new
    // height.
    m_value = height;
    Q_EMIT changed(height);
}

bool NuvoraMenuContentHeight::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content) {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::Show:
            measure();
            break;
        case QEvent::Resize:
            if (static_cast<QResizeEvent *>(event)->size().width() != static_cast<QResizeEvent *>(event)->oldSize().width())
                measure();
            break;
        default:
            break;
        }
    }
    // The content must still receive its own events, so nothing is filtered out.
    return false;
}

} // namespace nuvora

#include "moc_NuvoraMenuContentHeight.cpp"
