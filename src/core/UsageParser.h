#pragma once

#include "core/Account.h"
#include "core/UsageSnapshot.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// Turns what the providers send into the model, and folds a freshly signed-in
// account into the list. Pure functions: no state, no I/O.
namespace nuvora::UsageParser {

// The payload of a JSON Web Token (no signature check); any problem gives {}.
QJsonObject jwt(const QString &token);
// A body whose root must be an object: JsonReadError when it is not JSON,
// NuvoraError::invalidData when the root is not an object.
QJsonObject object(const QByteArray &body);
// A time given as a number or as a text; an undefined value is absent.
std::optional<Timestamp> date(const QJsonValue &value);
UsageSnapshot codex(const QByteArray &body, const std::optional<QString> &expectedID, Timestamp now);
UsageSnapshot claude(const QByteArray &body, Timestamp now);
// When a rate-limited account may try again, from a "Retry-After" header.
Timestamp retryDate(const std::optional<QString> &header, Timestamp now);
// The authorization code of a loopback callback request target; throws
// NuvoraError::invalidData for every rule broken.
QString callbackCode(const QString &target, const QString &expectedState);
QList<Account> reauthorized(const QList<Account> &accounts, const QUuid &target, const Account &verified);
QList<Account> deduplicated(const QList<Account> &accounts, const Account &adding);

} // namespace nuvora::UsageParser
