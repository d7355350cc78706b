/*
 * Stands in for a provider by answering through functions the test assigns. A coroutine operation
 * records its call, waits at the shared gate, then looks up its script and returns what that
 * yields. Recording comes before the wait, so a test that keeps the gate closed can check what was
 * asked while the answer is still pending.
 */
#pragma once

#include "core/NuvoraError.h"
#include "services/ProviderService.h"
#include "support/Gate.h"

#include <QStringList>

#include <functional>

namespace nuvora::test {

// A provider with scripted answers. Every call is recorded by name; an operation
// without a script fails with invalidData. While `gate.closed` is true the
// asynchronous operations wait for gate.open() before they answer.
class FakeProviderService final : public ProviderService {
public:
    std::function<Credential(const TokenForm &, const std::optional<Credential> &)> onToken;
    std::function<ConnectedAccount()> onLocalCodex;
    std::function<UsageSnapshot(const Credential &)> onCodexUsage;
    std::function<UsageSnapshot(const Credential &, const std::optional<QString> &)> onClaudeUsage;
    std::function<QList<QJsonObject>(const QString &)> onClaudeOrganizations;
    std::function<ClaudeAccountInfo(const QString &)> onClaudeAccount;

    QStringList calls;
    QList<TokenForm> tokenForms;
    // Filled by both codexUsage and claudeUsage in call order; `calls` tells which of them an
    // entry came from.
    QList<Credential> usageCredentials;
    Gate gate;

    QCoro::Task<Credential> token(TokenForm form, std::optional<Credential> previous, CancelToken) override
    {
        calls.append(QStringLiteral("token"));
        tokenForms.append(form);
        co_await waitForGate();
        // The script is looked up after the gate, so a test may set or replace it while the call
        // waits.
        co_return script(onToken)(form, previous);
    }

    // Synchronous, so it does not wait at the gate, and a missing script throws straight at the
    // caller instead of through an awaited task.
    ConnectedAccount localCodex() override
    {
        calls.append(QStringLiteral("localCodex"));
        return script(onLocalCodex)();
    }

    QCoro::Task<UsageSnapshot> codexUsage(Credential credential, CancelToken) override
    {
        calls.append(QStringLiteral("codexUsage"));
        usageCredentials.append(credential);
        co_await waitForGate();
        co_return script(onCodexUsage)(credential);
    }

    QCoro::Task<UsageSnapshot> claudeUsage(Credential credential, std::optional<QString> expectedIdentity,
                                           CancelToken) override
    {
        calls.append(QStringLiteral("claudeUsage"));
        usageCredentials.append(credential);
        co_await waitForGate();
        co_return script(onClaudeUsage)(credential, expectedIdentity);
    }

    QCoro::Task<QList<QJsonObject>> claudeOrganizations(QString cookie, CancelToken) override
    {
        calls.append(QStringLiteral("claudeOrganizations"));
        co_await waitForGate();
        co_return script(onClaudeOrganizations)(cookie);
    }

    QCoro::Task<ClaudeAccountInfo> claudeAccount(QString cookie, CancelToken) override
    {
        calls.append(QStringLiteral("claudeAccount"));
        co_await waitForGate();
        co_return script(onClaudeAccount)(cookie);
    }

private:
    QCoro::Task<void> waitForGate() { return gate.pass(); }

    // Returns the stored function by reference. The check comes first because calling an empty
    // std::function would throw std::bad_function_call rather than the provider's own error.
    template<typename F>
    static const F &script(const F &f)
    {
        if (!f)
            throw NuvoraError::invalidData();
        return f;
    }
};

} // namespace nuvora::test
