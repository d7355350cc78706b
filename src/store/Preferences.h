#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace nuvora {

// The colour scheme of the windows: the desktop's, or light or dark whatever the
// desktop's.
enum class Appearance { system, light, dark };

// The user's preferences, stored as "preferences.json"; all four members are
// required when reading.
struct Preferences {
    qint64 refreshMinutes = 5; // one of 1, 3, 5, 10, 15
    bool hideEmail = true;
    Appearance appearance = Appearance::system; // "system", "light" or "dark" in the file
    bool compactIcon = false;

    // Compares the four preferences.
    bool operator==(const Preferences &other) const;

    // Whether the store's refresh timer accepts this interval.
    static bool isRefreshInterval(qint64 minutes);

    // Throw JsonReadError.
    static Preferences fromJson(const QJsonObject &object);
    static Preferences read(const QByteArray &bytes);
    QJsonObject toJson() const;
    QByteArray write() const;

    // The file's appearance text as read and what it read as, which only the file
    // itself uses: a name this version does not know reads as the desktop's, and the
    // text is written back as it was whenever the appearance saved is the one it reads
    // as.
    QString appearanceText = {};
    Appearance appearanceTextReadAs = Appearance::system;
};

} // namespace nuvora
