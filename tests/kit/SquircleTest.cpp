#include "kit/Squircle.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace nuvora {
namespace {

struct ShapeCase {
    std::string name;
    std::function<QPainterPath()> shape;
    QPointF point;
    bool inside;
};

void PrintTo(const ShapeCase &c, std::ostream *out) { *out << c.name; }

class SquircleShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(SquircleShapes, ContainsOrNot)
{
    const ShapeCase &c = GetParam();
    const QPainterPath path = c.shape();
    EXPECT_EQ(path.contains(c.point), c.inside);
}

QPainterPath card() { return Squircle::path(QRectF(0, 0, 100, 100), 10); }
QPainterPath button() { return Squircle::path(QRectF(0, 0, 100, 26), 11); }
QPainterPath header() { return Squircle::path(QRectF(0, 0, 100, 50), 16, 16, 0, 0); }

INSTANTIATE_TEST_SUITE_P(
    Shapes, SquircleShapes,
    ::testing::Values(
        ShapeCase{"cardCentre", card, {50, 50}, true},
        ShapeCase{"cardCorner", card, {0.5, 0.5}, false},
        // The edge is straight from 1.53 r in; the continuous corner leaves it more
        // gently than a circular one of r, which would hold (8, 0.3).
        ShapeCase{"cardEdgeStraight", card, {16, 0.1}, true},
        ShapeCase{"cardContinuousReach", card, {8, 0.3}, false},
        ShapeCase{"cardMirrored", card, {99.8, 84}, true},
        // Too large a corner for 26 points: round ends of radius 11.
        ShapeCase{"buttonRoundEnd", button, {0.5, 13}, true},
        ShapeCase{"buttonEndCorner", button, {1, 2}, false},
        ShapeCase{"headerTopCorner", header, {1, 1}, false},
        ShapeCase{"headerSquareBottom", header, {0.2, 49.8}, true}),
    test::CaseName());

TEST(Squircle, FillsItsRectangle)
{
    EXPECT_EQ(card().boundingRect(), QRectF(0, 0, 100, 100));
    EXPECT_TRUE(Squircle::path(QRectF(), 10).isEmpty());
    EXPECT_EQ(Squircle::strokeInside(QRectF(0, 0, 10, 10), 0.5), QRectF(0.25, 0.25, 9.5, 9.5));
}

} // namespace
} // namespace nuvora
