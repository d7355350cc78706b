/*
 * Checks when a text field loses the focus because the user turned elsewhere. The first half asks
 * the region lookup whether a point in a window lies in a shown field's box. The second half sends
 * real clicks and window changes while a monitor listens, and counts the end-editing signals on
 * the bus. Both use the same scene of a field, a button and a second window, and the editing tests
 * need the first window active and the field focused before they act.
 */
#include "kit/InputFocusDismissal.h"
#include "kit/NuvoraInputRegionView.h"

#include "KitTestSupport.h"
#include "kit/NuvoraButton.h"
#include "kit/NuvoraFieldFeedback.h"
#include "kit/UiBus.h"
#include "support/CaseName.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::clickThroughWindow;

// A settings row: a nickname box at (20, 20), 160 x 27, inside a container, and a
// button below it; a second window beside it.
struct RegionScene {
    RegionScene()
    {
        window.resize(300, 200);
        container->setGeometry(0, 0, 300, 100);
        nickname->setGeometry(20, 20, 160, 27);
        button->setGeometry(20, 120, 120, 38);
        other.resize(300, 200);
    }

    // Declared first so that it is destroyed last: the field is built with this bus and is deleted
    // along with the window.
    UiBus bus;
    QWidget window;
    // This and the two widgets below are owned by their parents, so the window deletes them.
    QWidget *container = new QWidget(&window);
    NuvoraFieldFeedback *nickname = new NuvoraFieldFeedback(bus, nullptr, container);
    NuvoraButton *button = new NuvoraButton(u"刷新"_s, false, &window);
    QWidget other;
};

struct RegionCase {
    std::string name;
    QPointF at; // in the window
    bool inside;
    // Runs after both windows are shown, so each case tests whether the lookup follows a later
    // change.
    std::function<void(RegionScene &)> change = {};
    bool askOtherWindow = false;
};

class InputRegion : public ::testing::TestWithParam<RegionCase> {};

TEST_P(InputRegion, HoldsPressesInsideShownRegionsOfTheirOwnWindow)
{
    const RegionCase &c = GetParam();
    auto scene = std::make_unique<RegionScene>();
    scene->window.show();
    scene->other.show();
    if (c.change)
        c.change(*scene);
    const QWidget *window = c.askOtherWindow ? &scene->other : &scene->window;
    EXPECT_EQ(NuvoraInputRegionView::contains(window, c.at), c.inside);
}

// The box holds its left and top edges but not its right and bottom ones: it spans 20 to 20 + 160
// = 180 across and 20 to 20 + 27 = 47 down, so 179.5 is in and 180 is out. Widened to 260 it
// reaches 280, which takes in 250. Deleting the field in the last case is fine for the window,
// since a deleted child leaves its parent.
INSTANTIATE_TEST_SUITE_P(
    Table, InputRegion,
    ::testing::Values(
        RegionCase{"inTheField", {100, 33}, true},
        RegionCase{"inTheSidePadding", {22, 33}, true},
        RegionCase{"topLeftCornerIsInside", {20, 20}, true},
        RegionCase{"justBeforeTheRightEdge", {179.5, 46.5}, true},
        RegionCase{"rightEdgeIsOutside", {180, 33}, false},
        RegionCase{"bottomEdgeIsOutside", {100, 47}, false},
        RegionCase{"elsewhereInTheWindow", {60, 130}, false},
        RegionCase{"anotherWindowAtTheSamePlace", {100, 33}, false, {}, true},
        RegionCase{"hiddenRegion", {100, 33}, false, [](RegionScene &s) { s.nickname->hide(); }},
        RegionCase{"hiddenContainer", {100, 33}, false, [](RegionScene &s) { s.container->hide(); }},
        RegionCase{"followsItsHostsSize", {250, 33}, true, [](RegionScene &s) { s.nickname->resize(260, 27); }},
        RegionCase{"destroyedRegion", {100, 33}, false, [](RegionScene &s) { delete s.nickname; }}),
    test::CaseName());

TEST(InputRegionWithoutWindow, HoldsNothing) { EXPECT_FALSE(NuvoraInputRegionView::contains(nullptr, {1, 1})); }

