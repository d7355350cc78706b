// The hover-lifted card background: its shadow and border values, the hover motion
// and the raised card's shadow over its neighbours.
#include "views/NuvoraCardElevation.h"

#include "kit/ControlContext.h"
#include "kit/KitTestSupport.h"
#include "kit/UiBus.h"
#include "support/CaseName.h"
#include "support/widgets/RenderOutput.h"
#include "views/NuvoraPanelEntry.h"

#include <QCoreApplication>

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using test::ManualClock;

// One row of the table: scheme and lift go in, and the two shadows and the border must come out
// equal to the last bit of what the types compare. Lift runs from 0 at rest to 1 when hovered.
struct LookCase {
    std::string name;
    ColorScheme scheme;
    qreal lift;
    ShadowStyle first;
    ShadowStyle second;
    QColor border;
};

// Every shadow in the table is black and falls straight down, so a row gives just opacity, blur
// and the downward offset.
ShadowStyle black(qreal opacity, qreal blur, qreal y) { return {QColor::fromRgbF(0, 0, 0, float(opacity)), blur, {0, y}}; }

class ElevationLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(ElevationLook, MatchesTheTable)
{
    const NuvoraCardElevation::Look look = NuvoraCardElevation::look(GetParam().scheme, GetParam().lift);
    EXPECT_EQ(look.first, GetParam().first);
    EXPECT_EQ(look.second, GetParam().second);
    EXPECT_EQ(look.border, GetParam().border);
}

// The half-way row pins down a straight blend between the resting and hovered rows. At lift 0.5 in
// the dark the first shadow's opacity is (0.10 + 0.26) / 2 = 0.18, its blur (8 + 14) / 2 = 11 and
// its offset (2 + 6) / 2 = 4.
INSTANTIATE_TEST_SUITE_P(
    NuvoraCardElevation, ElevationLook,
    ::testing::Values(LookCase{"LightResting", ColorScheme::light, 0, black(0.018, 8, 2), black(0.008, 1, 1),
                               QColor::fromRgbF(0, 0, 0, 0.022f)},
                      LookCase{"LightHovered", ColorScheme::light, 1, black(0.055, 14, 6), black(0.028, 3, 2),
                               QColor::fromRgbF(0, 0, 0, 0.035f)},
                      LookCase{"DarkResting", ColorScheme::dark, 0, black(0.10, 8, 2), black(0.05, 1, 1),
                               QColor::fromRgbF(1, 1, 1, 0.045f)},
                      LookCase{"DarkHovered", ColorScheme::dark, 1, black(0.26, 14, 6), black(0.16, 3, 2),
                               QColor::fromRgbF(1, 1, 1, 0.065f)},
                      LookCase{"DarkHalfWay", ColorScheme::dark, 0.5, black(0.18, 11, 4), black(0.105, 2, 1.5),
                               QColor::fromRgbF(1, 1, 1, 0.055f)}),
    test::CaseName{});

// Three cards in a column, 12 apart, in a window of its own.
struct Column {
    explicit Column(bool reduceMotion = false, bool hoverAll = false)
    {
        // Both switches are set before the first card exists, so the cards start out with them and
        // no change has to reach them later.
        ControlContext::of(&window)->setReduceMotion(reduceMotion);
        ControlContext::of(&window)->setHoverAll(hoverAll);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(12);
        for (int i = 0; i < 3; ++i) {
            cards[i] = new NuvoraCardElevation(20);
            cards[i]->setFixedHeight(80);
            column->addWidget(cards[i]);
        }
        window.resize(300, 340);
        window.show();
    }
    // The card drawn on top at `point` of the window, counting siblings only.
    int topmostAt(QPoint point) const
    {
        // Qt keeps siblings in stacking order, the last on top, so walking from the end meets the
        // topmost first. Children that are not cards, such as the shadows, match no entry and are
        // passed over.
        const QList<QWidget *> children = window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (qsizetype i = children.size() - 1; i >= 0; --i) {
            for (int card = 0; card < 3; ++card)
                if (children[i] == cards[card] && cards[card]->geometry().contains(point))
                    return card;
        }
        // No card covers the point.
        return -1;
    }
    QWidget window;
    // Owned by the window, which becomes their parent through the layout.
    NuvoraCardElevation *cards[3];
};

