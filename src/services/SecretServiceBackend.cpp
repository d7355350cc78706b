#include "services/SecretServiceBackend.h"

#include "services/Cancelled.h"
#include "services/SecretPrompt.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>

namespace nuvora {

namespace types = SecretServiceTypes;

using namespace Qt::StringLiterals;

namespace {

QString text(const char *latin1) { return QString::fromLatin1(latin1); }

bool failed(const QDBusMessage &reply) { return reply.type() != QDBusMessage::ReplyMessage; }

// The reply's argument at `index` as T, whether Qt handed it over demarshalled or not.
template<typename T>
T argument(const QDBusMessage &reply, qsizetype index)
{
    return qdbus_cast<T>(reply.arguments().value(index));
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

bool isPrompt(const QDBusObjectPath &path) { return !path.path().isEmpty() && path.path() != text(types::noPrompt); }

} // namespace

SecretServiceBackend::SecretServiceBackend(QDBusConnection bus, std::chrono::milliseconds pauseAfterDecline,
                                           QObject *parent)
    : QObject(parent), m_bus(std::move(bus)), m_pauseAfterDecline(pauseAfterDecline)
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

QCoro::Task<QVariant> SecretServiceBackend::property(QString path, QString interface, QString name)
{
    const QVariantList arguments{interface, name};
    const QDBusMessage reply = co_await call(path, text(types::propertiesInterface), u"Get"_s, arguments);
    if (failed(reply))
        co_return QVariant();
    co_return argument<QDBusVariant>(reply, 0).variant();
}

QCoro::Task<std::optional<bool>> SecretServiceBackend::isLocked(QString collection)
{
    const QVariant locked = co_await property(collection, text(types::collectionInterface), u"Locked"_s);
    if (locked.metaType() != QMetaType::fromType<bool>())
        co_return std::nullopt;
    co_return locked.toBool();
}

QCoro::Task<bool> SecretServiceBackend::anyCollectionLocked()
{
    // Listed by path only, and each asked for its Locked property alone: nothing of
    // their items is loaded, so other programs changing them cannot upset the answer.
    const QVariant listed = co_await property(text(types::servicePath), text(types::serviceInterface), u"Collections"_s);
    if (!listed.isValid())
        co_return true;
    const QList<QDBusObjectPath> collections = qdbus_cast<QList<QDBusObjectPath>>(listed);
    for (const QDBusObjectPath &collection : collections) {
        if (co_await isLocked(collection.path()) != std::optional<bool>(false))
            co_return true;
    }
    co_return false;
}

QCoro::Task<SecretServiceBackend::Found> SecretServiceBackend::find(QString account)
{
    QList<QDBusObjectPath> locked;
    // At most one unlock, then one more look.
    for (int look = 0; look < 2; ++look) {
        const QVariantList arguments{QVariant::fromValue(searchAttributes(account))};
        const QDBusMessage reply =
            co_await call(text(types::servicePath), text(types::serviceInterface), u"SearchItems"_s, arguments);
        if (failed(reply))
            co_return Found{};
        const QList<QDBusObjectPath> unlocked = argument<QList<QDBusObjectPath>>(reply, 0);
        locked = argument<QList<QDBusObjectPath>>(reply, 1);
        if (!unlocked.isEmpty())
            co_return Found{Outcome::success, unlocked};
        if (look > 0)
            break;
        // A locked item is unlocked; with none in sight, a locked default collection
        // may still hide it from the search.
        QList<QDBusObjectPath> toUnlock = locked;
        if (toUnlock.isEmpty()) {
            const std::optional<bool> defaultLocked = co_await isLocked(text(types::defaultCollectionPath));
            if (defaultLocked != std::optional<bool>(true))
                break;
            toUnlock.append(QDBusObjectPath(text(types::defaultCollectionPath)));
        }
        const bool opened = co_await unlock(toUnlock);
        if (!opened)
            co_return Found{};
    }
    // No unlocked item. It is missing only when no locked collection could hide it:
    // a keyring still locked must never read as "signed out".
    if (!locked.isEmpty())
        co_return Found{};
    const bool hidden = co_await anyCollectionLocked();
    co_return hidden ? Found{} : Found{Outcome::notFound, {}};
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
    if (!failed(reply))
        unlocked = co_await runPrompt(argument<QDBusObjectPath>(reply, 1));
    if (!unlocked)
        m_declinedUntil.setRemainingTime(m_pauseAfterDecline);
    co_return unlocked;
}

QCoro::Task<bool> SecretServiceBackend::runPrompt(QDBusObjectPath prompt)
{
    if (!isPrompt(prompt))
        co_return true;
    const QPointer<SecretServiceBackend> self(this);
    const bool completed = co_await SecretPrompt::run(m_bus, prompt, m_watcher);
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
    if (!failed(reply)) {
        m_session = offer->accept(argument<QDBusObjectPath>(reply, 1),
                                  argument<QDBusVariant>(reply, 0).variant().toByteArray());
        co_return m_session.has_value();
    }
    // Only a service that does not offer the encrypted transfer gets the plain one.
    if (reply.errorName() != u"org.freedesktop.DBus.Error.NotSupported"_s)
        co_return false;
    const QVariantList plain{text(SecretSession::plainAlgorithm), QVariant::fromValue(QDBusVariant(QString()))};
    reply = co_await call(text(types::servicePath), text(types::serviceInterface), open, plain);
    if (failed(reply))
        co_return false;
    m_session = SecretSession::plain(argument<QDBusObjectPath>(reply, 1));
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
    const types::SecretsByItem secrets = argument<types::SecretsByItem>(reply, 0);
    for (const QDBusObjectPath &item : found.items) {
        const auto secret = secrets.constFind(item);
        if (secret == secrets.cend())
            continue;
        const std::optional<QByteArray> data = current->open(*secret);
        co_return data ? ReadResult{Outcome::success, *data} : ReadResult{};
    }
    // Found, but locked again before its secret could be read.
    co_return ReadResult{};
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::update(QString account, QByteArray data)
{
    watchService();
    const Found found = co_await find(account);
    if (found.outcome != Outcome::success)
        co_return found.outcome;
    co_return co_await store(account, data);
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
        const QDBusMessage reply = co_await call(item.path(), text(types::itemInterface), u"Delete"_s, QVariantList());
        if (failed(reply))
            co_return Outcome::failure;
        const bool deleted = co_await runPrompt(argument<QDBusObjectPath>(reply, 0));
        if (!deleted)
            co_return Outcome::failure;
    }
    co_return Outcome::success;
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::store(QString account, QByteArray data)
{
    const QString collection = text(types::defaultCollectionPath);
    const std::optional<bool> locked = co_await isLocked(collection);
    if (locked == std::optional<bool>(true)) {
        const QList<QDBusObjectPath> toUnlock{QDBusObjectPath(collection)};
        if (!co_await unlock(toUnlock))
            co_return Outcome::failure;
    }
    const std::optional<SecretSession> current = co_await session();
    if (!current)
        co_return Outcome::failure;
    const std::optional<types::Secret> secret = current->seal(data, u"text/plain"_s);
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
    if (failed(reply))
        co_return Outcome::failure;
    const bool stored = co_await runPrompt(argument<QDBusObjectPath>(reply, 1));
    co_return stored ? Outcome::success : Outcome::failure;
}

QCoro::Task<bool> SecretServiceBackend::createDefaultCollection()
{
    const QVariantMap properties{{text(types::collectionLabelProperty), u"Default keyring"_s}};
    const QVariantList arguments{properties, u"default"_s};
    const QDBusMessage reply =
        co_await call(text(types::servicePath), text(types::serviceInterface), u"CreateCollection"_s, arguments);
    if (failed(reply))
        co_return false;
    co_return co_await runPrompt(argument<QDBusObjectPath>(reply, 1));
}

} // namespace nuvora
