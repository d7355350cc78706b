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

// The service's answer for an item (or collection) that its user has not opened to us.
bool isLockedError(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == u"org.freedesktop.Secret.Error.IsLocked"_s;
}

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

QCoro::Task<std::optional<bool>> SecretServiceBackend::isLocked(QString path, Target target)
{
    const QString interface = text(target == Target::collections ? types::collectionInterface : types::itemInterface);
    const QDBusMessage reply = co_await property(path, interface, u"Locked"_s);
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
    const types::Attributes attributes =
        account.isEmpty() ? types::Attributes{{u"service"_s, service()}} : searchAttributes(account);
    const QVariantList arguments{QVariant::fromValue(attributes)};
    const QDBusMessage reply = co_await call(collection, text(types::collectionInterface), u"SearchItems"_s, arguments);
    if (!shaped(reply, "ao"_L1))
        co_return std::nullopt;
    QList<QDBusObjectPath> items = argument<QList<QDBusObjectPath>>(reply, 0);
    if (!allObjects(items))
        co_return std::nullopt;
    co_return items;
}

QCoro::Task<std::optional<QStringList>> SecretServiceBackend::lockedItems(QString collection)
{
    const std::optional<QList<QDBusObjectPath>> found = co_await search(collection, QString());
    if (!found)
        co_return std::nullopt;
    QStringList locked;
    for (const QDBusObjectPath &item : *found) {
        const std::optional<bool> itemLocked = co_await isLocked(item.path(), Target::items);
        if (!itemLocked)
            co_return std::nullopt;
        if (*itemLocked)
            locked.append(item.path());
    }
    co_return locked;
}

QCoro::Task<std::optional<qint64>> SecretServiceBackend::modified(QString item)
{
    const QDBusMessage reply = co_await property(item, text(types::itemInterface), u"Modified"_s);
    co_return shaped(reply, "v"_L1) ? seconds(argument<QDBusVariant>(reply, 0).variant()) : std::nullopt;
}

QCoro::Task<bool> SecretServiceBackend::showsItems(QString collection)
{
    const QDBusMessage listed = co_await property(collection, text(types::collectionInterface), u"Items"_s);
    const std::optional<QList<QDBusObjectPath>> held =
        shaped(listed, "v"_L1) ? objectPaths(argument<QDBusVariant>(listed, 0).variant()) : std::nullopt;
    co_return held && !held->isEmpty();
}

