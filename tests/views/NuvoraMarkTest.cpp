// The logo's flow on a stepped animation clock, and its picture.
#include "views/NuvoraMark.h"

#include "kit/ControlContext.h"
#include "kit/KitTestSupport.h"
#include "views/FlowingLogoField.h"
#include "views/NuvoraSignal.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using test::ManualClock;

// A shown logo of the panel header's make.
struct Logo {
    explicit Logo(bool reduceMotion = false)
    {
        // Set before the mark is made, so a logo can also begin its life with motion reduced.
        ControlContext::of(&window)->setReduceMotion(reduceMotion);
        // The mark is 35 wide, and its speed takes 0.4 s to ramp up or down. The 14 is the length
        // of one loop, in seconds at full speed.
        mark = new NuvoraMark(35, 14, 0.4, &window);
        window.resize(60, 60);
        window.show();
    }
    // The middle of the 35-wide mark.
    void enter() { test::hoverEnter(mark, QPointF(17.5, 17.5)); }
    void leave() { test::hoverLeave(mark); }
    // Phase counts seconds of flow at full speed: at speed 1 it grows by 1 each second.
    double phase() const { return mark->currentPhase(NuvoraMark::now()); }
    double speed() const { return mark->velocity(NuvoraMark::now()); }
    QWidget window;
    NuvoraMark *mark;
};

// The phase is the area under the speed, which ramps in a straight line, and the expected numbers
// below follow from that.
TEST(NuvoraMark, SpeedsUpWhileHoveredAndStopsSmoothlyAfterLeaving)
{
    ManualClock clock;
    Logo logo;
    EXPECT_FALSE(logo.mark->ticking());
    EXPECT_EQ(logo.phase(), 0);

    logo.enter();
    EXPECT_TRUE(logo.mark->ticking());
    clock.step(400);
    // Ramping from 0 to 1 over 0.4 s covers 0.4 / 2 = 0.2.
    EXPECT_NEAR(logo.phase(), 0.2, 1e-9);
    EXPECT_NEAR(logo.speed(), 1, 1e-9);
    clock.step(600);
    // The 0.6 s at full speed add 0.6 to the 0.2 of the ramp.
    EXPECT_NEAR(logo.phase(), 0.8, 1e-9);

    logo.leave();
    clock.step(400);
    // Slowing from 1 to 0 over 0.4 s adds another 0.2.
    EXPECT_NEAR(logo.phase(), 1.0, 1e-9);
    EXPECT_NEAR(logo.speed(), 0, 1e-9);
    EXPECT_TRUE(logo.mark->ticking()); // the stop waits 0.41 s
    clock.step(10);
    EXPECT_FALSE(logo.mark->ticking());
    EXPECT_FALSE(FrameTicker::instance().isAttached(logo.mark));
    // The normalised phase is the share of one loop: 1.0 out of 14.
    EXPECT_NEAR(logo.mark->normalizedPhase(NuvoraMark::now()), 1.0 / 14, 1e-9);
    clock.step(1000);
    EXPECT_NEAR(logo.phase(), 1.0, 1e-9); // still
}

// Entering again starts a new ramp from the speed and phase of that moment. A ramp that began at 0
// would make the flow stutter.
TEST(NuvoraMark, EnteringAgainWhileSlowingRampsUpFromThePresentSpeed)
{
    ManualClock clock;
    Logo logo;
    logo.enter();
    clock.step(1000);
    logo.leave();
    clock.step(200);
    EXPECT_NEAR(logo.speed(), 0.5, 1e-9);
    const double before = logo.phase(); // 0.8 + 0.2 - 0.05
    EXPECT_NEAR(before, 0.95, 1e-9);

    logo.enter();
    EXPECT_NEAR(logo.phase(), before, 1e-9); // no jump
    EXPECT_NEAR(logo.speed(), 0.5, 1e-9);
    clock.step(200);
    // The new ramp takes the full 0.4 s for the remaining half, so 0.2 s in the speed is 0.5 +
    // 0.25.
    EXPECT_NEAR(logo.speed(), 0.75, 1e-9);
    clock.step(400); // past the old stop time: the stop was cancelled
    EXPECT_TRUE(logo.mark->ticking());
    EXPECT_NEAR(logo.speed(), 1, 1e-9);
    // 0.4 s ramp from 0.5 to 1 covers 0.3, then 0.2 s at full speed.
    EXPECT_NEAR(logo.phase(), before + 0.3 + 0.2, 1e-9);
}

