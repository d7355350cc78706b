#pragma once

#include <QList>
#include <QMutex>
#include <QRect>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

struct xcb_connection_t;

namespace nuvora::bench {

// The frames an X server is sent, counted from outside the program that draws them:
// every change of the screen's pixels (the DAMAGE extension on the root window, which
// reports the drawing of every window on it) is noted with the moment it arrived. A
// program's backing store flush reaches the server as a burst of image requests;
// changes closer together than `burstGap` count as one frame.
class ScreenFrames {
public:
    using Clock = std::chrono::steady_clock;

    struct Change {
        Clock::time_point at;
        QRect area; // on the screen
    };

    static constexpr std::chrono::milliseconds burstGap{4};

    explicit ScreenFrames(const QString &display);
    ~ScreenFrames();

    ScreenFrames(const ScreenFrames &) = delete;
    ScreenFrames &operator=(const ScreenFrames &) = delete;

    bool isListening() const { return m_connection != nullptr; }

    // Forgets what was noted so far.
    void clear();
    // The changes noted so far.
    QList<Change> changes() const;
    // The moments at which frames that touched `area` began, in order.
    QList<Clock::time_point> frames(const QRect &area) const;

private:
    void listen();

    xcb_connection_t *m_connection = nullptr;
    quint32 m_damage = 0;
    int m_firstEvent = 0;
    std::atomic_bool m_stopping{false};
    std::thread m_listener;
    mutable QMutex m_lock;
    QList<Change> m_changes;
};

} // namespace nuvora::bench
