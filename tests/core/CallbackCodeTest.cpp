/*
 * Runs tables of callback targets through two UsageParser functions that read the same kind of
 * text but answer in different ways. callbackCode returns the decoded code or throws a NuvoraError
 * of kind invalidData, while callbackRefused answers with a bool and says true when an error item
 * arrives together with the expected state. Rows hold plain UTF-8 literals that the test bodies
 * convert to QString. The rows share no state, so their order does not matter.
 */
#include "core/NuvoraError.h"
#include "core/UsageParser.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

struct CallbackCase {
    const char *name;
    const char *target;
    const char *code; // nullptr: refused as invalid data
    // Comes last and has a default, so that only the rows with an empty expected state have to
    // give it.
    const char *expectedState = "s-123";
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name on
// failure, not the raw bytes of the struct.
void PrintTo(const CallbackCase &c, std::ostream *os) { *os << c.name; }

class CallbackCode : public ::testing::TestWithParam<CallbackCase> {};

TEST_P(CallbackCode, ReturnsTheCodeOnlyWhenEveryRuleHolds)
{
    const CallbackCase &c = GetParam();
    const QString target = QString::fromUtf8(c.target);
    const QString expectedState = QString::fromUtf8(c.expectedState);
    if (c.code) {
        EXPECT_EQ(UsageParser::callbackCode(target, expectedState), QString::fromUtf8(c.code));
    } else {
        try {
            UsageParser::callbackCode(target, expectedState);
            // Without this line a call that returned normally would throw nothing, and the case
            // would pass.
            ADD_FAILURE() << "accepted";
        } catch (const NuvoraError &error) {
            // The kind is part of the contract: a NuvoraError of another kind fails here, and an
            // exception of another type leaves the handler and fails the test as well.
            EXPECT_EQ(error.kind(), NuvoraError::Kind::invalidData);
        }
    }
}

// Names are percent-decoded as well as values: %63ode counts as code and st%61te as state, while
// a%2Fb%3D%20c becomes "a/b= c" with the escaped = kept inside the value. A plus is not turned
// into a blank. The state may run on after s-123 with a dot and more text, and the dot may itself
// be escaped as %2E.
INSTANTIATE_TEST_SUITE_P(Accepted, CallbackCode, ::testing::Values(
    CallbackCase{"codeThenState", "/auth/callback?code=ac_1&state=s-123", "ac_1"},
    CallbackCase{"stateThenCodeWithOtherItems", "/auth/callback?scope=openid&state=s-123&code=ac_2&x", "ac_2"},
    CallbackCase{"percentDecodedNamesAndValues", "/auth/callback?%63ode=a%2Fb%3D%20c&st%61te=s%2D123", "a/b= c"},
    CallbackCase{"plusStaysPlus", "/auth/callback?code=a+b&state=s-123", "a+b"},
    CallbackCase{"utf8Value", "/auth/callback?code=%E4%BB%A3&state=s-123", "代"},
    CallbackCase{"stateWithSuffixFromSignInPage", "/auth/callback?code=c&state=s-123.p_2x", "c"},
    CallbackCase{"stateWithEncodedDotSuffix", "/auth/callback?code=c&state=s-123%2Ex", "c"},
    CallbackCase{"emptyItemsIgnored", "/auth/callback?&&code=c&&state=s-123&", "c"}), nuvora::test::CaseName{});

// The state rows mark the edges of the suffix rule: s-123.p_2x is accepted above, but s-123x lacks
// the dot and s-123. has nothing after it. A repeated state is refused even if both copies are
// right. An empty expected state is refused even against an equally empty state item, since a
// plain comparison would call the two a match. An error item spoils a target that otherwise has a
// good code and state.
INSTANTIATE_TEST_SUITE_P(Refused, CallbackCode, ::testing::Values(
    CallbackCase{"emptyExpectedState", "/auth/callback?code=c&state=", nullptr, ""},
    CallbackCase{"emptyExpectedStateEvenWithoutStateItem", "/auth/callback?code=c", nullptr, ""},
    CallbackCase{"otherPrefix", "/auth/callbacks?code=c&state=s-123", nullptr},
    CallbackCase{"noQuery", "/auth/callback", nullptr},
    CallbackCase{"pathCase", "/Auth/callback?code=c&state=s-123", nullptr},
    CallbackCase{"absoluteForm", "http://localhost/auth/callback?code=c&state=s-123", nullptr},
    CallbackCase{"fragment", "/auth/callback?code=c&state=s-123#x", nullptr},
    CallbackCase{"emptyFragment", "/auth/callback?code=c&state=s-123#", nullptr},
    CallbackCase{"errorItem", "/auth/callback?code=c&state=s-123&error=access_denied", nullptr},
    CallbackCase{"errorItemWithoutValue", "/auth/callback?code=c&state=s-123&error", nullptr},
    CallbackCase{"percentEncodedErrorItem", "/auth/callback?code=c&state=s-123&%65rror=", nullptr},
    CallbackCase{"noState", "/auth/callback?code=c", nullptr},
    CallbackCase{"stateWithoutValue", "/auth/callback?code=c&state", nullptr},
    CallbackCase{"secondState", "/auth/callback?code=c&state=s-123&state=s-123", nullptr},
    CallbackCase{"wrongState", "/auth/callback?code=c&state=s-124", nullptr},
    CallbackCase{"stateCase", "/auth/callback?code=c&state=S-123", nullptr},
    CallbackCase{"statePrefixOnly", "/auth/callback?code=c&state=s-12", nullptr},
    CallbackCase{"stateWithOtherSuffix", "/auth/callback?code=c&state=s-123x", nullptr},
    CallbackCase{"stateWithBareDot", "/auth/callback?code=c&state=s-123.", nullptr},
    CallbackCase{"noCode", "/auth/callback?state=s-123", nullptr},
    CallbackCase{"emptyCode", "/auth/callback?code=&state=s-123", nullptr},
    CallbackCase{"codeWithoutValue", "/auth/callback?code&state=s-123", nullptr},
    CallbackCase{"secondCode", "/auth/callback?code=a&code=b&state=s-123", nullptr},
    CallbackCase{"blank", "/auth/callback?code=a b&state=s-123", nullptr},
    CallbackCase{"brokenEscape", "/auth/callback?code=a%2&state=s-123", nullptr},
    CallbackCase{"nonHexEscape", "/auth/callback?code=a%zz&state=s-123", nullptr},
    CallbackCase{"escapeOfNoUtf8", "/auth/callback?code=%FF&state=s-123", nullptr},
    CallbackCase{"rawNonAscii", "/auth/callback?code=代&state=s-123", nullptr},
    CallbackCase{"backslash", "/auth/callback?code=a\\b&state=s-123", nullptr}), nuvora::test::CaseName{});

// The user's refusal is told apart only on this sign-in's own, well-formed callback.
struct RefusalCase {
    const char *name;
    const char *target;
    bool refused;
    const char *expectedState = "s-123";
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class CallbackRefused : public ::testing::TestWithParam<RefusalCase> {};

// A malformed or foreign target has to give false here, where callbackCode would throw; an
// exception leaving the call fails the case.
TEST_P(CallbackRefused, OnlyAnErrorWithThisSignInsState)
{
    const RefusalCase &c = GetParam();
    EXPECT_EQ(UsageParser::callbackRefused(QString::fromUtf8(c.target), QString::fromUtf8(c.expectedState)),
              c.refused);
}

// The presence of the error name decides, not its value, so "error" without = gives true. It also
// wins over a code in the same target, a mix that callbackCode merely reports as invalid data. A
// wrong, missing or doubled state gives false despite the error item, and so does the incomplete
// escape %2.
INSTANTIATE_TEST_SUITE_P(Table, CallbackRefused, ::testing::Values(
    RefusalCase{"accessDenied", "/auth/callback?error=access_denied&error_description=denied&state=s-123", true},
    RefusalCase{"errorWithoutValue", "/auth/callback?state=s-123&error", true},
    RefusalCase{"percentEncodedErrorName", "/auth/callback?%65rror=x&state=s-123", true},
    RefusalCase{"stateWithSuffixFromSignInPage", "/auth/callback?error=x&state=s-123.p_2x", true},
    RefusalCase{"errorBesideACode", "/auth/callback?code=c&state=s-123&error=x", true},
    RefusalCase{"codeWithoutError", "/auth/callback?code=c&state=s-123", false},
    RefusalCase{"wrongState", "/auth/callback?error=x&state=forged", false},
    RefusalCase{"noState", "/auth/callback?error=x", false},
    RefusalCase{"secondState", "/auth/callback?error=x&state=s-123&state=s-123", false},
    RefusalCase{"emptyExpectedState", "/auth/callback?error=x&state=", false, ""},
    RefusalCase{"otherPath", "/auth/callbacks?error=x&state=s-123", false},
    RefusalCase{"fragment", "/auth/callback?error=x&state=s-123#f", false},
    RefusalCase{"brokenEscape", "/auth/callback?error=%2&state=s-123", false}), nuvora::test::CaseName{});

} // namespace