TEST(NuvoraMark, ReduceMotionFreezesTheFlowWhereItIs)
{
    ManualClock clock;
    {
        Logo still(true);
        still.enter();
        // Hovering is still tracked; only the flow is held back.
        EXPECT_TRUE(still.mark->hovered());
        EXPECT_FALSE(still.mark->ticking());
        clock.step(1000);
        EXPECT_EQ(still.phase(), 0);
    }
    Logo logo;
    logo.enter();
    clock.step(1000);
    // Reducing motion in mid-flow stops it at once, with no ramp down, so the phase stays at the
    // 0.8 reached after 1 s.
    ControlContext::of(&logo.window)->setReduceMotion(true);
    EXPECT_FALSE(logo.mark->ticking());
    const double frozen = logo.phase();
    EXPECT_NEAR(frozen, 0.8, 1e-9);
    clock.step(500);
    EXPECT_EQ(logo.phase(), frozen);

    // Turned off with the pointer still over the tile: the flow starts again.
    ControlContext::of(&logo.window)->setReduceMotion(false);
    EXPECT_TRUE(logo.mark->ticking());
    clock.step(400);
    // The flow resumes from the frozen phase with a fresh ramp, which covers 0.2 in its 0.4 s.
    EXPECT_NEAR(logo.phase(), frozen + 0.2, 1e-9);
}

TEST(NuvoraMark, GoesStillWhenHiddenKeepingItsPhase)
{
    ManualClock clock;
    Logo logo;
    logo.enter();
    clock.step(1000);
    logo.window.hide();
    EXPECT_FALSE(logo.mark->ticking());
    // A hidden logo must leave the ticker, or it would go on asking for frames nobody sees.
    EXPECT_FALSE(FrameTicker::instance().isAttached(logo.mark));
    EXPECT_NEAR(logo.phase(), 0.8, 1e-9);
}

// With no ramp, 0.5 s of hovering gives a phase of 0.5, where a 0.4 s ramp would give 0.2 + 0.1 =
// 0.3. Leaving adds nothing more.
TEST(NuvoraMark, AZeroRampChangesSpeedAtOnce)
{
    ManualClock clock;
    QWidget window;
    auto *mark = new NuvoraMark(35, 14, 0, &window);
    window.show();
    test::hoverEnter(mark, QPointF(17.5, 17.5));
    EXPECT_EQ(mark->velocity(NuvoraMark::now()), 1);
    clock.step(500);
    EXPECT_NEAR(mark->currentPhase(NuvoraMark::now()), 0.5, 1e-9);
    test::hoverLeave(mark);
    clock.settle();
    EXPECT_FALSE(mark->ticking());
    EXPECT_NEAR(mark->currentPhase(NuvoraMark::now()), 0.5, 1e-9);
}

QImage field(double phase)
{
    QImage image(70, 70, QImage::Format_ARGB32_Premultiplied);
    // A transparent ground lets the alpha check reveal any pixel the field leaves uncovered.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    FlowingLogoField{phase, QColor::fromRgbF(0.18f, 0.34f, 0.98f), QColor::fromRgbF(0.48f, 0.23f, 0.94f),
                     QColor::fromRgbF(0.92f, 0.23f, 0.43f)}
        .paint(painter, QRectF(0, 0, 70, 70));
    return image;
}

TEST(FlowingLogoField, LoopsWithoutASeamAndMovesBetween)
{
    // Phases 0 and 1 are the two ends of one loop, so their pictures must match.
    const QImage start = field(0);
    const QImage end = field(1);
    int largest = 0;
    for (int y = 0; y < start.height(); ++y)
        for (int x = 0; x < start.width(); ++x) {
            const QColor a = start.pixelColor(x, y);
            const QColor b = end.pixelColor(x, y);
            largest = std::max({largest, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                std::abs(a.blue() - b.blue())});
            ASSERT_EQ(a.alpha(), 255); // opaque everywhere
        }
    // One step per colour channel is allowed for rounding.
    EXPECT_LE(largest, 1);
    // A field that never moved would pass the comparison above, so a quarter of the loop has to
    // look different.
    EXPECT_NE(field(0.25), start);
}

TEST(NuvoraSignal, IsTheBrandPolylineInsetInItsRectangle)
{
    const QPainterPath line = NuvoraSignal::path(QRectF(0, 0, 100, 100));
    ASSERT_EQ(line.elementCount(), 7);
    // The points are fractions of an inset box: 14 at the left and right leave 72 of the 100, and
    // 19 at the top and bottom leave 62. The first point is therefore at x = 14 + 2.88 = 16.88.
    EXPECT_NEAR(line.elementAt(0).x, 14 + 0.04 * 72, 1e-9);
    EXPECT_NEAR(line.elementAt(0).y, 19 + 0.52 * 62, 1e-9);
    EXPECT_NEAR(line.elementAt(6).x, 14 + 0.96 * 72, 1e-9);
    EXPECT_NEAR(line.elementAt(3).y, 19 + 0.87 * 62, 1e-9);
    EXPECT_TRUE(line.elementAt(1).isLineTo());
}

} // namespace
} // namespace nuvora
