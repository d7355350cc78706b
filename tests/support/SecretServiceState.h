#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace nuvora::test {

// What a Secret Service on `bus` says of its collections, asked as any client asks.

// The real path of the collection behind the "default" alias; empty when there is none.
QString defaultCollection(const QDBusConnection &bus);
// Whether the collection reports itself locked; none when it cannot be read.
std::optional<bool> isCollectionLocked(const QDBusConnection &bus, const QString &collection);

} // namespace nuvora::test
