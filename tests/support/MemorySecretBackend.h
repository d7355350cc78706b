#pragma once

#include "services/SecretBackend.h"

#include <QHash>
#include <QList>

#include <functional>
#include <optional>
#include <utility>

namespace nuvora::test {

// A keyring in memory with the Secret Service's outcomes; every call is logged and
// any call can be made to fail.
class MemorySecretBackend final : public SecretBackend {
public:
    enum class Operation { read, update, add, remove };

    // Account text (the upper-case identifier) to the item's data.
    QHash<QString, QByteArray> items;
    // Every call in order, with its account.
    QList<std::pair<Operation, QString>> calls;
    // Asked before each call; an outcome it returns replaces the call, which then
    // changes nothing.
    std::function<std::optional<Outcome>(Operation, const QString &account)> intercept;

    // Every later call of `operation` fails with `outcome` (none: works again).
    void failAll(Operation operation, std::optional<Outcome> outcome = Outcome::failure);

    ReadResult read(const QString &account) override;
    Outcome update(const QString &account, const QByteArray &data) override;
    Outcome add(const QString &account, const QByteArray &data) override;
    Outcome remove(const QString &account) override;

private:
    std::optional<Outcome> forced(Operation operation, const QString &account);

    QHash<Operation, Outcome> m_failures;
};

} // namespace nuvora::test
