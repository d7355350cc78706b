/*
 * Checks the box drawn around a text field: its fill, border, hover sweep and shadow, and where
 * the text sits inside it. Hover events and focus flags are fed in directly, a manual clock moves
 * the animation, and the resulting look is read back as numbers and, in places, as pixels of a
 * grabbed image. A table fixes the settled looks, the motion tests sample the way there, and the
 * last tests cover the complete field with its padding, palette and vertical centring. Colours
 * come from the scheme set on the window, which the widgets under it follow.
 */
#include "kit/NuvoraFieldChrome.h"
#include "kit/NuvoraFieldFeedback.h"
#include "kit/UiBus.h"

#include "KitTestSupport.h"
#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraTheme.h"
#include "support/CaseName.h"
#include "support/widgets/RenderOutput.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::ManualClock;
using test::near;
using test::pixelAt;

// One combination of inputs and the look it must settle into. The first four flags are the inputs
// and the rest is expected.
struct LookCase {
    std::string name;
    bool compact;
    bool enabled;
    bool hovered; // the pointer enters
    bool focused;
    bool insetFill; // else surface
    qreal borderOpacity;
    qreal borderWidth;
    qreal sweep;
    qreal shadowOpacity;
};

class FieldChromeLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(FieldChromeLook, FollowsHoverFocusAndEnabled)
{
    const LookCase &c = GetParam();
    ManualClock clock;
    QWidget window;
    // Set on the window rather than on the box, and fixed so that the expected colours do not
    // depend on the desktop's scheme.
    ControlContext::of(&window)->setColorScheme(ColorScheme::light);
    auto *chrome = new NuvoraFieldChrome(5, c.compact, &window);
    chrome->setGeometry(10, 10, 160, 27);
    chrome->setEnabled(c.enabled);
    window.show();
    if (c.hovered)
        test::hoverEnter(chrome, QPointF(80, 13));
    chrome->setFocused(c.focused);
    // The table describes end states, so running transitions are finished before the look is read.
    clock.settle();

    // The pointer is sent to disabled boxes too; they have to disregard it.
    EXPECT_EQ(chrome->isHovered(), c.hovered && c.enabled);
    const NuvoraFieldChrome::Look look = chrome->look();
    const QColor fill = c.insetFill ? NuvoraTheme::inset(ColorScheme::light) : NuvoraTheme::surface(ColorScheme::light);
    EXPECT_TRUE(near(look.fill, fill));
    EXPECT_NEAR(look.border.alphaF(), c.borderOpacity, 0.005);
    // With a fully transparent border the colour does not matter, so it is left unchecked.
    if (c.borderOpacity > 0) {
        // rgb() with this constructor drops the border's alpha, which near() would otherwise
        // compare with the opaque ink.
        EXPECT_TRUE(near(QColor(look.border.rgb()), NuvoraTheme::ink(ColorScheme::light)));
    }
    EXPECT_NEAR(look.borderWidth, c.borderWidth, 1e-9);
    EXPECT_NEAR(look.sweep, c.sweep, 1e-9);
    EXPECT_NEAR(look.shadowOpacity, c.shadowOpacity, 1e-9);

    // The fill is what is painted in the middle of the box.
    EXPECT_TRUE(near(pixelAt(test::grabWidget(chrome), {80, 13}), fill));
}

// Focus and hover combine part by part: with both, the border takes the focus values 0.3 and 1.2,
// while the sweep and the shadow stay as hover sets them. At rest a compact box has the surface
// fill and a regular one the inset fill. A disabled box that is focused keeps the focus border but
// loses the inset fill.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldChromeLook,
    ::testing::Values(
        LookCase{"compactAtRest", true, true, false, false, false, 0, 1.0, 0, 0},
        LookCase{"compactHovered", true, true, true, false, true, 0.1, 1.0, 1, 0.045},
        LookCase{"compactFocused", true, true, false, true, true, 0.3, 1.2, 0, 0},
        LookCase{"compactFocusedAndHovered", true, true, true, true, true, 0.3, 1.2, 1, 0.045},
        LookCase{"compactDisabledIgnoresThePointer", true, false, true, false, false, 0, 1.0, 0, 0},
        LookCase{"compactDisabledFocusedKeepsTheFocusBorder", true, false, false, true, false, 0.3, 1.2, 0, 0},
        LookCase{"regularAtRest", false, true, false, false, true, 0, 1.0, 0, 0},
        LookCase{"regularHovered", false, true, true, false, true, 0.1, 1.0, 1, 0.045},
        LookCase{"regularFocused", false, true, false, true, true, 0.3, 1.2, 0, 0}),
    test::CaseName());

