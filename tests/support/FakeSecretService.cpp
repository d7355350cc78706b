/*
 * Answers Secret Service calls from an in-memory model of collections, items, prompts and
 * sessions. The public methods change or read that model under one mutex; D-Bus calls arrive at a
 * virtual object in the service's thread, which works out the reply at once under the same mutex
 * and sends it from a timer after the delay. Unlocking takes two steps: Unlock creates a prompt
 * that remembers its targets, and calling Prompt on it leads to a Completed signal, which opens
 * them if accepted. A scripted reply is sent without running the model's own handler for that
 * method.
 */
#include "support/FakeSecretService.h"

#include "services/SecretServiceBackend.h"
#include "services/SecretServiceTypes.h"
#include "services/SecretSession.h"
#include "support/PrivateBus.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMutex>
#include <QTimer>

#include <algorithm>
#include <map>
#include <utility>

namespace nuvora::test {

namespace types = SecretServiceTypes;

using namespace Qt::StringLiterals;

namespace {

const QString loginCollection = u"login"_s;
const QString promptFolder = u"/org/freedesktop/secrets/prompt"_s;
const QString sessionFolder = u"/org/freedesktop/secrets/session"_s;

QString text(const char *latin1) { return QString::fromLatin1(latin1); }

// Wraps a value as a D-Bus variant, the form in which property values, session output and a
// prompt's result travel; unwrapped, the reply would carry another signature.
QVariant variant(const QVariant &value) { return QVariant::fromValue(QDBusVariant(value)); }

// The two attributes that belongsTo() compares, so an item stored with these is found again by
// account.
types::Attributes attributesOf(const QString &account)
{
    return {{u"service"_s, SecretServiceBackend::service()}, {u"account"_s, account}};
}

// Whether the item is one of the account's, whatever else it was stored with.
bool belongsTo(const types::Attributes &attributes, const QString &account)
{
    return attributes.value(u"service"_s) == SecretServiceBackend::service() && attributes.value(u"account"_s) == account;
}

} // namespace

// Lives in the service's thread; every call is answered from there, after the delay.
class FakeSecretService::Object final : public QDBusVirtualObject {
public:
    struct Collection {
        QString path;
        bool locked = false;
        LockedItems lockedItems = LockedItems::shown;
        // One-shot: the next read of Locked clears it and then locks the collection.
        bool locksAfterLockedRead = false;
    };
    struct Item {
        QString path;
        QString collection;
        types::Attributes attributes;
        QByteArray secret;
        qint64 modified = 0;
        // Independent of the collection's lock: an item can be refused while its collection is
        // open.
        bool lockedOnItsOwn = false;
    };
    struct Prompt {
        // The collections and items it unlocks when accepted.
        QStringList unlocks;
    };

    // Guards the model between the test's thread and the service's. It is not recursive:
    // handleMessage(), complete() and the public methods take it, while the helpers below and
    // answerTo() expect it to be held already.
    mutable QMutex mutex;
    std::chrono::milliseconds delay{0};
    // Starts with one collection that is open and shows its items, since the remaining members
    // keep their defaults.
    QList<Collection> collections{{collectionPath(loginCollection)}};
    const QString defaultCollection = collectionPath(loginCollection);
    PromptAnswer answer = PromptAnswer::accept;
    bool promptsInSearch = false;
    bool itemLocksShown = true;
    bool encrypted = false;
    int ambiguousLeft = 0;
    // Keyed by bare method name, so one entry answers that method on all interfaces and objects;
    // "Completed" holds signal arguments instead.
    QHash<QString, QVariantList> replies;
    QList<Item> items;
    std::map<QString, Prompt> prompts;
    QStringList heldPrompts;
    int promptCount = 0;
    QHash<QString, int> calls;
    // Encrypted sessions, by path; the plain ones are not kept.
    std::map<QString, SecretSession> sessions;
    // One counter numbers sessions, prompts and items alike: if the first session ends in /1, a
    // prompt made next ends in /2. No path is handed out twice.
    int made = 0;
    // Logical time for Modified, not wall time; a write takes the next number, so two quick writes
    // still differ in age.
    qint64 clock = 0;
    QDBusConnection connection{QString()};

