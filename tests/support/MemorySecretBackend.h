#pragma once

#include "services/SecretBackend.h"
#include "support/Gate.h"

#include <QHash>
#include <QList>

#include <functional>
#include <optional>
#include <utility>

namespace nuvora::test {

// A keyring in memory with the Secret Service's outcomes; every call is logged and
// any call can be made to fail. It answers at once, unless `gate` is closed: then
// every call waits for gate.open() before it acts; or unless one call is held
// (holdNext), which then answers after calls made later.
class MemorySecretBackend final : public SecretBackend {
public:
    enum class Operation { read, update, add, remove };

    // Account text (the upper-case identifier) to the item's data.
    QHash<QString, QByteArray> items;
    // Every call in order, with its account, as it is made.
    QList<std::pair<Operation, QString>> calls;
    // Asked before each call acts; an outcome it returns replaces the call, which then
    // changes nothing.
    std::function<std::optional<Outcome>(Operation, const QString &account)> intercept;
    Gate gate;
    // The next call of this operation alone waits for heldCall.open() before it acts;
    // the calls after it do not wait for it.
    std::optional<Operation> holdNext;
    Gate heldCall;
    // How often the owner asked that no dialog be brought up any more.
    int dialogsRefused = 0;

    // Every later call of `operation` fails with `outcome` (none: works again).
    void failAll(Operation operation, std::optional<Outcome> outcome = Outcome::failure);
    // The next `times` calls of `operation` fail with `outcome`; then it works again
    // (unless failAll holds).
    void failNext(Operation operation, int times, Outcome outcome = Outcome::failure);

    void refuseDialogs() override { ++dialogsRefused; }

    QCoro::Task<ReadResult> read(QString account) override;
    QCoro::Task<Outcome> update(QString account, QByteArray data) override;
    QCoro::Task<Outcome> add(QString account, QByteArray data) override;
    QCoro::Task<Outcome> remove(QString account) override;

private:
    // Logs the call, waits at the gate, then gives the outcome that replaces it, if any.
    QCoro::Task<std::optional<Outcome>> forced(Operation operation, QString account);

    QHash<Operation, Outcome> m_failures;
    QHash<Operation, std::pair<int, Outcome>> m_nextFailures;
};

} // namespace nuvora::test