class FieldChromeMotion : public ::testing::Test {
protected:
    FieldChromeMotion()
    {
        ControlContext::of(&window)->setColorScheme(ColorScheme::light);
        window.resize(200, 60);
        chrome->setGeometry(10, 10, 160, 27);
        window.show();
    }

    // Comes before the window so that it outlives the widgets it animates.
    ManualClock clock;
    QWidget window;
    NuvoraFieldChrome *chrome = new NuvoraFieldChrome(5, true, &window);
};

TEST_F(FieldChromeMotion, TheSweepRunsAroundOnEnterAndRetractsOnLeave)
{
    test::hoverEnter(chrome, QPointF(80, 13));
    clock.step(16);
    // 316 ms in all, just short of the 340 ms a hover change takes; the later 48 ms carry it past
    // the end.
    clock.step(300);
    const qreal partway = chrome->look().sweep;
    EXPECT_GT(partway, 0.5);
    EXPECT_LT(partway, 1); // still running: hover changes take 0.34 s
    clock.step(48);
    EXPECT_EQ(chrome->look().sweep, 1);

    // The shadow falls below the box, painted by the parent.
    const QImage hovered = test::grabWidget(&window);
    // The box covers y from 10 to 37, so this point is 1.5 below it, on the parent.
    EXPECT_GT(pixelAt(hovered, {90, 38.5}).alpha(), 0);

    test::hoverLeave(chrome);
    clock.step(16);
    clock.step(100);
    EXPECT_GT(chrome->look().sweep, 0);
    // The retraction started from a full sweep of 1, so falling below the earlier partway value
    // shows that it really runs back.
    EXPECT_LT(chrome->look().sweep, partway);
    clock.settle();
    EXPECT_EQ(chrome->look().sweep, 0);
    EXPECT_EQ(pixelAt(test::grabWidget(&window), {90, 38.5}).alpha(), 0);
}

TEST_F(FieldChromeMotion, FocusEasesInWithinASixthOfASecond)
{
    chrome->setFocused(true);
    clock.step(16);
    // 112 ms in, the border must be strictly between its two widths; another 64 ms make 176,
    // beyond a sixth of a second.
    clock.step(96);
    EXPECT_GT(chrome->look().borderWidth, 1.0);
    EXPECT_LT(chrome->look().borderWidth, 1.2);
    clock.step(64);
    EXPECT_NEAR(chrome->look().borderWidth, 1.2, 1e-9);
}

TEST_F(FieldChromeMotion, WithReduceMotionHoverAndFocusShowAtOnce)
{
    ControlContext::of(&window)->setReduceMotion(true);
    test::hoverEnter(chrome, QPointF(80, 13));
    chrome->setFocused(true);
    // No clock step comes before these checks, so a value that waited for a frame would still be
    // the old one.
    EXPECT_EQ(chrome->look().sweep, 1);
    EXPECT_NEAR(chrome->look().borderWidth, 1.2, 1e-9);
    EXPECT_TRUE(near(chrome->look().fill, NuvoraTheme::inset(ColorScheme::light)));
    EXPECT_FALSE(FrameTicker::instance().isTicking());
}

