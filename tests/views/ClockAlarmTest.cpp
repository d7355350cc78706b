// The alarm that wakes a view when a moment on the store's clock has come.
#include "views/ClockAlarm.h"

#include "support/CaseName.h"
#include "support/FakeClock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

namespace nuvora {
namespace {

struct ArmCase {
    std::string name;
    double secondsAhead;
    bool armed;
    int waitMs;
};

class ClockAlarmArming : public ::testing::TestWithParam<ArmCase> {};

TEST_P(ClockAlarmArming, WaitsOnlyForAMomentAhead)
{
    test::FakeClock clock;
    ClockAlarm alarm(clock);
    QSignalSpy rang(&alarm, &ClockAlarm::rang);
    alarm.arm(clock.now() + GetParam().secondsAhead);
    EXPECT_EQ(alarm.isArmed(), GetParam().armed);
    if (GetParam().armed) {
        EXPECT_EQ(alarm.waitMs(), GetParam().waitMs);
    }
    EXPECT_EQ(rang.size(), 0);
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Table, ClockAlarmArming,
    ::testing::Values(ArmCase{"Ahead", 30, true, 30000},
                      // Rounded up: never a timer that fires before the moment.
                      ArmCase{"AFractionAhead", 0.0004, true, 1},
                      ArmCase{"Now", 0, false, 0},
                      ArmCase{"Past", -5, false, 0},
                      ArmCase{"NotANumber", nan, false, 0},
                      // Far away: waited for an hour at a time.
                      ArmCase{"YearsAhead", 1e9, true, ClockAlarm::longestWaitMs},
                      ArmCase{"Endless", infinity, true, ClockAlarm::longestWaitMs}),
    test::CaseName{});

TEST(ClockAlarm, RingsOnceWhenTheClockSaysSo)
{
    test::FakeClock clock;
    ClockAlarm alarm(clock);
    QSignalSpy rang(&alarm, &ClockAlarm::rang);
    alarm.arm(clock.now() + 10);

    // The timer ran ahead of the clock: wait again for the rest.
    clock.advance(9);
    alarm.check();
    EXPECT_EQ(rang.size(), 0);
    EXPECT_EQ(alarm.waitMs(), 1000);

    clock.advance(1);
    alarm.check();
    EXPECT_EQ(rang.size(), 1);
    EXPECT_FALSE(alarm.isArmed());
    alarm.check();
    EXPECT_EQ(rang.size(), 1);

    // Disarmed, it stays silent.
    alarm.arm(clock.now() + 5);
    alarm.disarm();
    clock.advance(10);
    alarm.check();
    EXPECT_EQ(rang.size(), 1);
}

} // namespace
} // namespace nuvora
