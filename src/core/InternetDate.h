#pragma once

#include "core/Timestamp.h"

#include <QStringView>

#include <optional>

// Strict readers of the two date forms providers send. Qt's own readers accept more
// than these forms (a missing zone, the user's locale), so they are read here.
namespace nuvora::InternetDate {

// RFC 3339 date-time: "2024-01-01T08:00:00Z", "2024-01-01T08:00:00.123456+08:00".
// A zone ("Z" or an offset) is required; 1 to 9 fractional digits; "t" and "z" may be
// lower case as RFC 3339 allows.
std::optional<Timestamp> fromRfc3339(QStringView text);

// The HTTP date "Sun, 06 Nov 1994 08:49:37 GMT": English names, two-digit fields,
// a four-digit year and the zone "GMT", whatever the user's locale.
std::optional<Timestamp> fromHttpDate(QStringView text);

} // namespace nuvora::InternetDate
