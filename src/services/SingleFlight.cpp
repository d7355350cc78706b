/*
 * Callers that arrive during a run await the finished signal, which carries the first caller's
 * outcome.
 */
#include "services/SingleFlight.h"

#include <QCoroSignal>

#include <QPointer>

namespace nuvora {

QCoro::Task<bool> SingleFlight::run(std::function<QCoro::Task<bool>()> work)
{
    if (m_running)
        co_return co_await qCoro(this, &SingleFlight::finished);
    const QPointer<SingleFlight> self(this);
    m_running = true;
    bool outcome = false;
    try {
        outcome = co_await work();
    } catch (...) {
        outcome = false;
    }
    // The flag drops before the signal, so a resumed waiter can start a new run.
    if (self) {
        m_running = false;
        Q_EMIT finished(outcome);
    }
    co_return outcome;
}

} // namespace nuvora
