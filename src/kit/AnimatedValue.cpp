/*
 * Moves one number towards a target, with a QVariantAnimation serving purely as a timer.
 * animateTo() stores the start, target, curve and delay and starts the clock; its ticks reach
 * frame(), which computes the value, and setValue() signals it only when it differs.
 */
#include "kit/AnimatedValue.h"

#include "kit/ControlContext.h"
#include "kit/FrameTicker.h"

#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace nuvora {

namespace {

// The cap of one hour keeps delay plus duration at 7,200,000 ms at most, which fits an int.
int milliseconds(double seconds)
{
    return int(std::lround(std::clamp(seconds, 0.0, 3600.0) * 1000));
}

} // namespace

AnimatedValue::AnimatedValue(QWidget *owner, qreal value)
    : QObject(owner), m_owner(owner), m_clock(new QVariantAnimation(this)), m_value(value), m_from(value),
      m_to(value)
{
    // Every animation runs on the kit's clock; make sure it is the one installed.
    FrameTicker::instance();
    // The clock only measures time from 0 to 1; the value is computed in frame().
    m_clock->setStartValue(0.0);
    m_clock->setEndValue(1.0);
    connect(m_clock, &QVariantAnimation::valueChanged, this, [this] { frame(); });
    connect(m_clock, &QVariantAnimation::finished, this, [this] {
        // Lands exactly on the target, whatever the curve returned for the last frame.
        setValue(m_to);
        Q_EMIT finished();
    });
}

bool AnimatedValue::isRunning() const { return m_clock->state() == QAbstractAnimation::Running; }

void AnimatedValue::animateTo(qreal target, double seconds, const QEasingCurve &curve, double delay)
{
    if (target == m_to && (isRunning() || m_value == target))
        return;
    const int durationMs = milliseconds(seconds);
    const int delayMs = milliseconds(delay);
    if ((durationMs == 0 && delayMs == 0) || ControlContext::reduceMotion(m_owner)) {
        jumpTo(target);
        return;
    }
    // start() does nothing on a running animation, so a motion under way is stopped before the new
    // one begins.
    m_clock->stop();
    m_from = m_value;
    m_to = target;
    m_curve = curve;
    m_delayMs = delayMs;
    m_durationMs = durationMs;
    m_clock->setDuration(delayMs + durationMs);
    m_clock->start();
}

void AnimatedValue::jumpTo(qreal value)
{
    m_clock->stop();
    m_from = value;
    m_to = value;
    setValue(value);
}

void AnimatedValue::seek(double seconds)
{
    if (isRunning())
        m_clock->setCurrentTime(std::min(milliseconds(seconds), m_clock->duration()));
}

void AnimatedValue::frame()
{
    if (!isRunning())
        return;
    if (ControlContext::reduceMotion(m_owner)) {
        m_clock->stop();
        setValue(m_to);
        // Stopping the clock partway does not make it emit finished, so the signal is sent here.
        Q_EMIT finished();
        return;
    }
    // With a delay of 100 ms and a duration of 200 ms, clock time 50 gives -50 and the value
    // holds; clock time 200 gives progress 0.5.
    const int moving = m_clock->currentTime() - m_delayMs;
    if (moving < 0)
        return;
    const qreal progress = m_durationMs > 0 ? std::min(1.0, qreal(moving) / m_durationMs) : 1.0;
    setValue(m_from + (m_to - m_from) * m_curve.valueForProgress(progress));
}

void AnimatedValue::setValue(qreal value)
{
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged(value);
}

} // namespace nuvora

#include "moc_AnimatedValue.cpp"
