#pragma once

#include "core/Credential.h"
#include "services/SecretBackend.h"

#include <QUuid>

#include <qcorotask.h>

namespace nuvora {

// Keeps each account's credential in the system keyring, one item per account
// identifier. Nothing is cached: the keyring is the only copy, and there is no
// plaintext fallback. Every operation is awaited; it needs only the backend, so it
// may run on after the vault that started it is gone.
class Vault {
public:
    explicit Vault(SecretBackend &backend) : m_backend(&backend) {}

    // Throws NuvoraError::loginRequired when the account has no item (or an item
    // without data), NuvoraError::message when the keyring cannot be reached or stays
    // locked (a temporary failure, retried later), and the decoder's JsonReadError
    // unchanged.
    QCoro::Task<Credential> load(QUuid id) const;
    // Replaces or creates the item. Throws NuvoraError::message or JsonWriteError.
    QCoro::Task<void> save(Credential credential, QUuid id) const;
    // Creates the item of an account new to this program, whose identifier no item can
    // have yet: save without the update, so no keyring is looked into for it. Throws as
    // save does when the item cannot be added.
    QCoro::Task<void> saveNew(Credential credential, QUuid id) const;
    // Creates the item and never replaces one. Throws TransferError::saveFailed or
    // JsonWriteError.
    QCoro::Task<void> insert(Credential credential, QUuid id) const;
    // A missing item counts as removed. Throws NuvoraError::message.
    QCoro::Task<void> remove(QUuid id) const;
    // Held over a run of operations for many accounts: the keyring's dialog, declined
    // once, is not brought up again before the run ends.
    std::unique_ptr<SecretBackend::Batch> beginBatch() const { return m_backend->beginBatch(); }

private:
    SecretBackend *m_backend;
};

} // namespace nuvora
