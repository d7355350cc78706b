#pragma once

#include <QByteArray>
#include <QString>

namespace nuvora {

// The platform's secret store as the vault needs it: items keyed by one fixed
// service and an account text, each holding opaque data.
class SecretBackend {
public:
    enum class Outcome {
        success,
        notFound,
        // The store could not be reached or refused the request (not running,
        // locked, access denied, an item already present for add, ...).
        failure,
    };

    struct ReadResult {
        Outcome outcome = Outcome::failure;
        QByteArray data{}; // empty when the item holds no data
    };

    virtual ~SecretBackend() = default;

    virtual ReadResult read(const QString &account) = 0;
    // Replaces the data of an existing item; notFound when there is none.
    virtual Outcome update(const QString &account, const QByteArray &data) = 0;
    // Creates a new item; never replaces one (an existing item is a failure).
    virtual Outcome add(const QString &account, const QByteArray &data) = 0;
    // Deletes every item of the account; notFound when there was none.
    virtual Outcome remove(const QString &account) = 0;
};

} // namespace nuvora
