#include "kit/ActivityIndicator.h"

#include "kit/ControlContext.h"
#include "kit/ForegroundStyle.h"
#include "kit/FrameTicker.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace nuvora {

ActivityIndicator::ActivityIndicator(qreal side, QWidget *parent) : QWidget(parent), m_side(side)
{
    const int whole = int(std::ceil(side));
    setFixedSize(whole, whole);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int ActivityIndicator::leadingSpoke(qint64 elapsedMs)
{
    if (elapsedMs < 0)
        return 0;
    return int((elapsedMs % turnMs) * spokes / turnMs);
}

bool ActivityIndicator::isSpinning() const { return FrameTicker::instance().isAttached(this); }

void ActivityIndicator::frame()
{
    const int leading = leadingSpoke(FrameTicker::instance().now() - m_started);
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
    const QColor base = foregroundColor(this, ForegroundStyle::primary);
    const QPointF centre = QRectF(rect()).center();
    const qreal outer = m_side / 2 - m_side * 0.06;
    const qreal inner = m_side * 0.2;
    const qreal width = m_side * 0.11;
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The leading spoke at full strength, the ones behind it fading to a quarter.
        const int behind = (m_leading - spoke + spokes) % spokes;
        QColor color = base;
        color.setAlphaF(base.alphaF() * float(1.0 - 0.75 * behind / (spokes - 1)));
        painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
        // Spoke 0 points up; the spokes follow clockwise on screen.
        const double angle = 2 * std::numbers::pi * spoke / spokes;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * inner, centre + direction * outer);
    }
}

} // namespace nuvora

#include "moc_ActivityIndicator.cpp"