TEST(NuvoraCardElevation, DeepensUnderThePointerAndRisesAboveItsNeighbours)
{
    // Declared before the widgets, so it outlives the ones whose motion it steps.
    ManualClock clock;
    Column column;
    NuvoraCardElevation *middle = column.cards[1];
    EXPECT_EQ(middle->lift(), 0);
    EXPECT_EQ(column.topmostAt(middle->geometry().center()), 1);

    test::hoverEnter(middle, QPointF(middle->width() / 2.0, 40));
    EXPECT_TRUE(middle->hovered());
    clock.step(100);
    EXPECT_GT(middle->lift(), 0.5); // fast-starting curve
    EXPECT_LT(middle->lift(), 1);
    clock.settle();
    EXPECT_EQ(middle->lift(), 1);
    EXPECT_EQ(middle->look(), NuvoraCardElevation::look(ColorScheme::light, 1));

    // Raised: its shadow, painted just under it, lies above the card below.
    const QList<QWidget *> order = column.window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    const qsizetype raised = order.indexOf(middle);
    // The last child is the topmost, and the one just before it is the card's own shadow.
    EXPECT_EQ(raised, order.size() - 1);
    EXPECT_GT(raised - 1, order.indexOf(column.cards[2]));
    EXPECT_TRUE(order[raised - 1]->geometry().contains(middle->geometry()));
    // The shadow spills past the gap between the cards, so without the raising the card below
    // would cover part of it.
    EXPECT_TRUE(order[raised - 1]->geometry().intersects(column.cards[2]->geometry()));

    // A corner outside the rounded plate is not over the card.
    test::hoverAt(middle, QPointF(0.5, 0.5));
    // The point is inside the card's rectangle but outside its arc: from the corner's centre at
    // (20, 20) it is about 27.6 away, more than the radius of 20.
    EXPECT_FALSE(middle->hovered());
    test::hoverLeave(middle);
    clock.settle();
    EXPECT_EQ(middle->lift(), 0);
}

TEST(NuvoraCardElevation, HoverAllKeepsEveryCardRaisedAndReduceMotionJumps)
{
    {
        // The inner scope ends this clock and its window before the second clock is made.
        ManualClock clock;
        Column column(false, true);
        for (NuvoraCardElevation *card : column.cards)
            EXPECT_EQ(card->lift(), 1);
        test::hoverLeave(column.cards[0]);
        clock.settle();
        // Leaving does not lower the card, since the hover-all switch outranks the pointer.
        EXPECT_TRUE(column.cards[0]->hovered());
        EXPECT_EQ(column.cards[0]->lift(), 1);
    }
    ManualClock clock;
    Column column(true);
    test::hoverEnter(column.cards[2], QPointF(100, 40));
    // No clock step comes between entering and this check: the lift is set directly, so the ticker
    // has nothing to run either.
    EXPECT_EQ(column.cards[2]->lift(), 1);
    EXPECT_FALSE(FrameTicker::instance().isTicking());
}

TEST(NuvoraCardElevation, ItsShadowEntersWithIt)
{
    ManualClock clock;
    QWidget window;
    ControlContext::of(&window)->setColorScheme(ColorScheme::dark);
    window.resize(200, 160);
    auto *card = new NuvoraCardElevation(20, &window);
    card->setGeometry(30, 30, 140, 80);
    UiBus bus;
    // The entry becomes a child of the card and is deleted with it.
    new NuvoraPanelEntry(card, 0, bus);
    window.show();
    // The entrance starts from a posted event, so without this call the card would stay in its
    // hidden state.
    QCoreApplication::sendPostedEvents();
    // The plate ends at y = 30 + 80 = 110, so this point is 3 below it and shows nothing but
    // shadow.
    const QPointF below(100, 113); // in the resting shadow, under the plate
    EXPECT_EQ(test::pixelAt(test::grabWidget(&window), below).alpha(), 0);
    clock.settle();
    // The resting dark shadows are black at 0.10 and 0.05, so even in place they leave a low
    // alpha; the threshold only tells them from nothing.
    EXPECT_GT(test::pixelAt(test::grabWidget(&window), below).alpha(), 5);
}

TEST(NuvoraCardElevation, ItsShadowGoesWithIt)
{
    QWidget window;
    auto *card = new NuvoraCardElevation(20, &window);
    card->setGeometry(30, 30, 100, 60);
    // The card and its shadow: the shadow is a sibling under the same parent, not a child of the
    // card.
    EXPECT_EQ(window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    card->hide();
    QWidget other;
    // The shadow has to move along, or it would stay behind in the old window.
    card->setParent(&other);
    EXPECT_EQ(window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
    EXPECT_EQ(other.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    // Being no child of the card, the shadow is not deleted by Qt's parent rule here; the card has
    // to take it along.
    delete card;
    EXPECT_EQ(other.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 0);
}

} // namespace
} // namespace nuvora
