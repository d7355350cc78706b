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
#include <limits>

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

// An item's Modified property (seconds since 1970, unsigned 64 bits by the
// protocol, though some services send other integer types); none when it is not a
// number.
std::optional<qint64> seconds(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::ULongLong:
        return qint64(std::min<qulonglong>(value.toULongLong(), qulonglong(std::numeric_limits<qint64>::max())));
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Int:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

} // namespace

SecretServiceBackend::SecretServiceBackend(QDBusConnection bus, KeyringPatience patience, QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_patience(patience), m_gate(patience.afterDecline)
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

QCoro::Task<std::optional<bool>> SecretServiceBackend::isLocked(QString collection)
{
    const QDBusMessage reply = co_await property(collection, text(types::collectionInterface), u"Locked"_s);
    if (!shaped(reply, "v"_L1))
        co_return std::nullopt;
    const QVariant locked = argument<QDBusVariant>(reply, 0).variant();
    if (locked.metaType() != QMetaType::fromType<bool>())
        co_return std::nullopt;
    co_return locked.toBool();
}

QCoro::Task<QString> SecretServiceBackend::defaultCollection()
{
    const QVariantList arguments{u"default"_s};
    const QDBusMessage reply =
        co_await call(text(types::servicePath), text(types::serviceInterface), u"ReadAlias"_s, arguments);
    if (!shaped(reply, "o"_L1))
        co_return QString();
    const auto collection = argument<QDBusObjectPath>(reply, 0);
    co_return isObject(collection) ? collection.path() : QString();
}

QCoro::Task<std::optional<QList<QDBusObjectPath>>> SecretServiceBackend::search(QString collection, QString account)
{
    const QVariantList arguments{QVariant::fromValue(searchAttributes(account))};
    const QDBusMessage reply = co_await call(collection, text(types::collectionInterface), u"SearchItems"_s, arguments);
    if (!shaped(reply, "ao"_L1))
        co_return std::nullopt;
    QList<QDBusObjectPath> items = argument<QList<QDBusObjectPath>>(reply, 0);
    if (!allObjects(items))
        co_return std::nullopt;
    co_return items;
}

QCoro::Task<std::optional<SecretServiceBackend::Survey>> SecretServiceBackend::survey(QString account)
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
    Survey survey;
    for (const QDBusObjectPath &collection : *collections) {
        const std::optional<bool> locked = co_await isLocked(collection.path());
        if (!locked)
            co_return std::nullopt;
        if (*locked) {
            survey.locked.append(collection.path());
            continue;
        }
        const std::optional<QList<QDBusObjectPath>> items = co_await search(collection.path(), account);
        if (!items)
            co_return std::nullopt;
        for (const QDBusObjectPath &item : *items)
            survey.items.append(Item{item, collection.path()});
    }
    co_return survey;
}

QCoro::Task<std::optional<SecretServiceBackend::Look>> SecretServiceBackend::lookInto(QStringList locked,
                                                                                       QString account)
{
    Look look;
    for (const QString &collection : std::as_const(locked)) {
        const std::optional<QList<QDBusObjectPath>> items = co_await search(collection, account);
        if (!items)
            co_return std::nullopt;
        if (!items->isEmpty()) {
            look.holding.append(collection);
            continue;
        }
        // A service that lists a locked collection's items has searched them; one
        // that lists none may only be hiding them.
        const QDBusMessage listed = co_await property(collection, text(types::collectionInterface), u"Items"_s);
        const std::optional<QList<QDBusObjectPath>> held =
            shaped(listed, "v"_L1) ? objectPaths(argument<QDBusVariant>(listed, 0).variant()) : std::nullopt;
        if (!held || held->isEmpty())
            look.unknown.append(collection);
    }
    co_return look;
}

QCoro::Task<SecretServiceBackend::Found> SecretServiceBackend::find(QString account, Reach reach)
{
    // At most one unlock, then one more look.
    for (int pass = 0; pass < 2; ++pass) {
        const std::optional<Survey> survey = co_await this->survey(account);
        if (!survey)
            co_return Found{};
        const Found open{survey->items.isEmpty() ? Outcome::notFound : Outcome::success, survey->items};
        if ((reach == Reach::anyCopy && !survey->items.isEmpty()) || survey->locked.isEmpty())
            co_return open;
        const std::optional<Look> look = co_await lookInto(survey->locked, account);
        if (!look)
            co_return Found{};
        // A collection that may hold the item matters only while no open one holds it.
        QStringList needed = look->holding;
        if (survey->items.isEmpty())
            needed += look->unknown;
        if (needed.isEmpty())
            co_return open;
        if (pass > 0 || !co_await unlock(needed))
            co_return Found{};
    }
    co_return Found{};
}

