#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

// The values the Secret Service's D-Bus interface passes around, with their wire form.
namespace nuvora::SecretServiceTypes {

inline constexpr char serviceName[] = "org.freedesktop.secrets";
inline constexpr char servicePath[] = "/org/freedesktop/secrets";
// The collection the service keeps as the user's default, whatever its real path.
inline constexpr char defaultCollectionPath[] = "/org/freedesktop/secrets/aliases/default";
// What a method answers instead of an object when no prompt is needed.
inline constexpr char noPrompt[] = "/";

inline constexpr char serviceInterface[] = "org.freedesktop.Secret.Service";
inline constexpr char collectionInterface[] = "org.freedesktop.Secret.Collection";
inline constexpr char itemInterface[] = "org.freedesktop.Secret.Item";
inline constexpr char sessionInterface[] = "org.freedesktop.Secret.Session";
inline constexpr char promptInterface[] = "org.freedesktop.Secret.Prompt";
inline constexpr char propertiesInterface[] = "org.freedesktop.DBus.Properties";

inline constexpr char labelProperty[] = "org.freedesktop.Secret.Item.Label";
inline constexpr char attributesProperty[] = "org.freedesktop.Secret.Item.Attributes";
inline constexpr char collectionLabelProperty[] = "org.freedesktop.Secret.Collection.Label";

// A secret on the wire, (oayays): the session it is encrypted for, the cipher's
// parameters (the IV), the value and its content type.
struct Secret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

using Attributes = QMap<QString, QString>;
using SecretsByItem = QMap<QDBusObjectPath, Secret>;

QDBusArgument &operator<<(QDBusArgument &out, const Secret &secret);
const QDBusArgument &operator>>(const QDBusArgument &in, Secret &secret);

// Makes the types above known to Qt's D-Bus marshalling; any number of calls.
void registerTypes();

} // namespace nuvora::SecretServiceTypes

Q_DECLARE_METATYPE(nuvora::SecretServiceTypes::Secret)
