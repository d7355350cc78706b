/*
 * Paints the sidebar and transfer icons onto a small canvas and reads the opacity back at chosen
 * points, which tells where each shape lies and in which tone it is drawn. The probe tables name a
 * point in the 24-unit grid and the tone expected there, including points that must stay empty.
 * Separate tests cover what the points can't show: the choice of the base colour, how tones
 * combine with a colour that is itself translucent, and scaling.
 */
#include "settings/SidebarDuotoneIcon.h"
#include "settings/TransferDuotoneIcon.h"

#include "kit/GlyphCanvas.h"
#include "kit/NuvoraTheme.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::GlyphCanvas;

// Opacity of each tone when the base colour is opaque.
constexpr qreal none = 0;
constexpr qreal base = 1;
// A factor on the base colour's opacity, so it is the measured opacity only while that colour is
// opaque, as the default black is.
constexpr qreal light = 0.36;
constexpr qreal lightSelected = 0.43;

// Drawn on the grid at one point per unit.
GlyphCanvas sidebar(SidebarSymbol symbol, bool selected, const QColor &color = Qt::black)
{
    // The target rectangle is as large as the grid, so a probe's grid point can be used as a
    // canvas point without conversion.
    return GlyphCanvas({24, 24}, [&](QPainter &painter) {
        SidebarDuotoneIcon::paint(painter, symbol, selected, QRectF(0, 0, 24, 24), color);
    });
}

// Only at the default size do grid points and canvas points agree. At 12 a grid point has to be
// halved first: 5.5 becomes 2.75.
GlyphCanvas transfer(TransferIconKind kind, qreal size = 24, const QColor &color = Qt::black)
{
    return GlyphCanvas({size, size}, [&](QPainter &painter) {
        TransferDuotoneIcon::paint(painter, kind, QRectF(0, 0, size, size), color);
    });
}

struct SidebarProbe {
    std::string name;
    SidebarSymbol symbol;
    bool selected;
    QPointF grid;
    qreal alpha;
};
void PrintTo(const SidebarProbe &c, std::ostream *os) { *os << c.name; }

class SidebarDuotoneIconProbe : public ::testing::TestWithParam<SidebarProbe> {};

TEST_P(SidebarDuotoneIconProbe, InksTheGridPointInItsTone)
{
    const SidebarProbe &probe = GetParam();
    // The tolerance leaves room for antialiasing but is smaller than the 0.07 between the two
    // light tones, so an icon drawn at 0.36 where 0.43 is expected fails.
    EXPECT_NEAR(sidebar(probe.symbol, probe.selected).alphaAt(probe.grid), probe.alpha, 0.04);
}

// Points come in pairs that fix a shape from both sides. The info dot is inked at y 7.45 and the
// stem at 14, while 9.2 between them must be empty; without that last point, one long bar would
// pass.
INSTANTIATE_TEST_SUITE_P(
    Glyphs, SidebarDuotoneIconProbe,
    ::testing::Values(
        SidebarProbe{"PersonShouldersAreLight", SidebarSymbol::person, false, {4.5, 19.5}, light},
        SidebarProbe{"PersonShouldersSelectedAreStronger", SidebarSymbol::person, true, {4.5, 19.5}, lightSelected},
        SidebarProbe{"PersonShoulderTopIsLight", SidebarSymbol::person, false, {12, 13.3}, light},
        SidebarProbe{"PersonHeadIsABaseRing", SidebarSymbol::person, false, {12, 3.3}, base},
        SidebarProbe{"PersonHeadIsOpen", SidebarSymbol::person, false, {12, 6.8}, none},
        SidebarProbe{"PersonNeckIsClear", SidebarSymbol::person, false, {12, 11.9}, none},
        SidebarProbe{"SlidersUpperRailIsLight", SidebarSymbol::sliders, false, {16, 8}, light},
        SidebarProbe{"SlidersUpperKnobCoversItsRail", SidebarSymbol::sliders, false, {8, 8}, base},
        SidebarProbe{"SlidersLowerRailIsLight", SidebarSymbol::sliders, true, {8, 16}, lightSelected},
        SidebarProbe{"SlidersLowerKnobCoversItsRail", SidebarSymbol::sliders, false, {16, 16}, base},
        SidebarProbe{"SlidersLeaveTheMiddleClear", SidebarSymbol::sliders, false, {12, 12}, none},
        SidebarProbe{"InfoRingIsLight", SidebarSymbol::info, false, {3, 12}, light},
        SidebarProbe{"InfoStemIsBase", SidebarSymbol::info, false, {12, 14}, base},
        SidebarProbe{"InfoDotIsBase", SidebarSymbol::info, false, {12, 7.45}, base},
        SidebarProbe{"InfoDotStandsApartFromTheStem", SidebarSymbol::info, false, {12, 9.2}, none}),
    test::CaseName());

