// The provider tile's colours outside and inside kit controls.
#include "views/ProviderBadge.h"

#include "kit/ControlContext.h"
#include "kit/KitTestSupport.h"
#include "kit/NuvoraPlainButton.h"
#include "kit/NuvoraTheme.h"
#include "kit/SystemColor.h"
#include "support/CaseName.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using test::ManualClock;

// Both control places have hover switched on, but only hoveredControl should lend its colour.
// Inside a disabled control the badge is expected to keep the provider's own colours.
enum class Place { outside, hoveredControl, disabledControl };

struct BadgeCase {
    std::string name;
    Provider provider;
    Place place;
    ColorScheme scheme;
};

class BadgeColors : public ::testing::TestWithParam<BadgeCase> {};

// The badge placed as the case says, in a window of the case's scheme.
TEST_P(BadgeColors, FollowTheProviderUnlessAControlIsActive)
{
    const BadgeCase &c = GetParam();
    // Declared before the window, so the clock outlives the window and its children when the test
    // ends.
    ManualClock clock;
    QWidget window;
    ControlContext::of(&window)->setColorScheme(c.scheme);
    auto *row = new QHBoxLayout(&window);
    // Created without a parent. The layout it is added to hands it to the widget that layout is
    // installed on, and that widget deletes it.
    auto *badge = new ProviderBadge(c.provider);
    NuvoraPlainButton *control = nullptr;
    if (c.place == Place::outside) {
        row->addWidget(badge);
    } else {
        // The control is hovered by the developer switch, as every control in it.
        ControlContext::of(&window)->setHoverAll(true);
        control = new NuvoraPlainButton(11, NuvoraControlTone::surface);
        (new QHBoxLayout(control))->addWidget(badge);
        row->addWidget(control);
        control->setEnabled(c.place != Place::disabledControl);
    }
    window.show();
    clock.settle();

    const ColorScheme scheme = c.scheme;
    ProviderBadge::Colors expected;
    if (c.place == Place::hoveredControl) {
        // Read from the live control after the clock has settled, so the expectation follows the
        // control's current ink instead of repeating a colour here.
        const QColor label = control->ink().foreground;
        expected = {withOpacity(label, 0.12), label};
    } else if (c.provider == Provider::claude) {
        expected = {SystemColor::orange(scheme, 0.12), NuvoraTheme::claude(scheme)};
    } else {
        expected = {NuvoraTheme::accent(scheme, 0.10), NuvoraTheme::accent(scheme)};
    }
    EXPECT_EQ(badge->colors(), expected);
    // Drawn so: the tile shows at its left edge, away from the glyph, over white.
    QImage picture(badge->size() * 2, QImage::Format_ARGB32_Premultiplied);
    // The image has twice the badge's size in pixels. With a ratio of 2 the painter still works in
    // the badge's own units, so the badge fills the picture.
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::white);
    // DrawChildren without DrawWindowBackground keeps Qt from filling the background first, so the
    // white underneath shows through the translucent tile.
    badge->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const qreal a = expected.tile.alphaF();
    // Source-over blending on white, whose channels are 1: with a = 0.12, a channel of 0.5 gives
    // 0.06 + 0.88 = 0.94. The picture holds this blended result, so the translucent colour itself
    // could not be compared with it.
    const auto over = [a](qreal channel) { return channel * a + (1 - a); };
    const QColor tileOverWhite = QColor::fromRgbF(float(over(expected.tile.redF())), float(over(expected.tile.greenF())),
                                                  float(over(expected.tile.blueF())));
    EXPECT_TRUE(test::near(test::pixelAt(picture, {2.5, 17}), tileOverWhite, 2));
}

INSTANTIATE_TEST_SUITE_P(
    ProviderBadge, BadgeColors,
    ::testing::Values(BadgeCase{"CodexOutside", Provider::codex, Place::outside, ColorScheme::light},
                      BadgeCase{"ClaudeOutside", Provider::claude, Place::outside, ColorScheme::light},
                      BadgeCase{"ClaudeOutsideDark", Provider::claude, Place::outside, ColorScheme::dark},
                      BadgeCase{"CodexInHoveredControl", Provider::codex, Place::hoveredControl, ColorScheme::light},
                      BadgeCase{"ClaudeInHoveredControlDark", Provider::claude, Place::hoveredControl,
                                ColorScheme::dark},
                      BadgeCase{"CodexInDisabledControl", Provider::codex, Place::disabledControl, ColorScheme::light},
                      BadgeCase{"ClaudeInDisabledControl", Provider::claude, Place::disabledControl,
                                ColorScheme::dark}),
    test::CaseName{});

TEST(ProviderBadge, AnActiveControlWithoutAColourGivesInk)
{
    // No label colour is given although the control is active. The glyph must then fall back to
    // the scheme's ink, not to the Claude colour, and the tile to the same ink at 0.12 opacity.
    const auto colors = ProviderBadge::colors(Provider::claude, true, std::nullopt, ColorScheme::dark);
    EXPECT_EQ(colors.glyph, NuvoraTheme::ink(ColorScheme::dark));
    EXPECT_EQ(colors.tile, NuvoraTheme::ink(ColorScheme::dark, 0.12));
}

} // namespace
} // namespace nuvora