QCoro::Task<std::optional<QList<KeyringPlan::Collection>>>
SecretServiceBackend::look(QString account, KeyringPlan::Operation operation, QStringList refused)
{
    using Operation = KeyringPlan::Operation;
    // Listed by path only, and each asked for its Locked property alone: nothing of
    // their items is loaded, so other programs changing them cannot upset the answer.
    const QDBusMessage reply =
        co_await property(text(types::servicePath), text(types::serviceInterface), u"Collections"_s);
    if (!shaped(reply, "v"_L1))
        co_return std::nullopt;
    const std::optional<QList<QDBusObjectPath>> paths = objectPaths(argument<QDBusVariant>(reply, 0).variant());
    if (!paths)
        co_return std::nullopt;
    QList<KeyringPlan::Collection> collections;
    for (const QDBusObjectPath &path : *paths) {
        const std::optional<bool> locked = co_await isLocked(path.path());
        if (!locked)
            co_return std::nullopt;
        const auto leftAlone = m_leftAlone.constFind(path.path());
        collections.append({.path = path.path(),
                            .locked = *locked,
                            .leftAlone = leftAlone != m_leftAlone.cend() && !leftAlone->hasExpired()});
    }
    // While no dialog may be shown, a keyring locked all over answers nothing more.
    if (KeyringPlan::lockedOut(operation, collections, m_gate.isPaused()))
        co_return collections;

    qsizetype copies = 0;
    for (KeyringPlan::Collection &collection : collections) {
        // A new account's item is added without looking behind any lock.
        if (collection.locked && operation == Operation::add)
            continue;
        const std::optional<QList<QDBusObjectPath>> found = co_await search(collection.path, account);
        if (!found)
            co_return std::nullopt;
        for (const QDBusObjectPath &item : *found)
            collection.copies.append({item.path()});
        copies += found->size();
        if (!found->isEmpty()) {
            collection.lookedInto = true;
            continue;
        }
        // An empty answer from a collection that was locked meanwhile (an auto-lock)
        // may be one that hides what it holds behind its lock.
        if (!collection.locked) {
            const std::optional<bool> lockedNow = co_await isLocked(collection.path);
            if (!lockedNow)
                co_return std::nullopt;
            collection.locked = *lockedNow;
        }
        collection.lookedInto = !collection.locked || co_await showsItems(collection.path);
    }
    // In an open collection an item can still be locked on its own, until its user lets
    // this client have it. Only a read or an update needs it; a removal only deletes.
    if (operation == Operation::read || operation == Operation::update) {
        for (KeyringPlan::Collection &collection : collections) {
            if (collection.locked)
                continue;
            bool anyLocked = false;
            for (KeyringPlan::Copy &copy : collection.copies) {
                const std::optional<bool> locked = co_await isLocked(copy.item, Target::items);
                if (!locked)
                    co_return std::nullopt;
                copy.locked = *locked || refused.contains(copy.item);
                anyLocked = anyLocked || copy.locked;
            }
            if (!anyLocked)
                continue;
            std::optional<QStringList> others = co_await lockedItems(collection.path);
            if (!others)
                co_return std::nullopt;
            collection.lockedItems = std::move(*others);
        }
    }
    // Which copy is newest matters only where there are several, and which collection
    // is the default only then, or for a new item.
    if (copies > 1 || operation == Operation::add) {
        const QString defaultPath = co_await defaultCollection();
        for (KeyringPlan::Collection &collection : collections)
            collection.isDefault = !defaultPath.isEmpty() && collection.path == defaultPath;
    }
    if (copies > 1) {
        for (KeyringPlan::Collection &collection : collections) {
            for (KeyringPlan::Copy &copy : collection.copies)
                copy.modified = co_await modified(copy.item);
        }
    }
    co_return collections;
}

QCoro::Task<KeyringPlan::Plan> SecretServiceBackend::plan(QString account, KeyringPlan::Operation operation,
                                                          QStringList refused)
{
    using Step = KeyringPlan::Plan::Step;
    watchService();
    // What its user asked for may ask for a keyring whatever a refresh was told.
    const UnlockGate::Pause pause =
        operation == KeyringPlan::Operation::remove ? UnlockGate::Pause::passed : UnlockGate::Pause::holds;
    // Each kind of unlock at most once, each followed by one more look: a keyring
    // opened, then its items asked for. Never a loop.
    QList<Step> asked;
    for (;;) {
        const std::optional<QList<KeyringPlan::Collection>> seen = co_await look(account, operation, refused);
        if (!seen)
            break;
        KeyringPlan::Plan next =
            KeyringPlan::decide(operation, *seen, pause == UnlockGate::Pause::holds && m_gate.isPaused());
        if (next.step != Step::unlock && next.step != Step::unlockItems)
            co_return next;
        if (asked.contains(next.step))
            break;
        asked.append(next.step);
        const Target target = next.step == Step::unlock ? Target::collections : Target::items;
        if (!co_await unlock(next.unlock, target, pause))
            break;
        // Those refused before were asked for now, and granted.
        if (target == Target::items)
            refused.clear();
    }
    co_return KeyringPlan::Plan{};
}

QCoro::Task<bool> SecretServiceBackend::unlock(QStringList paths, Target target, UnlockGate::Pause pause)
{
    if (m_dialogsRefused)
        co_return false;
    // Named, not a temporary of the awaited call: its captures must live as long as
    // the awaited work.
    const std::function<QCoro::Task<bool>()> ask = [this, paths, target] { return askToUnlock(paths, target); };
    const bool unlocked = co_await m_gate.pass(ask, pause);
    co_return unlocked;
}

