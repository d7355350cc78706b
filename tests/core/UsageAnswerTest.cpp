/*
 * These tests feed JSON answers to UsageParser::codex and UsageParser::claude and compare the
 * resulting snapshot or the error. Both parsers drop an unusable window by itself and fail with
 * invalidData only when no window is left, while text that isn't JSON ends in JsonReadError. The
 * Codex parser can also be given an expected account id, which it checks before it looks at the
 * windows. A fixed current time is passed to every call, as the fetch time and as the base for
 * reset delays, so results don't depend on the clock.
 */
#include "core/JsonError.h"
#include "core/NuvoraError.h"
#include "core/UsageParser.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

// Timestamps count seconds from the start of 2001 in UTC. On that scale 725760000 is the start of
// 2024, so this moment is 1000 seconds later.
constexpr Timestamp now{725761000};

// The kind of NuvoraError a call throws; none when it returns.
template<typename Call>
std::optional<NuvoraError::Kind> errorOf(Call &&call)
{
    // Only a NuvoraError is turned into a result. An exception of another type leaves the function
    // and fails the test.
    try {
        call();
    } catch (const NuvoraError &error) {
        return error.kind();
    }
    return std::nullopt;
}

// A Codex usage answer whose two windows carry the given members.
QByteArray codexBody(const std::string &primary, const std::string &secondary = R"("used_percent":1)")
{
    // The arguments are member lists without their braces. The default second window is usable, so
    // an answer stays valid when a test makes the first window unusable, and the parser doesn't
    // fail for want of a window.
    return QByteArray::fromStdString(R"({"rate_limit":{"primary_window":{)" + primary + R"(},"secondary_window":{)"
                                     + secondary + "}}}");
}

TEST(CodexUsage, ReadsAFullAnswerAndIgnoresMembersItDoesNotKnow)
{
    // The second window stands first in the JSON, yet the snapshot must list the primary one
    // first. Both windows also give a delay, which loses to the reset date. The window under
    // "additional_rate_limits" must not show up.
    const QByteArray body = R"({
        "user_id": "user-1", "account_id": "acct-1", "email": "ada@example.com", "plan_type": "plus",
        "rate_limit": {
            "allowed": true, "limit_reached": false,
            "secondary_window": {"used_percent": 12.5, "limit_window_seconds": 604800,
                                 "reset_after_seconds": 3600, "reset_at": 1704153600},
            "primary_window": {"used_percent": 37, "limit_window_seconds": 18000,
                               "reset_after_seconds": 120, "reset_at": "2024-01-01T00:00:00.123456Z"}
        },
        "additional_rate_limits": [{"limit_name": "other", "rate_limit": {
            "primary_window": {"used_percent": 99, "limit_window_seconds": 60}}}],
        "credits": {"has_credits": false, "unlimited": false, "balance": "0"},
        "limit_reached": true
    })";
    // The reset dates arrive in two forms, a Unix number and a date text. Unix time 1704153600
    // minus 978307200, the seconds from 1970 to 2001, gives 725846400. The fraction of a second in
    // the text is kept.
    const UsageSnapshot expected{
        .windows = {{u"primary_window"_s, u"5 小时额度"_s, 37, Timestamp{725760000.123456}},
                    {u"secondary_window"_s, u"每周额度"_s, 12.5, Timestamp{725846400}}},
        .plan = u"plus"_s,
        .fetchedAt = now,
        .renewalDate = std::nullopt};
    EXPECT_EQ(UsageParser::codex(body, u"acct-1"_s, now), expected);
}

TEST(CodexUsage, KeepsWhicheverWindowIsUsable)
{
    // A plan that is not text is dropped without an error. With no length given, the window gets
    // the general title for its position, and with no reset member it has no reset time.
    const UsageSnapshot onlySecondary = UsageParser::codex(
        R"({"plan_type":7,"rate_limit":{"primary_window":null,"secondary_window":{"used_percent":0}}})", {}, now);
    ASSERT_EQ(onlySecondary.windows.size(), 1);
    EXPECT_EQ(onlySecondary.windows[0].id, u"secondary_window"_s);
    EXPECT_EQ(onlySecondary.windows[0].title, u"周期额度"_s);
    EXPECT_FALSE(onlySecondary.windows[0].resetsAt);
    EXPECT_FALSE(onlySecondary.plan);

    const UsageSnapshot onlyPrimary = UsageParser::codex(R"({"rate_limit":{"primary_window":{"used_percent":5}}})", {}, now);
    ASSERT_EQ(onlyPrimary.windows.size(), 1);
    EXPECT_EQ(onlyPrimary.windows[0].id, u"primary_window"_s);
}

