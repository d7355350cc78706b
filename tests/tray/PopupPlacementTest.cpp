#include "shell/PopupPlacement.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace nuvora;
using nuvora::PopupPlacement::Screen;

namespace {

const QSize popup(390, 600);

// 1920 x 1080 screens with a panel on one edge.
const Screen topPanel{{0, 0, 1920, 1080}, {0, 32, 1920, 1048}};
const Screen bottomPanel{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
const Screen leftPanel{{0, 0, 1920, 1080}, {48, 0, 1872, 1080}};
const Screen rightPanel{{0, 0, 1920, 1080}, {0, 0, 1872, 1080}};
const Screen noPanel{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}};
// A smaller screen right of the first, with its panel at the bottom.
const Screen secondBottom{{1920, 0, 1280, 1024}, {1920, 0, 1280, 984}};

struct PlacementCase {
    std::string name;
    std::optional<QRect> icon;
    QPoint cursor;
    QList<Screen> screens;
    QPoint expected;
    QSize size = popup;
};

void PrintTo(const PlacementCase &c, std::ostream *os) { *os << c.name; }

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, OpensBesideTheAnchorInsideTheAvailableArea)
{
    const PlacementCase &c = GetParam();
    EXPECT_EQ(PopupPlacement::topLeft(c.icon, c.cursor, c.screens, c.size), c.expected);
}

const QPoint farCursor(2500, 500);

INSTANTIATE_TEST_SUITE_P(Cases, Placement, ::testing::Values(
    // Centred under the icon, then clear of the panel's reserved strip by the margin.
    PlacementCase{"topPanel", QRect(900, 4, 24, 24), farCursor, {topPanel}, {717, 36}},
    PlacementCase{"topPanelRightEdge", QRect(1890, 4, 24, 24), farCursor, {topPanel}, {1526, 36}},
    PlacementCase{"topPanelLeftEdge", QRect(10, 4, 24, 24), farCursor, {topPanel}, {4, 36}},
    // Above the icon; near the right end it stays 4 px inside.
    PlacementCase{"bottomPanel", QRect(900, 1048, 24, 24), farCursor, {bottomPanel}, {717, 436}},
    PlacementCase{"bottomPanelRightEdge", QRect(1890, 1048, 24, 24), farCursor, {bottomPanel}, {1526, 436}},
    // Beside the icon, top edges level, pushed up near the bottom of the screen.
    PlacementCase{"leftPanel", QRect(12, 300, 24, 24), farCursor, {leftPanel}, {52, 300}},
    PlacementCase{"leftPanelBottomEdge", QRect(12, 1040, 24, 24), farCursor, {leftPanel}, {52, 476}},
    PlacementCase{"rightPanel", QRect(1884, 300, 24, 24), farCursor, {rightPanel}, {1478, 300}},
    // A panel that reserves no space: the nearest edge decides.
    PlacementCase{"unreservedTopPanel", QRect(900, 0, 24, 24), farCursor, {noPanel}, {717, 24}},
    PlacementCase{"unreservedBottomPanel", QRect(900, 1056, 24, 24), farCursor, {noPanel}, {717, 456}},
    // Unknown or empty icon geometry: at the cursor, which sits on the panel.
    PlacementCase{"unknownGeometryTopPanel", std::nullopt, {1700, 10}, {topPanel}, {1505, 36}},
    PlacementCase{"emptyGeometry", QRect(), {1700, 10}, {topPanel}, {1505, 36}},
    PlacementCase{"zeroSizeGeometry", QRect(1000, 4, 0, 0), {1700, 10}, {topPanel}, {1505, 36}},
    PlacementCase{"unknownGeometryBottomPanel", std::nullopt, {400, 1060}, {bottomPanel}, {205, 436}},
    PlacementCase{"unknownGeometryMidScreen", std::nullopt, {960, 300}, {noPanel}, {765, 300}},
    // Two screens: the icon's screen wins over the cursor's; without an icon the
    // cursor's screen; a cursor between screens takes the nearest.
    PlacementCase{"iconOnSecondScreen", QRect(3100, 990, 24, 24), {100, 100}, {topPanel, secondBottom}, {2806, 380}},
    PlacementCase{"iconOnFirstCursorOnSecond", QRect(900, 4, 24, 24), farCursor, {topPanel, secondBottom}, {717, 36}},
    PlacementCase{"cursorOnSecondScreen", std::nullopt, {2500, 1000}, {topPanel, secondBottom}, {2305, 380}},
    PlacementCase{"cursorBelowSecondScreen", std::nullopt, {2500, 1050}, {topPanel, secondBottom}, {2305, 380}},
    PlacementCase{"iconOffEveryScreen", QRect(-200, -200, 24, 24), {2500, 1000}, {topPanel, secondBottom},
                  {1924, 4}},
    // Taller than the area: the top stays visible.
    PlacementCase{"tallerThanScreen", QRect(900, 4, 24, 24), farCursor, {topPanel}, {717, 36}, QSize(390, 2000)},
    PlacementCase{"noScreens", QRect(100, 0, 24, 24), farCursor, {}, {-83, 24}}),
    nuvora::test::CaseName());

} // namespace
