/*
 * Paints account action glyphs onto a canvas and checks their opacity at chosen points, their
 * colour and their extent. In drawn() the target rectangle is the whole canvas, so a point on the
 * 24-unit grid becomes a canvas point once multiplied by scale. The probe table takes that path in
 * opaque black, where alpha alone tells the tones apart. The other tests compare whole pictures,
 * use a translucent colour, or paint at an offset to see that the target rectangle is respected.
 */
#include "kit/AccountActionIcon.h"

#include "GlyphCanvas.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using test::GlyphCanvas;

constexpr qreal side = AccountActionIcon::side;
// Canvas units per grid unit; side is already a qreal, so the division keeps its fraction.
constexpr qreal scale = side / 24;

GlyphCanvas drawn(AccountActionKind kind, const QColor &color = Qt::black)
{
    return GlyphCanvas({side, side}, [&](QPainter &painter) {
        AccountActionIcon::paint(painter, kind, QRectF(0, 0, side, side), color);
    });
}

// Opacity of each tone when the base colour is opaque.
constexpr qreal none = 0;
constexpr qreal light = 0.64;
constexpr qreal base = 1;
constexpr qreal tint = 0.06;

struct Probe {
    std::string name;
    AccountActionKind kind;
    QPointF grid; // where to look, in grid units
    qreal alpha;
};
// Found by GoogleTest through the argument's namespace, so a failure prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const Probe &c, std::ostream *os) { *os << c.name; }

class AccountActionIconProbe : public ::testing::TestWithParam<Probe> {};

TEST_P(AccountActionIconProbe, InksTheGridPointInItsTone)
{
    const Probe &probe = GetParam();
    // The tolerance has to stay below the 0.06 of the tint: a tinted probe accepts 0.02 to 0.10,
    // so a blank spot still fails it.
    EXPECT_NEAR(drawn(probe.kind).alphaAt(probe.grid * scale), probe.alpha, 0.04);
}

INSTANTIATE_TEST_SUITE_P(
    Glyphs, AccountActionIconProbe,
    ::testing::Values(
        Probe{"UpShaftIsLight", AccountActionKind::up, {12, 15}, light},
        Probe{"UpChevronIsBase", AccountActionKind::up, {9.5, 8.5}, base},
        Probe{"UpTipCoversTheShaft", AccountActionKind::up, {12, 6.2}, base},
        Probe{"UpLeavesTheBottomClear", AccountActionKind::up, {12, 20.5}, none},
        Probe{"DownShaftIsLight", AccountActionKind::down, {12, 9}, light},
        Probe{"DownChevronIsBase", AccountActionKind::down, {14.5, 15.5}, base},
        Probe{"DownLeavesTheTopClear", AccountActionKind::down, {12, 3.5}, none},
        Probe{"RefreshArcIsLight", AccountActionKind::refresh, {4, 12}, light},
        Probe{"RefreshArcPassesTheTopLeft", AccountActionKind::refresh, {6.35, 6.35}, light},
        Probe{"RefreshArrowCornerIsBase", AccountActionKind::refresh, {19, 5.5}, base},
        Probe{"RefreshArrowFootIsBase", AccountActionKind::refresh, {16.5, 8}, base},
        Probe{"RefreshLeavesAGapOnTheRight", AccountActionKind::refresh, {20.3, 11}, none},
        Probe{"RefreshCentreIsEmpty", AccountActionKind::refresh, {12, 12}, none},
        Probe{"DeleteBodyIsTinted", AccountActionKind::delete_, {9.5, 14}, tint},
        Probe{"DeleteLidIsBase", AccountActionKind::delete_, {5, 7}, base},
        Probe{"DeleteHandleIsBase", AccountActionKind::delete_, {12, 4}, base},
        Probe{"DeleteCentreStrokeIsBase", AccountActionKind::delete_, {12, 13.5}, base},
        // Light over the tint: 0.64 + 0.06 x 0.36.
        Probe{"DeleteWallIsLight", AccountActionKind::delete_, {6.35, 13.5}, light + tint * (1 - light)},
        Probe{"DeleteBinIsOpenBetweenLidAndWall", AccountActionKind::delete_, {4.5, 10}, none},
        Probe{"DeleteLeavesTheBottomClear", AccountActionKind::delete_, {12, 22}, none}),
    test::CaseName());

TEST(AccountActionIcon, UpAndDownMirrorEachOtherAboutTheMiddle)
{
    const GlyphCanvas up = drawn(AccountActionKind::up);
    const GlyphCanvas down = drawn(AccountActionKind::down);
    // Antialiasing is not exactly symmetric: a stray pixel at a join may differ a little.
    EXPECT_LE(down.differingPixels(up.image().mirrored(false, true), 0.05), 2);
    EXPECT_LT(down.maxAlphaDifference(up.image().mirrored(false, true)), 0.25);
    // Two blank canvases, or a glyph symmetric about the middle, would pass the mirror checks
    // above; this one demands over 100 clearly different pixels.
    EXPECT_GT(up.differingPixels(down.image(), 0.5), 100); // and are not the same picture
}

TEST(AccountActionIcon, TonesMultiplyTheColoursOwnOpacity)
{
    // An enabled light-scheme button's foreground: black at 0.94.
    QColor foreground(200, 40, 10);
    foreground.setAlphaF(0.94f);
    const GlyphCanvas canvas = drawn(AccountActionKind::up, foreground);

    const QColor chevron = canvas.colorAt(QPointF(9.5, 8.5) * scale);
    EXPECT_NEAR(chevron.alphaF(), 0.94, 0.02);
    EXPECT_NEAR(chevron.red(), 200, 3);
    EXPECT_NEAR(chevron.green(), 40, 3);
    EXPECT_NEAR(chevron.blue(), 10, 3);
    // The shaft is drawn in the light tone, so its opacity is the product 0.94 x 0.64, about 0.60,
    // while the chevron keeps the full 0.94.
    EXPECT_NEAR(canvas.alphaAt(QPointF(12, 15) * scale), 0.94 * 0.64, 0.03);
}

TEST(AccountActionIcon, DrawsOnlyInsideItsTargetWhereverItSits)
{
    // Off the origin and with canvas left around it, so ink that ignores the offset or spills over
    // an edge lands outside the target and widens inkBounds().
    const QRectF target(11, 7, side, side);
    const GlyphCanvas canvas({40, 32}, [&](QPainter &painter) {
        AccountActionIcon::paint(painter, AccountActionKind::delete_, target, Qt::black);
    });
    EXPECT_TRUE(target.contains(canvas.inkBounds()));
    // The lid point of the DeleteLidIsBase probe, moved by the target's corner; it also shows that
    // the containment check did not pass on an empty picture.
    EXPECT_NEAR(canvas.alphaAt(target.topLeft() + QPointF(5, 7) * scale), 1, 0.04);
}

} // namespace
} // namespace nuvora