struct TitleCase {
    const char *name;
    const char *length; // the "limit_window_seconds" member's JSON value; nullptr: absent
    // The two titles differ only when the length is unusable. Then each window falls back to the
    // general title of its own position.
    const char *primaryTitle;
    const char *secondaryTitle;
};

void PrintTo(const TitleCase &c, std::ostream *os) { *os << c.name; }

class CodexTitle : public ::testing::TestWithParam<TitleCase> {};

TEST_P(CodexTitle, FollowsTheWindowLength)
{
    const TitleCase &c = GetParam();
    // Both windows get the same members, so one answer tests the title in both positions.
    const std::string members = c.length ? std::string(R"("used_percent":1,"limit_window_seconds":)") + c.length
                                         : std::string(R"("used_percent":1)");
    const UsageSnapshot snapshot = UsageParser::codex(codexBody(members, members), {}, now);
    ASSERT_EQ(snapshot.windows.size(), 2);
    EXPECT_EQ(snapshot.windows[0].title, QString::fromUtf8(c.primaryTitle));
    EXPECT_EQ(snapshot.windows[1].title, QString::fromUtf8(c.secondaryTitle));
}

// A week and a day have titles of their own. Other lengths of at least a day are cut to whole
// days, shorter ones to whole hours: 90000 seconds is 1 day, 86399.9 is 23 hours, and half an hour
// is 0 hours. A count of 2 to the power 62 days is still written out, but 2 to the power 63 no
// longer fits a signed 64-bit number and gives the general title. So do zero, negative, missing
// and non-numeric lengths.
INSTANTIATE_TEST_SUITE_P(Cases, CodexTitle, ::testing::Values(
    TitleCase{"week", "604800", "每周额度", "每周额度"},
    TitleCase{"fiveHours", "18000", "5 小时额度", "5 小时额度"},
    TitleCase{"day", "86400", "每日额度", "每日额度"},
    TitleCase{"twoWeeks", "1209600", "14 天额度", "14 天额度"},
    TitleCase{"dayAndAnHour", "90000", "1 天额度", "1 天额度"},
    TitleCase{"justOverADay", "86400.5", "1 天额度", "1 天额度"},
    TitleCase{"twoHours", "7200", "2 小时额度", "2 小时额度"},
    TitleCase{"justUnderADay", "86399.9", "23 小时额度", "23 小时额度"},
    TitleCase{"halfAnHour", "1800", "0 小时额度", "0 小时额度"},
    TitleCase{"halfASecond", "0.5", "0 小时额度", "0 小时额度"},
    TitleCase{"largestDayCountThatFits", "3.984496719921263e+23", "4611686018427387904 天额度",
              "4611686018427387904 天额度"},
    TitleCase{"dayCountOfTwoToThe63", "7.968993439842526e+23", "当前额度", "周期额度"},
    TitleCase{"enormous", "1e300", "当前额度", "周期额度"},
    TitleCase{"zero", "0", "当前额度", "周期额度"},
    TitleCase{"negative", "-604800", "当前额度", "周期额度"},
    TitleCase{"absent", nullptr, "当前额度", "周期额度"},
    TitleCase{"null", "null", "当前额度", "周期额度"},
    TitleCase{"text", R"("604800")", "当前额度", "周期额度"}),
    nuvora::test::CaseName{});

struct UsedCase {
    const char *name;
    const char *used; // the primary window's "used_percent" JSON value; nullptr: absent
    std::optional<double> kept; // none: the primary window is skipped
};

void PrintTo(const UsedCase &c, std::ostream *os) { *os << c.name; }

class CodexUsedPercent : public ::testing::TestWithParam<UsedCase> {};

TEST_P(CodexUsedPercent, KeepsAWindowOnlyWithinZeroToHundred)
{
    const UsedCase &c = GetParam();
    const std::string member = c.used ? std::string(R"("used_percent":)") + c.used : std::string(R"("other":1)");
    const UsageSnapshot snapshot = UsageParser::codex(codexBody(member), {}, now);
    // The second window is always usable here, so the count shows whether the first one was kept.
    ASSERT_EQ(snapshot.windows.size(), c.kept ? 2 : 1);
    if (c.kept) {
        EXPECT_EQ(snapshot.windows[0].usedPercent, *c.kept);
    }
    EXPECT_EQ(snapshot.windows.last().id, u"secondary_window"_s);
}

INSTANTIATE_TEST_SUITE_P(Cases, CodexUsedPercent, ::testing::Values(
    UsedCase{"zero", "0", 0.0}, UsedCase{"fraction", "37.25", 37.25}, UsedCase{"hundred", "100", 100.0},
    UsedCase{"justOverHundred", "100.1", std::nullopt}, UsedCase{"justBelowZero", "-0.1", std::nullopt},
    UsedCase{"enormous", "1e308", std::nullopt}, UsedCase{"text", R"("50")", std::nullopt},
    UsedCase{"null", "null", std::nullopt}, UsedCase{"boolean", "true", std::nullopt},
    UsedCase{"absent", nullptr, std::nullopt}),
    nuvora::test::CaseName{});