TEST(SidebarDuotoneIcon, TheFallbackColourFollowsSelection)
{
    struct Case {
        std::optional<QColor> control;
        bool selected;
        ColorScheme scheme;
        QColor expected;
    };
    // Not fully opaque, so the comparison also shows that a control's colour is handed on with its
    // own alpha.
    const QColor control(200, 40, 10, 240);
    const Case cases[] = {
        {std::nullopt, false, ColorScheme::light, NuvoraTheme::ink(ColorScheme::light)},
        {std::nullopt, true, ColorScheme::light, NuvoraTheme::onInk(ColorScheme::light)},
        {std::nullopt, false, ColorScheme::dark, NuvoraTheme::ink(ColorScheme::dark)},
        {std::nullopt, true, ColorScheme::dark, NuvoraTheme::onInk(ColorScheme::dark)},
        // Inside a control, its colour whatever the selection.
        {control, false, ColorScheme::dark, control},
        {control, true, ColorScheme::light, control},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SidebarDuotoneIcon::baseColor(c.control, c.selected, c.scheme), c.expected)
            << c.expected.name(QColor::HexArgb).toStdString();
}

TEST(SidebarDuotoneIcon, TonesMultiplyTheColoursOwnOpacity)
{
    QColor foreground(10, 120, 200);
    // Any opacity below 1 would do; it must differ from 1 so that a tone which replaces the
    // opacity can be told from one that multiplies it.
    foreground.setAlphaF(0.72f);
    const GlyphCanvas canvas = sidebar(SidebarSymbol::person, false, foreground);
    // The head ring is in the base tone and keeps the full 0.72. The shoulders below are in the
    // light tone: 0.72 * 0.36 is about 0.26, where a replaced opacity would read 0.36.
    const QColor head = canvas.colorAt({12, 3.3});
    EXPECT_NEAR(head.alphaF(), 0.72, 0.02);
    EXPECT_NEAR(head.blue(), 200, 3);
    EXPECT_NEAR(canvas.alphaAt({4.5, 19.5}), 0.72 * 0.36, 0.02);
}

// Has no `selected`, unlike the sidebar's probe, because the transfer icons are painted without a
// selection.
struct TransferProbe {
    std::string name;
    TransferIconKind kind;
    QPointF grid;
    qreal alpha;
};
void PrintTo(const TransferProbe &c, std::ostream *os) { *os << c.name; }

class TransferDuotoneIconProbe : public ::testing::TestWithParam<TransferProbe> {};

TEST_P(TransferDuotoneIconProbe, InksTheGridPointInItsTone)
{
    const TransferProbe &probe = GetParam();
    EXPECT_NEAR(transfer(probe.kind).alphaAt(probe.grid), probe.alpha, 0.04);
}