QCoro::Task<SecretServiceBackend::Item> SecretServiceBackend::preferred(QList<Item> items)
{
    if (items.size() == 1)
        co_return items.first();
    const QString defaultPath = co_await defaultCollection();
    for (const Item &item : std::as_const(items)) {
        if (!defaultPath.isEmpty() && item.collection == defaultPath)
            co_return item;
    }
    Item latest = items.first();
    std::optional<qint64> latestTime;
    for (const Item &item : std::as_const(items)) {
        const QDBusMessage reply = co_await property(item.path.path(), text(types::itemInterface), u"Modified"_s);
        const std::optional<qint64> modified =
            shaped(reply, "v"_L1) ? seconds(argument<QDBusVariant>(reply, 0).variant()) : std::nullopt;
        if (modified && (!latestTime || *modified > *latestTime)) {
            latest = item;
            latestTime = modified;
        }
    }
    co_return latest;
}

QCoro::Task<bool> SecretServiceBackend::unlock(QStringList collections)
{
    for (const QString &collection : std::as_const(collections)) {
        const auto leftAlone = m_leftAlone.constFind(collection);
        if (leftAlone != m_leftAlone.cend() && !leftAlone->hasExpired())
            co_return false;
    }
    // Named, not a temporary of the awaited call: its captures must live as long as
    // the awaited work.
    const std::function<QCoro::Task<bool>()> ask = [this, collections] { return askToUnlock(collections); };
    const bool unlocked = co_await m_gate.pass(ask);
    co_return unlocked;
}

QCoro::Task<bool> SecretServiceBackend::askToUnlock(QStringList collections)
{
    // Another request's unlock may have opened them while this one waited.
    QList<QDBusObjectPath> locked;
    for (const QString &collection : std::as_const(collections)) {
        if (co_await isLocked(collection) != std::optional(false))
            locked.append(QDBusObjectPath(collection));
    }
    if (locked.isEmpty())
        co_return true;

    const QVariantList arguments{QVariant::fromValue(locked)};
    const QDBusMessage reply =
        co_await call(text(types::servicePath), text(types::serviceInterface), u"Unlock"_s, arguments);
    bool granted = shaped(reply, "aoo"_L1);
    if (granted) {
        const auto prompt = argument<QDBusObjectPath>(reply, 1);
        if (isObject(prompt))
            granted = co_await runPrompt(prompt);
    }
    // Granted is what the service says it did, and opened what it was asked to: a
    // prompt that completes with the collection still locked was declined too.
    QStringList stillLocked;
    for (const QDBusObjectPath &collection : std::as_const(locked)) {
        if (co_await isLocked(collection.path()) != std::optional(false))
            stillLocked.append(collection.path());
    }
    if (granted && stillLocked.isEmpty())
        co_return true;
    const QString defaultPath = co_await defaultCollection();
    for (const QString &collection : std::as_const(stillLocked)) {
        if (collection != defaultPath)
            m_leftAlone[collection].setRemainingTime(m_patience.otherKeyringAfterDecline);
    }
    co_return false;
}

QCoro::Task<bool> SecretServiceBackend::runPrompt(QDBusObjectPath prompt)
{
    const QPointer<SecretServiceBackend> self(this);
    const bool completed = co_await SecretPrompt::run(m_bus, prompt, m_watcher, m_patience.unansweredPrompt);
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
    switch (co_await openEncryptedSession()) {
    case Opening::opened:
        co_return true;
    case Opening::failed:
        co_return false;
    case Opening::plainOnly:
        break;
    }
    const QVariantList plain{text(SecretSession::plainAlgorithm), QVariant::fromValue(QDBusVariant(QString()))};
    const QDBusMessage reply =
        co_await call(text(types::servicePath), text(types::serviceInterface), u"OpenSession"_s, plain);
    if (!shaped(reply, "vo"_L1))
        co_return false;
    const auto path = argument<QDBusObjectPath>(reply, 1);
    if (!isObject(path))
        co_return false;
    m_session = SecretSession::plain(path);
    co_return true;
}

QCoro::Task<SecretServiceBackend::Opening> SecretServiceBackend::openEncryptedSession()
{
    // A shared value that begins with a zero byte is agreed on anew, with a new key
    // pair; several in a row (one chance in 2^32 for four) mean something else is wrong.
    constexpr int attempts = 4;
    for (int attempt = 1;; ++attempt) {
        std::optional<SecretSession::Offer> offer = SecretSession::Offer::make();
        if (!offer)
            co_return Opening::failed;
        const QVariantList arguments{text(SecretSession::encryptedAlgorithm),
                                     QVariant::fromValue(QDBusVariant(offer->publicKey()))};
        const QDBusMessage reply =
            co_await call(text(types::servicePath), text(types::serviceInterface), u"OpenSession"_s, arguments);
        if (!shaped(reply, "vo"_L1)) {
            // Only a service that does not offer the encrypted transfer gets the plain one.
            const bool plainOnly = failed(reply) && reply.errorName() == u"org.freedesktop.DBus.Error.NotSupported"_s;
            co_return plainOnly ? Opening::plainOnly : Opening::failed;
        }
        const QVariant peerKey = argument<QDBusVariant>(reply, 0).variant();
        const auto path = argument<QDBusObjectPath>(reply, 1);
        if (peerKey.metaType() != QMetaType::fromType<QByteArray>() || !isObject(path))
            co_return Opening::failed;
        auto agreed = offer->accept(path, peerKey.toByteArray());
        if (auto *session = std::get_if<SecretSession>(&agreed)) {
            m_session = std::move(*session);
            co_return Opening::opened;
        }
        m_bus.send(QDBusMessage::createMethodCall(text(types::serviceName), path.path(),
                                                  text(types::sessionInterface), u"Close"_s));
        if (std::get<SecretSession::Offer::Refusal>(agreed) != SecretSession::Offer::Refusal::ambiguous
            || attempt == attempts)
            co_return Opening::failed;
    }
}