TEST(NuvoraFieldFeedback, PadsItsFieldAndDrawsItWithoutFrameInInk)
{
    QWidget window;
    ControlContext::of(&window)->setColorScheme(ColorScheme::dark);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(10, 10, 10, 10);
    UiBus bus;
    auto *feedback = new NuvoraFieldFeedback(bus);
    column->addWidget(feedback);
    column->addStretch();
    window.resize(220, 100);
    window.show();

    // The 220-wide window less margins of 10 on both sides leaves 200.
    EXPECT_EQ(feedback->geometry(), QRect(10, 10, 200, 27));
    EXPECT_EQ(feedback->radius(), 5);
    EXPECT_TRUE(feedback->isCompact());
    QLineEdit *field = feedback->field();
    EXPECT_FALSE(field->hasFrame());
    EXPECT_EQ(field->geometry().left(), 6);
    // QRect's right() is the last column inside, one less than left plus width: 200 - 6 - 1 = 193.
    EXPECT_EQ(field->geometry().right(), 200 - 6 - 1);
    // A transparent base lets the box's own fill show behind the text.
    EXPECT_EQ(field->palette().color(QPalette::Base).alpha(), 0);
    EXPECT_EQ(field->palette().color(QPalette::Text), NuvoraTheme::ink(ColorScheme::dark));

    // The scheme changes under it: the text follows.
    ControlContext::of(&window)->setColorScheme(ColorScheme::light);
    EXPECT_EQ(field->palette().color(QPalette::Text), NuvoraTheme::ink(ColorScheme::light));
}

// Where the ink of a field's text lies: its top and bottom in points, from the box's top.
struct InkRows {
    // A value of -1 means that no ink was found.
    qreal top = -1;
    qreal bottom = -1;
    qreal left = -1;
    qreal middle() const { return (top + bottom) / 2; }
};

// Scans each row from the left and stops at its first dark pixel, which is enough to mark the row
// as inked and to update the leftmost position. Pixel positions are divided by the device pixel
// ratio to give points.
InkRows textInk(QWidget *box)
{
    const QImage image = test::grabWidget(box);
    InkRows rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The alpha test is needed because a fully transparent pixel can read as black.
            if (qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 128) {
                if (rows.top < 0)
                    rows.top = y / image.devicePixelRatio();
                // The lower edge of the row, so that the middle is exact: at a ratio of 2, ink in
                // pixel row 27 ends at 14 points.
                rows.bottom = (y + 1) / image.devicePixelRatio();
                const qreal x0 = x / image.devicePixelRatio();
                rows.left = rows.left < 0 ? x0 : std::min(rows.left, x0);
                break;
            }
        }
    }
    return rows;
}

struct BaselineCase {
    std::string name;
    QString text;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of BaselineCase.
// Failures then print the case's name.
void PrintTo(const BaselineCase &c, std::ostream *os) { *os << c.name; }

class NuvoraFieldFeedbackText : public ::testing::TestWithParam<BaselineCase> {};

// The nickname field's text, Chinese or Latin, stands in the middle of its 27-point
// box: Chinese characters used to rise by about 3 points.
TEST_P(NuvoraFieldFeedbackText, StandsInTheMiddleOfTheBox)
{
    QWidget window;
    ControlContext::of(&window)->setColorScheme(ColorScheme::light);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    UiBus bus;
    auto *feedback = new NuvoraFieldFeedback(bus);
    feedback->field()->setFont(AppFont::font(14, AppFont::semibold));
    feedback->field()->setText(GetParam().text);
    column->addWidget(feedback);
    // With no layout margins, this height gives the box exactly its 27 points.
    window.resize(220, 27);
    window.show();
    ASSERT_EQ(feedback->height(), 27);

    const InkRows ink = textInk(feedback);
    ASSERT_GE(ink.top, 0) << "no text drawn";
    // Half of 27 is 13.5. Text risen by 3 points would have its middle near 10.5 and fail the
    // tolerance of 1.
    EXPECT_NEAR(ink.middle(), 13.5, 1.0) << "ink from " << ink.top << " to " << ink.bottom;
    // The text begins where the box's padding ends (the first glyph's own side
    // bearing further in).
    EXPECT_GE(ink.left, NuvoraFieldFeedback::padding);
    EXPECT_LE(ink.left, NuvoraFieldFeedback::padding + 2);
}

INSTANTIATE_TEST_SUITE_P(NuvoraFieldFeedback, NuvoraFieldFeedbackText,
                         ::testing::Values(BaselineCase{"Chinese", u"工作账号"_s},
                                           BaselineCase{"LatinCapitals", u"HEAD"_s},
                                           BaselineCase{"Mixed", u"Pro 账号"_s}),
                         test::CaseName{});

} // namespace
} // namespace nuvora
