#pragma once

#include "nuvora/BuildConfig.h"
#include "services/KeyringPlan.h"
#include "services/SecretBackend.h"
#include "services/SecretSession.h"
#include "services/SingleFlight.h"
#include "services/UnlockGate.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <chrono>
#include <optional>

class QDBusServiceWatcher;

namespace nuvora {

// How long the keyring client waits for its user, and leaves alone a keyring its user
// keeps closed.
struct KeyringPatience {
    // After an unlock that was not granted, no dialog at all is asked for: the
    // shortest back-off of a failed refresh, so each later refresh run asks at most
    // once again for the keyring new items go to. A refresh of every account that met
    // the decline asks no more before it ends, however long it takes.
    std::chrono::milliseconds afterDecline = std::chrono::minutes(1);
    // A keyring other than that one, whose dialog its user dismissed or left locked
    // (not one whose service failed to answer), is not asked for again for this long:
    // the longest back-off of a failed refresh. Its user may keep it closed on
    // purpose, and a dialog at every refresh would nag; asking never again would
    // leave its accounts failing until the user happens to open it.
    std::chrono::milliseconds otherKeyringAfterDecline = std::chrono::hours(1);
    // How long a prompt may stay unanswered before it counts as declined and is
    // dismissed: ample time to type a password, and short enough that a prompt the
    // service never completes holds the credential requests (and with them sign-ins
    // and transfers, which wait for running refreshes) for less than one refresh period.
    std::chrono::milliseconds unansweredPrompt = std::chrono::minutes(2);
};

// The vault's backend on the desktop's Secret Service (GNOME Keyring, KWallet,
// KeePassXC), spoken to over D-Bus with asynchronous calls only: a keyring that waits
// for its password never holds the event loop, however long its prompt stays open.
// Items are created in the default collection with the attributes service = service()
// and account, and updated where they are found; secrets travel encrypted unless the
// service offers only the plain transfer. Nothing is asked of the service before the
// first request, and every reply is checked for its D-Bus shape before it is read:
// a reply of another shape is a failure, whoever sent it.
//
// Users keep several keyrings (collections), some open and some locked. Each operation
// looks at every collection with its own search, which never shows a dialog: an open
// one counts as looked into if it is still open after its search, a locked one if the
// service shows the items of locked collections (their attributes stay readable). What
// it saw goes to KeyringPlan, which decides what to unlock and which copies to read,
// write and remove; this class only gathers and carries out. Every unlock goes through
// one gate: one dialog at a time, none during the pause after a declined one.
class SecretServiceBackend final : public QObject, public SecretBackend {
    Q_OBJECT
public:
    explicit SecretServiceBackend(QDBusConnection bus, KeyringPatience patience = {}, QObject *parent = nullptr);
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
    std::unique_ptr<Batch> beginBatch() override;
    void refuseDialogs() override { m_dialogsRefused = true; }

private:
    QCoro::Task<QDBusMessage> call(QString path, QString interface, QString method, QVariantList arguments);
    // The reply to a property read, as the service answered it.
    QCoro::Task<QDBusMessage> property(QString path, QString interface, QString name);
    // What an unlock is asked for: collections (a keyring's password), or items locked
    // on their own (an access request).
    enum class Target { collections, items };
    // Whether the collection, or the item, is locked; none when the service does not
    // say so in the protocol's shape (an error included).
    QCoro::Task<std::optional<bool>> isLocked(QString path, Target target = Target::collections);
    // The real path of the collection behind the "default" alias; empty when the
    // service names none.
    QCoro::Task<QString> defaultCollection();
    // The items a collection's own search finds (the account's, or with no account
    // every item of this application); none when the reply is not a list of objects.
    QCoro::Task<std::optional<QList<QDBusObjectPath>>> search(QString collection, QString account);
    // This application's items in the open collection that are locked on their own;
    // none when the service does not answer in the protocol's shape.
    QCoro::Task<std::optional<QStringList>> lockedItems(QString collection);

    // The item's Modified time; none where the service does not show it.
    QCoro::Task<std::optional<qint64>> modified(QString item);
    // Whether a locked collection shows that it holds any items: then its search has
    // looked at them too, and an empty answer means it holds none of the account's.
    QCoro::Task<bool> showsItems(QString collection);

    // What the client sees of every collection for the operation on the account; none
    // when the service does not answer in the protocol's shape. The items in `refused`
    // were answered as locked although their Locked property said otherwise.
    QCoro::Task<std::optional<QList<KeyringPlan::Collection>>> look(QString account, KeyringPlan::Operation operation,
                                                                    QStringList refused);
    // The plan to carry out: looked for, and looked for again after each unlock, of
    // collections once and of items once (a database opened, then its entries asked for).
    QCoro::Task<KeyringPlan::Plan> plan(QString account, KeyringPlan::Operation operation, QStringList refused = {});

    // Unlocks the collections or items through the gate; false when any stays locked.
    QCoro::Task<bool> unlock(QStringList paths, Target target, UnlockGate::Pause pause);
    QCoro::Task<bool> askToUnlock(QStringList paths, Target target);
    QCoro::Task<bool> runPrompt(QDBusObjectPath prompt);
    // Deletes one item, through its prompt if it has one, which waits its turn at the
    // gate like an unlock.
    QCoro::Task<bool> deleteItem(QDBusObjectPath item, UnlockGate::Pause pause);

    QCoro::Task<std::optional<SecretSession>> session();
    // The data as the service takes it, in the current session; none without one.
    QCoro::Task<std::optional<SecretServiceTypes::Secret>> sealed(QByteArray data);
    QCoro::Task<bool> openSession();
    enum class Opening { opened, plainOnly, failed };
    QCoro::Task<Opening> openEncryptedSession();

    // Creates the account's item in the default collection.
    QCoro::Task<Outcome> create(QString account, QByteArray data);
    // Gives `item` the new data; the `others` go, or, where they cannot, get the new
    // data as well. None when the service answered that `item` is locked.
    QCoro::Task<std::optional<Outcome>> write(QString item, QStringList others, QByteArray data);
    // Asks the service for a default collection where there is none.
    QCoro::Task<bool> createDefaultCollection();

    // Forgets the session whenever the service's owner changes (a restart).
    void watchService();

    QDBusConnection m_bus;
    const KeyringPatience m_patience;
    QDBusServiceWatcher *m_watcher = nullptr;
    std::optional<SecretSession> m_session;
    SingleFlight m_opening;
    UnlockGate m_gate;
    // Keyrings other than the default one whose unlock was declined, until they may be
    // asked for again.
    QHash<QString, QDeadlineTimer> m_leftAlone;
    // Nobody is there to answer a dialog (the program quits): none is shown.
    bool m_dialogsRefused = false;
};

} // namespace nuvora
