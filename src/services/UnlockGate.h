#pragma once

#include <QDeadlineTimer>
#include <QObject>

#include <qcorotask.h>

#include <chrono>
#include <coroutine>
#include <deque>
#include <functional>

namespace nuvora {

// The one way to a keyring's unlock dialog: one request asks at a time, and after a
// request was declined none asks for a while. Requests that come while another asks
// wait their turn, in order, and then ask for themselves, so that what the first was
// granted (a keyring opened) spares them their own dialog. Main thread only.
class UnlockGate final : public QObject {
    Q_OBJECT
public:
    explicit UnlockGate(std::chrono::milliseconds pauseAfterDecline) : m_pauseAfterDecline(pauseAfterDecline) {}

    // Runs `ask` once no other request asks and no pause holds; true when it was
    // granted. False at once while the pause holds; false as well, and the pause
    // starts, when `ask` answers false or throws. A request still waiting when the gate
    // goes is never resumed.
    QCoro::Task<bool> pass(std::function<QCoro::Task<bool>()> ask);

    bool isPaused() const { return !m_pausedUntil.hasExpired(); }

private:
    // Awaited for the turn to ask: at once when nobody holds it, else once the requests
    // before have handed it on.
    struct Turn {
        UnlockGate *gate;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiter) const { gate->m_waiting.push_back(waiter); }
        void await_resume() const noexcept {}
    };
    // Gives the turn to the next waiting request, resumed from the event loop, or frees it.
    void handOn();

    const std::chrono::milliseconds m_pauseAfterDecline;
    // Whether a request holds the turn, and those waiting for it.
    bool m_taken = false;
    std::deque<std::coroutine_handle<>> m_waiting;
    // Expired while requests may ask.
    QDeadlineTimer m_pausedUntil;
};

} // namespace nuvora
