/*
 * Checks that the theme's colour roles resolve to fixed expected values in the light and dark
 * schemes. A table row pairs a role accessor with its name and two expected colours, and one
 * parameterised test resolves the row through the accessor. A plain test then applies the same
 * rule to a colour built on the spot, and compares the two ways of asking a role for a scheme and
 * an opacity.
 */
#include "kit/NuvoraTheme.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace nuvora {
namespace {

struct ThemeCase {
    std::string name;
    // Returns a reference so that the test can compare addresses. The lambdas in the table spell
    // out their return type for the same reason: a deduced one would return a copy.
    std::function<const AdaptiveColor &()> role;
    const char *colourName;
    QColor light;
    QColor dark;
};

// Expected values come from floats because QColor compares 16-bit channels: 0.13 becomes 8520,
// while the nearest 8-bit value, 33, widens to 8481 and would not be equal.
QColor rgb(float r, float g, float b) { return QColor::fromRgbF(r, g, b); }
QColor white(float level) { return QColor::fromRgbF(level, level, level); }

class NuvoraThemeRoles : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(NuvoraThemeRoles, ResolveByScheme)
{
    const ThemeCase &c = GetParam();
    const AdaptiveColor &color = c.role();
    EXPECT_STREQ(color.name(), c.colourName);
    EXPECT_EQ(color(ColorScheme::light), c.light);
    EXPECT_EQ(color(ColorScheme::dark), c.dark);
    // A scheme the palette does not know draws light.
    EXPECT_EQ(color(static_cast<ColorScheme>(7)), c.light);
    // Both base colours are opaque, so the opacity of 0.5 below must give 1 × 0.5.
    EXPECT_EQ(color(ColorScheme::light).alpha(), 255);
    EXPECT_EQ(color(ColorScheme::dark).alpha(), 255);
    // Opacity multiplies the colour's own alpha.
    EXPECT_NEAR(color(ColorScheme::dark, 0.5).alphaF(), 0.5, 0.002);
    // Made once: every use hands out the same colour.
    EXPECT_EQ(&c.role(), &color);
}

INSTANTIATE_TEST_SUITE_P(
    Palette, NuvoraThemeRoles,
    ::testing::Values(
        ThemeCase{"accent", []() -> const AdaptiveColor & { return NuvoraTheme::accent(); }, "NuvoraAccent",
                  rgb(0.13f, 0.51f, 0.43f), rgb(0.40f, 0.80f, 0.69f)},
        ThemeCase{"claude", []() -> const AdaptiveColor & { return NuvoraTheme::claude(); }, "NuvoraClaude",
                  rgb(0.70f, 0.39f, 0.25f), rgb(0.94f, 0.67f, 0.47f)},
        ThemeCase{"canvas", []() -> const AdaptiveColor & { return NuvoraTheme::canvas(); }, "NuvoraCanvas",
                  white(0.95f), white(0.085f)},
        // surface and onInk are the same pure white in the light scheme only.
        ThemeCase{"surface", []() -> const AdaptiveColor & { return NuvoraTheme::surface(); }, "NuvoraSurface",
                  QColor(Qt::white), white(0.135f)},
        ThemeCase{"inset", []() -> const AdaptiveColor & { return NuvoraTheme::inset(); }, "NuvoraInset", white(0.97f),
                  white(0.19f)},
        ThemeCase{"ink", []() -> const AdaptiveColor & { return NuvoraTheme::ink(); }, "NuvoraInk", white(0.07f),
                  white(0.94f)},
        ThemeCase{"onInk", []() -> const AdaptiveColor & { return NuvoraTheme::onInk(); }, "NuvoraOnInk",
                  QColor(Qt::white), white(0.08f)}),
    test::CaseName());

TEST(NuvoraTheme, AdaptiveColoursFollowTheSameRule)
{
    const AdaptiveColor made = NuvoraTheme::adaptive("Made", QColor(Qt::red), QColor(Qt::blue));
    EXPECT_EQ(made(ColorScheme::light), QColor(Qt::red));
    EXPECT_EQ(made(ColorScheme::dark), QColor(Qt::blue));
    // Passing scheme and opacity to the role directly must equal fetching the role first and
    // resolving it afterwards.
    EXPECT_EQ(NuvoraTheme::ink(ColorScheme::dark, 0.78), NuvoraTheme::ink()(ColorScheme::dark, 0.78));
}

} // namespace
} // namespace nuvora
