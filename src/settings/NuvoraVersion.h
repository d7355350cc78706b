#pragma once

#include <QString>

#include <optional>

// The version line of the settings sidebar and the about page.
namespace nuvora::NuvoraVersion {

// "版本 " + the short version + " · Build " + the build number; each value that is
// absent reads "—" on its own.
QString label(const std::optional<QString> &shortVersion, const std::optional<QString> &buildNumber);

// The label of this build: the project version and build number it was configured
// with, an empty setting counting as absent. Read on each use.
QString label();

} // namespace nuvora::NuvoraVersion
