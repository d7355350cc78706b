/*
 * Checks how DottedVersion parses and orders versions. The table puts pairs through parse and then
 * the comparison operators; a separate test holds the rules for which texts are versions at all,
 * including the length limit.
 */
#include "platform/DottedVersion.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace nuvora;

namespace {

struct Ordering {
    const char *name;
    const char16_t *lower;
    const char16_t *higher;
    bool same = false; // the two are one version
};

void PrintTo(const Ordering &c, std::ostream *os) { *os << c.name; }

class Versions : public ::testing::TestWithParam<Ordering> {};

TEST_P(Versions, CompareNumberByNumber)
{
    const Ordering &c = GetParam();
    const auto lower = DottedVersion::parse(QString::fromUtf16(c.lower));
    const auto higher = DottedVersion::parse(QString::fromUtf16(c.higher));
    ASSERT_TRUE(lower && higher);
    if (c.same) {
        EXPECT_EQ(*lower, *higher);
        return;
    }
    EXPECT_LT(*lower, *higher);
    EXPECT_GT(*higher, *lower);
    EXPECT_NE(*lower, *higher);
}

// Missing numbers count as zero, so 1.2 equals 1.2.0 but lies below 1.2.0.1. The LongNumbers pair
// has 30 digits, more than a 64-bit integer holds, and differs only at the end.
INSTANTIATE_TEST_SUITE_P(Pairs, Versions, ::testing::Values(
    Ordering{"NumbersNotText", u"0.1.9", u"0.1.10"},
    Ordering{"PatchLevel", u"0.1.1", u"0.1.2"},
    Ordering{"Minor", u"0.1.99", u"0.2"},
    Ordering{"MoreNumbers", u"1.2", u"1.2.0.1"},
    Ordering{"LongNumbers", u"123456789012345678901234567889", u"123456789012345678901234567890"},
    Ordering{"TrailingZeros", u"1.2", u"1.2.0", true},
    Ordering{"LeadingZeros", u"01.002", u"1.2", true},
    Ordering{"AllZeros", u"0", u"0.0.000", true}),
    nuvora::test::CaseName{});

TEST(DottedVersion, TakesOnlyDecimalNumbersJoinedByDots)
{
    const auto blanks = DottedVersion::parse(u"  1.20.3\n");
    ASSERT_TRUE(blanks);
    EXPECT_EQ(blanks->text(), u"1.20.3");

    // The last two use digits that Unicode knows, Arabic-Indic and full-width ones, but that are
    // not ASCII, and are refused like the rest.
    for (const char16_t *text : {u"", u" ", u"1..2", u".1", u"1.", u"1.2-beta", u"v1.2", u"1,2", u"1 .2", u"+1",
                                 u"\u0661.\u0662", u"１.２"}) {
        EXPECT_FALSE(DottedVersion::parse(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
    }
    EXPECT_TRUE(DottedVersion::parse(QString(DottedVersion::maxLength, u'1')));
    EXPECT_FALSE(DottedVersion::parse(QString(DottedVersion::maxLength + 1, u'1')));
}

} // namespace
