/*
 * Lays a transparent-to-clicks child over a widget and paints the canvas colour at its top and
 * bottom edges, fading to clear towards the middle. An event filter on the target keeps the
 * overlay at full size and above children added later, and a context change repaints it in the new
 * scheme.
 */
#include "kit/NuvoraScrollEdgeFade.h"

#include "kit/AdaptiveColor.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraTheme.h"

#include <QChildEvent>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace nuvora {

NuvoraScrollEdgeFade::NuvoraScrollEdgeFade(QWidget *target, qreal top, qreal bottom)
    : QWidget(target), m_top(std::max(top, 0.0)), m_bottom(std::max(bottom, 0.0))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    setGeometry(target->rect());
    raise();
}

void NuvoraScrollEdgeFade::paintEvent(QPaintEvent *)
{
    const QColor canvas = NuvoraTheme::canvas(ControlContext::colorScheme(this));
    // Fades to the canvas colour at zero opacity, so no other hue mixes in along the way.
    const QColor clear = withOpacity(canvas, 0);
    const qreal height = this->height();
    QPainter painter(this);
    if (m_top > 0) {
        QLinearGradient fade(0, 0, 0, m_top);
        fade.setColorAt(0, canvas);
        fade.setColorAt(1, clear);
        painter.fillRect(QRectF(0, 0, width(), std::min(m_top, height)), fade);
    }
    if (m_bottom > 0) {
        // The start may be negative: a height of 20 and a fade of 30 give -10. The gradient keeps
        // its full length while the fill is cut to the widget.
        const qreal start = height - m_bottom;
        QLinearGradient fade(0, start, 0, height);
        fade.setColorAt(0, clear);
        fade.setColorAt(1, canvas);
        painter.fillRect(QRectF(0, std::max(start, 0.0), width(), std::min(m_bottom, height)), fade);
    }
}

bool NuvoraScrollEdgeFade::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent()) {
        // A new sibling is placed on top of the stack, so the overlay has to be raised again.
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent *>(event)->child() != this)
            raise();
    }
    return false;
}

bool NuvoraScrollEdgeFade::event(QEvent *event)
{
    if (event->type() == ControlContext::changeEvent())
        update();
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_NuvoraScrollEdgeFade.cpp"
