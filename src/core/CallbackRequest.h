#pragma once

#include <QString>

// The request target that the loopback sign-in listener receives from the browser.
namespace nuvora::UsageParser {

// The authorization code of a callback request target; throws
// NuvoraError::invalidData for every rule broken.
QString callbackCode(const QString &target, const QString &expectedState);

// Whether the target is this sign-in's own callback (its state) telling that the
// user turned the request down on the provider's page: an "error" item instead of a
// code. Never throws.
bool callbackRefused(const QString &target, const QString &expectedState);

} // namespace nuvora::UsageParser
