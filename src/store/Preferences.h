#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace nuvora {

// The user's preferences, stored as "preferences.json"; all four members are
// required when reading.
struct Preferences {
    qint64 refreshMinutes = 5; // one of 1, 3, 5, 10, 15
    bool hideEmail = true;
    QString appearance = QStringLiteral("system"); // "system", "light" or "dark"; kept as read
    bool compactIcon = false;

    bool operator==(const Preferences &other) const = default;

    // Whether the store's refresh timer accepts this interval.
    static bool isRefreshInterval(qint64 minutes);

    // Throw JsonReadError.
    static Preferences fromJson(const QJsonObject &object);
    static Preferences read(const QByteArray &bytes);
    QJsonObject toJson() const;
    QByteArray write() const;
};

} // namespace nuvora