    QString introspect(const QString &) const override { return {}; }

    // The reply is fixed when the call arrives and only its sending is delayed, so a change the
    // test makes during the delay does not alter it.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        QMutexLocker lock(&mutex);
        ++calls[message.member()];
        // Counted twice, so calls() can be asked for "SearchItems" on any interface or for that of
        // one interface alone. Scripted calls count too.
        ++calls[message.interface() + u"."_s + message.member()];
        // With a scripted reply answerTo() does not run, so a scripted CreateItem, for instance,
        // stores nothing.
        const QDBusMessage reply = replies.contains(message.member())
            ? message.createReply(replies.value(message.member()))
            : answerTo(message);
        const bool showsPrompt = message.interface() == text(types::promptInterface)
            && message.member() == u"Prompt"_s;
        // The answer and the delay are copied while the mutex is held, because they are used after
        // it is released; a later setPromptAnswer() does not affect this prompt.
        const PromptAnswer promptAnswer = answer;
        if (showsPrompt) {
            ++promptCount;
            if (promptAnswer == PromptAnswer::hold)
                heldPrompts.append(message.path());
        }
        const auto wait = delay;
        lock.unlock();

        // The timers have this object as context: they fire in its thread and are dropped if it is
        // deleted first.
        QTimer::singleShot(wait, this, [this, reply] { connection.send(reply); });
        if (showsPrompt && promptAnswer != PromptAnswer::hold) {
            // Started after the reply's timer with the same wait, so the signal follows the reply.
            // For completeLocked both flags are false: not dismissed, yet nothing is unlocked.
            QTimer::singleShot(wait, this, [this, path = message.path(), promptAnswer] {
                complete(path, promptAnswer == PromptAnswer::dismiss, promptAnswer == PromptAnswer::accept);
            });
        }
        return true;
    }

    // Sends the prompt's Completed signal; an accepted unlock opens its collections.
    void complete(const QString &path, bool dismissed, bool unlocks)
    {
        // Looks the prompt up only now, so its targets open when the signal is due and not when
        // Prompt was called. A path with no prompt still gets its signal but unlocks nothing.
        QMutexLocker lock(&mutex);
        const auto prompt = prompts.find(path);
        if (prompt != prompts.end() && unlocks) {
            for (const QString &unlocked : std::as_const(prompt->second.unlocks)) {
                // A target is a collection or an item; the collection is tried first, and a path
                // that is neither is passed over.
                if (Collection *collection = collectionAt(unlocked))
                    collection->locked = false;
                else if (const auto item = itemAt(unlocked); item != items.end())
                    item->lockedOnItsOwn = false;
            }
        }
        QDBusMessage signal = QDBusMessage::createSignal(path, text(types::promptInterface), u"Completed"_s);
        if (replies.contains(u"Completed"_s))
            signal.setArguments(replies.value(u"Completed"_s));
        else
            signal << dismissed << variant(QVariant::fromValue(QList<QDBusObjectPath>{}));
        lock.unlock();
        connection.send(signal);
    }

    QString newPath(const QString &folder) { return folder + u"/"_s + QString::number(++made); }

    // Resolves the default alias to the real collection, so clients may use either path. Null if
    // there is none. The pointer leads into the list and must not be kept past the lock or an
    // added collection.
    Collection *collectionAt(QString path)
    {
        if (path == text(types::defaultCollectionPath))
            path = defaultCollection;
        const auto found = std::find_if(collections.begin(), collections.end(),
                                        [&](const Collection &collection) { return collection.path == path; });
        return found == collections.end() ? nullptr : &*found;
    }