class EndEditing : public ::testing::Test {
protected:
    // The members exist before this body runs, so the monitor already listens when the field gains
    // the focus. The checks keep a test from passing just because the field never had it.
    EndEditing()
    {
        EXPECT_TRUE(test::activate(&scene.window));
        field()->setFocus();
        EXPECT_TRUE(field()->hasFocus());
        EXPECT_TRUE(scene.nickname->isFocused());
    }

    QLineEdit *field() const { return scene.nickname->field(); }

    RegionScene scene;
    // Declared after the scene, so it goes before the bus it was given.
    InputFocusDismissal monitor{scene.bus};
    QSignalSpy ended{&scene.bus, &UiBus::endEditing};
};

TEST_F(EndEditing, APressOutsideEndsEditingAndTheButtonUnderItStillActs)
{
    QSignalSpy finished(field(), &QLineEdit::editingFinished);
    QSignalSpy clicked(scene.button, &QAbstractButton::clicked);
    field()->setText(u"工作账号"_s);

    clickThroughWindow(scene.button, QPoint(60, 19));

    // An ASSERT, because the next line reads the first signal and there must be one.
    ASSERT_EQ(ended.count(), 1); // once, though the press passes through several widgets
    EXPECT_EQ(ended.at(0).at(0).value<QWidget *>(), &scene.window);
    EXPECT_FALSE(field()->hasFocus());
    EXPECT_FALSE(scene.nickname->isFocused());
    EXPECT_EQ(finished.count(), 1);
    // The focus moves to the window itself, not to the next field or to the pressed button.
    EXPECT_EQ(scene.window.focusWidget(), &scene.window);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(EndEditing, PressesInsideTheFieldsBoxKeepEditing)
{
    // The box is 27 high, so these points lie in the padding, near the bottom edge and in the line
    // edit itself.
    clickThroughWindow(scene.nickname, QPoint(2, 13)); // the side padding
    clickThroughWindow(scene.nickname, QPoint(80, 25)); // low in the box
    clickThroughWindow(field(), QPoint(10, 5));
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_TRUE(scene.nickname->isFocused());
}

TEST_F(EndEditing, ARightClickOutsideDoesNothing)
{
    clickThroughWindow(scene.button, QPoint(60, 19), Qt::RightButton);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(field()->hasFocus());
}

TEST_F(EndEditing, AWindowThatStopsBeingActiveEndsItsEditing)
{
    ASSERT_TRUE(test::activate(&scene.other));
    // At least one, since the exact number of signals on a window change is not part of the rule.
    ASSERT_GE(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).value<QWidget *>(), &scene.window);
    EXPECT_FALSE(scene.nickname->isFocused());

    // Coming back, the field does not take the focus back.
    ASSERT_TRUE(test::activate(&scene.window));
    EXPECT_FALSE(field()->hasFocus());
}

TEST_F(EndEditing, EndingEditingInAnotherWindowStillDropsTheFieldsFocus)
{
    // Posted straight to the bus with no press, and naming a window that does not hold the field.
    scene.bus.postEndEditing(&scene.other);
    EXPECT_FALSE(field()->hasFocus());
    EXPECT_FALSE(scene.nickname->isFocused());
}

TEST_F(EndEditing, PressesInToolkitPopupsChangeNothing)
{
    QWidget popup(&scene.window, Qt::Popup);
    popup.resize(100, 60);
    popup.show();
    clickThroughWindow(&popup, QPoint(50, 30));
    popup.close();
    EXPECT_EQ(ended.count(), 0);
    // Asks the window which child it keeps as its focus, which does not depend on the window being
    // active again after the popup.
    EXPECT_EQ(scene.window.focusWidget(), field());
}

TEST(EndEditingMonitor, StopsWhenReleased)
{
    RegionScene scene;
    ASSERT_TRUE(test::activate(&scene.window));
    scene.nickname->field()->setFocus();
    QSignalSpy ended(&scene.bus, &UiBus::endEditing);
    { InputFocusDismissal released(scene.bus); }
    // The monitor lived only inside the braces above, so the same press that ends editing in the
    // other tests must now leave the field alone.
    clickThroughWindow(scene.button, QPoint(60, 19));
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(scene.nickname->field()->hasFocus());
}

} // namespace
} // namespace nuvora
