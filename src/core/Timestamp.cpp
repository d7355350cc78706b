/*
 * Converts between Timestamp and QDateTime by way of Unix milliseconds, rounding to the nearest
 * one on the way out.
 */
#include "core/Timestamp.h"

#include <algorithm>
#include <cmath>

namespace nuvora {

Timestamp Timestamp::fromDateTime(const QDateTime &dateTime)
{
    return fromUnixSeconds(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0);
}

QDateTime Timestamp::toDateTime() const
{
    // Years 1 ... 9999 lie far inside both QDateTime's and qint64's range.
    constexpr double earliest = -62135596800.0 * 1000.0;
    constexpr double latest = 253402300799.0 * 1000.0;
    double ms = unixSeconds() * 1000.0;
    // NaN has to go first: std::clamp would pass it through, and llround has no defined result for
    // it.
    if (std::isnan(ms))
        ms = 0;
    ms = std::clamp(ms, earliest, latest);
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(ms)), Qt::UTC);
}

} // namespace nuvora
