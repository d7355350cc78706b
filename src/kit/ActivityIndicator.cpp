/*
 * Paints a ring of spokes whose brightest one follows from elapsed time, not from a count of
 * frames. showEvent() notes the start time and attaches frame() to the shared FrameTicker; frame()
 * turns the clock into a spoke index, from which paintEvent() fades the others. hideEvent()
 * detaches again, and showing the widget once more restarts at spoke 0.
 */
#include "kit/ActivityIndicator.h"

#include "kit/ControlContext.h"
#include "kit/ForegroundStyle.h"
#include "kit/FrameTicker.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace nuvora {

ActivityIndicator::Look ActivityIndicator::standard(qreal side)
{
    // A side of 16 gives spokes from 3.2 to 7.04, 1.76 wide; the round cap adds 0.88, so they end
    // at 7.92, inside the half side of 8.
    return Look{.inner = side * 0.2, .outer = side / 2 - side * 0.06, .width = side * 0.11};
}

ActivityIndicator::ActivityIndicator(qreal side, QWidget *parent) : ActivityIndicator(side, standard(side), parent) {}

ActivityIndicator::ActivityIndicator(qreal side, const Look &look, QWidget *parent) : QWidget(parent), m_look(look)
{
    const int whole = int(std::ceil(side));
    setFixedSize(whole, whole);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int ActivityIndicator::leadingSpoke(qint64 elapsedMs, int count, int periodMs)
{
    if (elapsedMs < 0)
        return 0;
    // Multiplies before the integer division: with 8 spokes and 800 ms, 250 ms gives 2000 / 800 =
    // 2, and 850 ms wraps to 50 and gives 0.
    return int((elapsedMs % periodMs) * count / periodMs);
}

bool ActivityIndicator::isSpinning() const { return FrameTicker::instance().isAttached(this); }

void ActivityIndicator::frame()
{
    const int leading = leadingSpoke(FrameTicker::instance().now() - m_started, m_look.spokes, m_look.turnMs);
    if (leading == m_leading)
        return;
    m_leading = leading;
    update();
}

void ActivityIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_started = FrameTicker::instance().now();
    m_leading = 0;
    FrameTicker::instance().attach(this, [this] { frame(); });
}

void ActivityIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    FrameTicker::instance().detach(this);
}

bool ActivityIndicator::event(QEvent *event)
{
    if (event->type() == ControlContext::changeEvent())
        update();
    return QWidget::event(event);
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = foregroundColor(this, m_look.style);
    const QPointF centre = QRectF(rect()).center();
    const int count = m_look.spokes;
    for (int spoke = 0; spoke < count; ++spoke) {
        // The leading spoke at full strength, the ones behind it fading to a quarter.
        const int behind = (m_leading - spoke + count) % count;
        QColor color = base;
        // With 8 spokes, the one 7 behind gets 1 - 0.75 * 7 / 7 = 0.25. The divisor needs at least
        // two spokes.
        color.setAlphaF(base.alphaF() * float(1.0 - 0.75 * behind / (count - 1)));
        painter.setPen(QPen(color, m_look.width, Qt::SolidLine, Qt::RoundCap));
        // Spoke 0 points up; the spokes follow clockwise on screen.
        const double angle = 2 * std::numbers::pi * spoke / count;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * m_look.inner, centre + direction * m_look.outer);
    }
}

} // namespace nuvora

#include "moc_ActivityIndicator.cpp"