    QList<Item>::iterator itemAt(const QString &path)
    {
        return std::find_if(items.begin(), items.end(), [&](const Item &item) { return item.path == path; });
    }

    // False for an unknown path too, and for an item's path, since only collections are looked up
    // here.
    bool isLocked(const QString &collection)
    {
        const Collection *found = collectionAt(collection);
        return found && found->locked;
    }

    // Whether an item can be seen: an open collection shows its items, a locked one
    // its items' attributes unless it hides them.
    bool isVisible(const Item &item)
    {
        const Collection *collection = collectionAt(item.collection);
        return collection && (!collection->locked || collection->lockedItems == LockedItems::shown);
    }

    // An item matches when it has all the wanted attributes, whatever else it carries; an empty
    // request therefore matches each visible item. The pointers hold only until `items` changes.
    QList<Item *> matching(const QDBusMessage &message, const QString &inCollection = {})
    {
        const auto wanted = qdbus_cast<types::Attributes>(message.arguments().value(0));
        QList<Item *> found;
        for (Item &item : items) {
            const bool matches = std::all_of(wanted.keyValueBegin(), wanted.keyValueEnd(), [&](const auto &pair) {
                return item.attributes.value(pair.first) == pair.second;
            });
            if (matches && isVisible(item) && (inCollection.isEmpty() || item.collection == inCollection))
                found.append(&item);
        }
        return found;
    }

    // Only stores the targets. Nothing counts as shown and nothing unlocks until the client calls
    // Prompt on the returned path.
    QString makePrompt(const QStringList &unlocks)
    {
        const QString path = newPath(promptFolder);
        prompts[path] = Prompt{unlocks};
        return path;
    }

    // Agrees on a session by the algorithm the client names. Plain needs no key; the encrypted one
    // draws key pairs until the agreement is ambiguous or not, as the test asked.
    QDBusMessage openSession(const QDBusMessage &message)
    {
        const QVariantList arguments = message.arguments();
        const QString algorithm = arguments.value(0).toString();
        const QString path = newPath(sessionFolder);
        if (algorithm == text(SecretSession::plainAlgorithm))
            return message.createReply({variant(QString()), QVariant::fromValue(QDBusObjectPath(path))});
        if (!encrypted || algorithm != text(SecretSession::encryptedAlgorithm))
            return message.createErrorReply(u"org.freedesktop.DBus.Error.NotSupported"_s, u"refused"_s);
        const QByteArray clientKey = qdbus_cast<QDBusVariant>(arguments.value(1)).variant().toByteArray();
        // An ambiguous agreement is what the test asked for, or else none: this
        // service, like any, could not tell which way the client derives the key.
        const bool ambiguous = ambiguousLeft > 0;
        // One draw in 256 gives an ambiguous value: a few thousand draws find one
        // unless the client's check that tells them apart is gone.
        for (int draw = 0;; ++draw) {
            // With a chance of 1 in 256 per draw, 4096 draws all miss about once in nine million
            // tries, so reaching this limit points to the client's check and not to bad luck.
            if (draw == 4096)
                return message.createErrorReply(u"org.freedesktop.DBus.Error.Failed"_s, u"no agreement"_s);
            std::optional<SecretSession::Offer> offer = SecretSession::Offer::make();
            if (!offer)
                return message.createErrorReply(u"org.freedesktop.DBus.Error.Failed"_s, u"no key"_s);
            auto agreed = offer->accept(QDBusObjectPath(path), clientKey);
            const auto *refusal = std::get_if<SecretSession::Offer::Refusal>(&agreed);
            // A bad client key would fail with each new key pair as well, so it is refused at once
            // instead of drawn again.
            if (refusal && *refusal == SecretSession::Offer::Refusal::peerKey)
                return message.createErrorReply(u"org.freedesktop.DBus.Error.InvalidArgs"_s, u"bad key"_s);
            // Past the peerKey case, a refusal means an ambiguous agreement. With ambiguousLeft at
            // 1, draws that agree are skipped until one is refused; with 0, refused draws are
            // skipped until one agrees.
            if (ambiguous != (refusal != nullptr))
                continue;
            // An ambiguous session is answered with a key and a path but not stored, so later
            // secrets sent over it are refused. Each one uses up one of the count.
            if (ambiguous)
                --ambiguousLeft;
            else
                sessions.emplace(path, std::get<SecretSession>(std::move(agreed)));
            return message.createReply({variant(offer->publicKey()), QVariant::fromValue(QDBusObjectPath(path))});
        }
    }

