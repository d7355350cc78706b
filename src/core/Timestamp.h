#pragma once

#include <QDateTime>

#include <compare>

namespace nuvora {

// A point in time as double seconds since 2001-01-01 00:00:00 UTC, the form every
// stored record uses. Fractions and negative values are valid; conversions to
// integer-based types clamp, so an absurd value can never overflow.
struct Timestamp {
    static constexpr double unixOffset = 978307200.0;

    double seconds = 0;

    static constexpr Timestamp fromUnixSeconds(double unix) { return {unix - unixOffset}; }
    static Timestamp fromDateTime(const QDateTime &dateTime);

    constexpr double unixSeconds() const { return seconds + unixOffset; }
    // The nearest representable QDateTime; values beyond its range are clamped.
    QDateTime toDateTime() const;

    constexpr Timestamp operator+(double delta) const { return {seconds + delta}; }
    constexpr Timestamp operator-(double delta) const { return {seconds - delta}; }
    constexpr double operator-(Timestamp other) const { return seconds - other.seconds; }

    // Compared as numbers: 0 equals -0 and NaN equals nothing.
    constexpr bool operator==(const Timestamp &other) const { return seconds == other.seconds; }
    constexpr std::partial_ordering operator<=>(const Timestamp &other) const
    {
        return seconds <=> other.seconds;
    }
};

} // namespace nuvora
