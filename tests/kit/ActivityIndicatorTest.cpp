// The busy indicator: which spoke leads when, and that it moves only while shown.
#include "kit/ActivityIndicator.h"

#include "KitTestSupport.h"
#include "kit/FrameTicker.h"

#include <gtest/gtest.h>

namespace nuvora {
namespace {

TEST(ActivityIndicator, StepsOneSpokeAnEighthOfATurnAtATime)
{
    // A spoke leads for 100 ms and a turn takes 800 ms: 450 gives 4, and 1700 is two turns plus
    // 100, so 1. A negative time counts as the start.
    const std::pair<qint64, int> table[] = {{0, 0},   {99, 0},  {100, 1}, {450, 4},
                                            {799, 7}, {800, 0}, {1700, 1}, {-5, 0}};
    for (const auto &[elapsed, spoke] : table)
        EXPECT_EQ(ActivityIndicator::leadingSpoke(elapsed), spoke) << elapsed << " ms";
}

TEST(ActivityIndicator, TurnsOnlyWhileShown)
{
    test::ManualClock clock;
    QWidget window;
    auto *indicator = new ActivityIndicator(16, &window);
    EXPECT_FALSE(indicator->isSpinning());

    window.show();
    EXPECT_TRUE(indicator->isSpinning());
    clock.step(250);
    EXPECT_EQ(indicator->leadingSpoke(), 2);

    indicator->hide();
    EXPECT_FALSE(indicator->isSpinning());
    // The ticker is checked one frame after hiding, since it may notice only then that no client
    // is left.
    clock.step(16);
    EXPECT_FALSE(FrameTicker::instance().isTicking());
}

} // namespace
} // namespace nuvora