// Export and merge are probed at the same two points with opposite results: (9, 6.5) is inked for
// the arrow up and empty for the arrow down, (9, 12) the other way round. The shield's tint of
// 0.045 is just above the 0.04 tolerance, so a shield with no fill still fails.
INSTANTIATE_TEST_SUITE_P(
    Glyphs, TransferDuotoneIconProbe,
    ::testing::Values(
        TransferProbe{"ExportTrayWallIsLight", TransferIconKind::export_, {4, 14.5}, light},
        TransferProbe{"ExportTrayFloorIsLight", TransferIconKind::export_, {12, 20}, light},
        TransferProbe{"ExportShaftIsBase", TransferIconKind::export_, {12, 10}, base},
        TransferProbe{"ExportHeadPointsUp", TransferIconKind::export_, {9, 6.5}, base},
        TransferProbe{"ExportHeadIsNotLow", TransferIconKind::export_, {9, 12}, none},
        TransferProbe{"ExportArrowLeavesTheTray", TransferIconKind::export_, {12, 17.5}, none},
        TransferProbe{"MergeTrayWallIsLight", TransferIconKind::merge, {20, 14.5}, light},
        TransferProbe{"MergeShaftIsBase", TransferIconKind::merge, {12, 5}, base},
        TransferProbe{"MergeHeadPointsDown", TransferIconKind::merge, {9, 12}, base},
        TransferProbe{"MergeHeadIsNotHigh", TransferIconKind::merge, {9, 6.5}, none},
        TransferProbe{"ShieldIsTinted", TransferIconKind::shield, {6.5, 9}, 0.045},
        TransferProbe{"ShieldOutlineIsLight", TransferIconKind::shield, {20.2, 8.5}, light},
        TransferProbe{"ShieldTipIsLight", TransferIconKind::shield, {12, 21.2}, light},
        TransferProbe{"ShieldCheckIsBase", TransferIconKind::shield, {10.7, 14.7}, base},
        TransferProbe{"LockShackleIsLight", TransferIconKind::lock, {7.5, 8.5}, light},
        TransferProbe{"LockShackleTopIsLight", TransferIconKind::lock, {12, 3}, light},
        TransferProbe{"LockBodyIsBase", TransferIconKind::lock, {5.5, 15.5}, base},
        TransferProbe{"LockBodyIsOpen", TransferIconKind::lock, {12, 15.5}, none},
        TransferProbe{"CheckIsBase", TransferIconKind::check, {7.5, 14.5}, base},
        TransferProbe{"CheckTipIsBase", TransferIconKind::check, {18.5, 7.6}, base},
        TransferProbe{"CheckLeavesTheCornerClear", TransferIconKind::check, {5, 19}, none}),
    test::CaseName());

TEST(TransferDuotoneIcon, CheckHasNoLightPart)
{
    // Every inked pixel of the check is in the base colour or its antialiased edge:
    // fading the base by the light tone's factor would leave nothing at full strength.
    const GlyphCanvas check = transfer(TransferIconKind::check);
    EXPECT_NEAR(check.maxAlpha(), 1, 0.01);
    const GlyphCanvas faded = transfer(TransferIconKind::check, 24, QColor::fromRgbF(0, 0, 0, 0.36f));
    EXPECT_NEAR(faded.maxAlpha(), 0.36, 0.01);
    // Both sides come from the same shape, so the total ink must shrink by the colour's factor.
    // The tolerance is 2 per cent of the full check's ink and so needs no fixed pixel count.
    EXPECT_NEAR(faded.inkAmount(), check.inkAmount() * 0.36, check.inkAmount() * 0.02);
}

TEST(TransferDuotoneIcon, ScalesWithItsSize)
{
    // At 12 points the 1.9-unit stroke is 0.95 points: the lock's left wall ends
    // within a point of its centre line at 2.75.
    const GlyphCanvas small = transfer(TransferIconKind::lock, 12);
    const QRectF ink = small.inkBounds(0.3);
    // Half of the 0.95 stroke, 0.475, lies outside each centre line. The left edge is therefore
    // expected at 2.275, the right at 9.725 and the bottom at 10.975, each half of its place in
    // the 24-unit grid.
    EXPECT_NEAR(ink.left(), 2.75 - 0.475, 0.3);
    EXPECT_NEAR(ink.right(), 9.25 + 0.475, 0.3);
    EXPECT_NEAR(ink.bottom(), 10.5 + 0.475, 0.3);
    // And the same glyph at 24 is the same picture twice as large.
    const QRectF large = transfer(TransferIconKind::lock, 24).inkBounds(0.3);
    // About 7.45 points wide at 12, so about 14.9 here. The tolerance is wider than above because
    // doubling the small width doubles its rounding too.
    EXPECT_NEAR(large.width(), 2 * ink.width(), 1.1);
}

} // namespace
} // namespace nuvora
