/*
 * Plays a secret store held in memory whose calls a test can hold back or make fail. Each
 * operation first awaits forced(), which logs the call, waits at the gates and may impose an
 * outcome; only without one does the operation touch `items`. Failure settings are read after the
 * gates, so a test can still change them while a call waits.
 */
#include "support/MemorySecretBackend.h"

namespace nuvora::test {

void MemorySecretBackend::failAll(Operation operation, std::optional<Outcome> outcome)
{
    if (outcome)
        m_failures.insert(operation, *outcome);
    else
        m_failures.remove(operation);
}

void MemorySecretBackend::failNext(Operation operation, int times, Outcome outcome)
{
    // Replaces the operation's earlier count rather than adding to it.
    m_nextFailures.insert(operation, {times, outcome});
}

QCoro::Task<std::optional<SecretBackend::Outcome>> MemorySecretBackend::forced(Operation operation, QString account)
{
    // Logged before any wait, so a test can see a call that is still held.
    calls.append({operation, account});
    if (holdNext == operation) {
        // Cleared before waiting, so only this call is held. The gate must be closed first, or
        // pass() would return at once.
        holdNext.reset();
        heldCall.closed = true;
        co_await heldCall.pass();
    }
    co_await gate.pass();
    // The order of precedence is intercept, then failNext, then failAll; an intercept that returns
    // nullopt lets the others decide.
    if (intercept) {
        if (const std::optional<Outcome> outcome = intercept(operation, account))
            co_return outcome;
    }
    if (const auto next = m_nextFailures.find(operation); next != m_nextFailures.end() && next->first > 0) {
        // With a count of 2, two calls end here and the third falls through to failAll's outcome.
        --next->first;
        co_return next->second;
    }
    if (const auto it = m_failures.constFind(operation); it != m_failures.cend())
        co_return *it;
    co_return std::nullopt;
}

QCoro::Task<SecretBackend::ReadResult> MemorySecretBackend::read(QString account)
{
    // An imposed outcome comes with no data, even when the item exists.
    if (const std::optional<Outcome> outcome = co_await forced(Operation::read, account))
        co_return ReadResult{*outcome, {}};
    const auto it = items.constFind(account);
    if (it == items.cend())
        co_return ReadResult{Outcome::notFound, {}};
    co_return ReadResult{Outcome::success, SecretBytes::copy(*it)};
}

QCoro::Task<SecretBackend::Outcome> MemorySecretBackend::update(QString account, QByteArray data)
{
    if (const std::optional<Outcome> outcome = co_await forced(Operation::update, account))
        co_return *outcome;
    // Looked up after the wait, since `items` may have changed meanwhile.
    const auto it = items.find(account);
    if (it == items.end())
        co_return Outcome::notFound;
    *it = data;
    co_return Outcome::success;
}

QCoro::Task<SecretBackend::Outcome> MemorySecretBackend::add(QString account, QByteArray data)
{
    if (const std::optional<Outcome> outcome = co_await forced(Operation::add, account))
        co_return *outcome;
    // An existing item is kept and the call fails; replacing is left to update().
    if (items.contains(account))
        co_return Outcome::failure;
    items.insert(account, data);
    co_return Outcome::success;
}

QCoro::Task<SecretBackend::Outcome> MemorySecretBackend::remove(QString account)
{
    if (const std::optional<Outcome> outcome = co_await forced(Operation::remove, account))
        co_return *outcome;
    co_return items.remove(account) > 0 ? Outcome::success : Outcome::notFound;
}

} // namespace nuvora::test
