/*
 * Checks how pointer and enabled state become a control's progress, and how that progress moves
 * over time. A table covers the pure mapping from state to target. The fixture tests then send
 * hover and mouse events to a real button and advance a manual clock, reading the interaction
 * after each step, so timing doesn't depend on the machine. They also cover what is published to
 * child widgets, the rounded hit area, and the jump on disabling. The last test builds its own
 * window, because the hover-all setting has to be in place before its buttons exist.
 */
#include "kit/NuvoraInteraction.h"

#include "KitTestSupport.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraPlainButton.h"
#include "support/CaseName.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace nuvora {
namespace {

using test::hoverEnter;
using test::hoverLeave;
using test::ManualClock;

struct ProgressCase {
    std::string name;
    bool enabled;
    bool hovered;
    bool pressed;
    qreal progress;
};

class InteractionProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(InteractionProgress, FromHoverPressAndEnabled)
{
    const ProgressCase &c = GetParam();
    EXPECT_EQ(NuvoraInteraction::progressFor(c.enabled, c.hovered, c.pressed), c.progress);
}

// Disabled wins over everything, and pressing lowers a hovered control from 1 to 0.55 but raises
// one that is not hovered from 0 to 0.35. The values are compared exactly, since they are targets
// and not animated values.
INSTANTIATE_TEST_SUITE_P(Table, InteractionProgress,
                         ::testing::Values(ProgressCase{"disabledHoveredPressed", false, true, true, 0},
                                           ProgressCase{"disabledHovered", false, true, false, 0},
                                           ProgressCase{"hovered", true, true, false, 1},
                                           ProgressCase{"hoveredPressed", true, true, true, 0.55},
                                           ProgressCase{"pressedOnly", true, false, true, 0.35},
                                           ProgressCase{"rest", true, false, false, 0}),
                         test::CaseName());

class InteractionTest : public ::testing::Test {
protected:
    InteractionTest()
    {
        window.resize(300, 100);
        button->setGeometry(10, 10, 200, 40);
        window.show();
        clock.settle();
    }

    NuvoraInteraction &interaction() { return *button->interaction(); }
    // Goes through QRectF because QRect::center() works in whole pixels: for this 200 by 40 button
    // it would give (99, 19) instead of (100, 20).
    QPointF centre() const { return QRectF(button->rect()).center(); }

    // Members are built in this order and destroyed in reverse, so the clock is there before the
    // widgets and outlives them. The button is a plain pointer because its parent window deletes
    // it.
    ManualClock clock;
    QWidget window;
    NuvoraPlainButton *button = new NuvoraPlainButton(11, NuvoraControlTone::surface, &window);
};

TEST_F(InteractionTest, HoverAndPressMoveAlongTheirCurvesAndRest)
{
    ASSERT_EQ(interaction().progress(), 0);

    hoverEnter(button, centre());
    EXPECT_TRUE(interaction().hovered());
    EXPECT_EQ(interaction().targetProgress(), 1);
    clock.step(16);
    // The steps add up to 304 ms here, short of 320, and to 336 ms after the next one.
    clock.step(288);
    EXPECT_TRUE(interaction().animation().isRunning()); // entering takes 0.32 s
    EXPECT_GT(interaction().progress(), 0.9);
    clock.step(32);
    EXPECT_EQ(interaction().progress(), 1);

    QTest::mousePress(button, Qt::LeftButton, {}, centre().toPoint());
    EXPECT_TRUE(interaction().pressed());
    clock.step(16);
    // 112 ms in total, past the 100 ms of the press, so the exact target is expected.
    clock.step(96);
    EXPECT_EQ(interaction().progress(), 0.55); // a press eases out in 0.1 s
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre().toPoint());
    clock.settle();
    EXPECT_EQ(interaction().progress(), 1);

    hoverLeave(button);
    EXPECT_FALSE(interaction().hovered());
    clock.step(16);
    // 240 ms in total, short of 260; the 32 ms step below passes the end.
    clock.step(224);
    EXPECT_TRUE(interaction().animation().isRunning()); // leaving takes 0.26 s
    clock.step(32);
    EXPECT_EQ(interaction().progress(), 0);
    clock.step();
    EXPECT_FALSE(FrameTicker::instance().isTicking());
}