    // The secret as the client's session carries it; none for a session this service
    // cannot seal for.
    std::optional<types::Secret> sealFor(const QDBusObjectPath &session, const QByteArray &secret)
    {
        const auto found = sessions.find(session.path());
        // A path not in the map is taken as plain only while encryption is off. Once it is on, any
        // such session is refused, plain ones included.
        if (found == sessions.end())
            return encrypted ? std::nullopt : std::optional(types::Secret{session, {}, secret, u"text/plain"_s});
        return found->second.seal(secret, u"text/plain"_s);
    }

    // The reverse of sealFor(), with the same rule for unknown sessions; none also when the stored
    // session cannot open the secret.
    std::optional<QByteArray> openFrom(const types::Secret &secret)
    {
        const auto found = sessions.find(secret.session.path());
        if (found == sessions.end())
            return encrypted ? std::nullopt : std::optional(secret.value);
        const std::optional<SecretBytes> value = found->second.open(secret);
        if (!value)
            return std::nullopt;
        return value->view().toByteArray();
    }

    // Runs with the mutex held. Arguments are read with value(), which gives an invalid QVariant
    // for a missing one, so a short message does not index past the end.
    QDBusMessage answerTo(const QDBusMessage &message)
    {
        const QString path = message.path();
        const QString interface = message.interface();
        const QString member = message.member();
        const QVariantList arguments = message.arguments();
        const auto refuse = [&](const QString &error) { return message.createErrorReply(error, u"refused"_s); };
        const QString lockedError = u"org.freedesktop.Secret.Error.IsLocked"_s;
        // Null when the call is addressed to the service, an item, a prompt or a session; the
        // branches that need a collection test for it.
        Collection *collection = collectionAt(path);

        if (interface == text(types::propertiesInterface) && member == u"Get"_s) {
            const QString name = arguments.value(1).toString();
            if (path == text(types::servicePath) && name == u"Collections"_s) {
                QList<QDBusObjectPath> paths;
                for (const Collection &listed : std::as_const(collections))
                    paths.append(QDBusObjectPath(listed.path));
                return message.createReply(variant(QVariant::fromValue(paths)));
            }
            if (collection && name == u"Locked"_s) {
                const QDBusMessage locked = message.createReply(variant(collection->locked));
                // The reply is built before the lock changes: an open collection reports false and
                // is locked by the time the client acts on that. The exchange clears the flag so
                // this happens once.
                if (std::exchange(collection->locksAfterLockedRead, false))
                    collection->locked = true;
                return locked;
            }
            if (collection && name == u"Items"_s) {
                QList<QDBusObjectPath> held;
                for (const Item &item : std::as_const(items)) {
                    // A locked collection that hides its items gives an empty list here, not an
                    // error.
                    if (item.collection == collection->path && isVisible(item))
                        held.append(QDBusObjectPath(item.path));
                }
                return message.createReply(variant(QVariant::fromValue(held)));
            }
            const auto item = itemAt(path);
            // Sent as an unsigned 64-bit number, because the D-Bus signature follows the C++ type
            // and a signed value would arrive as another type.
            if (item != items.end() && name == u"Modified"_s)
                return message.createReply(variant(QVariant::fromValue(qulonglong(item->modified))));
            // An item's own lock is reported only if the test wants it shown; hidden, the client
            // first learns of it when reading or writing the secret fails.
            if (item != items.end() && name == u"Locked"_s)
                return message.createReply(
                    variant(isLocked(item->collection) || (item->lockedOnItsOwn && itemLocksShown)));
            return refuse(u"org.freedesktop.DBus.Error.UnknownProperty"_s);
        }
        if (path == text(types::servicePath) && interface == text(types::serviceInterface)) {
            if (member == u"OpenSession"_s)
                return openSession(message);
            if (member == u"ReadAlias"_s) {
                const bool known = arguments.value(0).toString() == u"default"_s && collectionAt(defaultCollection);
                // The path "/" stands for no object, here and wherever a reply has a slot for a
                // prompt that is not needed.
                return message.createReply(QVariant::fromValue(QDBusObjectPath(known ? defaultCollection : u"/"_s)));
            }
            if (member == u"SearchItems"_s) {
                const bool allLocked = std::all_of(collections.cbegin(), collections.cend(),
                                                   [](const Collection &each) { return each.locked; });
                // The dialog is part of the search itself: no prompt object is made and no signal
                // follows. Accepting opens the default collection before matching, so this same
                // search already lists its items as open.
                if (promptsInSearch && allLocked) {
                    ++promptCount;
                    if (answer == PromptAnswer::accept) {
                        if (Collection *defaultOne = collectionAt(defaultCollection))
                            defaultOne->locked = false;
                    }
                }
                QList<QDBusObjectPath> open;
                QList<QDBusObjectPath> locked;
                // Sorted by the collection's lock alone; an item locked on its own in an open
                // collection is listed as open.
                for (const Item *item : matching(message))
                    (isLocked(item->collection) ? locked : open).append(QDBusObjectPath(item->path));
                return message.createReply({QVariant::fromValue(open), QVariant::fromValue(locked)});
            }
            if (member == u"Unlock"_s) {
                const auto objects = qdbus_cast<QList<QDBusObjectPath>>(arguments.value(0));
                QList<QDBusObjectPath> open;
                QStringList toUnlock;
                for (const QDBusObjectPath &object : objects) {
                    const auto item = itemAt(object.path());
                    if (isLocked(object.path()))
                        toUnlock.append(collectionAt(object.path())->path);
                    else if (item != items.end() && item->lockedOnItsOwn)
                        toUnlock.append(item->path);
                    else
                        open.append(object);
                }
                // One prompt covers all the locked objects of the call, so accepting it opens them
                // together.
                const QString prompt = toUnlock.isEmpty() ? u"/"_s : makePrompt(toUnlock);
                return message.createReply({QVariant::fromValue(open), QVariant::fromValue(QDBusObjectPath(prompt))});
            }
            if (member == u"GetSecrets"_s) {
                const auto wanted = qdbus_cast<QList<QDBusObjectPath>>(arguments.value(0));
                const auto session = qdbus_cast<QDBusObjectPath>(arguments.value(1));
                types::SecretsByItem secrets;
                for (const QDBusObjectPath &wantedItem : wanted) {
                    const auto item = itemAt(wantedItem.path());
                    // An item locked on its own fails the whole request, while an unknown item or
                    // one in a locked collection is merely left out of the result.
                    if (item != items.end() && item->lockedOnItsOwn)
                        return refuse(lockedError);
                    if (item == items.end() || isLocked(item->collection))
                        continue;
                    const std::optional<types::Secret> sealed = sealFor(session, item->secret);
                    if (!sealed)
                        return refuse(u"org.freedesktop.Secret.Error.NoSession"_s);
                    secrets.insert(wantedItem, *sealed);
                }
                return message.createReply(QVariant::fromValue(secrets));
            }
        }
        if (collection && interface == text(types::collectionInterface) && member == u"SearchItems"_s) {
            QList<QDBusObjectPath> found;
            // Uses the collection's own path, since items are filed under that and not under the
            // alias. The result is a single list, without the service-wide search's split by lock.
            for (const Item *item : matching(message, collection->path))
                found.append(QDBusObjectPath(item->path));
            return message.createReply(QVariant::fromValue(found));
        }
        if (collection && interface == text(types::collectionInterface) && member == u"CreateItem"_s) {
            if (collection->locked)
                return refuse(lockedError);
            const auto properties = qdbus_cast<QVariantMap>(arguments.value(0));
            const auto attributes = qdbus_cast<types::Attributes>(properties.value(text(types::attributesProperty)));
            const std::optional<QByteArray> secret = openFrom(qdbus_cast<types::Secret>(arguments.value(1)));
            if (!secret)
                return refuse(u"org.freedesktop.DBus.Error.InvalidArgs"_s);
            // Replacement needs exactly equal attributes in the same collection, unlike a search,
            // where a subset is enough. An item with one attribute more is left alone and a new
            // one is made.
            auto same = std::find_if(items.begin(), items.end(), [&](const Item &item) {
                return item.collection == collection->path && item.attributes == attributes;
            });
            // Without the replace flag a duplicate is added even if an equal item exists.
            if (same == items.end() || !arguments.value(2).toBool()) {
                items.append(Item{newPath(collection->path), collection->path, attributes, {}});
                // Appending may move the list's storage, so the iterator is taken afresh. The new
                // item's secret and time are filled in below, together with the replaced one's.
                same = std::prev(items.end());
            }
            same->secret = *secret;
            same->modified = ++clock;
            return message.createReply({QVariant::fromValue(QDBusObjectPath(same->path)),
                                        QVariant::fromValue(QDBusObjectPath(u"/"_s))});
        }
        if (interface == text(types::itemInterface) && member == u"Delete"_s) {
            const auto item = itemAt(path);
            if (item == items.end())
                return refuse(u"org.freedesktop.Secret.Error.NoSuchObject"_s);
            // Only the collection's lock stops a delete; an item's own lock is not looked at.
            if (isLocked(item->collection))
                return refuse(lockedError);
            items.erase(item);
            return message.createReply(QVariant::fromValue(QDBusObjectPath(u"/"_s)));
        }
        if (interface == text(types::itemInterface) && member == u"SetSecret"_s) {
            const auto item = itemAt(path);
            if (item == items.end())
                return refuse(u"org.freedesktop.Secret.Error.NoSuchObject"_s);
            // Either lock refuses the write, and it is checked before the secret is opened, so a
            // locked item reports the lock even when the session is unknown.
            if (isLocked(item->collection) || item->lockedOnItsOwn)
                return refuse(lockedError);
            const std::optional<QByteArray> secret = openFrom(qdbus_cast<types::Secret>(arguments.value(0)));
            if (!secret)
                return refuse(u"org.freedesktop.DBus.Error.InvalidArgs"_s);
            item->secret = *secret;
            item->modified = ++clock;
            return message.createReply();
        }
        // Just the empty reply; handleMessage() counts the prompt and schedules its completion.
        if (interface == text(types::promptInterface) && member == u"Prompt"_s)
            return message.createReply();
        if (interface == text(types::promptInterface) && member == u"Dismiss"_s) {
            // Taken off the held list so that answerHeldPrompts() does not complete it a second
            // time.
            heldPrompts.removeAll(path);
            // Goes through the event loop because complete() takes the mutex, which is held here;
            // a direct call would deadlock.
            QTimer::singleShot(0, this, [this, path] { complete(path, true, false); });
            return message.createReply();
        }
        if (interface == text(types::sessionInterface) && member == u"Close"_s) {
            sessions.erase(path);
            return message.createReply();
        }
        return refuse(u"org.freedesktop.DBus.Error.UnknownMethod"_s);
    }
};

