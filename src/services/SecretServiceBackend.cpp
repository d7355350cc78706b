#include "services/SecretServiceBackend.h"

#include "services/Cancelled.h"
#include "services/SecretPrompt.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>

#include <openssl/crypto.h>

#include <algorithm>

namespace nuvora {

namespace types = SecretServiceTypes;

using namespace Qt::StringLiterals;

namespace {

QString text(const char *latin1) { return QString::fromLatin1(latin1); }

bool failed(const QDBusMessage &reply) { return reply.type() != QDBusMessage::ReplyMessage; }

// Whether the call was answered with arguments of exactly this D-Bus signature. Only
// such a reply is unpacked: the service's name can be taken by any program on the
// bus, and an answer of another shape must fail plainly, never be read as if it fit.
bool shaped(const QDBusMessage &reply, QLatin1StringView signature)
{
    return reply.type() == QDBusMessage::ReplyMessage && reply.signature() == signature;
}

// The reply's argument at `index` as T, whether Qt handed it over demarshalled or not.
// Only for replies whose shape has been checked.
template<typename T>
T argument(const QDBusMessage &reply, qsizetype index)
{
    return qdbus_cast<T>(reply.arguments().value(index));
}

// The value inside a property reply (v) when it is a list of object paths.
std::optional<QList<QDBusObjectPath>> objectPaths(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QList<QDBusObjectPath>>())
        return value.value<QList<QDBusObjectPath>>();
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()
        && value.value<QDBusArgument>().currentSignature() == "ao"_L1)
        return qdbus_cast<QList<QDBusObjectPath>>(value);
    return std::nullopt;
}

// Items match on service and account only, like the keyring items of the other
// platforms; an item another program stored under the same attributes is found too.
types::Attributes searchAttributes(const QString &account)
{
    return {{u"service"_s, SecretServiceBackend::service()}, {u"account"_s, account}};
}

// What an item is stored with: the search attributes and the schema name that
// keyring browsers group it by.
types::Attributes itemAttributes(const QString &account)
{
    types::Attributes attributes = searchAttributes(account);
    attributes.insert(u"xdg:schema"_s, QString::fromLatin1(build::appId.data(), qsizetype(build::appId.size()))
                                           + u".Credential"_s);
    return attributes;
}

// "/" stands for no object at all: no item, no prompt.
bool isObject(const QDBusObjectPath &path) { return !path.path().isEmpty() && path.path() != text(types::noPrompt); }

bool allObjects(const QList<QDBusObjectPath> &paths) { return std::all_of(paths.cbegin(), paths.cend(), isObject); }

// Secrets that came over the plain transfer arrive as they are; the copies Qt made
// for us are overwritten once read.
void wipe(types::SecretsByItem &secrets)
{
    for (types::Secret &secret : secrets) {
        if (!secret.value.isEmpty())
            OPENSSL_cleanse(secret.value.data(), static_cast<size_t>(secret.value.size()));
    }
}

} // namespace

