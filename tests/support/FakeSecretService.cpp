#include "support/FakeSecretService.h"

#include "services/SecretServiceBackend.h"
#include "services/SecretServiceTypes.h"
#include "support/PrivateBus.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMutex>
#include <QTimer>

namespace nuvora::test {

namespace types = SecretServiceTypes;

using namespace Qt::StringLiterals;

namespace {

const QString collectionPath = u"/org/freedesktop/secrets/collection/login"_s;
const QString lockedCollectionPath = u"/org/freedesktop/secrets/collection/other"_s;

QString text(const char *latin1) { return QString::fromLatin1(latin1); }

QVariant variant(const QVariant &value) { return QVariant::fromValue(QDBusVariant(value)); }

} // namespace

// Lives in the service's thread; every call is answered from there, after the delay.
class FakeSecretService::Object final : public QDBusVirtualObject {
public:
    struct Item {
        QString path;
        types::Attributes attributes;
        QByteArray secret;
    };

    mutable QMutex mutex;
    std::chrono::milliseconds delay{0};
    bool locked = false;
    PromptAnswer answer = PromptAnswer::accept;
    bool promptsInSearch = false;
    bool lockedCollection = false;
    QHash<QString, QVariantList> replies;
    QList<Item> items;
    QStringList heldPrompts;
    int prompts = 0;
    QHash<QString, int> calls;
    int made = 0;
    QDBusConnection connection{QString()};

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        QMutexLocker lock(&mutex);
        ++calls[message.member()];
        const QDBusMessage reply = replies.contains(message.member())
            ? message.createReply(replies.value(message.member()))
            : answerTo(message);
        const bool showsPrompt = message.interface() == text(types::promptInterface)
            && message.member() == u"Prompt"_s;
        const PromptAnswer promptAnswer = answer;
        if (showsPrompt) {
            ++prompts;
            if (promptAnswer == PromptAnswer::hold)
                heldPrompts.append(message.path());
        }
        const auto wait = delay;
        lock.unlock();

        QTimer::singleShot(wait, this, [this, reply] { connection.send(reply); });
        if (showsPrompt && promptAnswer != PromptAnswer::hold) {
            QTimer::singleShot(wait, this, [this, path = message.path(), promptAnswer] {
                complete(path, promptAnswer == PromptAnswer::dismiss);
            });
        }
        return true;
    }

    // Sends the prompt's Completed signal; an accepted unlock opens the collection.
    void complete(const QString &path, bool dismissed)
    {
        {
            QMutexLocker lock(&mutex);
            if (!dismissed)
                locked = false;
        }
        QDBusMessage signal = QDBusMessage::createSignal(path, text(types::promptInterface), u"Completed"_s);
        QMutexLocker lock(&mutex);
        if (replies.contains(u"Completed"_s))
            signal.setArguments(replies.value(u"Completed"_s));
        else
            signal << dismissed << variant(QVariant::fromValue(QList<QDBusObjectPath>{}));
        lock.unlock();
        connection.send(signal);
    }

private:
    static bool isCollection(const QString &path)
    {
        return path == collectionPath || path == text(types::defaultCollectionPath);
    }

    QString newPath(const QString &folder) { return folder + u"/"_s + QString::number(++made); }

    QList<Item>::iterator itemAt(const QString &path)
    {
        return std::find_if(items.begin(), items.end(), [&](const Item &item) { return item.path == path; });
    }

    // The items a search finds. A service that asks for its password inside the
    // search shows its dialog first, and finds nothing while it stays locked.
    QList<QDBusObjectPath> search(const QDBusMessage &message)
    {
        if (promptsInSearch && locked) {
            ++prompts;
            if (answer == PromptAnswer::accept)
                locked = false;
            else
                return {};
        }
        const auto wanted = qdbus_cast<types::Attributes>(message.arguments().value(0));
        QList<QDBusObjectPath> found;
        for (const Item &item : std::as_const(items)) {
            const bool matches = std::all_of(wanted.keyValueBegin(), wanted.keyValueEnd(), [&](const auto &pair) {
                return item.attributes.value(pair.first) == pair.second;
            });
            if (matches)
                found.append(QDBusObjectPath(item.path));
        }
        return found;
    }

