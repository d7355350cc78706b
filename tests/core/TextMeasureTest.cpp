#include "core/TextMeasure.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace nuvora;

namespace {

// Counting and cutting agree on what one user-perceived character is.
struct GraphemeCase {
    const char *name;
    const char16_t *text;
    qsizetype count;
    const char16_t *firstTwo;
};

void PrintTo(const GraphemeCase &c, std::ostream *os) { *os << c.name; }

class Graphemes : public ::testing::TestWithParam<GraphemeCase> {};

TEST_P(Graphemes, CountAndPrefixTakeWholeCharacters)
{
    const GraphemeCase &c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(TextMeasure::graphemeCount(text), c.count);
    EXPECT_EQ(TextMeasure::graphemePrefix(text, 2), QString::fromUtf16(c.firstTwo));
    EXPECT_EQ(TextMeasure::graphemePrefix(text, 0), QString());
    EXPECT_EQ(TextMeasure::graphemePrefix(text, c.count), text);
}

INSTANTIATE_TEST_SUITE_P(Table, Graphemes, ::testing::Values(
    GraphemeCase{"empty", u"", 0, u""},
    GraphemeCase{"oneLetter", u"a", 1, u"a"},
    GraphemeCase{"plain", u"abc", 3, u"ab"},
    GraphemeCase{"combiningMark", u"e\u0301e\u0301x", 3, u"e\u0301e\u0301"},
    GraphemeCase{"surrogatePair", u"😀😀😀", 3, u"😀😀"},
    GraphemeCase{"emojiSequence", u"👩‍👩‍👧z!", 3, u"👩‍👩‍👧z"},
    GraphemeCase{"lineBreakPair", u"\r\nab", 3, u"\r\na"},
    GraphemeCase{"han", u"张三丰", 3, u"张三"}),
    nuvora::test::CaseName{});

} // namespace
