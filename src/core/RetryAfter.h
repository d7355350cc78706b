#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <optional>

// How long a rate-limited provider asks to be left alone.
namespace nuvora::UsageParser {

// When a rate-limited account may try again, from a "Retry-After" header: whole
// seconds (digits only) held within 60...86400, or an HTTP date at most a day ahead;
// anything else, or no header, waits 300 seconds.
Timestamp retryDate(const std::optional<QString> &header, Timestamp now);

} // namespace nuvora::UsageParser