QCoro::Task<bool> SecretServiceBackend::askToUnlock(QStringList paths, Target target)
{
    // Another request's unlock may have opened them while this one waited. An item's
    // Locked may say no where reading it was refused all the same: items are asked for
    // as they are, and the service answers at once for those this client may have.
    QList<QDBusObjectPath> locked;
    for (const QString &path : std::as_const(paths)) {
        if (target == Target::items || co_await isLocked(path, target) != std::optional(false))
            locked.append(QDBusObjectPath(path));
    }
    if (locked.isEmpty())
        co_return true;

    const QVariantList arguments{QVariant::fromValue(locked)};
    const QDBusMessage reply =
        co_await call(text(types::servicePath), text(types::serviceInterface), u"Unlock"_s, arguments);
    // No answer in the protocol's shape (none within the bus's time-out among them):
    // the keyring failed, and nobody declined anything.
    if (!shaped(reply, "aoo"_L1))
        co_return false;
    const auto prompt = argument<QDBusObjectPath>(reply, 1);
    const bool completed = !isObject(prompt) || co_await runPrompt(prompt);
    // Granted is what the service says it did, and opened what it was asked to: a
    // prompt that completes with the collection still locked was declined too.
    QStringList stillLocked;
    for (const QDBusObjectPath &path : std::as_const(locked)) {
        if (co_await isLocked(path.path(), target) != std::optional(false))
            stillLocked.append(path.path());
    }
    // Items are asked for with the one this request needs first; the others come along
    // so that one answer serves every account, and its user may leave some out.
    const bool granted =
        target == Target::items ? !stillLocked.contains(paths.value(0)) : stillLocked.isEmpty();
    if (completed && granted)
        co_return true;
    if (target == Target::items)
        co_return false;
    const QString defaultPath = co_await defaultCollection();
    for (const QString &collection : std::as_const(stillLocked)) {
        if (collection != defaultPath)
            m_leftAlone[collection].setRemainingTime(m_patience.otherKeyringAfterDecline);
    }
    co_return false;
}