struct ResetCase {
    const char *name;
    // Starts with a comma, because it is appended after "used_percent".
    const char *members; // extra members of the primary window
    std::optional<double> resetsAt;
};

void PrintTo(const ResetCase &c, std::ostream *os) { *os << c.name; }

class CodexReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(CodexReset, PrefersTheResetDateThenTheDelayFromNow)
{
    const UsageSnapshot snapshot
        = UsageParser::codex(codexBody(std::string(R"("used_percent":1)") + GetParam().members), {}, now);
    // The first window is the primary one, since its percentage is valid in every row.
    const std::optional<Timestamp> resetsAt = snapshot.windows[0].resetsAt;
    ASSERT_EQ(resetsAt.has_value(), GetParam().resetsAt.has_value());
    if (resetsAt) {
        EXPECT_DOUBLE_EQ(resetsAt->seconds, *GetParam().resetsAt);
    }
}

// A readable date wins over the delay. A date of 0 or an unreadable text counts as no date, so the
// delay applies: 725761000 + 30.5 is 725761030.5. A delay of 0 is valid and means now, but a
// negative one or one given as text leaves the window without a reset time. The date with an
// offset shows the conversion: 08:00:00.5 at +08:00 is half a second past midnight UTC.
INSTANTIATE_TEST_SUITE_P(Cases, CodexReset, ::testing::Values(
    ResetCase{"epochNumber", R"(,"reset_at":1704067200)", 725760000},
    ResetCase{"rfc3339Text", R"(,"reset_at":"2024-01-01T08:00:00.5+08:00")", 725760000.5},
    ResetCase{"dateWinsOverDelay", R"(,"reset_at":1704067200,"reset_after_seconds":10)", 725760000},
    ResetCase{"unreadableDateThenZeroDelay", R"(,"reset_at":"soon","reset_after_seconds":0)", now.seconds},
    ResetCase{"zeroDateThenDelay", R"(,"reset_at":0,"reset_after_seconds":30.5)", now.seconds + 30.5},
    ResetCase{"hugeDelay", R"(,"reset_after_seconds":1e300)", now.seconds + 1e300},
    ResetCase{"negativeDelay", R"(,"reset_after_seconds":-5)", std::nullopt},
    ResetCase{"delayAsText", R"(,"reset_after_seconds":"30")", std::nullopt},
    ResetCase{"neither", "", std::nullopt}),
    nuvora::test::CaseName{});

struct IdentityCase {
    const char *name;
    std::optional<QString> expectedID;
    const char *accountMember; // the root's "account_id" member, with its leading comma
    bool wrongAccount;
};

void PrintTo(const IdentityCase &c, std::ostream *os) { *os << c.name; }

class CodexIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(CodexIdentity, RefusesAnAnswerForAnotherAccount)
{
    // The first part closes the window and the rate limit but not the root, so the appended member
    // belongs to the root object.
    const QByteArray body = QByteArray(R"({"rate_limit":{"primary_window":{"used_percent":1}})")
        + GetParam().accountMember + "}";
    const auto kind = errorOf([&] { UsageParser::codex(body, GetParam().expectedID, now); });
    if (GetParam().wrongAccount) {
        EXPECT_EQ(kind, NuvoraError::Kind::wrongAccount);
    } else {
        EXPECT_EQ(kind, std::nullopt);
    }
}

// An answer is refused only when an id is expected and the answer gives a different one as text. A
// missing, numeric or null id can't contradict the expected one and passes. Letter case matters,
// while a letter with a separate accent equals its single-character form. An empty expected id is
// still an expectation, so it refuses "acct-1", unlike having none.
INSTANTIATE_TEST_SUITE_P(Cases, CodexIdentity, ::testing::Values(
    IdentityCase{"same", u"acct-1"_s, R"(,"account_id":"acct-1")", false},
    IdentityCase{"noAccountInAnswer", u"acct-1"_s, "", false},
    IdentityCase{"accountNotText", u"acct-1"_s, R"(,"account_id":1)", false},
    IdentityCase{"accountNull", u"acct-1"_s, R"(,"account_id":null)", false},
    IdentityCase{"nothingExpected", std::nullopt, R"(,"account_id":"acct-2")", false},
    IdentityCase{"other", u"acct-1"_s, R"(,"account_id":"acct-2")", true},
    IdentityCase{"letterCase", u"acct-1"_s, R"(,"account_id":"ACCT-1")", true},
    IdentityCase{"canonicallyEquivalent", u"caf\u00e9"_s, R"(,"account_id":"cafe\u0301")", false},
    IdentityCase{"emptyExpected", u""_s, R"(,"account_id":"acct-1")", true}),
    nuvora::test::CaseName{});

