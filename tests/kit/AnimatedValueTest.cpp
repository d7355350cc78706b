#include "kit/AnimatedValue.h"

#include "KitTestSupport.h"
#include "kit/ControlContext.h"
#include "kit/Easing.h"
#include "kit/FrameTicker.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace nuvora {
namespace {

using test::ManualClock;

class AnimatedValueTest : public ::testing::Test {
protected:
    ManualClock clock;
    QWidget window;
    QWidget *view = new QWidget(&window);
};

TEST_F(AnimatedValueTest, ReduceMotionMakesEveryChangeJump)
{
    AnimatedValue animation(view);
    QSignalSpy values(&animation, &AnimatedValue::valueChanged);

    // Set on an ancestor, found along the parent chain.
    ControlContext::of(&window)->setReduceMotion(true);
    animation.animateTo(1, 0.32, Easing::hover());
    EXPECT_EQ(animation.value(), 1);
    EXPECT_FALSE(animation.isRunning());
    animation.animateTo(0.25, 0.1, Easing::easeOut(), 0.2); // a delay does not hold it either
    EXPECT_EQ(animation.value(), 0.25);
    ASSERT_EQ(values.count(), 2);
    clock.step();
    EXPECT_FALSE(FrameTicker::instance().isTicking());

    // Turned on in the middle of a motion: the next frame ends it.
    ControlContext::of(&window)->setReduceMotion(false);
    QSignalSpy finished(&animation, &AnimatedValue::finished);
    animation.animateTo(1, 0.32, Easing::hover());
    clock.step(48);
    ASSERT_TRUE(animation.isRunning());
    EXPECT_GT(animation.value(), 0.25);
    EXPECT_LT(animation.value(), 1);
    ControlContext::of(view)->setReduceMotion(true);
    clock.step();
    EXPECT_EQ(animation.value(), 1);
    EXPECT_FALSE(animation.isRunning());
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(AnimatedValueTest, FollowsItsCurveAndTurnsAroundFromTheValueShown)
{
    AnimatedValue animation(view);
    QSignalSpy finished(&animation, &AnimatedValue::finished);
    const QEasingCurve curve = Easing::hover();

    animation.animateTo(1, 0.32, curve);
    EXPECT_EQ(animation.target(), 1);
    for (int elapsed = 0; elapsed < 160; elapsed += 16)
        clock.step(16);
    // Half the time gives far more than half the way on the hover curve.
    EXPECT_NEAR(animation.value(), curve.valueForProgress(0.5), 0.06);
    EXPECT_GT(animation.value(), 0.8);

    // Asking again for the same target neither restarts nor jumps.
    const qreal shown = animation.value();
    animation.animateTo(1, 0.32, curve);
    EXPECT_EQ(animation.value(), shown);

    animation.animateTo(0, 0.26, curve);
    EXPECT_EQ(animation.value(), shown); // no jump at the turn
    clock.step(16);
    EXPECT_LT(animation.value(), shown);
    EXPECT_GT(animation.value(), 0);
    clock.settle();
    EXPECT_EQ(animation.value(), 0);
    EXPECT_EQ(finished.count(), 1); // the first motion was turned around, not finished
    EXPECT_FALSE(FrameTicker::instance().isTicking());
}

TEST_F(AnimatedValueTest, HoldsStillDuringItsDelayAndSeeksForStills)
{
    AnimatedValue animation(view);
    animation.animateTo(1, 0.38, Easing::cubic(0.18, 0.82, 0.22, 1.0), 0.225);
    clock.step(200);
    EXPECT_EQ(animation.value(), 0);
    clock.step(48);
    EXPECT_GT(animation.value(), 0);

    animation.seek(0.225 + 0.38);
    EXPECT_EQ(animation.value(), 1);
}

TEST(FrameTicker, RunsOnlyWhileAClientIsAttached)
{
    ManualClock clock;
    FrameTicker &ticker = FrameTicker::instance();
    clock.step();
    ASSERT_FALSE(ticker.isTicking());

    auto client = std::make_unique<QObject>();
    int frames = 0;
    qint64 start = ticker.now();
    ticker.attach(client.get(), [&] { ++frames; });
    clock.step(16);
    clock.step(16);
    EXPECT_TRUE(ticker.isTicking());
    EXPECT_GE(frames, 2);
    EXPECT_EQ(ticker.now() - start, 32);

    ticker.detach(client.get());
    clock.step();
    EXPECT_FALSE(ticker.isTicking());

    // A client that goes away without detaching stops the frames too.
    ticker.attach(client.get(), [] {});
    clock.step();
    EXPECT_TRUE(ticker.isTicking());
    client.reset();
    clock.step();
    EXPECT_FALSE(ticker.isTicking());
}

} // namespace
} // namespace nuvora
