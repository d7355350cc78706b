/*
 * Renders the panel's action glyphs off screen and samples their alpha at chosen points. A glyph
 * has two tones, a full one and a half one, so the probe table names a point and the tone expected
 * there, including clear points that prove gaps and outer edges. Two further tests compare whole
 * pictures under rotation and check that the given colour reaches both tones. They all draw
 * through one helper, which fills a square canvas from the origin.
 */
#include "kit/PanelActionIcon.h"

#include "GlyphCanvas.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using test::GlyphCanvas;

// The glyph's rectangle covers the whole canvas, so probe points are measured from the glyph's own
// top-left corner and grow with the size.
GlyphCanvas drawn(PanelActionKind kind, qreal size, qreal rotation = 0, const QColor &color = Qt::black)
{
    return GlyphCanvas({size, size}, [&](QPainter &painter) {
        PanelActionIcon::paint(painter, kind, QRectF(0, 0, size, size), color, rotation);
    });
}

// Expected alphas for black ink: the tone of a part is its opacity.
constexpr qreal none = 0;
constexpr qreal half = 0.5;
constexpr qreal full = 1;

struct Probe {
    std::string name;
    PanelActionKind kind;
    qreal size;
    qreal rotation;
    // Scales with size: the left edge of the power ring is at (4.5, 12) for size 24 and at (9, 24)
    // for size 48.
    QPointF point; // in points
    qreal alpha;
};
// Makes GoogleTest print the case name in a failure instead of the raw bytes of the struct.
void PrintTo(const Probe &c, std::ostream *os) { *os << c.name; }

class PanelActionIconProbe : public ::testing::TestWithParam<Probe> {};

TEST_P(PanelActionIconProbe, InksThePointInItsTone)
{
    const Probe &probe = GetParam();
    EXPECT_NEAR(drawn(probe.kind, probe.size, probe.rotation).alphaAt(probe.point), probe.alpha, 0.05);
}

// The turned points follow from the resting ones. The head at (19.2, 5.5) lies (7.2, -6.5) from
// the centre (12, 12); a quarter turn clockwise, with y pointing down, makes that (6.5, 7.2),
// which is the point (18.5, 19.2).
INSTANTIATE_TEST_SUITE_P(
    Glyphs, PanelActionIconProbe,
    ::testing::Values(
        // At size 24 a point is a grid unit.
        Probe{"RefreshHeadIsFullAtTheTopRight", PanelActionKind::refresh, 24, 0, {19.2, 5.5}, full},
        Probe{"RefreshHeadFootIsFull", PanelActionKind::refresh, 24, 0, {16.5, 8}, full},
        Probe{"RefreshArcIsHalf", PanelActionKind::refresh, 24, 0, {4, 12}, half},
        Probe{"RefreshArcPassesTheTopLeft", PanelActionKind::refresh, 24, 0, {6.25, 6.35}, half},
        Probe{"RefreshLeavesAGapOnTheRight", PanelActionKind::refresh, 24, 0, {20.3, 11}, none},
        Probe{"RefreshBottomRightIsClearAtRest", PanelActionKind::refresh, 24, 0, {18.5, 19.2}, none},
        // Turned a quarter clockwise the head moves from the top right to the bottom right.
        Probe{"RefreshTurnedHeadIsAtTheBottomRight", PanelActionKind::refresh, 24, 90, {18.5, 19.2}, full},
        Probe{"RefreshTurnedLeavesTheTopRight", PanelActionKind::refresh, 24, 90, {19.2, 5.5}, none},
        Probe{"AddVerticalBarIsFull", PanelActionKind::add, 24, 0, {12, 7}, full},
        Probe{"AddHorizontalBarIsHalf", PanelActionKind::add, 24, 0, {7, 12}, half},
        Probe{"AddCrossingIsFull", PanelActionKind::add, 24, 0, {12, 12}, full},
        Probe{"AddCornerIsClear", PanelActionKind::add, 24, 0, {17, 17}, none},
        Probe{"PowerStemIsFull", PanelActionKind::power, 24, 0, {12, 7}, full},
        Probe{"PowerRingLeftEdgeIsHalf", PanelActionKind::power, 24, 0, {4.5, 12}, half},
        Probe{"PowerRingRightEdgeIsHalf", PanelActionKind::power, 24, 0, {19.5, 12}, half},
        Probe{"PowerRingBottomIsHalf", PanelActionKind::power, 24, 0, {12, 19.5}, half},
        Probe{"PowerRingEndsBeforeTheLeft", PanelActionKind::power, 24, 0, {3.3, 12}, none},
        Probe{"PowerRingEndsBeforeTheRight", PanelActionKind::power, 24, 0, {20.7, 12}, none},
        Probe{"PowerCentreIsEmpty", PanelActionKind::power, 24, 0, {12, 12.5}, none},
        Probe{"PowerRingHasAGapAtTheTop", PanelActionKind::power, 24, 0, {9.43, 4.95}, none},
        Probe{"PowerRingScalesWithTheSize", PanelActionKind::power, 48, 0, {9, 24}, half},
        Probe{"PowerRingScalesInside", PanelActionKind::power, 48, 0, {6.8, 24}, none}),
    test::CaseName());

TEST(PanelActionIcon, AFullTurnDrawsTheStillPicture)
{
    const GlyphCanvas still = drawn(PanelActionKind::refresh, 18);
    // A full turn may leave two pixels of rounding noise. The half turn after it must change more
    // than 40 pixels even at a coarser threshold, which shows that the comparison does notice a
    // rotation.
    EXPECT_LE(still.differingPixels(drawn(PanelActionKind::refresh, 18, 360).image(), 0.05), 2);
    EXPECT_GT(still.differingPixels(drawn(PanelActionKind::refresh, 18, 180).image(), 0.5), 40);
}

TEST(PanelActionIcon, DrawsInTheGivenColour)
{
    const GlyphCanvas canvas = drawn(PanelActionKind::add, 24, 0, QColor(30, 160, 90));
    const QColor primary = canvas.colorAt({12, 7});
    EXPECT_EQ(primary.rgb(), QColor(30, 160, 90).rgb());
    // The horizontal bar is only half opaque but must keep the same hue; the margin of 3 allows
    // for rounding of a translucent colour.
    EXPECT_NEAR(canvas.colorAt({7, 12}).green(), 160, 3);
}

} // namespace
} // namespace nuvora
