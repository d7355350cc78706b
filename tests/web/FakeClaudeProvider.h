#pragma once

#include "core/NuvoraError.h"
#include "services/ProviderService.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>

namespace nuvora::test {

// Wakes the provider calls that a test holds back.
class ProviderGate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// The two Claude requests of a sign-in, answered from scripts: each call takes the
// next answer (a function that returns or throws); with none left it fails as
// invalid data. A held request waits until release().
class FakeClaudeProvider final : public ProviderService {
public:
    template<typename T>
    using Answer = std::function<T()>;

    std::deque<Answer<QList<QJsonObject>>> organizations;
    std::deque<Answer<ClaudeAccountInfo>> accounts;
    bool holdOrganizations = false;
    bool holdAccount = false;

    QStringList cookiesSeen; // by either request, in order
    int organizationCalls = 0;
    int accountCalls = 0;
    int waiting = 0; // held calls not yet released

    void release() { Q_EMIT m_gate.opened(); }

    template<typename T>
    static Answer<T> failing(NuvoraError error)
    {
        return [error]() -> T { throw error; };
    }

    QCoro::Task<QList<QJsonObject>> claudeOrganizations(QString cookie, CancelToken cancel = {}) override;
    QCoro::Task<ClaudeAccountInfo> claudeAccount(QString cookie, CancelToken cancel = {}) override;

    QCoro::Task<Credential> token(TokenForm, std::optional<Credential>, CancelToken = {}) override;
    ConnectedAccount localCodex() override;
    QCoro::Task<UsageSnapshot> codexUsage(Credential, CancelToken = {}) override;
    QCoro::Task<UsageSnapshot> claudeUsage(Credential, std::optional<QString>, CancelToken = {}) override;

private:
    QCoro::Task<> wait(bool held);

    ProviderGate m_gate;
};

} // namespace nuvora::test
