#pragma once

#include <QJsonObject>
#include <QString>

// What a provider's token says about its holder.
namespace nuvora::UsageParser {

// The payload of a JSON Web Token (no signature check); any problem gives {}.
QJsonObject jwt(const QString &token);

} // namespace nuvora::UsageParser