    QDBusMessage answerTo(const QDBusMessage &message)
    {
        const QString path = message.path();
        const QString interface = message.interface();
        const QString member = message.member();
        const QVariantList arguments = message.arguments();
        const auto refuse = [&](const QString &error) { return message.createErrorReply(error, u"refused"_s); };
        const QString isLocked = u"org.freedesktop.Secret.Error.IsLocked"_s;

        if (interface == text(types::propertiesInterface) && member == u"Get"_s) {
            const QString name = arguments.value(1).toString();
            if (path == text(types::servicePath) && name == u"Collections"_s) {
                QList<QDBusObjectPath> collections{QDBusObjectPath(collectionPath)};
                if (lockedCollection)
                    collections.append(QDBusObjectPath(lockedCollectionPath));
                return message.createReply(variant(QVariant::fromValue(collections)));
            }
            if (isCollection(path) && name == u"Locked"_s)
                return message.createReply(variant(locked));
            if (lockedCollection && path == lockedCollectionPath && name == u"Locked"_s)
                return message.createReply(variant(true));
            return refuse(u"org.freedesktop.DBus.Error.UnknownProperty"_s);
        }
        if (path == text(types::servicePath) && interface == text(types::serviceInterface)) {
            if (member == u"OpenSession"_s) {
                if (arguments.value(0).toString() != u"plain"_s)
                    return refuse(u"org.freedesktop.DBus.Error.NotSupported"_s);
                return message.createReply(
                    {variant(QString()), QVariant::fromValue(QDBusObjectPath(newPath(u"/org/freedesktop/secrets/session"_s)))});
            }
            if (member == u"SearchItems"_s) {
                const QList<QDBusObjectPath> found = search(message);
                const QList<QDBusObjectPath> none;
                return message.createReply({QVariant::fromValue(locked ? none : found),
                                            QVariant::fromValue(locked ? found : none)});
            }
            if (member == u"Unlock"_s) {
                const auto objects = qdbus_cast<QList<QDBusObjectPath>>(arguments.value(0));
                if (!locked)
                    return message.createReply({QVariant::fromValue(objects), QVariant::fromValue(QDBusObjectPath(u"/"_s))});
                const QString prompt = newPath(u"/org/freedesktop/secrets/prompt"_s);
                return message.createReply(
                    {QVariant::fromValue(QList<QDBusObjectPath>{}), QVariant::fromValue(QDBusObjectPath(prompt))});
            }
            if (member == u"GetSecrets"_s) {
                const auto wanted = qdbus_cast<QList<QDBusObjectPath>>(arguments.value(0));
                const auto session = qdbus_cast<QDBusObjectPath>(arguments.value(1));
                types::SecretsByItem secrets;
                for (const QDBusObjectPath &wantedItem : wanted) {
                    const auto item = itemAt(wantedItem.path());
                    if (!locked && item != items.end())
                        secrets.insert(wantedItem, types::Secret{session, {}, item->secret, u"text/plain"_s});
                }
                return message.createReply(QVariant::fromValue(secrets));
            }
        }
        if (isCollection(path) && interface == text(types::collectionInterface) && member == u"SearchItems"_s)
            return message.createReply(QVariant::fromValue(search(message)));
        if (isCollection(path) && interface == text(types::collectionInterface) && member == u"CreateItem"_s) {
            if (locked)
                return refuse(isLocked);
            const auto properties = qdbus_cast<QVariantMap>(arguments.value(0));
            const auto attributes = qdbus_cast<types::Attributes>(properties.value(text(types::attributesProperty)));
            const auto secret = qdbus_cast<types::Secret>(arguments.value(1));
            auto same = std::find_if(items.begin(), items.end(), [&](const Item &item) { return item.attributes == attributes; });
            if (same == items.end() || !arguments.value(2).toBool()) {
                items.append(Item{newPath(collectionPath), attributes, {}});
                same = std::prev(items.end());
            }
            same->secret = secret.value;
            return message.createReply({QVariant::fromValue(QDBusObjectPath(same->path)),
                                        QVariant::fromValue(QDBusObjectPath(u"/"_s))});
        }
        if (interface == text(types::itemInterface) && member == u"Delete"_s) {
            const auto item = itemAt(path);
            if (item == items.end())
                return refuse(u"org.freedesktop.Secret.Error.NoSuchObject"_s);
            if (locked)
                return refuse(isLocked);
            items.erase(item);
            return message.createReply(QVariant::fromValue(QDBusObjectPath(u"/"_s)));
        }
        if (interface == text(types::itemInterface) && member == u"SetSecret"_s) {
            const auto item = itemAt(path);
            if (item == items.end())
                return refuse(u"org.freedesktop.Secret.Error.NoSuchObject"_s);
            if (locked)
                return refuse(isLocked);
            item->secret = qdbus_cast<types::Secret>(arguments.value(0)).value;
            return message.createReply();
        }
        if (interface == text(types::promptInterface) && member == u"Prompt"_s)
            return message.createReply();
        if (interface == text(types::promptInterface) && member == u"Dismiss"_s) {
            heldPrompts.removeAll(path);
            QTimer::singleShot(0, this, [this, path] { complete(path, true); });
            return message.createReply();
        }
        if (interface == text(types::sessionInterface) && member == u"Close"_s)
            return message.createReply();
        return refuse(u"org.freedesktop.DBus.Error.UnknownMethod"_s);
    }
};