QCoro::Task<SecretBackend::ReadResult> SecretServiceBackend::read(QString account)
{
    watchService();
    const Found found = co_await find(account, Reach::anyCopy);
    if (found.outcome != Outcome::success)
        co_return ReadResult{found.outcome, {}};
    const Item item = co_await preferred(found.items);
    const std::optional<SecretSession> current = co_await session();
    if (!current)
        co_return ReadResult{};
    const QVariantList arguments{QVariant::fromValue(QList<QDBusObjectPath>{item.path}),
                                 QVariant::fromValue(current->path())};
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
    // None: found, but locked again before its secret could be read.
    const auto secret = secrets.constFind(item.path);
    if (secret != secrets.cend()) {
        if (std::optional<SecretBytes> data = current->open(*secret))
            result = ReadResult{Outcome::success, std::move(*data)};
    }
    wipe(secrets);
    co_return std::move(result);
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::update(QString account, QByteArray data)
{
    watchService();
    const Found found = co_await find(account, Reach::anyCopy);
    if (found.outcome != Outcome::success)
        co_return found.outcome;
    co_return co_await replace(found.items, data);
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::add(QString account, QByteArray data)
{
    watchService();
    co_return co_await store(account, data);
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::remove(QString account)
{
    watchService();
    const Found found = co_await find(account, Reach::everyCopy);
    if (found.outcome != Outcome::success)
        co_return found.outcome;
    for (const Item &item : found.items) {
        if (!co_await deleteItem(item.path))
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

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::replace(QList<Item> items, QByteArray data)
{
    const std::optional<types::Secret> secret = co_await sealed(data);
    if (!secret)
        co_return Outcome::failure;
    const QVariantList arguments{QVariant::fromValue(*secret)};
    const auto setSecret = [&](const QDBusObjectPath &item) {
        return call(item.path(), text(types::itemInterface), u"SetSecret"_s, arguments);
    };
    // The item keeps its attributes, label and collection; only its secret changes.
    const Item kept = co_await preferred(items);
    const QDBusMessage set = co_await setSecret(kept.path);
    if (!shaped(set, ""_L1))
        co_return Outcome::failure;
    // Other items of the same account would keep the old secret for a later read to
    // find: they go, or, where they cannot, they get the new secret as well.
    for (const Item &extra : std::as_const(items)) {
        if (extra.path == kept.path || co_await deleteItem(extra.path))
            continue;
        const QDBusMessage setExtra = co_await setSecret(extra.path);
        if (!shaped(setExtra, ""_L1))
            co_return Outcome::failure;
    }
    co_return Outcome::success;
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::store(QString account, QByteArray data)
{
    // New items go to the default collection, which must be open to take one; no
    // other collection is looked into for a new account's item.
    const QString alias = text(types::defaultCollectionPath);
    const std::optional<bool> locked = co_await isLocked(alias);
    if (locked == std::optional(true)) {
        const QString collection = co_await defaultCollection();
        const QStringList toUnlock{collection.isEmpty() ? alias : collection};
        if (!co_await unlock(toUnlock))
            co_return Outcome::failure;
    }
    // The service replaces an item with equal attributes on create, so adding only is
    // a look first, in every open collection.
    const std::optional<Survey> survey = co_await this->survey(account);
    if (!survey || !survey->items.isEmpty())
        co_return Outcome::failure;
    const std::optional<types::Secret> secret = co_await sealed(data);
    if (!secret)
        co_return Outcome::failure;
    const QVariantMap properties{{text(types::labelProperty), u"Nuvora credential"_s},
                                 {text(types::attributesProperty), QVariant::fromValue(itemAttributes(account))}};
    const QVariantList arguments{properties, QVariant::fromValue(*secret), true};
    const QString create = u"CreateItem"_s;
    QDBusMessage reply = co_await call(alias, text(types::collectionInterface), create, arguments);
    // A keyring without a default collection gets one, as it would for any program
    // that stores its first secret.
    if (failed(reply) && reply.errorName() == u"org.freedesktop.Secret.Error.NoSuchObject"_s) {
        if (!co_await createDefaultCollection())
            co_return Outcome::failure;
        reply = co_await call(alias, text(types::collectionInterface), create, arguments);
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
