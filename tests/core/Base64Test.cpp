/*
 * Runs each text through Base64::decodeStandard and compares the result with the row's bytes, or
 * expects an empty optional where the row holds nullptr.
 */
#include "core/Base64.h"

#include <gtest/gtest.h>

using namespace nuvora;

struct Base64Case {
    const char *text;
    const char *decoded; // nullptr: refused
};

class StrictBase64 : public ::testing::TestWithParam<Base64Case> {};

TEST_P(StrictBase64, DecodesOnlyThePaddedStandardForm)
{
    const auto decoded = Base64::decodeStandard(GetParam().text);
    if (GetParam().decoded) {
        // Stops the case on an empty optional, which the next line would otherwise dereference.
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, QByteArray(GetParam().decoded));
    } else {
        EXPECT_FALSE(decoded);
    }
}

// "Pz8/" and "Pj4+" use the two symbols that the URL-safe alphabet replaces by _ and -, and those
// spellings are refused.
INSTANTIATE_TEST_SUITE_P(Cases, StrictBase64, ::testing::Values(
    Base64Case{"", ""}, Base64Case{"YQ==", "a"}, Base64Case{"YWI=", "ab"}, Base64Case{"YWJj", "abc"},
    Base64Case{"Pz8/", "???"}, Base64Case{"Pj4+", ">>>"},
    Base64Case{"YQ", nullptr}, Base64Case{"YWI", nullptr}, Base64Case{"Y===", nullptr},
    Base64Case{"=YWI", nullptr}, Base64Case{"YQ==YQ==", nullptr}, Base64Case{"YW J", nullptr},
    Base64Case{"Pz8_", nullptr}, Base64Case{"Pj4-", nullptr}, Base64Case{"YWJj\n", nullptr}));