TEST_F(InteractionTest, ActiveIsPublishedExactlyWhileProgressIsAboveTwoHundredths)
{
    // A child of the button, since the test is about what widgets inside the control are told.
    QWidget *label = new QWidget(button);
    const auto check = [&](const char *phase) {
        EXPECT_EQ(ControlContext::controlActive(label), interaction().progress() > 0.02)
            << phase << " at progress " << interaction().progress();
    };
    hoverEnter(button, centre());
    // 30 frames of 4 ms cover only the first 120 ms of entering, where the threshold is crossed;
    // settle() finishes the rest.
    for (int frame = 0; frame < 30; ++frame) {
        clock.step(4);
        check("entering");
    }
    clock.settle();
    hoverLeave(button);
    // Shows that some frame really landed between 0 and 0.02. Without it the test could pass with
    // frames that skip the range where progress is above zero but the control is not active.
    // Larger steps could miss that range.
    bool sawLow = false;
    for (int frame = 0; frame < 100; ++frame) {
        clock.step(4);
        check("leaving");
        sawLow = sawLow || (interaction().progress() > 0 && interaction().progress() <= 0.02);
    }
    EXPECT_TRUE(sawLow);
    EXPECT_FALSE(ControlContext::controlActive(label));
}

TEST_F(InteractionTest, DisablingJumpsAndADisabledControlIgnoresThePointer)
{
    hoverEnter(button, centre());
    clock.settle();

    button->setEnabled(false);
    EXPECT_EQ(interaction().progress(), 0); // at once, no motion
    EXPECT_FALSE(interaction().animation().isRunning());
    EXPECT_TRUE(interaction().hovered()); // kept until the pointer moves
    EXPECT_FALSE(button->ink().active);
    EXPECT_NEAR(button->ink().level, 0.95, 1e-9);

    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, centre().toPoint());
    EXPECT_EQ(clicked.count(), 0);
    // Leaving clears the kept hover, and the enter that follows is ignored because the button is
    // still disabled.
    hoverLeave(button);
    hoverEnter(button, centre());
    EXPECT_FALSE(interaction().hovered());

    // Enabling alone does not bring the hover back, though the last event put the pointer inside;
    // a new enter is needed.
    button->setEnabled(true);
    EXPECT_EQ(interaction().progress(), 0);
    hoverEnter(button, centre());
    EXPECT_TRUE(interaction().hovered());
}

TEST_F(InteractionTest, TheHoverAreaAndHitAreaAreTheRoundedShape)
{
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // For a circular corner of radius 11 the centre is (11, 11), and (1, 1) is about 14.1 away
    // from it.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1)); // outside the rounded corner
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(100, 1)); // on the straight top edge
    EXPECT_EQ(clicked.count(), 1);

    // The pointer is inside the widget's rectangle but outside the shape. Hover must then begin on
    // a later move into the shape, with no second enter.
    hoverEnter(button, QPointF(1, 1));
    EXPECT_FALSE(interaction().hovered());
    test::hoverAt(button, QPointF(12, 20));
    EXPECT_TRUE(interaction().hovered());
}

TEST(InteractionHoverAll, StartsHoveredAndStaysSoButDisabledControlsStayDisabled)
{
    ManualClock clock;
    QWidget window;
    // Set before the buttons are created, so they start out under it.
    ControlContext::of(&window)->setHoverAll(true);
    auto *enabled = new NuvoraPlainButton(11, NuvoraControlTone::surface, &window);
    auto *disabled = new NuvoraPlainButton(11, NuvoraControlTone::surface, &window);
    disabled->setEnabled(false);
    // The window is never shown, so polishing, which showing would normally bring about, is
    // requested by hand.
    enabled->ensurePolished();
    disabled->ensurePolished();

    // The full hover look from the first frame, without a motion.
    EXPECT_EQ(enabled->interaction()->progress(), 1);
    EXPECT_FALSE(enabled->interaction()->animation().isRunning());
    hoverLeave(enabled);
    clock.settle();
    EXPECT_EQ(enabled->interaction()->progress(), 1);

    EXPECT_EQ(disabled->interaction()->progress(), 0);
    EXPECT_NEAR(disabled->ink().level, 0.95, 1e-9);
}

} // namespace
} // namespace nuvora
