/*
 * Formats the version line from two optional values, after turning the build's empty settings into
 * absent ones.
 */
#include "settings/NuvoraVersion.h"

#include <nuvora/BuildConfig.h>

namespace nuvora::NuvoraVersion {

namespace {

using namespace Qt::StringLiterals;

std::optional<QString> configured(std::string_view value)
{
    // Without this check an empty setting would count as present and leave a blank where the dash
    // belongs.
    if (value.empty())
        return std::nullopt;
    return build::text(value);
}

} // namespace

QString label(const std::optional<QString> &shortVersion, const std::optional<QString> &buildNumber)
{
    const QString missing = u"\u2014"_s;
    return u"版本 "_s + shortVersion.value_or(missing) + u" · Build "_s + buildNumber.value_or(missing);
}

QString label() { return label(configured(build::version), configured(build::buildNumber)); }

} // namespace nuvora::NuvoraVersion
