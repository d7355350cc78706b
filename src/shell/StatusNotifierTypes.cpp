/*
 * Converts the tray item's and its menu's value types to and from D-Bus, and images into the pixel
 * bytes that tray hosts read. registerStatusNotifierTypes() has to run before such values are sent
 * or an object using them is exported; from then on QtDBus calls the stream operators by itself.
 * The two operators of a type must handle the same fields in the same order, since that order
 * makes up the type's D-Bus signature.
 */
#include "shell/StatusNotifierTypes.h"

#include <QDBusMetaType>
#include <QtEndian>

namespace nuvora {

// Packs the rows without gaps, four bytes a pixel: a 22 by 22 image gives 22 * 22 * 4 = 1936
// bytes. A null image gives zero sizes and no bytes.
SniPixmap SniPixmap::fromImage(const QImage &image)
{
    // This format has straight alpha, so premultiplied colours are divided back here.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    SniPixmap pixmap{argb.width(), argb.height(), QByteArray(qsizetype(argb.width()) * argb.height() * 4, '\0')};
    // Pixels are written as big-endian words: 0x80FF0000 becomes the bytes 80 FF 00 00 whatever
    // the machine's own byte order.
    auto *out = reinterpret_cast<quint32 *>(pixmap.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            *out++ = qToBigEndian(row[x]);
    }
    return pixmap;
}

namespace {

// QtDBus finds the types of an exported slot's or signal's parameters by the names
// written in its declaration, not by the types the compiler saw. A list declared
// through one of the header's aliases is found only when the alias's name stands for it
// too; otherwise QtDBus leaves the method out of the object's table and of its
// introspection, and answers every call of it with UnknownMethod.
template <typename T>
void registerType(const char *alias = nullptr)
{
    const QMetaType type = qDBusRegisterMetaType<T>();
    if (alias)
        QMetaType::registerNormalizedTypedef(alias, type);
}

} // namespace

void registerStatusNotifierTypes()
{
    // The static's initialiser runs once, even with several threads calling; later calls change
    // nothing.
    static const bool registered = [] {
        // Element types come before their lists and before the structures that hold them, because
        // a container's signature is built from those of its parts.
        registerType<SniPixmap>();
        registerType<SniPixmaps>("nuvora::SniPixmaps");
        registerType<SniToolTip>();
        registerType<DBusMenuLayoutItem>();
        registerType<DBusMenuItem>();
        registerType<DBusMenuItemList>("nuvora::DBusMenuItemList");
        registerType<DBusMenuItemKeys>();
        registerType<DBusMenuItemKeysList>("nuvora::DBusMenuItemKeysList");
        registerType<DBusMenuEvent>();
        registerType<DBusMenuEventList>("nuvora::DBusMenuEventList");
        return true;
    }();
    Q_UNUSED(registered);
}

QDBusArgument &operator<<(QDBusArgument &argument, const SniPixmap &pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, SniPixmap &pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    // Leaves the structure again, so that in a list the next read starts at the following element.
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const SniToolTip &toolTip)
{
    argument.beginStructure();
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, SniToolTip &toolTip)
{
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuLayoutItem &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // Children travel as variants because a D-Bus signature cannot contain itself. Naming the
    // element type up front lets an entry without children still send a correctly typed empty
    // array.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    // Sending the wrapped child comes back to this operator, so a whole submenu is written by
    // recursion.
    for (const DBusMenuLayoutItem &child : item.children)
        argument << QDBusVariant(QVariant::fromValue(child));
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuLayoutItem &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    // An item that is read into twice would otherwise keep its earlier children.
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        // The variant holds a structure not yet decoded; qdbus_cast runs this operator on it, one
        // menu level deeper each time.
        item.children.append(qdbus_cast<DBusMenuLayoutItem>(child.variant()));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItem &item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItem &item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuItemKeys &keys)
{
    argument.beginStructure();
    argument << keys.id << keys.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuItemKeys &keys)
{
    argument.beginStructure();
    argument >> keys.id >> keys.names;
    argument.endStructure();
    return argument;
}

QDBusArgument &operator<<(QDBusArgument &argument, const DBusMenuEvent &event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DBusMenuEvent &event)
{
    argument.beginStructure();
    // Each read moves on by one field, so a new field has to go in at the same place here and in
    // the writer above.
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

} // namespace nuvora