QCoro::Task<bool> SecretServiceBackend::runPrompt(QDBusObjectPath prompt)
{
    if (m_dialogsRefused)
        co_return false;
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

std::unique_ptr<SecretBackend::Batch> SecretServiceBackend::beginBatch()
{
    struct GateHold final : Batch {
        explicit GateHold(UnlockGate::Hold held) : hold(std::move(held)) {}
        UnlockGate::Hold hold;
    };
    return std::make_unique<GateHold>(m_gate.hold());
}

namespace {

using Step = KeyringPlan::Plan::Step;

// The outcome of a plan that does nothing more.
SecretBackend::Outcome settled(const KeyringPlan::Plan &plan)
{
    return plan.step == Step::missing ? SecretBackend::Outcome::notFound : SecretBackend::Outcome::failure;
}

} // namespace

QCoro::Task<SecretBackend::ReadResult> SecretServiceBackend::read(QString account)
{
    QStringList refused;
    KeyringPlan::Plan plan;
    std::optional<SecretSession> current;
    QDBusMessage reply;
    for (;;) {
        plan = co_await this->plan(account, KeyringPlan::Operation::read, refused);
        if (plan.step != Step::read)
            co_return ReadResult{settled(plan), {}};
        current = co_await session();
        if (!current)
            co_return ReadResult{};
        const QVariantList arguments{QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(plan.item)}),
                                     QVariant::fromValue(current->path())};
        reply = co_await call(text(types::servicePath), text(types::serviceInterface), u"GetSecrets"_s, arguments);
        // An item refused as locked although it did not say so is asked for, once.
        if (!isLockedError(reply) || refused.contains(plan.item))
            break;
        refused.append(plan.item);
    }
    const QDBusObjectPath item(plan.item);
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
    const auto secret = secrets.constFind(item);
    if (secret != secrets.cend()) {
        if (std::optional<SecretBytes> data = current->open(*secret))
            result = ReadResult{Outcome::success, std::move(*data)};
    }
    wipe(secrets);
    co_return std::move(result);
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::update(QString account, QByteArray data)
{
    QStringList refused;
    for (;;) {
        const KeyringPlan::Plan plan = co_await this->plan(account, KeyringPlan::Operation::update, refused);
        if (plan.step != Step::write)
            co_return settled(plan);
        const std::optional<Outcome> written = co_await write(plan.item, plan.others, data);
        if (written)
            co_return *written;
        // Refused as locked although it did not say so: asked for, once.
        if (refused.contains(plan.item))
            co_return Outcome::failure;
        refused.append(plan.item);
    }
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::add(QString account, QByteArray data)
{
    const KeyringPlan::Plan plan = co_await this->plan(account, KeyringPlan::Operation::add);
    if (plan.step != Step::add)
        co_return Outcome::failure;
    co_return co_await create(account, data);
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::remove(QString account)
{
    const KeyringPlan::Plan plan = co_await this->plan(account, KeyringPlan::Operation::remove);
    if (plan.step != Step::remove)
        co_return settled(plan);
    for (const QString &item : plan.others) {
        if (!co_await deleteItem(QDBusObjectPath(item), UnlockGate::Pause::passed))
            co_return Outcome::failure;
    }
    co_return Outcome::success;
}

QCoro::Task<bool> SecretServiceBackend::deleteItem(QDBusObjectPath item, UnlockGate::Pause pause)
{
    const QDBusMessage reply = co_await call(item.path(), text(types::itemInterface), u"Delete"_s, QVariantList());
    if (!shaped(reply, "o"_L1))
        co_return false;
    const auto prompt = argument<QDBusObjectPath>(reply, 0);
    if (!isObject(prompt))
        co_return true;
    // A confirmation is a dialog like an unlock: one at a time, and a dismissed one is
    // a decline.
    const std::function<QCoro::Task<bool>()> ask = [this, prompt] { return runPrompt(prompt); };
    const bool confirmed = co_await m_gate.pass(ask, pause);
    co_return confirmed;
}

QCoro::Task<std::optional<SecretServiceTypes::Secret>> SecretServiceBackend::sealed(QByteArray data)
{
    const std::optional<SecretSession> current = co_await session();
    std::optional<types::Secret> secret;
    if (current)
        secret = current->seal(data, u"text/plain"_s);
    co_return secret;
}

QCoro::Task<std::optional<SecretBackend::Outcome>> SecretServiceBackend::write(QString item, QStringList others,
                                                                               QByteArray data)
{
    const std::optional<types::Secret> secret = co_await sealed(data);
    if (!secret)
        co_return Outcome::failure;
    const QVariantList arguments{QVariant::fromValue(*secret)};
    const auto setSecret = [&](const QString &path) {
        return call(path, text(types::itemInterface), u"SetSecret"_s, arguments);
    };
    // The item keeps its attributes, label and collection; only its secret changes.
    const QDBusMessage set = co_await setSecret(item);
    if (isLockedError(set))
        co_return std::nullopt;
    if (!shaped(set, ""_L1))
        co_return Outcome::failure;
    // Other copies would keep the old secret for a later read to find: they go, or,
    // where they cannot, they get the new secret as well.
    for (const QString &other : std::as_const(others)) {
        if (co_await deleteItem(QDBusObjectPath(other), UnlockGate::Pause::holds))
            continue;
        const QDBusMessage setOther = co_await setSecret(other);
        if (!shaped(setOther, ""_L1))
            co_return Outcome::failure;
    }
    co_return Outcome::success;
}

QCoro::Task<SecretBackend::Outcome> SecretServiceBackend::create(QString account, QByteArray data)
{
    const std::optional<types::Secret> secret = co_await sealed(data);
    if (!secret)
        co_return Outcome::failure;
    const QVariantMap properties{{text(types::labelProperty), u"Nuvora credential"_s},
                                 {text(types::attributesProperty), QVariant::fromValue(itemAttributes(account))}};
    const QVariantList arguments{properties, QVariant::fromValue(*secret), true};
    const QString alias = text(types::defaultCollectionPath);
    const QString createItem = u"CreateItem"_s;
    QDBusMessage reply = co_await call(alias, text(types::collectionInterface), createItem, arguments);
    // A keyring without a default collection gets one, as it would for any program
    // that stores its first secret.
    if (failed(reply) && reply.errorName() == u"org.freedesktop.Secret.Error.NoSuchObject"_s) {
        if (!co_await createDefaultCollection())
            co_return Outcome::failure;
        reply = co_await call(alias, text(types::collectionInterface), createItem, arguments);
    }
    if (!shaped(reply, "oo"_L1))
        co_return Outcome::failure;
    // Either the item, or the prompt that makes it.
    const auto created = argument<QDBusObjectPath>(reply, 0);
    const auto prompt = argument<QDBusObjectPath>(reply, 1);
    if (isObject(prompt)) {
        const bool made = co_await runPrompt(prompt);
        co_return made ? Outcome::success : Outcome::failure;
    }
    co_return isObject(created) ? Outcome::success : Outcome::failure;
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