FakeSecretService::FakeSecretService(PrivateBus &bus) : m_connection(bus.connect())
{
    types::registerTypes();
    m_object = new Object;
    m_object->connection = m_connection;
    m_object->moveToThread(&m_thread);
    m_thread.start();
    // Registered from the service's own thread, where its calls are delivered.
    bool registered = false;
    QMetaObject::invokeMethod(
        m_object,
        [&] {
            registered = m_connection.isConnected()
                && m_connection.registerVirtualObject(text(types::servicePath), m_object, QDBusConnection::SubPath);
        },
        Qt::BlockingQueuedConnection);
    m_running = registered && m_connection.registerService(text(types::serviceName));
}

FakeSecretService::~FakeSecretService()
{
    m_connection.unregisterService(text(types::serviceName));
    m_connection.unregisterObject(text(types::servicePath), QDBusConnection::UnregisterTree);
    // Answers still waiting go with the object, in its own thread.
    QMetaObject::invokeMethod(m_object, [object = m_object] { delete object; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void FakeSecretService::setDelay(std::chrono::milliseconds delay)
{
    QMutexLocker lock(&m_object->mutex);
    m_object->delay = delay;
}

void FakeSecretService::setLocked(bool locked)
{
    QMutexLocker lock(&m_object->mutex);
    m_object->locked = locked;
}

bool FakeSecretService::isLocked() const
{
    QMutexLocker lock(&m_object->mutex);
    return m_object->locked;
}

void FakeSecretService::setPromptAnswer(PromptAnswer answer)
{
    QMutexLocker lock(&m_object->mutex);
    m_object->answer = answer;
}

void FakeSecretService::answerHeldPrompts(bool dismissed)
{
    QStringList held;
    {
        QMutexLocker lock(&m_object->mutex);
        held.swap(m_object->heldPrompts);
    }
    for (const QString &path : std::as_const(held))
        QMetaObject::invokeMethod(m_object, [object = m_object, path, dismissed] { object->complete(path, dismissed); });
}

void FakeSecretService::setPromptsInSearch(bool prompts)
{
    QMutexLocker lock(&m_object->mutex);
    m_object->promptsInSearch = prompts;
}

void FakeSecretService::addLockedCollection()
{
    QMutexLocker lock(&m_object->mutex);
    m_object->lockedCollection = true;
}

void FakeSecretService::setReply(const QString &method, std::optional<QVariantList> arguments)
{
    QMutexLocker lock(&m_object->mutex);
    if (arguments)
        m_object->replies.insert(method, *arguments);
    else
        m_object->replies.remove(method);
}

void FakeSecretService::addItem(const QString &account, const QByteArray &secret)
{
    QMutexLocker lock(&m_object->mutex);
    const types::Attributes attributes{{u"service"_s, SecretServiceBackend::service()}, {u"account"_s, account}};
    m_object->items.append(Object::Item{collectionPath + u"/"_s + QString::number(++m_object->made), attributes, secret});
}

int FakeSecretService::itemCount(const QString &account) const
{
    QMutexLocker lock(&m_object->mutex);
    return int(std::count_if(m_object->items.cbegin(), m_object->items.cend(), [&](const Object::Item &item) {
        return item.attributes.value(u"service"_s) == SecretServiceBackend::service()
            && item.attributes.value(u"account"_s) == account;
    }));
}

void FakeSecretService::setItem(const QString &account, const QByteArray &secret)
{
    QMutexLocker lock(&m_object->mutex);
    const types::Attributes attributes{{u"service"_s, SecretServiceBackend::service()}, {u"account"_s, account}};
    for (Object::Item &item : m_object->items) {
        if (item.attributes.value(u"service"_s) == SecretServiceBackend::service()
            && item.attributes.value(u"account"_s) == account) {
            item.secret = secret;
            return;
        }
    }
    m_object->items.append(Object::Item{collectionPath + u"/"_s + QString::number(++m_object->made), attributes, secret});
}

std::optional<QByteArray> FakeSecretService::item(const QString &account) const
{
    QMutexLocker lock(&m_object->mutex);
    for (const Object::Item &item : std::as_const(m_object->items)) {
        if (item.attributes.value(u"service"_s) == SecretServiceBackend::service()
            && item.attributes.value(u"account"_s) == account)
            return item.secret;
    }
    return std::nullopt;
}

int FakeSecretService::promptsShown() const
{
    QMutexLocker lock(&m_object->mutex);
    return m_object->prompts;
}

int FakeSecretService::calls(const QString &method) const
{
    QMutexLocker lock(&m_object->mutex);
    return m_object->calls.value(method);
}

} // namespace nuvora::test
