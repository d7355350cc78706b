#pragma once

#include <QDeadlineTimer>
#include <QObject>

#include <qcorotask.h>

#include <chrono>
#include <functional>

namespace nuvora {

// The one way to a keyring's unlock dialog: one request asks at a time, and after a
// request was declined none asks for a while. Requests that come while another asks
// wait for it and then ask for themselves, so that what the first was granted (a
// keyring opened) spares them their own dialog. Main thread only.
class UnlockGate final : public QObject {
    Q_OBJECT
public:
    explicit UnlockGate(std::chrono::milliseconds pauseAfterDecline) : m_pauseAfterDecline(pauseAfterDecline) {}

    // Runs `ask` once no other request asks and no pause holds; true when it was
    // granted. False at once while the pause holds; false as well, and the pause
    // starts, when `ask` answers false or throws. Throws Cancelled when the gate goes
    // while the request waits.
    QCoro::Task<bool> pass(std::function<QCoro::Task<bool>()> ask);

    bool isPaused() const { return !m_pausedUntil.hasExpired(); }

Q_SIGNALS:
    void passed();

private:
    const std::chrono::milliseconds m_pauseAfterDecline;
    bool m_asking = false;
    // Expired while requests may ask.
    QDeadlineTimer m_pausedUntil;
};

} // namespace nuvora
