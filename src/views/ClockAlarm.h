#pragma once

#include "core/Timestamp.h"

#include <QObject>
#include <QTimer>

#include <optional>

namespace nuvora {

class Clock;

// Rings once when a moment on `clock` has come: a view that shows something until
// then (a refresh button held back by a back-off) redraws on it. It waits on a
// timer, and when the timer fires it asks the clock again, so a clock that runs
// differently from the timer (a test's, or the wall clock after a sleep) only
// delays the ring, never brings it early. Long waits are taken an hour at a time, so
// that a clock that jumps (the wall clock after a sleep) is caught up with soon.
class ClockAlarm final : public QObject {
    Q_OBJECT
public:
    static constexpr int longestWaitMs = 60 * 60 * 1000;

    explicit ClockAlarm(const Clock &clock, QObject *parent = nullptr);

    // Rings at `moment` when it lies after now; a moment that has come, or none,
    // disarms it without ringing.
    void arm(std::optional<Timestamp> moment);
    void disarm();
    bool isArmed() const { return m_moment.has_value(); }
    // The moment it waits for, while armed.
    std::optional<Timestamp> moment() const { return m_moment; }
    // The wait the timer was started with, in milliseconds.
    int waitMs() const { return m_timer.interval(); }

    // What the timer does when it fires: rings when the moment has come, else waits
    // again for the rest.
    void check();

Q_SIGNALS:
    void rang();

private:
    void wait();

    const Clock &m_clock;
    std::optional<Timestamp> m_moment;
    QTimer m_timer;
};

} // namespace nuvora
