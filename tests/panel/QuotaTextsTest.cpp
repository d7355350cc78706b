// The texts and numbers of the quota rows and the reset header, as tables.
#include "panel/QuotaResetHeader.h"
#include "panel/QuotaRow.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

// Checks the static functions behind the rows and the reset header as tables, without creating a
// widget or reading a clock. Each struct is one line of a table, its parameterised test compares
// the functions' results with that line, and the name field labels the case. The tables lean
// towards the edges: rounding limits, missing times, values out of range, NaN and infinity.
struct CountdownCase {
    std::string name;
    double seconds;
    QString text;
};

class Countdown : public ::testing::TestWithParam<CountdownCase> {};

TEST_P(Countdown, ReadsWholeMinutesRoundedUp)
{
    EXPECT_EQ(QuotaRow::countdown(GetParam().seconds), GetParam().text);
}

// Seconds are rounded up to minutes first and then split. 3599 s becomes 60 minutes and so 1 hour
// 0 minutes; 86399 s becomes 1440 minutes and so 1 day 0 hours. From a day on, minutes are
// dropped. Zero, negative and NaN input reads as 1 minute. Huge values are capped before the
// split: 1e15 minutes come to the days and hours expected here.
INSTANTIATE_TEST_SUITE_P(
    QuotaRow, Countdown,
    ::testing::Values(CountdownCase{"OneSecond", 1, u"1分钟"_s}, CountdownCase{"OneMinute", 60, u"1分钟"_s},
                      CountdownCase{"JustOverAMinute", 61, u"2分钟"_s},
                      CountdownCase{"JustUnderAnHour", 3599, u"1小时 0分钟"_s},
                      CountdownCase{"HoursAndMinutes", 7500, u"2小时 5分钟"_s},
                      CountdownCase{"JustUnderADay", 86399, u"1天 0小时"_s},
                      CountdownCase{"DaysAndHours", 90000, u"1天 1小时"_s}, CountdownCase{"Zero", 0, u"1分钟"_s},
                      CountdownCase{"Negative", -5, u"1分钟"_s},
                      CountdownCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), u"1分钟"_s},
                      // A faulty answer far in the future stays a number of days.
                      CountdownCase{"Absurd", 1e300, u"694444444444天 10小时"_s},
                      CountdownCase{"Infinite", std::numeric_limits<double>::infinity(), u"694444444444天 10小时"_s}),
    test::CaseName{});

struct LabelCase {
    std::string name;
    QString title;
    std::optional<double> resetsIn; // seconds after now; none = no reset time
    QString label;
};

class ResetLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ResetLabel, NamesTheWindowAndItsReset)
{
    // A fixed moment; the label depends on the distance to the reset, so the table gives offsets.
    const Timestamp now{725760000.0};
    QuotaWindow window{.id = u"w"_s, .title = GetParam().title};
    if (GetParam().resetsIn)
        window.resetsAt = now + *GetParam().resetsIn;
    EXPECT_EQ(QuotaResetHeader::label(window, now), GetParam().label);
}

// Each occurrence of the quota word is removed before trimming: the second case leaves a space and
// one character, and the space then goes. Trimming covers spaces and tabs but not line breaks. A
// reset at exactly now already counts as passed, while NaN and infinity are treated as no reset
// time at all.
INSTANTIATE_TEST_SUITE_P(
    QuotaResetHeader, ResetLabel,
    ::testing::Values(
        LabelCase{"CountsDown", u"5小时额度"_s, 7500, u"5小时 · 2小时 5分钟后恢复"_s},
        LabelCase{"EveryQuotaWordGoes", u"额度 周额度"_s, 61, u"周 · 2分钟后恢复"_s},
        LabelCase{"SpacesAndTabsAreTrimmed", u" \t每周额度\t "_s, 60, u"每周 · 1分钟后恢复"_s},
        LabelCase{"LineBreaksAreKept", u"每周\n"_s, 60, u"每周\n · 1分钟后恢复"_s},
        LabelCase{"NoResetTime", u"5小时额度"_s, std::nullopt, u"5小时 · 时间未提供"_s},
        LabelCase{"ResetPassed", u"5小时额度"_s, -30, u"5小时 · 等待刷新"_s},
        LabelCase{"ResetIsNow", u"5小时额度"_s, 0, u"5小时 · 等待刷新"_s},
        LabelCase{"ResetNotANumber", u"5小时额度"_s, std::numeric_limits<double>::quiet_NaN(), u"5小时 · 时间未提供"_s},
        LabelCase{"ResetInfinite", u"5小时额度"_s, std::numeric_limits<double>::infinity(), u"5小时 · 时间未提供"_s}),
    test::CaseName{});

