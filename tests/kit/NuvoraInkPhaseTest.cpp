/*
 * Checks the colours a control shows at a given point of its hover motion. Each table row pairs a
 * phase (progress, tone, enabled, radius, scheme) with the ink expected from it, and the
 * parameterised test calls ink() once per row and compares the result field by field. Two plain
 * tests add that the surface and footer tones give equal ink, and that the sheen band crosses the
 * whole control as progress runs from 0 to 1. Phases are plain values, so no widget or clock is
 * needed.
 */
#include "kit/NuvoraInkPhase.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

namespace nuvora {
namespace {

using Tone = NuvoraControlTone;

struct InkCase {
    std::string name;
    NuvoraInkPhase phase;
    // Grey value of the fill, used for red, green and blue alike: 0 is black, 1 is white.
    qreal level;
    bool whiteLabel;
    qreal labelOpacity;
    qreal borderOpacity; // relative to the label colour's own opacity
    qreal sheen;
    bool active;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of InkCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const InkCase &c, std::ostream *out) { *out << c.name; }

class NuvoraInkTable : public ::testing::TestWithParam<InkCase> {};

TEST_P(NuvoraInkTable, FillLabelBorderSheen)
{
    const InkCase &c = GetParam();
    const NuvoraInk ink = c.phase.ink();
    EXPECT_NEAR(ink.level, c.level, 1e-9);
    EXPECT_EQ(ink.fill, QColor::fromRgbF(float(c.level), float(c.level), float(c.level)));
    // The mask drops the alpha byte, so only the label's hue is compared here; its opacity is
    // checked on the next line.
    EXPECT_EQ(ink.foreground.rgb() & 0xffffff, c.whiteLabel ? 0xffffffu : 0x000000u);
    // The tolerance is just over half an 8-bit alpha step (1/510, about 0.00196), so rounding
    // alpha to 8 bits cannot fail a row.
    EXPECT_NEAR(ink.foreground.alphaF(), c.labelOpacity, 0.002);
    EXPECT_EQ(ink.labelScheme, c.whiteLabel ? ColorScheme::dark : ColorScheme::light);
    EXPECT_EQ(ink.border.rgb() & 0xffffff, ink.foreground.rgb() & 0xffffff);
    // The two opacities multiply: a hovered light surface expects 0.07 * 0.94 = 0.0658.
    EXPECT_NEAR(ink.border.alphaF(), c.borderOpacity * c.labelOpacity, 0.002);
    EXPECT_NEAR(ink.sheenOpacity, c.sheen, 1e-9);
    EXPECT_EQ(ink.active, c.active);
}

constexpr ColorScheme light = ColorScheme::light;
constexpr ColorScheme dark = ColorScheme::dark;
// Zero at both ends of the motion and 1 halfway. At progress 1 the sine is only nearly zero in
// floating point, which the 1e-9 tolerance absorbs.
qreal sheen(qreal progress) { return std::sin(std::numbers::pi * progress); }

INSTANTIATE_TEST_SUITE_P(
    Ink, NuvoraInkTable,
    ::testing::Values(
        // name, {progress, tone, enabled, radius, scheme}, level, white label, label opacity, border, sheen, active
        InkCase{"surfaceLightRest", {0, Tone::surface, true, 11, light}, 1.00, false, 0.94, 0, 0, false},
        InkCase{"surfaceLightHover", {1, Tone::surface, true, 11, light}, 0.90, false, 0.94, 0.07, 0, true},
        InkCase{"surfaceLightHalf", {0.5, Tone::surface, true, 11, light}, 0.95, false, 0.94, 0.035, sheen(0.5), true},
        InkCase{"surfaceDarkRest", {0, Tone::surface, true, 11, dark}, 0.135, true, 0.96, 0, 0, false},
        InkCase{"surfaceDarkHover", {1, Tone::surface, true, 11, dark}, 0.26, true, 0.96, 0.07, 0, true},
        InkCase{"footerLightPressed", {0.55, Tone::footer, true, 12, light}, 0.945, false, 0.94, 0.0385, sheen(0.55),
                true},
        InkCase{"insetLightRest", {0, Tone::inset, true, 10, light}, 0.97, false, 0.94, 0.035, 0, false},
        InkCase{"insetLightHover", {1, Tone::inset, true, 10, light}, 0.88, false, 0.94, 0.105, 0, true},
        InkCase{"insetDarkPressedOnly", {0.35, Tone::inset, true, 10, dark}, 0.2285, true, 0.96, 0.0595,
                sheen(0.35), true},
        InkCase{"insetDarkHover", {1, Tone::inset, true, 10, dark}, 0.30, true, 0.96, 0.105, 0, true},
        // Primary: near-black with a white label and a dark label scheme in light...
        InkCase{"primaryLightRest", {0, Tone::primary, true, 11, light}, 0.07, true, 0.96, 0, 0, false},
        InkCase{"primaryLightHover", {1, Tone::primary, true, 11, light}, 0.16, true, 0.96, 0.07, 0, true},
        // ... and near-white with a black label in dark.
        InkCase{"primaryDarkRest", {0, Tone::primary, true, 11, dark}, 0.94, false, 0.94, 0, 0, false},
        InkCase{"primaryDarkHover", {1, Tone::primary, true, 11, dark}, 0.84, false, 0.94, 0.07, 0, true},
        // Active only above 0.02.
        InkCase{"activeAtThreshold", {0.02, Tone::surface, true, 11, light}, 0.998, false, 0.94, 0.0014,
                sheen(0.02), false},
        InkCase{"activeAboveThreshold", {0.021, Tone::surface, true, 11, light}, 0.9979, false, 0.94, 0.00147,
                sheen(0.021), true},
        // Disabled: flat grey whatever the tone and progress, label at 0.35, faint border, no sheen.
        InkCase{"disabledLightHovered", {1, Tone::surface, false, 11, light}, 0.95, false, 0.35, 0.025, 0, false},
        InkCase{"disabledLightPrimary", {0.5, Tone::primary, false, 11, light}, 0.95, false, 0.35, 0.025, 0, false},
        InkCase{"disabledDarkInset", {0.35, Tone::inset, false, 10, dark}, 0.18, true, 0.35, 0.025, 0, false}),
    test::CaseName());

TEST(NuvoraInk, SurfaceAndFooterInkAlike)
{
    for (const ColorScheme scheme : {light, dark}) {
        for (const bool enabled : {true, false}) {
            for (const qreal progress : {0.0, 0.35, 0.55, 0.8, 1.0}) {
                const NuvoraInkPhase surface{progress, Tone::surface, enabled, 12, scheme};
                // Copying the phase and changing only the tone ensures that a difference in ink
                // can come from nothing else.
                NuvoraInkPhase footer = surface;
                footer.tone = Tone::footer;
                EXPECT_EQ(surface.ink(), footer.ink()) << progress;
            }
        }
    }
}

TEST(NuvoraInk, SheenSweepsAcrossTheControl)
{
    // The left edge is 10 rather than 0, so a band that ignored the position of its bounds would
    // fail.
    const QRectF bounds(10, 0, 200, 40);
    const auto left = [&](qreal progress) {
        return NuvoraInkPhase{progress, Tone::surface, true, 11, light}.sheenBand(bounds).left() - bounds.left();
    };
    EXPECT_DOUBLE_EQ(NuvoraInkPhase{}.sheenBand(bounds).width(), 0.55 * 200);
    EXPECT_DOUBLE_EQ(NuvoraInkPhase{}.sheenBand(bounds).height(), 40);
    EXPECT_DOUBLE_EQ(left(0) + 0.55 * 200, 0); // fully left of the control
    EXPECT_DOUBLE_EQ(left(1), 1.55 * 200); // fully right of it
    // The left edge travels 2.1 widths, from -0.55 to 1.55, so 0.55 gives -0.55 + 2.1 * 0.55 =
    // 0.605 widths, or 121 here.
    EXPECT_NEAR(left(0.55), 0.605 * 200, 1e-9); // hovered and pressed
    EXPECT_NEAR(left(0.35), 0.185 * 200, 1e-9); // pressed only
}

} // namespace
} // namespace nuvora
