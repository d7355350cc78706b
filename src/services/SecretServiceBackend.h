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
// Items live in the default collection with the attributes service = service() and
// account; secrets travel encrypted unless the service offers only the plain
// transfer. Nothing is asked of the service before the first request.
//
// One unlock at a time: while an unlock prompt is open, every other request that
// needs one awaits its outcome instead of opening a prompt of its own. After an
// unlock that did not succeed (dismissed, refused), no new one is asked for during
// `pauseAfterDecline`; requests for locked items fail at once meanwhile.
class SecretServiceBackend final : public QObject, public SecretBackend {
    Q_OBJECT
public:
    // The shortest back-off of a failed refresh: each later refresh run asks at most
    // once again.
    static constexpr std::chrono::milliseconds declinedPause = std::chrono::minutes(1);

    explicit SecretServiceBackend(QDBusConnection bus, std::chrono::milliseconds pauseAfterDecline = declinedPause,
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

    QCoro::Task<QDBusMessage> call(QString path, QString interface, QString method, QVariantList arguments);
    // A D-Bus property of one of the service's objects; an invalid value when it cannot be read.
    QCoro::Task<QVariant> property(QString path, QString interface, QString name);
    // Whether a collection is locked; none when it cannot be asked (there is none).
    QCoro::Task<std::optional<bool>> isLocked(QString collection);
    // Whether any collection is locked or the service cannot tell.
    QCoro::Task<bool> anyCollectionLocked();

    QCoro::Task<Found> find(QString account);
    QCoro::Task<bool> unlock(QList<QDBusObjectPath> objects);
    QCoro::Task<bool> runUnlock(QList<QDBusObjectPath> objects);
    QCoro::Task<bool> runPrompt(QDBusObjectPath prompt);

    QCoro::Task<std::optional<SecretSession>> session();
    QCoro::Task<bool> openSession();

    // Creates or replaces the account's item in the default collection.
    QCoro::Task<Outcome> store(QString account, QByteArray data);
    // Asks the service for a default collection where there is none.
    QCoro::Task<bool> createDefaultCollection();

    // Forgets the session whenever the service's owner changes (a restart).
    void watchService();

    QDBusConnection m_bus;
    const std::chrono::milliseconds m_pauseAfterDecline;
    QDBusServiceWatcher *m_watcher = nullptr;
    std::optional<SecretSession> m_session;
    SingleFlight m_opening;
    SingleFlight m_unlocking;
    // Expired while unlocks may be asked for.
    QDeadlineTimer m_declinedUntil;
};

} // namespace nuvora
