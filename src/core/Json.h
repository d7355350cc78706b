#pragma once

#include "core/Timestamp.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>

#include <optional>

// The one strict JSON form of every stored and transferred record: required members
// must be present and not null, kinds are never coerced, absent optionals are absent
// keys, numbers must be finite to be written. Readers throw JsonReadError, writers
// JsonWriteError.
namespace nuvora::json {

// Parses a whole document; any syntax error or trailing text fails.
QJsonValue parse(const QByteArray &bytes);
// Compact UTF-8 form.
QByteArray serialize(const QJsonObject &object);
QByteArray serialize(const QJsonArray &array);

QJsonObject asObject(const QJsonValue &value);
QJsonArray asArray(const QJsonValue &value);

// Required members.
QString string(const QJsonObject &object, QLatin1StringView key);
double number(const QJsonObject &object, QLatin1StringView key);
bool boolean(const QJsonObject &object, QLatin1StringView key);
qint64 integer(const QJsonObject &object, QLatin1StringView key);
QJsonObject object(const QJsonObject &object, QLatin1StringView key);
QJsonArray array(const QJsonObject &object, QLatin1StringView key);
QUuid uuid(const QJsonObject &object, QLatin1StringView key);
inline Timestamp time(const QJsonObject &object, QLatin1StringView key)
{
    return {number(object, key)};
}

// Optional members: absent or null give none; any other wrong kind fails.
std::optional<QString> optionalString(const QJsonObject &object, QLatin1StringView key);
std::optional<double> optionalNumber(const QJsonObject &object, QLatin1StringView key);
std::optional<bool> optionalBoolean(const QJsonObject &object, QLatin1StringView key);
std::optional<QJsonObject> optionalObject(const QJsonObject &object, QLatin1StringView key);
std::optional<Timestamp> optionalTime(const QJsonObject &object, QLatin1StringView key);

// Writers.
void put(QJsonObject &object, QLatin1StringView key, double value);
inline void put(QJsonObject &object, QLatin1StringView key, Timestamp value)
{
    put(object, key, value.seconds);
}
void put(QJsonObject &object, QLatin1StringView key, const QString &value);
void put(QJsonObject &object, QLatin1StringView key, bool value);
void put(QJsonObject &object, QLatin1StringView key, qint64 value);
void put(QJsonObject &object, QLatin1StringView key, const QJsonValue &value);
void put(QJsonObject &object, QLatin1StringView key, const char *) = delete;

template<typename T>
void putOptional(QJsonObject &object, QLatin1StringView key, const std::optional<T> &value)
{
    if (value)
        put(object, key, *value);
}

// Identifiers: the canonical 8-4-4-4-12 form, read in either case (no braces),
// written in upper case.
std::optional<QUuid> parseUuid(QStringView text);
QString uuidText(const QUuid &uuid);

} // namespace nuvora::json
