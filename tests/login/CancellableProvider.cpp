/*
 * Plays the provider in sign-in tests: token records each call, then gives the preset answer, at
 * once or after being held. A held request shares its handle slot with m_waiting and with the
 * cancel connection. Both ways of waking it take the slot out of m_waiting before resuming, so a
 * coroutine is not resumed twice.
 */
#include "CancellableProvider.h"

#include "core/NuvoraError.h"
#include "services/NetworkError.h"

#include <algorithm>

namespace nuvora::test {

CancellableProvider::~CancellableProvider()
{
    // A request still waiting would leak its coroutine frame.
    release();
}

void CancellableProvider::release()
{
    // The list is emptied first, since a resumed coroutine runs right here and may queue a new
    // request or cancel another, which would change the vector during the loop.
    const std::vector<Waiter> waiting = std::exchange(m_waiting, {});
    for (const Waiter &waiter : waiting)
        waiter->resume();
}

void CancellableProvider::resume(const Waiter &waiter)
{
    // A waiter that release has already taken is not found, and is left for release's own loop to
    // resume.
    const auto found = std::find(m_waiting.begin(), m_waiting.end(), waiter);
    if (found == m_waiting.end())
        return;
    m_waiting.erase(found);
    waiter->resume();
}

QCoro::Task<Credential> CancellableProvider::token(TokenForm form, std::optional<Credential> previous,
                                                   CancelToken cancel)
{
    calls.append({form, previous.has_value(), cancel});
    // A request whose token is already cancelled skips the wait and fails below.
    if (hold && !(honourCancel && cancel.isCancelled())) {
        const Waiter waiter = std::make_shared<std::coroutine_handle<>>();
        m_waiting.push_back(waiter);
        QMetaObject::Connection wake;
        if (honourCancel) {
            wake = QObject::connect(cancel.notifier(), &CancelNotifier::cancelled, cancel.notifier(),
                                    [this, waiter] { resume(waiter); });
        }
        co_await Wait{waiter.get()};
        QObject::disconnect(wake);
    }
    // Release and cancel both resume at the same point, so the token is asked again to tell them
    // apart.
    if (honourCancel && cancel.isCancelled())
        throw NetworkError(NetworkError::Kind::cancelled);
    if (const auto *failure = std::get_if<std::exception_ptr>(&answer))
        std::rethrow_exception(*failure);
    co_return std::get<Credential>(answer);
}

ConnectedAccount CancellableProvider::localCodex()
{
    throw NuvoraError::invalidData();
}

QCoro::Task<UsageSnapshot> CancellableProvider::codexUsage(Credential, CancelToken)
{
    throw NuvoraError::invalidData();
    // Never reached, but it makes the function a coroutine, so the error appears when the task is
    // awaited and not from the call itself.
    co_return UsageSnapshot{};
}

QCoro::Task<UsageSnapshot> CancellableProvider::claudeUsage(Credential, std::optional<QString>, CancelToken)
{
    throw NuvoraError::invalidData();
    co_return UsageSnapshot{};
}

QCoro::Task<QList<QJsonObject>> CancellableProvider::claudeOrganizations(QString, CancelToken)
{
    throw NuvoraError::invalidData();
    co_return QList<QJsonObject>{};
}

QCoro::Task<ClaudeAccountInfo> CancellableProvider::claudeAccount(QString, CancelToken)
{
    throw NuvoraError::invalidData();
    co_return ClaudeAccountInfo{};
}

} // namespace nuvora::test
