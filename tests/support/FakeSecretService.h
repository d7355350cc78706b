#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QThread>

#include <chrono>
#include <memory>
#include <optional>

namespace nuvora::test {

class PrivateBus;

// A Secret Service of the test's own on a private bus, served from a thread of its
// own, so that it answers whatever the test's main thread is doing: collections of
// items keyed by their attributes ("login", the default one, and any the test adds),
// each with a lock whose unlock prompt is accepted, dismissed or held open for the
// test to answer, and a delay before every answer. It offers the plain transfer, and
// the encrypted one only when asked to make its key agreements ambiguous (the
// encrypted transfer is otherwise tested against the real services). It behaves as
// the services users run do, or as a broken one would: a locked collection that
// shows its items' attributes (GNOME Keyring, KWallet) or hides them (KeePassXC); a
// service-wide search that brings up the unlock dialog while every collection is
// locked (KeePassXC); a prompt that completes without unlocking anything; a method
// answered with arguments of any shape.
class FakeSecretService {
public:
    enum class PromptAnswer {
        accept,
        dismiss,
        hold,
        // Completes as not dismissed, yet unlocks nothing.
        completeLocked,
    };
    enum class LockedItems { shown, hidden };

    explicit FakeSecretService(PrivateBus &bus);
    ~FakeSecretService();
    FakeSecretService(const FakeSecretService &) = delete;
    FakeSecretService &operator=(const FakeSecretService &) = delete;

    // Whether it owns the service's name on the bus.
    bool isRunning() const { return m_running; }

    // Every answer (replies, and a prompt's completion after its reply) comes this late.
    void setDelay(std::chrono::milliseconds delay);

    // The collection "login" is there from the start, open and the default one.
    void addCollection(const QString &name, bool locked, LockedItems lockedItems = LockedItems::shown);
    void setLocked(const QString &name, bool locked);
    // The collection locks right after it next answers a read of its Locked property,
    // as one that locks by itself between a client's questions does.
    void lockAfterNextLockedRead(const QString &name);
    // The default collection's lock.
    void setLocked(bool locked);
    bool isLocked() const;
    bool isLocked(const QString &name) const;

    // How prompts shown from now on are answered.
    void setPromptAnswer(PromptAnswer answer);
    // Completes every prompt held open; accepting one unlocks what it was for.
    void answerHeldPrompts(bool dismissed);
    // While every collection is locked, a service-wide search shows the unlock dialog
    // first (counted with the prompts and answered like them; held counts as
    // dismissed); accepted, it unlocks the default collection.
    void setPromptsInSearch(bool prompts);
    // Offers the encrypted transfer, and agrees on a shared value that begins with a
    // zero byte in the next `count` sessions. Where no key pair of its own gives one
    // within a few thousand draws (the client no longer tells such values apart), the
    // session is refused.
    void setAmbiguousSessions(int count);

    // Every later call of `method` (any interface, any object) is answered with
    // exactly `arguments`; none: answered properly again. The arguments of a prompt's
    // Completed signal are set the same way under the name "Completed".
    void setReply(const QString &method, std::optional<QVariantList> arguments);

    // The secret of the account's item (the vault's service attribute, `account` as
    // account): the first one it has, else a new one in the default collection.
    void setItem(const QString &account, const QByteArray &secret);
    // A further item of the account in the collection, beside those it has, written
    // at the logical time `modified`; every later write is later than it.
    void addItem(const QString &account, const QByteArray &secret, const QString &collection = QStringLiteral("login"),
                 qint64 modified = 0);
    // Locks every item there is on its own, in open collections too, as a service that
    // asks its user before each new client reads or writes an entry: reading or
    // writing its secret is refused as locked until an Unlock names it and its prompt
    // is accepted. `shown`: whether its Locked property says so.
    void lockItemsOnTheirOwn(bool shown);
    // Whether any item is still locked on its own.
    bool anyItemLockedOnItsOwn() const;

    // The secret of the account's first item, and the secrets of all of them with the
    // collection of each ("collection: secret").
    std::optional<QByteArray> item(const QString &account) const;
    QStringList items(const QString &account) const;

    // How many prompts have been shown, and how often a method has been called (by
    // its name, or by interface and name: "org.freedesktop.Secret.Service.SearchItems").
    int promptsShown() const;
    int calls(const QString &method) const;

private:
    class Object;

    static QString collectionPath(const QString &name);

    QThread m_thread;
    Object *m_object = nullptr;
    QDBusConnection m_connection;
    bool m_running = false;
};

} // namespace nuvora::test
