/*
 * Checks the two InternetDate readers, one for RFC 3339 text and one for HTTP dates, against
 * tables of accepted and refused spellings. Both tests hand their result to expectRead, which
 * first compares whether there is a value at all and then its seconds. The seconds count from
 * 2001-01-01 00:00:00 UTC, so earlier dates are negative: the start of 1970 is -978307200.
 */
#include "core/InternetDate.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace nuvora;

namespace {

// 2024-01-01 00:00:00 UTC.
constexpr double newYear2024 = 725760000;

struct DateCase {
    const char *text;
    std::optional<double> seconds; // none: refused
};

// The quotes make leading and trailing blanks visible in failure output, where some rows differ
// from an accepted text by just one blank.
void PrintTo(const DateCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

void expectRead(const std::optional<Timestamp> &read, const DateCase &c)
{
    // Must come before the comparison of seconds: if a value was expected but none was read, the
    // fatal assertion leaves this helper before read is dereferenced.
    ASSERT_EQ(read.has_value(), c.seconds.has_value());
    if (c.seconds) {
        // Allows a difference of a few units in the last place, since a fraction such as 0.123456
        // added to 725760000 may be rounded differently by the reader.
        EXPECT_DOUBLE_EQ(read->seconds, *c.seconds);
    }
}

class Rfc3339 : public ::testing::TestWithParam<DateCase> {};

TEST_P(Rfc3339, ReadsOnlyFullDateTimesWithAZone)
{
    expectRead(InternetDate::fromRfc3339(QString::fromUtf8(GetParam().text)), GetParam());
}

// The offset is subtracted to reach UTC: 08:00 at +08:00 is 00:00, and 19:30 at -04:30 on the day
// before is 24:00, the same midnight. The leap second 2016-12-31T23:59:60Z is read as the first
// second of 2017, which is 5844 days of 86400 seconds, or 504921600. The separators T and Z may be
// lower case.
INSTANTIATE_TEST_SUITE_P(Accepted, Rfc3339, ::testing::Values(
    DateCase{"2024-01-01T00:00:00Z", newYear2024},
    DateCase{"2024-01-01T08:00:00+08:00", newYear2024},
    DateCase{"2023-12-31T19:30:00-04:30", newYear2024},
    DateCase{"2024-01-01T00:00:00-00:00", newYear2024},
    DateCase{"2024-01-01t00:00:00z", newYear2024},
    DateCase{"2024-01-01T00:00:00.5+00:00", newYear2024 + 0.5},
    DateCase{"2024-01-01T00:00:00.123456Z", newYear2024 + 0.123456},
    DateCase{"2024-01-01T00:00:00.999999999Z", newYear2024 + 0.999999999},
    DateCase{"2024-02-29T12:00:00Z", 730900800},
    DateCase{"2000-02-29T00:00:00Z", -26524800},
    DateCase{"1970-01-01T00:00:00Z", -978307200},
    DateCase{"0001-01-01T00:00:00Z", -63113904000},
    DateCase{"9999-12-31T23:59:59Z", 252423993599},
    DateCase{"2016-12-31T23:59:60Z", 504921600}));

// Several rows sit one step past an accepted one: ten fraction digits where nine pass, second 61
// where 60 passes, and 29 February in 1900, which is no leap year because 1900 is not divisible by
// 400, while 2000 is. The last row has full-width digits, which a reader that takes any Unicode
// digit would let through.
INSTANTIATE_TEST_SUITE_P(Refused, Rfc3339, ::testing::Values(
    DateCase{"", std::nullopt}, DateCase{"2024-01-01T00:00:00", std::nullopt},
    DateCase{"2024-01-01", std::nullopt}, DateCase{"2024-01-01 00:00:00Z", std::nullopt},
    DateCase{"2024-01-01T00:00Z", std::nullopt}, DateCase{"24-01-01T00:00:00Z", std::nullopt},
    DateCase{"2024-1-01T00:00:00Z", std::nullopt}, DateCase{"2024-01-01T00:00:00.Z", std::nullopt},
    DateCase{"2024-01-01T00:00:00.1234567890Z", std::nullopt},
    DateCase{"2024-01-01T00:00:00,5Z", std::nullopt}, DateCase{"2024-02-30T00:00:00Z", std::nullopt},
    DateCase{"2023-02-29T00:00:00Z", std::nullopt}, DateCase{"1900-02-29T00:00:00Z", std::nullopt},
    DateCase{"2024-00-01T00:00:00Z", std::nullopt}, DateCase{"2024-13-01T00:00:00Z", std::nullopt},
    DateCase{"2024-01-00T00:00:00Z", std::nullopt}, DateCase{"2024-01-01T24:00:00Z", std::nullopt},
    DateCase{"2024-01-01T00:60:00Z", std::nullopt}, DateCase{"2024-01-01T00:00:61Z", std::nullopt},
    DateCase{"2024-01-01T00:00:00+0800", std::nullopt}, DateCase{"2024-01-01T00:00:00+08", std::nullopt},
    DateCase{"2024-01-01T00:00:00+24:00", std::nullopt}, DateCase{"2024-01-01T00:00:00+08:60", std::nullopt},
    DateCase{"2024-01-01T00:00:00UTC", std::nullopt}, DateCase{"2024-01-01T00:00:00ZZ", std::nullopt},
    DateCase{"2024-01-01T00:00:00Z ", std::nullopt}, DateCase{" 2024-01-01T00:00:00Z", std::nullopt},
    DateCase{"-024-01-01T00:00:00Z", std::nullopt}, DateCase{"２０２４-01-01T00:00:00Z", std::nullopt}));

class HttpDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(HttpDate, ReadsOnlyTheFixedEnglishGmtForm)
{
    expectRead(InternetDate::fromHttpDate(QString::fromUtf8(GetParam().text)), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Accepted, HttpDate, ::testing::Values(
    DateCase{"Mon, 01 Jan 2024 00:00:00 GMT", newYear2024},
    DateCase{"Sun, 06 Nov 1994 08:49:37 GMT", -194195423},
    DateCase{"Thu, 29 Feb 2024 12:00:00 GMT", 730900800},
    // The weekday is not checked against the date.
    DateCase{"Fri, 01 Jan 2024 00:00:00 GMT", newYear2024}));

// Although the weekday need not fit the date, it still has to be a known name, so Xyz is refused.
// The day needs two digits and the year four, and GMT is the sole zone: even +0000, which means
// the same time, is refused. Nothing may follow it, not even a line feed.
INSTANTIATE_TEST_SUITE_P(Refused, HttpDate, ::testing::Values(
    DateCase{"", std::nullopt}, DateCase{"Mon, 01 Jan 2024 00:00:00 UTC", std::nullopt},
    DateCase{"Mon, 01 Jan 2024 00:00:00 +0000", std::nullopt},
    DateCase{"Mon, 01 Jan 2024 00:00:00", std::nullopt}, DateCase{"mon, 01 jan 2024 00:00:00 GMT", std::nullopt},
    DateCase{"Mon, 1 Jan 2024 00:00:00 GMT", std::nullopt}, DateCase{"Mon, 01 Jan 24 00:00:00 GMT", std::nullopt},
    DateCase{"Monday, 01-Jan-24 00:00:00 GMT", std::nullopt}, DateCase{"Mon Jan  1 00:00:00 2024", std::nullopt},
    DateCase{"Mon, 01 Jan 2024 00:00:00 GMT ", std::nullopt}, DateCase{" Mon, 01 Jan 2024 00:00:00 GMT", std::nullopt},
    DateCase{"Mon, 31 Feb 2024 00:00:00 GMT", std::nullopt}, DateCase{"Mon, 01 Jan 2024 24:00:00 GMT", std::nullopt},
    DateCase{"Mon, 01 Jan 2024 00:00:61 GMT", std::nullopt}, DateCase{"Xyz, 01 Jan 2024 00:00:00 GMT", std::nullopt},
    DateCase{"Mon, 01 Jän 2024 00:00:00 GMT", std::nullopt}, DateCase{"Mon, 01 1月 2024 00:00:00 GMT", std::nullopt},
    DateCase{"Mon, 01 Jan 2024 00:00:00 GMT\n", std::nullopt}));

} // namespace
