#pragma once

#include "core/Timestamp.h"
#include "core/UsageSnapshot.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The providers' answers: a JSON object body, and the usage answers read into a
// snapshot of quota windows.
namespace nuvora::UsageParser {

// A body whose root must be an object: JsonReadError when it is not JSON,
// NuvoraError::invalidData when the root is not an object.
QJsonObject object(const QByteArray &body);
// A time given as a number or as a text; an undefined value is absent.
std::optional<Timestamp> date(const QJsonValue &value);
UsageSnapshot codex(const QByteArray &body, const std::optional<QString> &expectedID, Timestamp now);
UsageSnapshot claude(const QByteArray &body, Timestamp now);

} // namespace nuvora::UsageParser
