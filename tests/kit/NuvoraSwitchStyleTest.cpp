/*
 * Checks the switch from its colours to its accessibility, and the mask that shapes its hover
 * reveal. A table test compares the greys for each state and scheme, then samples pixels of a
 * rendered switch to show that they are really painted. The fixture holds an unchecked switch in a
 * light window and drives it with mouse and hover events. Knob, reveal and scale are separate
 * motions, read partway or at their ends by stepping the manual clock. The mask is tested alone as
 * a plain path.
 */
#include "kit/NuvoraSwitchStyle.h"

#include "KitTestSupport.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraRevealMask.h"
#include "support/CaseName.h"
#include "support/widgets/RenderOutput.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::greyColor;
using test::ManualClock;
using test::near;
using test::pixelAt;

// One row per combination of state and scheme. The shade is the grey that hovering reveals over
// the track.
struct GreyCase {
    std::string name;
    bool on;
    ColorScheme scheme;
    qreal track;
    qreal shade;
    qreal knob;
};

class SwitchGreys : public ::testing::TestWithParam<GreyCase> {};

// The table, and that the painted switch uses it: the track beside the knob (at
// the end the knob has left) and the knob's middle.
TEST_P(SwitchGreys, AreTheSchemesGreysAndArePainted)
{
    const GreyCase &c = GetParam();
    const NuvoraSwitchStyle::Greys greys = NuvoraSwitchStyle::greys(c.on, c.scheme);
    EXPECT_EQ(greys.track, greyColor(c.track));
    EXPECT_EQ(greys.shade, greyColor(c.shade));
    EXPECT_EQ(greys.knob, greyColor(c.knob));

    QWidget window;
    ControlContext::of(&window)->setColorScheme(c.scheme);
    auto *control = new NuvoraSwitchStyle(u"隐藏完整邮箱"_s, &window);
    // Set before the window is shown, and the image is taken without advancing any clock, so the
    // knob has to be at its end already.
    control->setChecked(c.on);
    window.resize(60, 40);
    window.show();
    const QImage image = test::grabWidget(control);
    // The knob's middle is at x = 13 when off and 31 when on, mirrored in the 44 wide switch. The
    // bare track is sampled at the opposite end, clear of the knob.
    const QPointF bareTrack(c.on ? 6 : 38, 13);
    const QPointF knob(c.on ? 31 : 13, 13);
    EXPECT_TRUE(near(pixelAt(image, bareTrack), greyColor(c.track)));
    EXPECT_TRUE(near(pixelAt(image, knob), greyColor(c.knob)));
}

// In each row the shade is nearer to mid grey than the track, so dark tracks lighten on hover
// (0.07 to 0.17) and light ones darken (0.86 to 0.72).
INSTANTIATE_TEST_SUITE_P(Table, SwitchGreys,
                         ::testing::Values(GreyCase{"lightOn", true, ColorScheme::light, 0.07, 0.17, 1.0},
                                           GreyCase{"lightOff", false, ColorScheme::light, 0.86, 0.72, 1.0},
                                           GreyCase{"darkOn", true, ColorScheme::dark, 0.94, 0.84, 0.08},
                                           GreyCase{"darkOff", false, ColorScheme::dark, 0.25, 0.36, 0.94}),
                         test::CaseName());

class SwitchTest : public ::testing::Test {
protected:
    SwitchTest()
    {
        ControlContext::of(&window)->setColorScheme(ColorScheme::light);
        window.resize(100, 60);
        control->move(20, 10);
        window.show();
    }

    // The centre of the 44 by 26 switch, in the switch's own coordinates; its offset of (20, 10)
    // in the window plays no part.
    QPoint middle() const { return QPoint(22, 13); }

    // Declared first so that it is in place before the widgets and destroyed after them. The
    // window owns the switch.
    ManualClock clock;
    QWidget window;
    NuvoraSwitchStyle *control = new NuvoraSwitchStyle(u"登录电脑时启动"_s, &window);
};

TEST_F(SwitchTest, EachClickOnTheCapsuleTogglesOnceAndTheKnobSlides)
{
    EXPECT_EQ(control->size(), QSize(44, 26));
    QSignalSpy toggled(control, &QAbstractButton::toggled);
    QSignalSpy clicked(control, &QAbstractButton::clicked);

    QTest::mouseClick(control, Qt::LeftButton, {}, middle());
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_TRUE(control->isChecked());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0), QVariant(true)); // the caller's write
    // The knob takes 0.2 s to slide over.
    clock.step(16);
    // 166 ms in total, short of the 200 ms slide, so the knob must be strictly between its ends.
    clock.step(150);
    EXPECT_GT(control->knobPosition(), 0);
    EXPECT_LT(control->knobPosition(), 1);
    clock.settle();
    EXPECT_EQ(control->knobPosition(), 1);

    // The trailing end is a half circle of radius 13 around (31, 13), so this point, 11 away, is
    // inside. The corner point (1, 1) used below is about 17 from the leading centre (13, 13), and
    // so outside.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(42, 13)); // near the trailing end
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_FALSE(control->isChecked());

    // Outside the capsule's rounded end, inside the widget's corner.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(toggled.count(), 2);

    // Showing the caller's value writes nothing back.
    control->setChecked(true);
    // setChecked() emits toggled but not clicked, so a caller that stores the value on clicked is
    // not called back by its own update. The count stays at the two real clicks.
    EXPECT_EQ(clicked.count(), 2);
}

