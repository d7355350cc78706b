#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>

#include <qcorotask.h>

#include <chrono>
#include <coroutine>
#include <deque>
#include <functional>
#include <set>
#include <utility>

namespace nuvora {

// The one way to a keyring's unlock dialog: one request asks at a time, and after a
// request was declined none asks for a while. Requests that come while another asks
// wait their turn, in order, and then ask for themselves, so that what the first was
// granted (a keyring opened) spares them their own dialog. Main thread only.
class UnlockGate final : public QObject {
    Q_OBJECT
public:
    // Held by a run of requests for many accounts, one after another (a refresh of
    // all of them): a pause that starts while it is held lasts until it is released,
    // however long the run takes, so that the run brings up one dialog at most.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept : m_gate(other.m_gate), m_id(std::exchange(other.m_id, 0)) {}
        Hold &operator=(Hold &&) = delete;
        ~Hold();

    private:
        friend class UnlockGate;
        Hold(UnlockGate *gate, quint64 id) : m_gate(gate), m_id(id) {}
        QPointer<UnlockGate> m_gate;
        quint64 m_id = 0;
    };

    // Whether a request may ask although a pause holds: a refresh may not; what its
    // user asked for, such as a removal, may.
    enum class Pause { holds, passed };

    explicit UnlockGate(std::chrono::milliseconds pauseAfterDecline) : m_pauseAfterDecline(pauseAfterDecline) {}

    // Runs `ask` once no other request asks and no pause holds; true when it was
    // granted. False at once while the pause holds; false as well, and the pause
    // starts, when `ask` answers false or throws. A request still waiting when the gate
    // goes is never resumed. With Pause::passed it waits its turn but asks whatever
    // the pause.
    QCoro::Task<bool> pass(std::function<QCoro::Task<bool>()> ask, Pause pause = Pause::holds);

    Hold hold();
    bool isPaused() const;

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
    // The holds not yet released, and the last one given out when the pause began:
    // the pause lasts while any up to that one is held.
    std::set<quint64> m_holds;
    quint64 m_lastHold = 0;
    quint64 m_pauseHeldUpTo = 0;
};

} // namespace nuvora