TEST(CodexUsage, FailsWithoutAUsableWindow)
{
    // The identity is checked before the windows.
    EXPECT_EQ(errorOf([] { UsageParser::codex(R"({"account_id":"b"})", u"a"_s, now); }),
              NuvoraError::Kind::wrongAccount);
    // Each text is valid JSON without a usable window: a wrong root or rate limit type, an empty
    // object, a window placed outside the rate limit, or two windows that are both dropped.
    for (const char *body : {R"([{"rate_limit":{}}])", R"({})", R"({"rate_limit":null})", R"({"rate_limit":[]})",
                             R"({"rate_limit":{}})", R"({"primary_window":{"used_percent":1}})",
                             R"({"rate_limit":{"primary_window":{"used_percent":101},"secondary_window":[]}})"})
        EXPECT_EQ(errorOf([&] { UsageParser::codex(body, {}, now); }), NuvoraError::Kind::invalidData) << body;
    // Text that breaks off is a reading error, reported as a different type from an answer that
    // lacks data.
    EXPECT_THROW(UsageParser::codex("{\"rate_limit\":", {}, now), JsonReadError);
}

TEST(ClaudeUsage, ReadsTheFourWindowsInTableOrder)
{
    // The members stand in nearly the reverse of the expected order, so the output order must come
    // from the parser. A null reset date keeps the window but gives it no reset time, and 08:00 at
    // +08:00 equals midnight UTC.
    const QByteArray body = R"({
        "seven_day_opus": {"utilization": 100, "resets_at": null},
        "seven_day_sonnet": {"utilization": 0.5, "resets_at": "2024-01-01T00:00:00.000001+00:00"},
        "seven_day": {"utilization": 0, "resets_at": "2024-01-01T08:00:00+08:00"},
        "five_hour": {"utilization": 42.5, "resets_at": "2024-01-01T00:00:00Z"},
        "seven_day_oauth_apps": null,
        "extra_usage": {"is_enabled": false}
    })";
    const UsageSnapshot expected{
        .windows = {{u"five_hour"_s, u"5 小时额度"_s, 42.5, Timestamp{725760000}},
                    {u"seven_day"_s, u"每周额度"_s, 0, Timestamp{725760000}},
                    {u"seven_day_sonnet"_s, u"Sonnet 每周"_s, 0.5, Timestamp{725760000.000001}},
                    {u"seven_day_opus"_s, u"Opus 每周"_s, 100, std::nullopt}},
        .plan = std::nullopt,
        .fetchedAt = now,
        .renewalDate = std::nullopt};
    EXPECT_EQ(UsageParser::claude(body, now), expected);
}

TEST(ClaudeUsage, SkipsUnusableWindowsOneByOne)
{
    // The first three windows fail for being null, for a percentage given as text, and for 100.5
    // being out of range. The last stays: an unreadable reset date costs a window just its reset
    // time. The account id has no effect, as this parser takes no expected id.
    const QByteArray body = R"({
        "five_hour": null,
        "seven_day": {"utilization": "50"},
        "seven_day_sonnet": {"utilization": 100.5, "resets_at": "2024-01-01T00:00:00Z"},
        "seven_day_opus": {"utilization": 7, "resets_at": "next week"},
        "account_id": "ignored"
    })";
    const UsageSnapshot snapshot = UsageParser::claude(body, now);
    ASSERT_EQ(snapshot.windows.size(), 1);
    EXPECT_EQ(snapshot.windows[0].id, u"seven_day_opus"_s);
    EXPECT_EQ(snapshot.windows[0].usedPercent, 7);
    EXPECT_FALSE(snapshot.windows[0].resetsAt);
}

TEST(ClaudeUsage, FailsWithoutAUsableWindow)
{
    // Windows count only directly under a root object, so the same valid window inside an array or
    // under "usage" is not found.
    for (const char *body : {R"({})", R"({"five_hour":[],"seven_day":null,"seven_day_opus":{"utilization":-1}})",
                             R"([{"five_hour":{"utilization":1}}])", R"({"usage":{"five_hour":{"utilization":1}}})"})
        EXPECT_EQ(errorOf([&] { UsageParser::claude(body, now); }), NuvoraError::Kind::invalidData) << body;
    // A web page in place of JSON must raise the reading error and not pass for an answer without
    // windows.
    EXPECT_THROW(UsageParser::claude("<html>", now), JsonReadError);
}

} // namespace
