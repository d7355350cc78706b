/*
 * Reads and writes JSON members with exact type checks on top of Qt's JSON classes, whose own
 * conversions silently return defaults for a wrong kind. Required readers fetch through one helper
 * that refuses absent and null values, optional readers turn both into none, and either way a
 * value of the wrong kind throws. Bytes go through parse() first, and the readers then work on the
 * object obtained from it. Nothing is kept between calls.
 */
#include "core/Json.h"

#include "core/JsonError.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

#include <cmath>

namespace nuvora::json {

namespace {

[[noreturn]] void fail() { throw JsonReadError(); }

// An absent key reads as undefined in Qt, so it and an explicit null end in the same error.
QJsonValue member(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        fail();
    return value;
}

bool absent(const QJsonValue &value) { return value.isUndefined() || value.isNull(); }

double toNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        fail();
    return value.toDouble();
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

// The top level must be an array or an object; empty input already fails as a syntax error.
QJsonValue parse(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        fail();
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    fail();
}

QByteArray serialize(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray serialize(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QJsonObject asObject(const QJsonValue &value)
{
    if (!value.isObject())
        fail();
    return value.toObject();
}

QJsonArray asArray(const QJsonValue &value)
{
    if (!value.isArray())
        fail();
    return value.toArray();
}

QString string(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = member(object, key);
    if (!value.isString())
        fail();
    return value.toString();
}

double number(const QJsonObject &object, QLatin1StringView key)
{
    return toNumber(member(object, key));
}

bool boolean(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = member(object, key);
    if (!value.isBool())
        fail();
    return value.toBool();
}

qint64 integer(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = member(object, key);
    if (!value.isDouble())
        fail();
    // Qt keeps a whole number within range as an exact 64-bit integer (also one written
    // as 2.0); anything else arrives as a double, taken only when whole and in range.
    const QVariant variant = value.toVariant();
    // The exact integer is taken directly because a double cannot hold every whole number above
    // 2^53: 9007199254740993 would come back as 9007199254740992.
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double d = value.toDouble();
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The bounds differ because -2^63 fits a qint64 while 2^63 does not. So 1.5 and 1e19 are
    // refused, and the cast below, undefined for a value out of range, only sees ones that fit.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -limit || d >= limit)
        fail();
    return static_cast<qint64>(d);
}

QJsonObject object(const QJsonObject &object, QLatin1StringView key)
{
    return asObject(member(object, key));
}

QJsonArray array(const QJsonObject &object, QLatin1StringView key)
{
    return asArray(member(object, key));
}

QUuid uuid(const QJsonObject &object, QLatin1StringView key)
{
    // A missing member, a wrong kind and a malformed identifier all throw the same JsonReadError.
    const std::optional<QUuid> id = parseUuid(string(object, key));
    if (!id)
        fail();
    return *id;
}

std::optional<QString> optionalString(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isString())
        fail();
    return value.toString();
}

std::optional<double> optionalNumber(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    return toNumber(value);
}

std::optional<bool> optionalBoolean(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isBool())
        fail();
    return value.toBool();
}

std::optional<QJsonObject> optionalObject(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    return asObject(value);
}

// Zero seconds is a real time and is kept; only an absent or null member gives none.
std::optional<Timestamp> optionalTime(const QJsonObject &object, QLatin1StringView key)
{
    if (const auto seconds = optionalNumber(object, key))
        return Timestamp{*seconds};
    return std::nullopt;
}

// The check comes before the insert, so a refused value leaves the object unchanged.
void put(QJsonObject &object, QLatin1StringView key, double value)
{
    // Qt would write a non-finite number as null, which reads back as none.
    if (!std::isfinite(value))
        throw JsonWriteError();
    object.insert(key, value);
}

void put(QJsonObject &object, QLatin1StringView key, const QString &value)
{
    object.insert(key, value);
}

// A plain int argument is ambiguous between the bool, double and qint64 overloads, so a caller has
// to convert it to the kind it wants.
void put(QJsonObject &object, QLatin1StringView key, bool value)
{
    object.insert(key, value);
}

// Qt stores the value as an integer, not as a double, so integer() reads back even large values
// exactly.
void put(QJsonObject &object, QLatin1StringView key, qint64 value)
{
    object.insert(key, value);
}

// Nested objects and arrays come through here. Qt removes the key when the value is undefined,
// while null is stored as null, which required readers refuse.
void put(QJsonObject &object, QLatin1StringView key, const QJsonValue &value)
{
    object.insert(key, value);
}

std::optional<QUuid> parseUuid(QStringView text)
{
    // The shape is checked by hand because Qt's own reader also takes other forms, such as braces.
    // 32 hex digits and hyphens at 8, 13, 18 and 23 make 36 characters.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != u'-' : !isHex(text[i]))
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    // Qt reports failure as the null identifier, so the text itself decides whether the null
    // identifier was really meant.
    if (id.isNull() && text != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return id;
}

// Qt writes lower case, hence the conversion; parseUuid() reads the result back to the same
// identifier.
QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace nuvora::json
