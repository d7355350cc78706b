#pragma once

// What a Secret Service shows of when an account's items were modified, asked over its
// own interface as any client would.
#include "services/SecretServiceBackend.h"
#include "services/SecretServiceTypes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>

#include <optional>

namespace nuvora::test {

// The Modified property of each of the account's items the service's search finds
// (open or locked); none for an item where it is not an integer.
inline QList<std::optional<qint64>> modifiedTimes(QDBusConnection bus, const QString &account)
{
    namespace types = SecretServiceTypes;
    types::registerTypes();
    const QString service = QString::fromLatin1(types::serviceName);
    QDBusMessage search = QDBusMessage::createMethodCall(service, QString::fromLatin1(types::servicePath),
                                                         QString::fromLatin1(types::serviceInterface),
                                                         QStringLiteral("SearchItems"));
    search << QVariant::fromValue(types::Attributes{{QStringLiteral("service"), SecretServiceBackend::service()},
                                                    {QStringLiteral("account"), account}});
    const QDBusMessage found = bus.call(search);
    QList<std::optional<qint64>> times;
    for (int list = 0; list < found.arguments().size(); ++list) {
        for (const QDBusObjectPath &item : qdbus_cast<QList<QDBusObjectPath>>(found.arguments().value(list))) {
            QDBusMessage get = QDBusMessage::createMethodCall(service, item.path(),
                                                              QString::fromLatin1(types::propertiesInterface),
                                                              QStringLiteral("Get"));
            get << QString::fromLatin1(types::itemInterface) << QStringLiteral("Modified");
            const QVariant value = qdbus_cast<QDBusVariant>(bus.call(get).arguments().value(0)).variant();
            bool isNumber = false;
            const qint64 seconds = value.toLongLong(&isNumber);
            times.append(isNumber ? std::optional(seconds) : std::nullopt);
        }
    }
    return times;
}

// The time the account's one item shows, where it lies between `since` and now; none
// where the service shows another number of items, no time, or one outside.
inline std::optional<qint64> modifiedSince(QDBusConnection bus, const QString &account, qint64 since)
{
    const QList<std::optional<qint64>> times = modifiedTimes(std::move(bus), account);
    if (times.size() != 1 || !times.first() || *times.first() < since
        || *times.first() > QDateTime::currentSecsSinceEpoch())
        return std::nullopt;
    return times.first();
}

} // namespace nuvora::test
