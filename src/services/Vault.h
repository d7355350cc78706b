#pragma once

#include "core/Credential.h"
#include "services/SecretBackend.h"

#include <QUuid>

namespace nuvora {

// Keeps each account's credential in the system keyring, one item per account
// identifier. Nothing is cached: the keyring is the only copy, and there is no
// plaintext fallback.
class Vault {
public:
    explicit Vault(SecretBackend &backend) : m_backend(&backend) {}

    // Throws NuvoraError::loginRequired when the account has no item (or an item
    // without data), NuvoraError::message when the keyring cannot be reached (a
    // temporary failure, retried later), and the decoder's JsonReadError unchanged.
    Credential load(const QUuid &id) const;
    // Replaces or creates the item. Throws NuvoraError::message or JsonWriteError.
    void save(const Credential &credential, const QUuid &id) const;
    // Creates the item and never replaces one. Throws TransferError::saveFailed or
    // JsonWriteError.
    void insert(const Credential &credential, const QUuid &id) const;
    // A missing item counts as removed. Throws NuvoraError::message.
    void remove(const QUuid &id) const;

private:
    SecretBackend *m_backend;
};

} // namespace nuvora
