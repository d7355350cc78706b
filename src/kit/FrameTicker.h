#pragma once

#include <QAnimationDriver>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace nuvora {

class FrameTickerPulse;

// The process's one animation clock. It is installed as Qt's animation driver, so
// every QVariantAnimation of the kit and every frame client below advance on the
// same frames, about 60 a second, and its timer runs only while something moves:
// when the last animation ends and the last client leaves, the clock stops.
//
// Views that redraw from a formula of time (a turning glyph, a flowing logo) attach
// as a frame client while they move, read now() on each frame, and detach when they
// rest. Tests switch the clock to manual and step it, so motion is checked frame by
// frame without waiting.
class FrameTicker final : public QAnimationDriver {
    Q_OBJECT
public:
    // The clock of the main thread, installed on first use.
    static FrameTicker &instance();

    // Milliseconds on the animation clock since it was made; in manual mode it moves
    // only through step().
    qint64 now() const;

    // `onFrame` runs on every frame from now until detach(client) or the client's
    // destruction; attaching again replaces it. The clock runs while any client is
    // attached.
    void attach(QObject *client, std::function<void()> onFrame);
    void detach(QObject *client);
    bool isAttached(const QObject *client) const { return m_clients.contains(client); }

    // Whether frames are being produced (an animation runs or a client is attached).
    // QAnimationDriver::isRunning() says the same.
    bool isTicking() const { return isRunning(); }

    // Manual clock for tests: the timer never runs, time stands still and step()
    // moves it by `milliseconds` and delivers one frame. Animations started since the
    // last step join first.
    void setManual(bool manual);
    void step(int milliseconds = 16);

    qint64 elapsed() const override;

protected:
    void start() override;
    void stop() override;

private:
    explicit FrameTicker(QObject *parent);
    void deliverFrame();
    void joinPending();
    void clientGone(QObject *client);

    QElapsedTimer m_clock;
    QTimer m_timer;
    bool m_manual = false;
    qint64 m_manualNow = 0;
    qint64 m_startedAt = 0;
    QHash<const QObject *, std::function<void()>> m_clients;
    QHash<const QObject *, QMetaObject::Connection> m_watches;
    FrameTickerPulse *m_pulse = nullptr;
};

} // namespace nuvora
