/*
 * Checks the small value types that the rest of the core passes around, along with the geometry of
 * the brand signal. Equality and hashing of texts are tested side by side, because a set lookup
 * works only if equal keys have equal hashes. Much of the rest looks at the edges: numbers outside
 * the usual range, NaN, empty texts and empty rectangles. The tests share no state and can run in
 * any order.
 */
#include "core/Account.h"
#include "core/CanonicalText.h"
#include "core/NuvoraBrand.h"
#include "core/NuvoraError.h"

#include <QHash>

#include <gtest/gtest.h>

#include <cmath>

using namespace nuvora;
using namespace Qt::StringLiterals;

TEST(Provider, RawValuesTitlesAndOrder)
{
    EXPECT_EQ(allProviders[0], Provider::codex);
    EXPECT_EQ(allProviders[1], Provider::claude);
    EXPECT_EQ(title(Provider::codex), u"Codex"_s);
    EXPECT_EQ(subtitle(Provider::codex), u"使用 ChatGPT 账号登录"_s);
    EXPECT_EQ(subtitle(Provider::claude), u"使用 Claude 账号登录"_s);
    EXPECT_EQ(providerFromRawValue(u"claude"), Provider::claude);
    // The match is exact: letter case is not folded and blanks are not trimmed.
    for (const auto &text : {u"Claude"_s, u"CODEX"_s, u""_s, u" codex"_s})
        EXPECT_FALSE(providerFromRawValue(text)) << text.toStdString();
    // A provider hashes like its raw text under the same seed, so changing the raw text changes
    // the hash too.
    EXPECT_EQ(qHash(Provider::codex, 7), qHash(u"codex"_s, 7));
}

struct RemainingCase {
    double used;
    double remaining;
};

class QuotaRemaining : public ::testing::TestWithParam<RemainingCase> {};

TEST_P(QuotaRemaining, IsHeldWithinZeroAndHundred)
{
    const QuotaWindow window{u"w"_s, u"t"_s, GetParam().used, std::nullopt};
    EXPECT_DOUBLE_EQ(window.remaining(), GetParam().remaining);
}

// The result is 100 minus the used share, held to 0 to 100: 37.5 leaves 62.5, 150 would leave -50
// and gives 0, and -20 would leave 120 and gives 100. NaN fails every ordering comparison, so
// clamping alone need not catch it; it has to count as 100 remaining.
INSTANTIATE_TEST_SUITE_P(Cases, QuotaRemaining, ::testing::Values(
    RemainingCase{0, 100}, RemainingCase{100, 0}, RemainingCase{37.5, 62.5}, RemainingCase{150, 0},
    RemainingCase{-20, 100}, RemainingCase{std::nan(""), 100}, RemainingCase{HUGE_VAL, 0},
    RemainingCase{-HUGE_VAL, 100}));

TEST(Account, NewAccountsStartCleanAndDisplayTheirName)
{
    Account account{.id = QUuid::createUuid(), .email = u"a@b.c"_s, .nickname = {}};
    EXPECT_FALSE(account.error);
    EXPECT_FALSE(account.authExpired);
    EXPECT_FALSE(account.nextAttemptAt);
    EXPECT_EQ(account.failureCount, 0);
    EXPECT_EQ(account.displayName(), u"a@b.c"_s);
    // One blank is not empty, so it is shown as the name and the email is not used in its place.
    account.nickname = u" "_s;
    EXPECT_EQ(account.displayName(), u" "_s);
}

TEST(Equality, ComparesEveryFieldWithCanonicalTexts)
{
    const QUuid id = QUuid::createUuid();
    // The two identities are the same word, once with é as a single code point and once as e
    // followed by the combining accent U+0301. QString's own == would tell them apart, so equality
    // has to use the canonical form.
    Account a{.id = id, .identity = u"caf\u00e9"_s, .email = u"e"_s};
    Account b{.id = id, .identity = u"cafe\u0301"_s, .email = u"e"_s};
    EXPECT_EQ(a, b);
    // Equal texts need equal hashes, or the lookup in the set below could search the wrong bucket.
    EXPECT_EQ(canonicalHash(a.identity), canonicalHash(b.identity));
    EXPECT_EQ((QSet<CanonicalKey>{{a.identity}}).contains({b.identity}), true);

    b.failureCount = 1;
    EXPECT_NE(a, b);

    const QuotaWindow nan{u"w"_s, u"t"_s, std::nan(""), std::nullopt};
    // Numbers compare by floating-point rules, not by bits: a window holding NaN differs even from
    // itself, while 0.0 and -0.0 are equal.
    EXPECT_NE(nan, nan);
    const QuotaWindow zero{u"w"_s, u"t"_s, 0.0, std::nullopt};
    const QuotaWindow negativeZero{u"w"_s, u"t"_s, -0.0, std::nullopt};
    EXPECT_EQ(zero, negativeZero);
    QuotaWindow withReset = zero;
    withReset.resetsAt = Timestamp{1};
    EXPECT_NE(zero, withReset);
}

