#include "FakeClaudeProvider.h"

#include <qcorosignal.h>

namespace nuvora::test {

namespace {

template<typename T>
T next(std::deque<FakeClaudeProvider::Answer<T>> &script)
{
    if (script.empty())
        throw NuvoraError::invalidData();
    const auto answer = std::move(script.front());
    script.pop_front();
    return answer();
}

} // namespace

QCoro::Task<> FakeClaudeProvider::wait(bool held)
{
    if (!held)
        co_return;
    ++waiting;
    co_await qCoro(&m_gate, &ProviderGate::opened);
    --waiting;
}

QCoro::Task<QList<QJsonObject>> FakeClaudeProvider::claudeOrganizations(QString cookie, CancelToken)
{
    cookiesSeen.append(cookie);
    ++organizationCalls;
    co_await wait(holdOrganizations);
    co_return next(organizations);
}

QCoro::Task<ClaudeAccountInfo> FakeClaudeProvider::claudeAccount(QString cookie, CancelToken)
{
    cookiesSeen.append(cookie);
    ++accountCalls;
    co_await wait(holdAccount);
    co_return next(accounts);
}

// A sign-in asks for nothing else.
QCoro::Task<Credential> FakeClaudeProvider::token(TokenForm, std::optional<Credential>, CancelToken)
{
    throw NuvoraError::invalidData();
}

ConnectedAccount FakeClaudeProvider::localCodex()
{
    throw NuvoraError::invalidData();
}

QCoro::Task<UsageSnapshot> FakeClaudeProvider::codexUsage(Credential, CancelToken)
{
    throw NuvoraError::invalidData();
}

QCoro::Task<UsageSnapshot> FakeClaudeProvider::claudeUsage(Credential, std::optional<QString>, CancelToken)
{
    throw NuvoraError::invalidData();
}

} // namespace nuvora::test
