#include "views/ClockAlarm.h"

#include "services/Clock.h"

#include <algorithm>
#include <cmath>

namespace nuvora {

ClockAlarm::ClockAlarm(const Clock &clock, QObject *parent) : QObject(parent), m_clock(clock)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ClockAlarm::check);
}

void ClockAlarm::arm(std::optional<Timestamp> moment)
{
    // Not a number, or already here: nothing to wait for.
    if (!moment || !(*moment > m_clock.now())) {
        disarm();
        return;
    }
    m_moment = moment;
    wait();
}

void ClockAlarm::disarm()
{
    m_moment.reset();
    m_timer.stop();
}

void ClockAlarm::wait()
{
    const double seconds = *m_moment - m_clock.now();
    // Rounded up, so that the timer never fires just before the moment; clamped
    // before the conversion, so an absurd moment cannot overflow.
    const double ms = std::ceil(std::clamp(seconds * 1000, 1.0, double(longestWaitMs)));
    m_timer.start(int(ms));
}

void ClockAlarm::check()
{
    if (!m_moment)
        return;
    if (*m_moment > m_clock.now()) {
        wait();
        return;
    }
    disarm();
    Q_EMIT rang();
}

} // namespace nuvora

#include "moc_ClockAlarm.cpp"
