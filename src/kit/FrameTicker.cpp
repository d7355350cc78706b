#include "kit/FrameTicker.h"

#include <QAbstractAnimation>
#include <QCoreApplication>

namespace nuvora {

// An endless animation that runs while frame clients are attached, so that Qt keeps
// the clock going for them; each of its updates is one frame.
class FrameTickerPulse final : public QAbstractAnimation {
public:
    FrameTickerPulse(std::function<void()> onFrame, QObject *parent)
        : QAbstractAnimation(parent), m_onFrame(std::move(onFrame))
    {
    }
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_onFrame(); }

private:
    std::function<void()> m_onFrame;
};

FrameTicker &FrameTicker::instance()
{
    // Owned by the application object, so it goes before Qt's own teardown.
    static QPointer<FrameTicker> ticker;
    if (!ticker) {
        ticker = new FrameTicker(QCoreApplication::instance());
        ticker->install();
    }
    return *ticker;
}

FrameTicker::FrameTicker(QObject *parent) : QAnimationDriver(parent)
{
    m_clock.start();
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] { advance(); });
    m_pulse = new FrameTickerPulse([this] { deliverFrame(); }, this);
}

qint64 FrameTicker::now() const { return m_manual ? m_manualNow : m_clock.elapsed(); }

qint64 FrameTicker::elapsed() const { return isRunning() ? now() - m_startedAt : 0; }

void FrameTicker::start()
{
    m_startedAt = now();
    if (!m_manual)
        m_timer.start();
    QAnimationDriver::start();
}

void FrameTicker::stop()
{
    m_timer.stop();
    QAnimationDriver::stop();
}

void FrameTicker::attach(QObject *client, std::function<void()> onFrame)
{
    if (!m_clients.contains(client))
        m_watches.insert(client, connect(client, &QObject::destroyed, this, [this, client] { clientGone(client); }));
    m_clients.insert(client, std::move(onFrame));
    if (m_pulse->state() != QAbstractAnimation::Running)
        m_pulse->start();
}

void FrameTicker::detach(QObject *client)
{
    if (!m_clients.contains(client))
        return;
    disconnect(m_watches.take(client));
    clientGone(client);
}

void FrameTicker::clientGone(QObject *client)
{
    m_watches.remove(client);
    m_clients.remove(client);
    if (m_clients.isEmpty())
        m_pulse->stop();
}

void FrameTicker::deliverFrame()
{
    // A client may detach itself or others while frames are delivered.
    const QList<const QObject *> clients = m_clients.keys();
    for (const QObject *client : clients) {
        const auto found = m_clients.constFind(client);
        if (found != m_clients.constEnd()) {
            const std::function<void()> onFrame = *found;
            onFrame();
        }
    }
}

void FrameTicker::setManual(bool manual)
{
    if (manual == m_manual)
        return;
    // Entering manual mode holds the clock where it is.
    m_manualNow = m_clock.elapsed();
    m_manual = manual;
    if (isRunning() && m_manual)
        m_timer.stop();
    else if (isRunning())
        m_timer.start();
}

void FrameTicker::step(int milliseconds)
{
    joinPending();
    m_manualNow += milliseconds;
    if (isRunning())
        advance();
    joinPending();
}

void FrameTicker::joinPending()
{
    // Qt starts a new animation through two queued calls (and stops the clock
    // through one); events posted while posted events are sent wait for the next
    // round, so send a few rounds.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

} // namespace nuvora
