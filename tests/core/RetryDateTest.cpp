/*
 * Checks how many seconds after a fixed now UsageParser::retryDate puts the next attempt. A header
 * of digits is a number of seconds held to 60 to 86400, and a date ahead of now gives the distance
 * to it, up to 86400. In the remaining rows, including the one without a header, the wait is 300.
 */
#include "core/UsageParser.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace nuvora;

namespace {

// 2024-01-01 00:16:40 UTC.
constexpr Timestamp now{725761000};

struct RetryCase {
    const char *name;
    // A std::string keeps its length, so a row can hold a zero byte or thousands of digits.
    std::optional<std::string> header;
    double waited; // seconds after now
};

void PrintTo(const RetryCase &c, std::ostream *os) { *os << c.name; }

class RetryDate : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RetryDate, WaitsAsTheHeaderSaysWithinBounds)
{
    const RetryCase &c = GetParam();
    // Keeps an absent header apart from an empty one, which becomes an empty QString, and carries
    // an embedded zero byte along.
    const std::optional<QString> header = c.header ? std::optional(QString::fromStdString(*c.header)) : std::nullopt;
    EXPECT_DOUBLE_EQ(UsageParser::retryDate(header, now) - now, c.waited);
}

// HTTP's delay-seconds: digits only.
INSTANTIATE_TEST_SUITE_P(Seconds, RetryDate, ::testing::Values(
    RetryCase{"absent", std::nullopt, 300},
    RetryCase{"plain", "120", 120},
    RetryCase{"leadingZeros", "0120", 120},
    RetryCase{"zeroRaisedToMinimum", "0", 60},
    RetryCase{"belowMinimum", "30", 60},
    RetryCase{"maximum", "86400", 86400},
    RetryCase{"aboveMaximum", "86401", 86400},
    RetryCase{"largestOf64Bits", "18446744073709551615", 86400},
    RetryCase{"beyond64Bits", "18446744073709551616", 86400},
    RetryCase{"longOverflow", std::string(5000, '9'), 86400}),
    nuvora::test::CaseName{});

// Anything but digits is no number of seconds, however a C library would read it.
INSTANTIATE_TEST_SUITE_P(Unreadable, RetryDate, ::testing::Values(
    RetryCase{"fraction", "90.5", 300},
    RetryCase{"negativeZero", "-0", 300},
    RetryCase{"negative", "-1", 300},
    RetryCase{"enormous", "1e300", 300},
    RetryCase{"exponent", "1e2", 300},
    RetryCase{"exponentWithFraction", "1.2e2", 300},
    RetryCase{"leadingPlus", "+5", 300},
    RetryCase{"hexadecimal", "0x78", 300},
    RetryCase{"tinyFraction", "0." + std::string(5000, '0') + "1", 300},
    RetryCase{"infinity", "inf", 300},
    RetryCase{"notANumber", "nan", 300},
    RetryCase{"overflow", "1e400", 300},
    RetryCase{"beyond64BitsThenLetter", "18446744073709551616s", 300},
    RetryCase{"empty", "", 300},
    RetryCase{"leadingBlank", " 5", 300},
    RetryCase{"leadingTab", "\t120", 300},
    RetryCase{"trailingBlank", "120 ", 300},
    RetryCase{"trailingUnit", "120s", 300},
    RetryCase{"decimalComma", "90,5", 300},
    RetryCase{"embeddedNul", std::string("120\0" "5", 5), 300},
    RetryCase{"fullWidthDigits", "１２０", 300}),
    nuvora::test::CaseName{});

// With now at 00:16:40, the date 00:26:40 is 600 seconds ahead. The minimum of 60 does not apply
// to dates, so one second ahead waits one second. Two days ahead is 172800 seconds and is cut to
// 86400. A date equal to now or before it gives the default of 300, not zero, and so does a date
// in another format.
INSTANTIATE_TEST_SUITE_P(Dates, RetryDate, ::testing::Values(
    RetryCase{"tenMinutesAhead", "Mon, 01 Jan 2024 00:26:40 GMT", 600},
    RetryCase{"oneSecondAhead", "Mon, 01 Jan 2024 00:16:41 GMT", 1},
    RetryCase{"exactlyOneDayAhead", "Tue, 02 Jan 2024 00:16:40 GMT", 86400},
    RetryCase{"twoDaysAhead", "Wed, 03 Jan 2024 00:16:40 GMT", 86400},
    RetryCase{"farFuture", "Fri, 31 Dec 9999 23:59:59 GMT", 86400},
    RetryCase{"now", "Mon, 01 Jan 2024 00:16:40 GMT", 300},
    RetryCase{"past", "Sun, 31 Dec 2023 23:00:00 GMT", 300},
    RetryCase{"leadingBlank", " Mon, 01 Jan 2024 00:26:40 GMT", 300},
    RetryCase{"otherZone", "Mon, 01 Jan 2024 00:26:40 PST", 300},
    RetryCase{"rfc3339", "2024-01-01T00:26:40Z", 300}),
    nuvora::test::CaseName{});

} // namespace
