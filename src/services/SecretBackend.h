#pragma once

#include "core/SecretBytes.h"

#include <QByteArray>
#include <QString>

#include <memory>

#include <qcorotask.h>

namespace nuvora {

// The platform's secret store as the vault needs it: items keyed by one fixed
// service and an account text, each holding opaque data. Every operation is awaited:
// a keyring that is locked answers only once its owner has unlocked it, and nothing
// may wait for that on the event loop's behalf. The backend outlives every operation
// started on it.
class SecretBackend {
public:
    enum class Outcome {
        success,
        notFound,
        // The store could not be reached or refused the request (not running,
        // locked, the unlock declined, access denied, an item already present for
        // add, ...).
        failure,
    };

    struct ReadResult {
        Outcome outcome = Outcome::failure;
        SecretBytes data{}; // empty when the item holds no data
    };

    // Held while requests are made for many accounts one after another, such as a
    // refresh of all of them: an unlock declined meanwhile is not asked for again
    // before the batch ends.
    class Batch {
    public:
        virtual ~Batch() = default;
    };

    virtual ~SecretBackend() = default;

    // A store without dialogs has nothing to hold.
    virtual std::unique_ptr<Batch> beginBatch() { return nullptr; }

    virtual QCoro::Task<ReadResult> read(QString account) = 0;
    // Replaces the data of an existing item; notFound when there is none.
    virtual QCoro::Task<Outcome> update(QString account, QByteArray data) = 0;
    // Creates a new item; never replaces one (an existing item is a failure).
    virtual QCoro::Task<Outcome> add(QString account, QByteArray data) = 0;
    // Deletes every item of the account; notFound when there was none.
    virtual QCoro::Task<Outcome> remove(QString account) = 0;

    // From now on no request may bring up a dialog (an unlock prompt): one that would
    // need it fails instead. Asked for as the program quits, when nobody would answer
    // a dialog. A store without dialogs has nothing to do.
    virtual void refuseDialogs() {}
};

} // namespace nuvora