// The texts are compared in full, so a change of wording needs a change here. The HTTP status is
// inserted as given, even -1, and an empty message stays empty with no default text in its place.
TEST(NuvoraError, UserMessages)
{
    EXPECT_EQ(NuvoraError::rateLimited({}).errorDescription(), u"平台查询频率受限，稍后会自动重试。"_s);
    EXPECT_EQ(NuvoraError::http(429).errorDescription(), u"平台暂时无法查询（HTTP 429），请稍后再试。"_s);
    EXPECT_EQ(NuvoraError::http(-1).errorDescription(), u"平台暂时无法查询（HTTP -1），请稍后再试。"_s);
    EXPECT_EQ(NuvoraError::message({}).errorDescription(), QString());
    EXPECT_EQ(NuvoraError::message(u"登录已取消。"_s).errorDescription(), u"登录已取消。"_s);
    EXPECT_EQ(NuvoraError::invalidData().errorDescription(), u"平台暂未提供可识别的用量数据，请稍后刷新。"_s);
    EXPECT_EQ(NuvoraError::loginRequired().errorDescription(), u"登录已过期，请重新登录。"_s);
    EXPECT_EQ(NuvoraError::wrongAccount().errorDescription(), u"账号身份已变化，请重新连接这个账号。"_s);
}

TEST(Timestamp, ConvertsAndClamps)
{
    EXPECT_EQ(Timestamp{725760000}.toDateTime(), QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(Timestamp::fromDateTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)).seconds, 0);
    // 1e300 seconds is far beyond what a date can hold, so the conversion stops at the years 9999
    // and 1 at either end.
    EXPECT_EQ(Timestamp{1e300}.toDateTime().date().year(), 9999);
    EXPECT_EQ(Timestamp{-1e300}.toDateTime().date().year(), 1);
    // NaN is neither above nor below a limit, so it can slip through clamping; the result must
    // still be a valid date.
    EXPECT_TRUE(Timestamp{std::nan("")}.toDateTime().isValid());
}

struct SignalCase {
    QRectF rect;
    std::array<QPointF, 7> expected;
};

class BrandSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(BrandSignal, PlacesSevenPoints)
{
    const auto points = NuvoraBrand::signal(GetParam().rect);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x(), GetParam().expected[i].x(), 1e-9) << i;
        EXPECT_NEAR(points[i].y(), GetParam().expected[i].y(), 1e-9) << i;
    }
}

// The points are fixed fractions of the rectangle. Doubling the width to 200 doubles each x, such
// as 16.88 to 33.76, and leaves each y as it was, so the two axes scale independently. With no
// width and height, all points fall on the corner 3,4.
INSTANTIATE_TEST_SUITE_P(Cases, BrandSignal, ::testing::Values(
    SignalCase{{0, 0, 100, 100},
               {{{16.88, 51.24}, {32.72, 51.24}, {42.08, 27.06}, {52.16, 72.94}, {61.52, 40.08},
                 {68.72, 51.24}, {83.12, 51.24}}}},
    SignalCase{{0, 0, 200, 100},
               {{{33.76, 51.24}, {65.44, 51.24}, {84.16, 27.06}, {104.32, 72.94}, {123.04, 40.08},
                 {137.44, 51.24}, {166.24, 51.24}}}},
    SignalCase{{100, 100, -100, -100}, // normalised to the 0,0 100x100 square
               {{{16.88, 51.24}, {32.72, 51.24}, {42.08, 27.06}, {52.16, 72.94}, {61.52, 40.08},
                 {68.72, 51.24}, {83.12, 51.24}}}},
    SignalCase{{3, 4, 0, 0}, {{{3, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}}}}));

TEST(BrandSignal, StatusBarMarkEnds)
{
    // The origin is added after scaling: the first x is 0.5 + 17 × 0.1688 = 3.3696, and y is 0.5 +
    // 17 × 0.5124 = 9.2108. The first and last points share the same height.
    const auto points = NuvoraBrand::signal({0.5, 0.5, 17, 17});
    EXPECT_NEAR(points.front().x(), 3.3696, 1e-9);
    EXPECT_NEAR(points.front().y(), 9.2108, 1e-9);
    EXPECT_NEAR(points.back().x(), 14.6304, 1e-9);
    EXPECT_NEAR(points.back().y(), 9.2108, 1e-9);
}
