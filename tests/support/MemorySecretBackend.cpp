#include "support/MemorySecretBackend.h"

namespace nuvora::test {

void MemorySecretBackend::failAll(Operation operation, std::optional<Outcome> outcome)
{
    if (outcome)
        m_failures.insert(operation, *outcome);
    else
        m_failures.remove(operation);
}

std::optional<SecretBackend::Outcome> MemorySecretBackend::forced(Operation operation, const QString &account)
{
    calls.append({operation, account});
    if (intercept) {
        if (const std::optional<Outcome> outcome = intercept(operation, account))
            return outcome;
    }
    if (const auto it = m_failures.constFind(operation); it != m_failures.cend())
        return *it;
    return std::nullopt;
}

SecretBackend::ReadResult MemorySecretBackend::read(const QString &account)
{
    if (const std::optional<Outcome> outcome = forced(Operation::read, account))
        return {*outcome, {}};
    const auto it = items.constFind(account);
    if (it == items.cend())
        return {Outcome::notFound, {}};
    return {Outcome::success, *it};
}

SecretBackend::Outcome MemorySecretBackend::update(const QString &account, const QByteArray &data)
{
    if (const std::optional<Outcome> outcome = forced(Operation::update, account))
        return *outcome;
    const auto it = items.find(account);
    if (it == items.end())
        return Outcome::notFound;
    *it = data;
    return Outcome::success;
}

SecretBackend::Outcome MemorySecretBackend::add(const QString &account, const QByteArray &data)
{
    if (const std::optional<Outcome> outcome = forced(Operation::add, account))
        return *outcome;
    if (items.contains(account))
        return Outcome::failure;
    items.insert(account, data);
    return Outcome::success;
}

SecretBackend::Outcome MemorySecretBackend::remove(const QString &account)
{
    if (const std::optional<Outcome> outcome = forced(Operation::remove, account))
        return *outcome;
    return items.remove(account) > 0 ? Outcome::success : Outcome::notFound;
}

} // namespace nuvora::test
