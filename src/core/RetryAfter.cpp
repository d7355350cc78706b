#include "core/RetryAfter.h"

#include "core/InternetDate.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace nuvora::UsageParser {

namespace {

// HTTP's delay-seconds: ASCII digits and nothing else, so no blank, sign, fraction,
// exponent or hexadecimal form gets through. A count beyond 64 bits is still a
// valid, very long wait.
std::optional<double> delaySeconds(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const char *end = bytes.constData() + bytes.size();
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(bytes.constData(), end, value);
    if (stop != end)
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<double>::infinity();
    if (error != std::errc())
        return std::nullopt;
    return static_cast<double>(value);
}

} // namespace

Timestamp retryDate(const std::optional<QString> &header, Timestamp now)
{
    constexpr double fallback = 300, shortest = 60, longest = 86400;
    if (!header)
        return now + fallback;
    if (const std::optional<double> seconds = delaySeconds(*header))
        return now + std::clamp(*seconds, shortest, longest);
    if (const std::optional<Timestamp> until = InternetDate::fromHttpDate(*header); until && *until > now)
        return std::min(*until, now + longest);
    return now + fallback;
}

} // namespace nuvora::UsageParser
