/*
 * Puts two blocking questions to the Secret Service: which collection is the default, and whether
 * a collection is locked. Both check the reply's type and signature before they unpack it, so an
 * error or an unexpected shape gives an empty result.
 */
#include "support/SecretServiceState.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace nuvora::test {

namespace {

const QString secretsService = u"org.freedesktop.secrets"_s;

} // namespace

QString defaultCollection(const QDBusConnection &bus)
{
    QDBusMessage alias = QDBusMessage::createMethodCall(secretsService, u"/org/freedesktop/secrets"_s,
                                                        u"org.freedesktop.Secret.Service"_s, u"ReadAlias"_s);
    alias << u"default"_s;
    const QDBusMessage found = bus.call(alias);
    if (found.type() != QDBusMessage::ReplyMessage || found.signature() != u"o"_s)
        return {};
    const QString collection = found.arguments().constFirst().value<QDBusObjectPath>().path();
    // An object path cannot be empty, so the service answers "/" for an alias with no collection.
    return collection == u"/"_s ? QString() : collection;
}

std::optional<bool> isCollectionLocked(const QDBusConnection &bus, const QString &collection)
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(secretsService, collection, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << u"org.freedesktop.Secret.Collection"_s << u"Locked"_s;
    const QDBusMessage reply = bus.call(get);
    // Get wraps every property in a variant, so this signature says nothing of the type inside.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != u"v"_s)
        return std::nullopt;
    const QVariant locked = reply.arguments().constFirst().value<QDBusVariant>().variant();
    // toBool() would also convert numbers and strings; another type must not pass for an answer.
    if (locked.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return locked.toBool();
}

} // namespace nuvora::test