FakeSecretService::FakeSecretService(PrivateBus &bus) : m_connection(bus.connect())
{
    types::registerTypes();
    // Made without a parent, since an object that has one cannot be moved to another thread. The
    // connection is set before the thread starts, so no lock is needed for it.
    m_object = new Object;
    m_object->connection = m_connection;
    m_object->moveToThread(&m_thread);
    m_thread.start();
    // Registered from the service's own thread, where its calls are delivered.
    bool registered = false;
    // Blocks until done, which keeps the captured references valid; the thread must already be
    // running or this would wait forever. SubPath makes the one object answer for all paths below
    // the service's.
    QMetaObject::invokeMethod(
        m_object,
        [&] {
            registered = m_connection.isConnected()
                && m_connection.registerVirtualObject(text(types::servicePath), m_object, QDBusConnection::SubPath);
        },
        Qt::BlockingQueuedConnection);
    // The name is claimed last, so a client that finds the service by name finds its object in
    // place. If either step fails, isRunning() is false.
    m_running = registered && m_connection.registerService(text(types::serviceName));
}

// The order matters: the name and paths go first so no new calls come in, then the object is
// deleted while its event loop still runs, and only then is the thread stopped. Quitting earlier
// would leave the blocking call without anyone to serve it.
FakeSecretService::~FakeSecretService()
{
    m_connection.unregisterService(text(types::serviceName));
    m_connection.unregisterObject(text(types::servicePath), QDBusConnection::UnregisterTree);
    // Answers still waiting go with the object, in its own thread.
    QMetaObject::invokeMethod(m_object, [object = m_object] { delete object; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString FakeSecretService::collectionPath(const QString &name)
{
    return u"/org/freedesktop/secrets/collection/"_s + name;
}

// Holds for calls handled from now on; answers already waiting keep the delay they started with.
void FakeSecretService::setDelay(std::chrono::milliseconds delay)
{
    QMutexLocker lock(&m_object->mutex);
    m_object->delay = delay;
}

void FakeSecretService::addCollection(const QString &name, bool locked, LockedItems lockedItems)
{
    QMutexLocker lock(&m_object->mutex);
    m_object->collections.append(Object::Collection{collectionPath(name), locked, lockedItems});
}

void FakeSecretService::setLocked(const QString &name, bool locked)
{
    QMutexLocker lock(&m_object->mutex);
    // An unknown name is ignored.
    if (Object::Collection *collection = m_object->collectionAt(collectionPath(name)))
        collection->locked = locked;
}

void FakeSecretService::lockItemsOnTheirOwn(bool shown)
{
    QMutexLocker lock(&m_object->mutex);
    m_object->itemLocksShown = shown;
    // Marks the items present now; those created later start without a lock of their own.
    for (Object::Item &item : m_object->items)
        item.lockedOnItsOwn = true;
}

bool FakeSecretService::anyItemLockedOnItsOwn() const
{
    QMutexLocker lock(&m_object->mutex);
    return std::any_of(m_object->items.cbegin(), m_object->items.cend(),
                       [](const Object::Item &item) { return item.lockedOnItsOwn; });
}

void FakeSecretService::lockAfterNextLockedRead(const QString &name)
{
    QMutexLocker lock(&m_object->mutex);
    if (Object::Collection *collection = m_object->collectionAt(collectionPath(name)))
        collection->locksAfterLockedRead = true;
}

void FakeSecretService::setLocked(bool locked)
{
    QMutexLocker lock(&m_object->mutex);
    if (Object::Collection *collection = m_object->collectionAt(m_object->defaultCollection))
        collection->locked = locked;
}

bool FakeSecretService::isLocked() const
{
    QMutexLocker lock(&m_object->mutex);
    return m_object->isLocked(m_object->defaultCollection);
}

bool FakeSecretService::isLocked(const QString &name) const
{
    QMutexLocker lock(&m_object->mutex);
    return m_object->isLocked(collectionPath(name));
}

void FakeSecretService::setPromptAnswer(PromptAnswer answer)
{
    QMutexLocker lock(&m_object->mutex);
    m_object->answer = answer;
}

void FakeSecretService::answerHeldPrompts(bool dismissed)
{
    // The list is taken out under the lock and completed after it is released, since complete()
    // locks the mutex itself. Swapping also empties it, so a second call does not answer the same
    // prompts again.
    QStringList held;
    {
        QMutexLocker lock(&m_object->mutex);
        held.swap(m_object->heldPrompts);
    }
    for (const QString &path : std::as_const(held)) {
        // Queued to the service's thread when called from another, so this may return before the
        // signals are sent. The configured delay does not apply.
        QMetaObject::invokeMethod(m_object,
                                  [object = m_object, path, dismissed] { object->complete(path, dismissed, !dismissed); });
    }
}

void FakeSecretService::setPromptsInSearch(bool prompts)
{
    QMutexLocker lock(&m_object->mutex);
    m_object->promptsInSearch = prompts;
}

void FakeSecretService::setAmbiguousSessions(int count)
{
    QMutexLocker lock(&m_object->mutex);
    // Stays on from here, even with a count of 0, which gives encrypted sessions that all agree
    // unambiguously.
    m_object->encrypted = true;
    m_object->ambiguousLeft = count;
}

void FakeSecretService::setReply(const QString &method, std::optional<QVariantList> arguments)
{
    QMutexLocker lock(&m_object->mutex);
    if (arguments)
        m_object->replies.insert(method, *arguments);
    else
        m_object->replies.remove(method);
}

void FakeSecretService::setItem(const QString &account, const QByteArray &secret)
{
    QMutexLocker lock(&m_object->mutex);
    // Changes the stored item directly, past any lock and without counting as a call.
    for (Object::Item &item : m_object->items) {
        if (belongsTo(item.attributes, account)) {
            item.secret = secret;
            item.modified = ++m_object->clock;
            return;
        }
    }
    m_object->items.append(Object::Item{m_object->newPath(m_object->defaultCollection), m_object->defaultCollection,
                                        attributesOf(account), secret, ++m_object->clock});
}

void FakeSecretService::addItem(const QString &account, const QByteArray &secret, const QString &collection,
                                qint64 modified)
{
    QMutexLocker lock(&m_object->mutex);
    const QString path = collectionPath(collection);
    m_object->items.append(Object::Item{m_object->newPath(path), path, attributesOf(account), secret, modified});
    // Keeps the clock at the latest time used: after an item added with 5, the next write gets 6,
    // and adding one with 3 leaves it at 5.
    m_object->clock = std::max(m_object->clock, modified);
}

std::optional<QByteArray> FakeSecretService::item(const QString &account) const
{
    QMutexLocker lock(&m_object->mutex);
    for (const Object::Item &item : std::as_const(m_object->items)) {
        if (belongsTo(item.attributes, account))
            return item.secret;
    }
    return std::nullopt;
}

QStringList FakeSecretService::items(const QString &account) const
{
    QMutexLocker lock(&m_object->mutex);
    QStringList found;
    for (const Object::Item &item : std::as_const(m_object->items)) {
        // The last part of the path is the collection's name, so a secret "abc" in the default
        // collection reads "login: abc". Items come in the order they were stored, locked or not.
        if (belongsTo(item.attributes, account))
            found.append(item.collection.section(u'/', -1) + u": "_s + QString::fromUtf8(item.secret));
    }
    return found;
}

int FakeSecretService::promptsShown() const
{
    QMutexLocker lock(&m_object->mutex);
    // Counts calls of Prompt and the dialogs of searches, not the prompts that Unlock merely
    // created.
    return m_object->promptCount;
}

int FakeSecretService::calls(const QString &method) const
{
    QMutexLocker lock(&m_object->mutex);
    // A method that was not called gives 0.
    return m_object->calls.value(method);
}

} // namespace nuvora::test
