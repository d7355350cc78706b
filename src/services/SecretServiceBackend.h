#pragma once

#include "nuvora/BuildConfig.h"
#include "services/SecretBackend.h"
#include "services/SecretSession.h"
#include "services/SingleFlight.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <optional>

class QDBusServiceWatcher;

namespace nuvora {

// The vault's backend on the desktop's Secret Service (GNOME Keyring, KWallet,
// KeePassXC), spoken to over D-Bus with asynchronous calls only: a keyring that waits
// for its password never holds the event loop, however long its prompt stays open.
// Items are created in the default collection with the attributes service = service()
// and account, and updated where they are found; secrets travel encrypted unless the
// service offers only the plain transfer. Nothing is asked of the service before the
// first request, and every reply is checked for its D-Bus shape before it is read:
// a reply of another shape is a failure, whoever sent it.
//
// One dialog at a time: nothing that may show one (an unlock, or a search of a
// collection that is locked, which some services answer with their unlock dialog) is
// asked for while a collection that matters is locked, except the one unlock that
// every request waiting for it shares. After an unlock that did not succeed
// (dismissed, refused, left unanswered for `promptPatience`), no new one is asked for
// during `pauseAfterDecline`; requests that need it fail at once meanwhile.
class SecretServiceBackend final : public QObject, public SecretBackend {
    Q_OBJECT
public:
    // The shortest back-off of a failed refresh: each later refresh run asks at most
    // once again.
    static constexpr std::chrono::milliseconds declinedPause = std::chrono::minutes(1);
    // How long a prompt may stay unanswered before it counts as declined and is
    // dismissed: ample time to type a password, and short enough that a prompt the
    // service never completes holds the credential requests (and with them sign-ins
    // and transfers, which wait for running refreshes) for less than one refresh period.
    static constexpr std::chrono::milliseconds unansweredPrompt = std::chrono::minutes(2);

    explicit SecretServiceBackend(QDBusConnection bus, std::chrono::milliseconds pauseAfterDecline = declinedPause,
                                  std::chrono::milliseconds promptPatience = unansweredPrompt,
                                  QObject *parent = nullptr);
    ~SecretServiceBackend() override;

    // The value of every item's "service" attribute.
    static QString service()
    {
        return QString::fromLatin1(build::appId.data(), qsizetype(build::appId.size())) + QStringLiteral(".credentials");
    }

    QCoro::Task<ReadResult> read(QString account) override;
    QCoro::Task<Outcome> update(QString account, QByteArray data) override;
    QCoro::Task<Outcome> add(QString account, QByteArray data) override;
    QCoro::Task<Outcome> remove(QString account) override;

private:
    // The account's items that are unlocked now (success), or why there are none.
    struct Found {
        Outcome outcome = Outcome::failure;
        QList<QDBusObjectPath> items{};
    };

    // What a collection's Locked property says.
    enum class Lock {
        open,
        locked,
        // The service answered with an error: no such collection, or none it shows.
        absent,
        // The answer had another shape.
        unknown,
    };

    QCoro::Task<QDBusMessage> call(QString path, QString interface, QString method, QVariantList arguments);
    // The reply to a property read, as the service answered it.
    QCoro::Task<QDBusMessage> property(QString path, QString interface, QString name);
    QCoro::Task<Lock> lockOf(QString collection);
    // Whether any collection is locked or cannot tell; none when the service does not
    // list its collections.
    QCoro::Task<std::optional<bool>> anyCollectionLocked();

    QCoro::Task<Found> find(QString account);
    QCoro::Task<bool> unlock(QList<QDBusObjectPath> objects);
    QCoro::Task<bool> runUnlock(QList<QDBusObjectPath> objects);
    QCoro::Task<bool> runPrompt(QDBusObjectPath prompt);
    // Deletes one item, through its prompt if it has one.
    QCoro::Task<bool> deleteItem(QDBusObjectPath item);

    QCoro::Task<std::optional<SecretSession>> session();
    // The data as the service takes it, in the current session; none without one.
    QCoro::Task<std::optional<SecretServiceTypes::Secret>> sealed(QByteArray data);
    QCoro::Task<bool> openSession();

    // Creates the account's item in the default collection.
    QCoro::Task<Outcome> store(QString account, QByteArray data);
    // Gives the items found for one account the new data where they are, and removes
    // all but the first.
    QCoro::Task<Outcome> replace(QList<QDBusObjectPath> items, QByteArray data);
    // Asks the service for a default collection where there is none.
    QCoro::Task<bool> createDefaultCollection();

    // Forgets the session whenever the service's owner changes (a restart).
    void watchService();

    QDBusConnection m_bus;
    const std::chrono::milliseconds m_pauseAfterDecline;
    const std::chrono::milliseconds m_promptPatience;
    QDBusServiceWatcher *m_watcher = nullptr;
    std::optional<SecretSession> m_session;
    SingleFlight m_opening;
    SingleFlight m_unlocking;
    // Expired while unlocks may be asked for.
    QDeadlineTimer m_declinedUntil;
};

} // namespace nuvora
