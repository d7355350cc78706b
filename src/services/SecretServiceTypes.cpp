/*
 * Converts Secret values to and from their D-Bus structure and registers the protocol's types with
 * Qt, which has to happen before any of them is marshalled inside a variant.
 */
#include "services/SecretServiceTypes.h"

#include <QDBusMetaType>

#include <mutex>

namespace nuvora::SecretServiceTypes {

QDBusArgument &operator<<(QDBusArgument &out, const Secret &secret)
{
    // The order of the four fields is the wire format; reading below must mirror it exactly.
    out.beginStructure();
    out << secret.session << secret.parameters << secret.value << secret.contentType;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, Secret &secret)
{
    in.beginStructure();
    in >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    in.endStructure();
    return in;
}

void registerTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<Secret>();
        qDBusRegisterMetaType<Attributes>();
        qDBusRegisterMetaType<SecretsByItem>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    });
}

} // namespace nuvora::SecretServiceTypes
