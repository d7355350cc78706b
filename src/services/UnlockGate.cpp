#include "services/UnlockGate.h"

#include "services/Cancelled.h"

#include <QPointer>

namespace nuvora {

bool UnlockGate::Turn::await_ready() const noexcept
{
    if (gate->m_taken)
        return false;
    gate->m_taken = true;
    return true;
}

void UnlockGate::handOn()
{
    if (m_waiting.empty()) {
        m_taken = false;
        return;
    }
    // The turn stays taken: it goes to the next request, which resumes from the event
    // loop, not inside the one that hands it on. Gone with the gate, it never resumes.
    const std::coroutine_handle<> next = m_waiting.front();
    m_waiting.pop_front();
    QMetaObject::invokeMethod(this, [next] { next.resume(); }, Qt::QueuedConnection);
}

UnlockGate::Hold::~Hold()
{
    if (m_gate && m_id != 0)
        m_gate->m_holds.erase(m_id);
}

UnlockGate::Hold UnlockGate::hold()
{
    m_holds.insert(++m_lastHold);
    return Hold(this, m_lastHold);
}

bool UnlockGate::isPaused() const
{
    return !m_pausedUntil.hasExpired() || (!m_holds.empty() && *m_holds.begin() <= m_pauseHeldUpTo);
}

QCoro::Task<bool> UnlockGate::pass(std::function<QCoro::Task<bool>()> ask, Pause pause)
{
    const auto mayAsk = [&] { return pause == Pause::passed || !isPaused(); };
    if (!mayAsk())
        co_return false;
    co_await Turn{this};
    bool granted = false;
    if (mayAsk()) {
        const QPointer<UnlockGate> self(this);
        try {
            granted = co_await ask();
        } catch (...) {
            granted = false;
        }
        if (!self)
            throw Cancelled();
        if (!granted) {
            m_pausedUntil.setRemainingTime(m_pauseAfterDecline);
            m_pauseHeldUpTo = m_lastHold;
        }
    }
    handOn();
    co_return granted;
}

} // namespace nuvora