SecretServiceBackend::SecretServiceBackend(QDBusConnection bus, std::chrono::milliseconds pauseAfterDecline,
                                           std::chrono::milliseconds promptPatience, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_pauseAfterDecline(pauseAfterDecline), m_promptPatience(promptPatience)
{
}

SecretServiceBackend::~SecretServiceBackend()
{
    // The service drops the session with our connection anyway; saying so is polite.
    if (m_session) {
        m_bus.send(QDBusMessage::createMethodCall(text(types::serviceName), m_session->path().path(),
                                                  text(types::sessionInterface), u"Close"_s));
    }
}

void SecretServiceBackend::watchService()
{
    if (m_watcher)
        return;
    types::registerTypes();
    m_watcher = new QDBusServiceWatcher(text(types::serviceName), m_bus, QDBusServiceWatcher::WatchForOwnerChange,
                                        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { m_session.reset(); });
}

QCoro::Task<QDBusMessage> SecretServiceBackend::call(QString path, QString interface, QString method,
                                                     QVariantList arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(text(types::serviceName), path, interface, method);
    message.setArguments(arguments);
    const QPointer<SecretServiceBackend> self(this);
    const QDBusMessage reply = co_await m_bus.asyncCall(message);
    // Whatever awaited this call must not go on inside a backend that is gone.
    if (!self)
        throw Cancelled();
    co_return reply;
}

QCoro::Task<QDBusMessage> SecretServiceBackend::property(QString path, QString interface, QString name)
{
    const QVariantList arguments{interface, name};
    co_return co_await call(path, text(types::propertiesInterface), u"Get"_s, arguments);
}

QCoro::Task<SecretServiceBackend::Lock> SecretServiceBackend::lockOf(QString collection)
{
    const QDBusMessage reply = co_await property(collection, text(types::collectionInterface), u"Locked"_s);
    if (failed(reply))
        co_return Lock::absent;
    if (!shaped(reply, "v"_L1))
        co_return Lock::unknown;
    const QVariant locked = argument<QDBusVariant>(reply, 0).variant();
    if (locked.metaType() != QMetaType::fromType<bool>())
        co_return Lock::unknown;
    co_return locked.toBool() ? Lock::locked : Lock::open;
}

QCoro::Task<std::optional<bool>> SecretServiceBackend::anyCollectionLocked()
{
    // Listed by path only, and each asked for its Locked property alone: nothing of
    // their items is loaded, so other programs changing them cannot upset the answer.
    const QDBusMessage reply =
        co_await property(text(types::servicePath), text(types::serviceInterface), u"Collections"_s);
    if (!shaped(reply, "v"_L1))
        co_return std::nullopt;
    const std::optional<QList<QDBusObjectPath>> collections = objectPaths(argument<QDBusVariant>(reply, 0).variant());
    if (!collections)
        co_return std::nullopt;
    for (const QDBusObjectPath &collection : *collections) {
        if (co_await lockOf(collection.path()) != Lock::open)
            co_return true;
    }
    co_return false;
}

QCoro::Task<SecretServiceBackend::Found> SecretServiceBackend::find(QString account)
{
    const QString defaultCollection = text(types::defaultCollectionPath);
    const QVariantList arguments{QVariant::fromValue(searchAttributes(account))};
    // At most one unlock, then one more look.
    for (int look = 0; look < 2; ++look) {
        const std::optional<bool> anyLocked = co_await anyCollectionLocked();
        if (!anyLocked)
            co_return Found{};
        if (*anyLocked) {
            // A locked default collection is unlocked before anything is searched:
            // some services answer a search of a locked collection with an unlock
            // dialog of their own, which would bypass the one shared unlock and the
            // pause after a declined one. Until it is unlocked it may hide the item,
            // so nothing reads as missing.
            const Lock defaultLock = co_await lockOf(defaultCollection);
            // Without a default collection there is none to decide by, and the
            // locked ones may hold the item.
            if (defaultLock == Lock::unknown || defaultLock == Lock::absent)
                co_return Found{};
            if (defaultLock == Lock::locked) {
                if (look > 0)
                    co_return Found{};
                const QList<QDBusObjectPath> toUnlock{QDBusObjectPath(defaultCollection)};
                const bool unlocked = co_await unlock(toUnlock);
                if (!unlocked)
                    co_return Found{};
                continue;
            }
            // Only another collection is locked: the default one, where items are
            // created, is searched alone, so that nothing opens a dialog for a
            // keyring we do not use, and the item is missing when it is not there.
            const QDBusMessage reply =
                co_await call(defaultCollection, text(types::collectionInterface), u"SearchItems"_s, arguments);
            if (!shaped(reply, "ao"_L1))
                co_return Found{};
            const QList<QDBusObjectPath> items = argument<QList<QDBusObjectPath>>(reply, 0);
            if (!allObjects(items))
                co_return Found{};
            co_return items.isEmpty() ? Found{Outcome::notFound, {}} : Found{Outcome::success, items};
        }
        // Nothing is locked: the whole service is searched, items other programs
        // keep elsewhere included.
        const QDBusMessage reply =
            co_await call(text(types::servicePath), text(types::serviceInterface), u"SearchItems"_s, arguments);
        if (!shaped(reply, "aoao"_L1))
            co_return Found{};
        const QList<QDBusObjectPath> unlocked = argument<QList<QDBusObjectPath>>(reply, 0);
        const QList<QDBusObjectPath> locked = argument<QList<QDBusObjectPath>>(reply, 1);
        if (!allObjects(unlocked) || !allObjects(locked))
            co_return Found{};
        if (!unlocked.isEmpty())
            co_return Found{Outcome::success, unlocked};
        if (locked.isEmpty())
            co_return Found{Outcome::notFound, {}};
        // Locked since it was asked: unlocked like the collection above.
        if (look > 0)
            co_return Found{};
        const bool opened = co_await unlock(locked);
        if (!opened)
            co_return Found{};
    }
    co_return Found{};
}

QCoro::Task<bool> SecretServiceBackend::unlock(QList<QDBusObjectPath> objects)
{
    if (!m_unlocking.isRunning() && !m_declinedUntil.hasExpired())
        co_return false;
    // Named, not a temporary of the awaited call: its captures must live as long as
    // the awaited work.
    const std::function<QCoro::Task<bool>()> work = [this, objects] { return runUnlock(objects); };
    const bool unlocked = co_await m_unlocking.run(work);
    co_return unlocked;
}

QCoro::Task<bool> SecretServiceBackend::runUnlock(QList<QDBusObjectPath> objects)
{
    const QVariantList arguments{QVariant::fromValue(objects)};
    const QDBusMessage reply =
        co_await call(text(types::servicePath), text(types::serviceInterface), u"Unlock"_s, arguments);
    bool unlocked = false;
    if (shaped(reply, "aoo"_L1)) {
        const auto prompt = argument<QDBusObjectPath>(reply, 1);
        if (isObject(prompt)) {
            unlocked = co_await runPrompt(prompt);
        } else {
            // Without a prompt, everything asked for must be unlocked already.
            const auto done = argument<QList<QDBusObjectPath>>(reply, 0);
            unlocked = std::all_of(objects.cbegin(), objects.cend(),
                                   [&](const QDBusObjectPath &object) { return done.contains(object); });
        }
    }
    if (!unlocked)
        m_declinedUntil.setRemainingTime(m_pauseAfterDecline);
    co_return unlocked;
}

QCoro::Task<bool> SecretServiceBackend::runPrompt(QDBusObjectPath prompt)
{
    const QPointer<SecretServiceBackend> self(this);
    const bool completed = co_await SecretPrompt::run(m_bus, prompt, m_watcher, m_promptPatience);
    if (!self)
        throw Cancelled();
    co_return completed;
}

QCoro::Task<std::optional<SecretSession>> SecretServiceBackend::session()
{
    if (!m_session) {
        const std::function<QCoro::Task<bool>()> work = [this] { return openSession(); };
        const bool opened = co_await m_opening.run(work);
        if (!opened)
            co_return std::nullopt;
    }
    // A copy: the requests in flight each keep the session they started with.
    std::optional<SecretSession> current = m_session;
    co_return current;
}

QCoro::Task<bool> SecretServiceBackend::openSession()
{
    const QString open = u"OpenSession"_s;
    std::optional<SecretSession::Offer> offer = SecretSession::Offer::make();
    if (!offer)
        co_return false;
    const QVariantList encrypted{text(SecretSession::encryptedAlgorithm),
                                 QVariant::fromValue(QDBusVariant(offer->publicKey()))};
    QDBusMessage reply = co_await call(text(types::servicePath), text(types::serviceInterface), open, encrypted);
    if (shaped(reply, "vo"_L1)) {
        const QVariant peerKey = argument<QDBusVariant>(reply, 0).variant();
        const auto path = argument<QDBusObjectPath>(reply, 1);
        if (peerKey.metaType() != QMetaType::fromType<QByteArray>() || !isObject(path))
            co_return false;
        m_session = offer->accept(path, peerKey.toByteArray());
        co_return m_session.has_value();
    }
    // Only a service that does not offer the encrypted transfer gets the plain one.
    if (!failed(reply) || reply.errorName() != u"org.freedesktop.DBus.Error.NotSupported"_s)
        co_return false;
    const QVariantList plain{text(SecretSession::plainAlgorithm), QVariant::fromValue(QDBusVariant(QString()))};
    reply = co_await call(text(types::servicePath), text(types::serviceInterface), open, plain);
    if (!shaped(reply, "vo"_L1))
        co_return false;
    const auto path = argument<QDBusObjectPath>(reply, 1);
    if (!isObject(path))
        co_return false;
    m_session = SecretSession::plain(path);
    co_return true;
}

QCoro::Task<SecretBackend::ReadResult> SecretServiceBackend::read(QString account)
{
    watchService();
    const Found found = co_await find(account);
    if (found.outcome != Outcome::success)
        co_return ReadResult{found.outcome, {}};
    const std::optional<SecretSession> current = co_await session();
    if (!current)
        co_return ReadResult{};
    const QVariantList arguments{QVariant::fromValue(found.items), QVariant::fromValue(current->path())};
    const QDBusMessage reply =
        co_await call(text(types::servicePath), text(types::serviceInterface), u"GetSecrets"_s, arguments);
    if (failed(reply)) {
        // A session the service no longer knows is opened anew on the next request.
        if (reply.errorName() == u"org.freedesktop.Secret.Error.NoSession"_s && m_session
            && m_session->path() == current->path())
            m_session.reset();
        co_return ReadResult{};
    }
    if (!shaped(reply, "a{o(oayays)}"_L1))
        co_return ReadResult{};
    types::SecretsByItem secrets = argument<types::SecretsByItem>(reply, 0);
    ReadResult result;
    for (const QDBusObjectPath &item : found.items) {
        const auto secret = secrets.constFind(item);
        if (secret == secrets.cend())
            continue;
        if (std::optional<SecretBytes> data = current->open(*secret))
            result = ReadResult{Outcome::success, std::move(*data)};
        break;
    }
    // None: found, but locked again before its secret could be read.
    wipe(secrets);
    co_return std::move(result);
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::update(QString account, QByteArray data)
{
    watchService();
    const Found found = co_await find(account);
    if (found.outcome != Outcome::success)
        co_return found.outcome;
    co_return co_await replace(found.items, data);
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::add(QString account, QByteArray data)
{
    // The service replaces an item with equal attributes on create, so adding only is
    // a look first.
    watchService();
    const Found found = co_await find(account);
    if (found.outcome != Outcome::notFound)
        co_return Outcome::failure;
    co_return co_await store(account, data);
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::remove(QString account)
{
    watchService();
    const Found found = co_await find(account);
    if (found.outcome != Outcome::success)
        co_return found.outcome;
    for (const QDBusObjectPath &item : found.items) {
        if (!co_await deleteItem(item))
            co_return Outcome::failure;
    }
    co_return Outcome::success;
}

QCoro::Task<bool> SecretServiceBackend::deleteItem(QDBusObjectPath item)
{
    const QDBusMessage reply = co_await call(item.path(), text(types::itemInterface), u"Delete"_s, QVariantList());
    if (!shaped(reply, "o"_L1))
        co_return false;
    const auto prompt = argument<QDBusObjectPath>(reply, 0);
    if (!isObject(prompt))
        co_return true;
    co_return co_await runPrompt(prompt);
}

QCoro::Task<std::optional<SecretServiceTypes::Secret>> SecretServiceBackend::sealed(QByteArray data)
{
    const std::optional<SecretSession> current = co_await session();
    std::optional<types::Secret> secret;
    if (current)
        secret = current->seal(data, u"text/plain"_s);
    co_return secret;
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::replace(QList<QDBusObjectPath> items, QByteArray data)
{
    const std::optional<types::Secret> secret = co_await sealed(data);
    if (!secret)
        co_return Outcome::failure;
    const QVariantList arguments{QVariant::fromValue(*secret)};
    const auto setSecret = [&](const QDBusObjectPath &item) {
        return call(item.path(), text(types::itemInterface), u"SetSecret"_s, arguments);
    };
    // The item keeps its attributes, label and collection; only its secret changes.
    const QDBusMessage set = co_await setSecret(items.first());
    if (!shaped(set, ""_L1))
        co_return Outcome::failure;
    // Other items of the same account would keep the old secret for a later read to
    // find: they go, or, where they cannot, they get the new secret as well.
    for (qsizetype extra = 1; extra < items.size(); ++extra) {
        const bool deleted = co_await deleteItem(items.at(extra));
        if (deleted)
            continue;
        const QDBusMessage setExtra = co_await setSecret(items.at(extra));
        if (!shaped(setExtra, ""_L1))
            co_return Outcome::failure;
    }
    co_return Outcome::success;
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::store(QString account, QByteArray data)
{
    const QString collection = text(types::defaultCollectionPath);
    const Lock lock = co_await lockOf(collection);
    if (lock == Lock::unknown)
        co_return Outcome::failure;
    if (lock == Lock::locked) {
        const QList<QDBusObjectPath> toUnlock{QDBusObjectPath(collection)};
        if (!co_await unlock(toUnlock))
            co_return Outcome::failure;
    }
    const std::optional<types::Secret> secret = co_await sealed(data);
    if (!secret)
        co_return Outcome::failure;
    const QVariantMap properties{{text(types::labelProperty), u"Nuvora credential"_s},
                                 {text(types::attributesProperty), QVariant::fromValue(itemAttributes(account))}};
    const QVariantList arguments{properties, QVariant::fromValue(*secret), true};
    const QString create = u"CreateItem"_s;
    QDBusMessage reply = co_await call(collection, text(types::collectionInterface), create, arguments);
    // A keyring without a default collection gets one, as it would for any program
    // that stores its first secret.
    if (failed(reply) && reply.errorName() == u"org.freedesktop.Secret.Error.NoSuchObject"_s) {
        if (!co_await createDefaultCollection())
            co_return Outcome::failure;
        reply = co_await call(collection, text(types::collectionInterface), create, arguments);
    }
    if (!shaped(reply, "oo"_L1))
        co_return Outcome::failure;
    // Either the item, or the prompt that makes it.
    const auto item = argument<QDBusObjectPath>(reply, 0);
    const auto prompt = argument<QDBusObjectPath>(reply, 1);
    if (isObject(prompt)) {
        const bool created = co_await runPrompt(prompt);
        co_return created ? Outcome::success : Outcome::failure;
    }
    co_return isObject(item) ? Outcome::success : Outcome::failure;
}

QCoro::Task<bool> SecretServiceBackend::createDefaultCollection()
{
    const QVariantMap properties{{text(types::collectionLabelProperty), u"Default keyring"_s}};
    const QVariantList arguments{properties, u"default"_s};
    const QDBusMessage reply =
        co_await call(text(types::servicePath), text(types::serviceInterface), u"CreateCollection"_s, arguments);
    if (!shaped(reply, "oo"_L1))
        co_return false;
    const auto collection = argument<QDBusObjectPath>(reply, 0);
    const auto prompt = argument<QDBusObjectPath>(reply, 1);
    if (isObject(prompt))
        co_return co_await runPrompt(prompt);
    co_return isObject(collection);
}

} // namespace nuvora