TEST_F(SwitchTest, HoverRevealsTheShadeFromTheLeadingEdgeAndLeavingRetractsIt)
{
    test::hoverEnter(control, middle());
    EXPECT_TRUE(control->isHovered());
    clock.step(16);
    clock.step(60);
    const qreal partway = control->reveal();
    // Asserted rather than expected, because the pixel checks below mean something only while the
    // reveal is partway.
    ASSERT_GT(partway, 0);
    ASSERT_LT(partway, 1);
    // Partway, the shade covers the leading end and not yet the trailing one.
    const QImage image = test::grabWidget(control);
    EXPECT_TRUE(near(pixelAt(image, {1.5, 13}), greyColor(0.72))); // left of the knob
    // The switch is off in the light scheme, so the uncovered trailing end still shows the track's
    // 0.86. Once the reveal is complete, the same pixel must be the shade's 0.72.
    EXPECT_TRUE(near(pixelAt(image, {41, 13}), greyColor(0.86)));
    clock.settle();
    EXPECT_EQ(control->reveal(), 1);
    EXPECT_TRUE(near(pixelAt(test::grabWidget(control), {41, 13}), greyColor(0.72)));

    test::hoverLeave(control);
    EXPECT_FALSE(control->isHovered());
    clock.settle();
    EXPECT_EQ(control->reveal(), 0);
}

TEST_F(SwitchTest, PressingShrinksTheSwitchSlightly)
{
    QTest::mousePress(control, Qt::LeftButton, {}, middle());
    // The button is still held down, so settling ends at the pressed scale and not back at 1.
    clock.settle();
    EXPECT_NEAR(control->scale(), 0.96, 1e-9);
    QTest::mouseRelease(control, Qt::LeftButton, {}, middle());
    clock.settle();
    EXPECT_EQ(control->scale(), 1);
}

TEST_F(SwitchTest, ADisabledSwitchIsInertAndFaded)
{
    control->setEnabled(false);
    QSignalSpy toggled(control, &QAbstractButton::toggled);

    test::hoverEnter(control, middle());
    // Press and release are sent separately so that hover, reveal and scale can be checked while
    // the button is held.
    QTest::mousePress(control, Qt::LeftButton, {}, middle());
    clock.settle();
    EXPECT_FALSE(control->isHovered());
    EXPECT_EQ(control->reveal(), 0);
    EXPECT_EQ(control->scale(), 1);
    QTest::mouseRelease(control, Qt::LeftButton, {}, middle());
    EXPECT_EQ(toggled.count(), 0);
    EXPECT_FALSE(control->isChecked());

    // Drawn at opacity 0.38 over nothing.
    const QImage image = test::grabWidget(control);
    // Samples the bare track of the unchecked switch, away from the knob. The expected alpha is
    // about 97 of 255, with 2 allowed for rounding.
    EXPECT_NEAR(pixelAt(image, {38, 13}).alpha(), 0.38 * 255, 2);
}

TEST_F(SwitchTest, WithReduceMotionEverythingShowsAtOnceAndThereIsNoShrink)
{
    // The clock is never stepped in this test, so each value has to be at its end as soon as the
    // event returns. The closing ticker check confirms that no motion was left running.
    ControlContext::of(&window)->setReduceMotion(true);
    control->click();
    EXPECT_EQ(control->knobPosition(), 1);
    test::hoverEnter(control, middle());
    EXPECT_EQ(control->reveal(), 1);
    QTest::mousePress(control, Qt::LeftButton, {}, middle());
    EXPECT_EQ(control->scale(), 1);
    QTest::mouseRelease(control, Qt::LeftButton, {}, middle());
    EXPECT_FALSE(FrameTicker::instance().isTicking());
}

TEST_F(SwitchTest, IsACheckBoxNamedByItsTitleWithItsStateAsValue)
{
    // Fetched once and used throughout, so name, value and state must follow the switch live and
    // not be fixed when the interface is created.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"登录电脑时启动"_s);
    EXPECT_EQ(accessible->text(QAccessible::Value), u"已关闭"_s);
    EXPECT_TRUE(accessible->state().checkable);
    EXPECT_FALSE(accessible->state().checked);

    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(control->isChecked());
    EXPECT_EQ(accessible->text(QAccessible::Value), u"已开启"_s);
    EXPECT_TRUE(accessible->state().checked);

    control->setEnabled(false);
    // A disabled switch offers no actions at all, so assistive tools have nothing to trigger.
    EXPECT_TRUE(accessible->actionInterface()->actionNames().isEmpty());
}

TEST(NuvoraRevealMask, GrowsFromTheMiddleOfTheLeadingEdge)
{
    const QRectF rect(0, 0, 44, 26);
    EXPECT_TRUE(NuvoraRevealMask{0}.path(rect).isEmpty());
    const QPainterPath half = NuvoraRevealMask{0.5}.path(rect);
    // All three points are at mid height, so they measure only how far the shape reaches: past x =
    // 20 but short of 40 at half reveal.
    EXPECT_TRUE(half.contains(QPointF(1, 13)));
    EXPECT_TRUE(half.contains(QPointF(20, 13)));
    EXPECT_FALSE(half.contains(QPointF(40, 13)));
    const QPainterPath full = NuvoraRevealMask{1}.path(rect);
    // The trailing corners are about 45.3 from the middle of the leading edge, more than the width
    // of 44. A round shape that grew only to the width would leave them uncovered.
    for (const QPointF corner : {QPointF(0.5, 0.5), QPointF(43.5, 0.5), QPointF(43.5, 25.5), QPointF(0.5, 25.5)})
        EXPECT_TRUE(full.contains(corner));
}

} // namespace
} // namespace nuvora
