#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <QThread>

#include <chrono>
#include <memory>
#include <optional>

namespace nuvora::test {

class PrivateBus;

// A Secret Service of the test's own on a private bus, served from a thread of its
// own, so that it answers whatever the test's main thread is doing: one collection
// (also the default one) of items keyed by their attributes, a lock whose unlock
// prompt is accepted, dismissed or held open for the test to answer, and a delay
// before every answer. It offers only the plain transfer; the encrypted one is tested
// against GNOME Keyring itself. It can also behave as other services do or as a
// broken one would: ask for its password inside a search of its locked collection,
// list a second collection that stays locked, or answer a method with arguments of
// any shape.
class FakeSecretService {
public:
    enum class PromptAnswer { accept, dismiss, hold };

    explicit FakeSecretService(PrivateBus &bus);
    ~FakeSecretService();
    FakeSecretService(const FakeSecretService &) = delete;
    FakeSecretService &operator=(const FakeSecretService &) = delete;

    // Whether it owns the service's name on the bus.
    bool isRunning() const { return m_running; }

    // Every answer (replies, and a prompt's completion after its reply) comes this late.
    void setDelay(std::chrono::milliseconds delay);
    void setLocked(bool locked);
    bool isLocked() const;
    // How prompts shown from now on are answered.
    void setPromptAnswer(PromptAnswer answer);
    // Completes every prompt held open; accepting one unlocks the collection.
    void answerHeldPrompts(bool dismissed);
    // While the collection is locked, a search of it shows the unlock dialog first
    // (counted with the prompts and answered like them; held counts as dismissed) and,
    // while it stays locked, finds nothing.
    void setPromptsInSearch(bool prompts);
    // Lists a second collection that is locked for good and holds nothing.
    void addLockedCollection();

    // Every later call of `method` (any interface, any object) is answered with
    // exactly `arguments`; none: answered properly again. The arguments of a prompt's
    // Completed signal are set the same way under the name "Completed".
    void setReply(const QString &method, std::optional<QVariantList> arguments);

    // The secret of the item whose service attribute is the vault's and whose account
    // attribute is `account`.
    void setItem(const QString &account, const QByteArray &secret);
    // A further item of the account, beside those it has.
    void addItem(const QString &account, const QByteArray &secret);
    // The secret of the account's first item, and how many items it has.
    std::optional<QByteArray> item(const QString &account) const;
    int itemCount(const QString &account) const;

    // How many prompts have been shown, and how often a method has been called.
    int promptsShown() const;
    int calls(const QString &method) const;

private:
    class Object;

    QThread m_thread;
    Object *m_object = nullptr;
    QDBusConnection m_connection;
    bool m_running = false;
};

} // namespace nuvora::test
