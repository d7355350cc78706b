#include "services/UnlockGate.h"

#include "services/Cancelled.h"

#include <QCoroSignal>
#include <QPointer>

namespace nuvora {

QCoro::Task<bool> UnlockGate::pass(std::function<QCoro::Task<bool>()> ask)
{
    const QPointer<UnlockGate> self(this);
    while (m_asking) {
        co_await qCoro(this, &UnlockGate::passed);
        if (!self)
            throw Cancelled();
    }
    if (isPaused())
        co_return false;
    m_asking = true;
    bool granted = false;
    try {
        granted = co_await ask();
    } catch (...) {
        granted = false;
    }
    if (!self)
        throw Cancelled();
    m_asking = false;
    if (!granted)
        m_pausedUntil.setRemainingTime(m_pauseAfterDecline);
    Q_EMIT passed();
    co_return granted;
}

} // namespace nuvora
