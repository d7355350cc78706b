/*
 * Checks the drawn symbols by measuring their ink instead of comparing them with stored pictures.
 * One table runs the listed symbols through shared rules on size, centring, even translucency and
 * stroke weight. A second table probes single points that set a symbol apart from similar ones.
 * The remaining tests cover cut-out marks, placement in a box that is not square, and the relation
 * between point size and box side. Symbols are designed on a grid of 24 units, so measurements
 * convert between units and points by box / 24.
 */
#include "kit/SymbolIcon.h"

#include "GlyphCanvas.h"
#include "KitTestSupport.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using test::GlyphCanvas;

// Draws one symbol into a square canvas that it may fill completely. The defaults, normal weight
// and opaque black, let a caller read alpha directly as ink coverage.
GlyphCanvas drawn(Symbol symbol, qreal box, QFont::Weight weight = QFont::Normal, const QColor &color = Qt::black)
{
    return GlyphCanvas({box, box}, [&](QPainter &painter) {
        SymbolIcon::paint(painter, symbol, QRectF(0, 0, box, box), color, weight);
    });
}

// How a symbol's ink follows a heavier weight.
enum class Weighting { grows, fixed };

struct Case {
    std::string name;
    Symbol symbol;
    // Most symbols are stroked, so a row names its weighting only when the ink must stay the same.
    Weighting weighting = Weighting::grows;
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class EverySymbol : public ::testing::TestWithParam<Case> {};

// On a 48-point box a unit is 2 points, so the longer side of the ink must measure 32 to 46 points
// and its centre must lie within 2 points of (24, 24).
TEST_P(EverySymbol, FillsMostOfItsBoxCentredAndStaysInside)
{
    constexpr qreal box = 48;
    const QRectF ink = drawn(GetParam().symbol, box).inkBounds();
    const qreal unit = box / 24;
    EXPECT_TRUE(QRectF(0, 0, box, box).contains(ink));
    // Only the longer side is measured, because a chevron is much narrower one way than the other.
    EXPECT_GE(std::max(ink.width(), ink.height()), 16 * unit) << "too small beside its neighbours";
    EXPECT_LE(std::max(ink.width(), ink.height()), 23 * unit) << "touches the box edge";
    EXPECT_NEAR(ink.center().x(), box / 2, 1.0 * unit);
    EXPECT_NEAR(ink.center().y(), box / 2, 1.0 * unit);
}

// Painting the parts one by one in a translucent colour would darken the crossings: two layers at
// 0.5 add up to 0.5 + 0.5 × 0.5 = 0.75. A maximum of 0.51 therefore holds only if the symbol is
// covered once, as a single shape.
TEST_P(EverySymbol, TranslucentColourStaysEvenWherePartsOverlap)
{
    QColor half = Qt::black;
    half.setAlphaF(0.5f);
    EXPECT_LE(drawn(GetParam().symbol, 32, QFont::DemiBold, half).maxAlpha(), 0.51);
}

TEST_P(EverySymbol, WeightChangesTheStrokes)
{
    // Both weights are drawn at the same size and colour, so a difference in ink can only come
    // from the strokes.
    const qreal light = drawn(GetParam().symbol, 32, QFont::Light).inkAmount();
    const qreal semibold = drawn(GetParam().symbol, 32, QFont::DemiBold).inkAmount();
    switch (GetParam().weighting) {
    case Weighting::grows:
        // The 2 percent margin keeps rounding at the edges from passing as growth. A fixed symbol
        // may vary by 1 percent either way.
        EXPECT_GT(semibold, light * 1.02);
        break;
    case Weighting::fixed:
        EXPECT_NEAR(semibold, light, light * 0.01);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Symbols, EverySymbol,
    ::testing::Values(Case{"gearshape", Symbol::gearshape},
                      Case{"chevronDown", Symbol::chevronDown},
                      Case{"chevronRight", Symbol::chevronRight},
                      Case{"checkmark", Symbol::checkmark},
                      Case{"clock", Symbol::clock},
                      Case{"eye", Symbol::eye},
                      Case{"terminal", Symbol::terminal},
                      Case{"asterisk", Symbol::asterisk},
                      // Solid: the shape does not depend on a stroke.
                      Case{"keyFill", Symbol::keyFill, Weighting::fixed},
                      Case{"lockShield", Symbol::lockShield},
                      Case{"docText", Symbol::docText},
                      Case{"exclamationmarkCircle", Symbol::exclamationmarkCircle},
                      Case{"exclamationmarkTriangle", Symbol::exclamationmarkTriangle},
                      Case{"infoCircle", Symbol::infoCircle},
                      Case{"link", Symbol::link},
                      Case{"arrowUpCircleFill", Symbol::arrowUpCircleFill},
                      Case{"squareAndArrowUp", Symbol::squareAndArrowUp},
                      Case{"squareAndArrowDown", Symbol::squareAndArrowDown},
                      Case{"personCropCircleBadgePlus", Symbol::personCropCircleBadgePlus,}),
    test::CaseName());

// A point that must be covered or clear. The anonymous namespace keeps this type apart from the
// type of the same name in the panel icon tests.
struct Probe {
    std::string name;
    Symbol symbol;
    // In grid units, not points, so the numbers do not depend on the size of the box drawn.
    QPointF grid;
    bool inked;
};
void PrintTo(const Probe &c, std::ostream *os) { *os << c.name; }

class SymbolProbe : public ::testing::TestWithParam<Probe> {};

// Marks that tell a symbol from its neighbours, on a 48-point box (2 points a unit).
TEST_P(SymbolProbe, InksTheMarkThatDefinesIt)
{
    const Probe &probe = GetParam();
    // Units become points here: the tip of the downward chevron at (12, 15) is sampled at (24,
    // 30).
    const qreal alpha = drawn(probe.symbol, 48).alphaAt(probe.grid * 2);
    // The two limits leave a wide band between them, so a point on a blurred edge fails either
    // way. Choose points well inside a stroke or a gap.
    if (probe.inked)
        EXPECT_GT(alpha, 0.9);
    else
        EXPECT_LT(alpha, 0.05);
}

// Points come in opposing pairs where two symbols could be confused. At (10, 4.5) the upward share
// arrow must have ink and the downward one none, and at (10, 13.3) it is the other way round, so
// swapping the two drawings fails four rows.
INSTANTIATE_TEST_SUITE_P(
    Symbols, SymbolProbe,
    ::testing::Values(Probe{"ChevronDownPointsDown", Symbol::chevronDown, {12, 15}, true},
                      Probe{"ChevronDownIsOpenAtTheTop", Symbol::chevronDown, {12, 9}, false},
                      Probe{"ChevronRightPointsRight", Symbol::chevronRight, {15, 12}, true},
                      Probe{"ChevronRightIsOpenOnTheLeft", Symbol::chevronRight, {9, 12}, false},
                      Probe{"ArrowCircleFillIsSolid", Symbol::arrowUpCircleFill, {7, 17}, true},
                      Probe{"ArrowCircleFillCutsItsShaft", Symbol::arrowUpCircleFill, {12, 13}, false},
                      Probe{"ArrowCircleFillCutsItsHead", Symbol::arrowUpCircleFill, {9.9, 9.7}, false},
                      Probe{"ShareUpHeadIsAtTheTop", Symbol::squareAndArrowUp, {10, 4.5}, true},
                      Probe{"ShareUpHasNoHeadInTheTray", Symbol::squareAndArrowUp, {10, 13.3}, false},
                      Probe{"ShareDownHeadIsInTheTray", Symbol::squareAndArrowDown, {10, 13.3}, true},
                      Probe{"ShareDownHasNoHeadAtTheTop", Symbol::squareAndArrowDown, {10, 4.5}, false},
                      Probe{"TrayIsOpenAroundTheShaft", Symbol::squareAndArrowUp, {10.3, 8.5}, false},
                      Probe{"ClockHasAHand", Symbol::clock, {12, 9}, true},
                      Probe{"ExclamationCircleHasItsDotBelow", Symbol::exclamationmarkCircle, {12, 16.3}, true},
                      Probe{"InfoCircleHasItsDotAbove", Symbol::infoCircle, {12, 7.5}, true},
                      Probe{"InfoCircleHasAGapBelowItsDot", Symbol::infoCircle, {12, 9.3}, false},
                      Probe{"BadgeIsCutOutOfTheCircle", Symbol::personCropCircleBadgePlus, {16.2, 14.9}, false},
                      Probe{"BadgeHasItsPlus", Symbol::personCropCircleBadgePlus, {18.3, 17.6}, true}),
    test::CaseName());

TEST(SymbolIcon, FilledSymbolsCutTheirMarkOutOfTheSolid)
{
    // A cut-out mark is a clear area the solid encloses; over 2 x 2 units of it.
    for (const Symbol symbol : {Symbol::keyFill, Symbol::arrowUpCircleFill})
        EXPECT_GT(drawn(symbol, 48).enclosedClearArea(), 4 * 4) << test::symbolName(symbol).toStdString();
    // The counterexample: an open stroke encloses nothing, so the clear background around a symbol
    // must not count as a cut-out.
    EXPECT_EQ(drawn(Symbol::checkmark, 48).enclosedClearArea(), 0);
}

TEST(SymbolIcon, KeepsItsShapeCentredInAWideBox)
{
    // Twice as wide as it is high: the largest centred square is 32 points wide and starts at (64
    // - 32) / 2 = 16.
    const QRectF box(0, 0, 64, 32);
    const GlyphCanvas canvas(box.size(), [&](QPainter &painter) {
        SymbolIcon::paint(painter, Symbol::clock, box, Qt::black);
    });
    const QRectF ink = canvas.inkBounds();
    // The clock is round, so a symbol stretched to the box would show here as ink wider than it is
    // high.
    EXPECT_NEAR(ink.width(), ink.height(), 0.5);
    EXPECT_NEAR(ink.center().x(), 32, 0.5);
    EXPECT_TRUE(QRectF(16, 0, 32, 32).contains(ink));
}

TEST(SymbolIcon, CircledSymbolsAreAsTallAsTheirPointSize)
{
    const qreal side = SymbolIcon::side(12);
    const GlyphCanvas canvas({side, side}, [&](QPainter &painter) {
        SymbolIcon::paint(painter, Symbol::clock, QRectF(0, 0, side, side), Qt::black);
    });
    // Stroke centres span the point size; the stroke adds its own width.
    EXPECT_NEAR(canvas.inkBounds(0.5).height(), 12 + 1.75 * side / 24, 0.75);
}

} // namespace
} // namespace nuvora