TEST(QuotaResetHeader, HelpTextKeepsTheFullTitle)
{
    QuotaWindow window{.id = u"w"_s, .title = u"5小时额度"_s};
    EXPECT_EQ(QuotaResetHeader::helpText(window), u"5小时额度：平台未提供恢复时间"_s);
    // A time that is set but not a number must give the same text as a missing one.
    window.resetsAt = Timestamp{std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(QuotaResetHeader::helpText(window), u"5小时额度：平台未提供恢复时间"_s);
    window.resetsAt = Timestamp{725760000.0};
    const QString help = QuotaResetHeader::helpText(window);
    EXPECT_TRUE(help.startsWith(u"5小时额度恢复时间："_s)) << help.toStdString();
    // The written moment depends on locale and time zone, so the test asks just that something
    // follows the prefix.
    EXPECT_GT(help.size(), u"5小时额度恢复时间："_s.size());
}

// Keeps the displayed figure apart from the low flag, because the two are decided from different
// values.
struct ShareCase {
    std::string name;
    double used;
    int figure;
    bool low;
};

class RemainingShare : public ::testing::TestWithParam<ShareCase> {};

TEST_P(RemainingShare, RoundsHalvesUpAndDecidesLowUnrounded)
{
    const QuotaWindow window{.id = u"w"_s, .title = u"t"_s, .usedPercent = GetParam().used};
    // Clamped to 0 to 100 before anything else uses it, so overuse and negative use cannot leak
    // into the figure.
    const double left = QuotaRow::remaining(window);
    EXPECT_GE(left, 0);
    EXPECT_LE(left, 100);
    EXPECT_EQ(QuotaRow::figure(left), GetParam().figure);
    EXPECT_EQ(QuotaRow::isLow(left), GetParam().low);
}

// 89.6 used leaves 10.4: the figure reads 10, yet the row is not low because the unrounded share
// is above 10. Exactly 10 left is low. 87.5 used leaves 12.5, which rounds up to 13.
INSTANTIATE_TEST_SUITE_P(
    QuotaRow, RemainingShare,
    ::testing::Values(ShareCase{"MostLeft", 12.5, 88, false}, ShareCase{"HalfRoundsUp", 87.5, 13, false},
                      ShareCase{"TenIsLow", 90, 10, true}, ShareCase{"ReadsTenButIsNotLow", 89.6, 10, false},
                      ShareCase{"OverusedIsEmpty", 120, 0, true}, ShareCase{"NegativeUseIsFull", -5, 100, false},
                      ShareCase{"NotANumberCountsAsUnused", std::numeric_limits<double>::quiet_NaN(), 100, false},
                      ShareCase{"InfiniteUseIsEmpty", std::numeric_limits<double>::infinity(), 0, true}),
    test::CaseName{});

TEST(QuotaRow, AFigureIsAlwaysAWholeShare)
{
    // Here figure() gets raw values that did not pass through remaining(), so it has to clamp and
    // handle NaN itself. 10.5 gives 11, where rounding halves to even would give 10.
    EXPECT_EQ(QuotaRow::figure(std::numeric_limits<double>::quiet_NaN()), 100);
    EXPECT_EQ(QuotaRow::figure(1e300), 100);
    EXPECT_EQ(QuotaRow::figure(-1e300), 0);
    EXPECT_EQ(QuotaRow::figure(10.5), 11);
}

} // namespace
} // namespace nuvora
