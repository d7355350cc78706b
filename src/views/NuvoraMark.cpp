/*
 * Draws a logo tile whose colour field flows while the pointer is inside its shape, driven by a
 * shared frame clock. Hover events become a target velocity of 1 or 0; each change starts a new
 * segment from the phase and velocity reached so far, and painting evaluates the current segment.
 * The clock callback chooses between another redraw and the final stop. Freezing folds the segment
 * into a fixed offset and leaves the clock.
 */
#include "views/NuvoraMark.h"

#include "core/NuvoraBrand.h"
#include "kit/ControlContext.h"
#include "kit/FrameTicker.h"
#include "kit/Squircle.h"
#include "views/FlowingLogoField.h"
#include "views/NuvoraSignal.h"

#include <QHoverEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nuvora {

namespace {

// The stop comes just after a ramp down of 0.4 s has ended. Counted in the clock's
// own whole milliseconds: seconds as doubles would put the stop a rounding error
// before or after its frame, depending on how long the clock has run.
constexpr qint64 stopDelayMs = 410;

const QColor blue = QColor::fromRgbF(0.18f, 0.34f, 0.98f);
const QColor violet = QColor::fromRgbF(0.48f, 0.23f, 0.94f);
const QColor rose = QColor::fromRgbF(0.92f, 0.23f, 0.43f);

} // namespace

NuvoraMark::NuvoraMark(qreal size, double cycle, double ramp, QWidget *parent)
    : QWidget(parent), m_size(size), m_cycle(cycle), m_ramp(ramp), m_segmentStarted(now())
{
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    m_reduceMotion = ControlContext::reduceMotion(this);
}

double NuvoraMark::now() { return double(FrameTicker::instance().now()) / 1000; }

double NuvoraMark::velocity(double at) const
{
    const double elapsed = std::max(at - m_segmentStarted, 0.0);
    // Without a ramp the velocity changes at once (and nothing divides by zero).
    const double share = m_ramp > 0 ? std::min(elapsed / m_ramp, 1.0) : 1.0;
    return m_fromVelocity + share * (m_toVelocity - m_fromVelocity);
}

double NuvoraMark::currentPhase(double at) const
{
    const double elapsed = std::max(at - m_segmentStarted, 0.0);
    const double ramp = std::max(m_ramp, 0.0);
    const double ramping = std::min(elapsed, ramp);
    // Start velocity during the ramp, end velocity for the time beyond it; the part gained or lost
    // inside the ramp is added below. From rest to 1 with a ramp of 0.4, after 1 s: 0 + 0.6 here,
    // plus 0.4 * 0.4 / 0.8 = 0.2, so 0.8.
    double phase = m_phaseOffset + m_fromVelocity * ramping + m_toVelocity * std::max(elapsed - ramp, 0.0);
    if (ramp > 0)
        phase += (m_toVelocity - m_fromVelocity) * ramping * ramping / (2 * ramp);
    return phase;
}

double NuvoraMark::wrap(double phase) const
{
    // Whole loops are dropped; a phase that is not a finite number starts again at 0.
    if (!(m_cycle > 0) || !std::isfinite(phase))
        return 0;
    return std::fmod(phase, m_cycle);
}

double NuvoraMark::normalizedPhase(double at) const
{
    if (!(m_cycle > 0))
        return 0;
    const double n = wrap(currentPhase(at)) / m_cycle;
    // fmod keeps the sign, so a negative phase ends up as 0 here. With a cycle of 14, a phase of
    // 30 wraps to 2 and gives about 0.143.
    return n >= 0 && n < 1 ? n : 0;
}

void NuvoraMark::transition(double target)
{
    // Drops a stop still pending from the last leave, which would freeze the flow in the middle of
    // the new segment.
    m_stopAt.reset();
    if (ControlContext::reduceMotion(this)) {
        freeze();
        return;
    }
    const double at = now();
    // Phase and velocity both come from the old segment, so they are read before its fields
    // change.
    const double phase = currentPhase(at);
    m_fromVelocity = velocity(at);
    m_phaseOffset = wrap(phase);
    m_toVelocity = target;
    m_segmentStarted = at;
    m_ticking = true;
    FrameTicker::instance().attach(this, [this] { frame(); });
    if (target == 0)
        m_stopAt = FrameTicker::instance().now() + stopDelayMs;
    update();
}

void NuvoraMark::freeze()
{
    m_stopAt.reset();
    // Must precede the zeroing below, which would lose the distance run in this segment. With both
    // velocities 0 the phase stays at this offset for any later time.
    m_phaseOffset = wrap(currentPhase(now()));
    m_fromVelocity = 0;
    m_toVelocity = 0;
    m_segmentStarted = now();
    m_ticking = false;
    FrameTicker::instance().detach(this);
    update();
}

void NuvoraMark::frame()
{
    // A stop set at clock 5000 is due at 5410: the first frame at or after that freezes, earlier
    // ones redraw the slowing flow.
    if (m_stopAt && FrameTicker::instance().now() >= *m_stopAt)
        freeze();
    else
        update();
}

void NuvoraMark::setHovered(bool hovered)
{
    // Without this check each hover move would start a new segment and the ramp would begin again.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    transition(hovered && !ControlContext::reduceMotion(this) ? 1 : 0);
}

QSize NuvoraMark::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void NuvoraMark::paintEvent(QPaintEvent *)
{
    QRectF tile(0, 0, m_size, m_size);
    tile.moveCenter(QRectF(rect()).center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    painter.setClipPath(Squircle::path(tile, NuvoraBrand::cornerRatio * m_size));
    FlowingLogoField{normalizedPhase(now()), blue, violet, rose}.paint(painter, tile);
    painter.restore();
    QPen line(Qt::white, NuvoraBrand::strokeRatio * m_size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    line.setMiterLimit(10);
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(NuvoraSignal::path(tile));
}

void NuvoraMark::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    freeze();
}

bool NuvoraMark::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        // Tests against the shape that is painted, so the widget's corners outside the curve do
        // not count as hover.
        QRectF tile(0, 0, m_size, m_size);
        tile.moveCenter(QRectF(rect()).center());
        const QPointF at = static_cast<QHoverEvent *>(event)->position();
        setHovered(Squircle::path(tile, NuvoraBrand::cornerRatio * m_size).contains(at));
        break;
    }
    case QEvent::HoverLeave:
        setHovered(false);
        break;
    default:
        if (event->type() == ControlContext::changeEvent()) {
            const bool reduce = ControlContext::reduceMotion(this);
            // Compared with the last known setting, since the event can come for other changes too
            // and would restart the ramp.
            if (reduce != m_reduceMotion) {
                m_reduceMotion = reduce;
                if (reduce)
                    freeze();
                else if (m_hovered)
                    transition(1);
            }
        }
        break;
    }
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_NuvoraMark.cpp"
