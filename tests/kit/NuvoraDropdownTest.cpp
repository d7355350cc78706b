/*
 * Drives a dropdown as a user would, with clicks and keys sent through a real window, and checks
 * the value it reports, its popup list and what still reaches the rest of the window. The fixture
 * puts a focused text field and two counting shortcuts beside the dropdown, so a key the list
 * takes can be told from one it lets pass. One table covers the keyboard rules and another the
 * pure placement arithmetic, which needs no window. Animation runs on a hand-stepped clock in the
 * fixture. Selections are set by value but checked by row index, so the two must not be mixed up.
 */
#include "kit/NuvoraDropdown.h"

#include "KitTestSupport.h"
#include "kit/ControlContext.h"
#include "kit/DropdownKeyMonitor.h"
#include "kit/DropdownList.h"
#include "kit/DropdownRow.h"
#include "kit/FloatingSurface.h"
#include "support/CaseName.h"
#include "support/widgets/RenderOutput.h"

#include <QAccessible>
#include <QApplication>
#include <QScreen>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::keyThroughWindow;
using test::ManualClock;

// Values and row indexes differ on purpose: value 3 is at index 1, 5 at index 2, 10 at index 3 and
// 15 at index 4. A test that confused them would fail.
QList<NuvoraDropdown::Option> minutes()
{
    QList<NuvoraDropdown::Option> options;
    for (const int value : {1, 3, 5, 10, 15})
        options.append({value, u"每 %1 分钟"_s.arg(value)});
    return options;
}

// A settings window: a text field with the keyboard focus above the dropdown, and
// a shortcut that closes the window and one on Escape, as sheets have.
class DropdownScene : public ::testing::Test {
protected:
    // Adding the field and the dropdown to the window's layout makes the window their parent,
    // which then deletes them. The window has to be active before the field can really hold the
    // keyboard focus, so activation comes before setFocus. A fatal assertion cannot be used in a
    // constructor, hence EXPECT_TRUE.
    DropdownScene()
    {
        auto *column = new QVBoxLayout(&window);
        column->addWidget(field);
        column->addWidget(dropdown);
        column->addStretch();
        window.resize(300, 400);
        QObject::connect(closeShortcut, &QShortcut::activated, [this] { ++closes; });
        QObject::connect(escapeShortcut, &QShortcut::activated, [this] { ++escapes; });
        EXPECT_TRUE(test::activate(&window));
        field->setFocus();
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { keyThroughWindow(&window, key, modifiers); }

    // Declared first so that it is built before the widgets and destroyed after them: the ticker
    // is in manual mode for their whole life, and goes back to running by itself once they are
    // gone.
    ManualClock clock;
    QWidget window;
    // Created without a parent; the constructor's layout hands it to the window.
    QLineEdit *field = new QLineEdit;
    NuvoraDropdown *dropdown = new NuvoraDropdown(u"刷新间隔"_s, minutes());
    // Counts, through closes, the Ctrl+W presses that get past the open list. The shortcut does
    // not actually close the window, so a test can go on afterwards.
    QShortcut *closeShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), &window);
    QShortcut *escapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    int closes = 0;
    int escapes = 0;
};

struct Stroke {
    Qt::Key key;
    // Defaults to none, so a plain key can be written in the table as {Qt::Key_Return}.
    Qt::KeyboardModifiers modifiers = {};
};

struct KeyCase {
    std::string name;
    int selected; // index of the selection when the list opens
    std::vector<Stroke> strokes;
    // Empty means that no signal at all is expected, which differs from writing the selected index
    // again.
    std::optional<int> committed; // index written, if any
    bool open; // the list after the strokes
    std::optional<int> highlighted; // the keyboard's row after the strokes
    QString typed; // what reached the focused field
    int closes = 0; // the window's Ctrl+W shortcut
};

// Takes the scene from the fixture and the table row from gtest's parameter interface; the scene
// is built afresh for each row.
class DropdownKeys : public DropdownScene, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DropdownKeys, FollowTheKeyRule)
{
    const KeyCase &c = GetParam();
    // The table holds indexes while the dropdown is set by value, so index 3 becomes value 10
    // here.
    dropdown->setSelection(minutes().at(c.selected).value);
    // Attached after the selection is set, so that what it counts comes from the strokes or from
    // opening the list.
    QSignalSpy committed(dropdown, &NuvoraDropdown::committed);
    dropdown->setExpanded(true);
    ASSERT_TRUE(dropdown->list());
    // The keyboard's row starts on the selection, which is why Return pressed at once writes the
    // same value.
    EXPECT_EQ(dropdown->focusedOption(), c.selected);

    for (const Stroke &stroke : c.strokes)
        key(stroke.key, stroke.modifiers);

    if (c.committed) {
        // Exactly one signal: a stroke handled twice, or a signal on each move of the highlight,
        // would fail here.
        ASSERT_EQ(committed.count(), 1);
        EXPECT_EQ(committed.at(0).at(0), minutes().at(*c.committed).value);
        EXPECT_EQ(dropdown->selectedIndex(), *c.committed);
    } else {
        EXPECT_EQ(committed.count(), 0);
        EXPECT_EQ(dropdown->selectedIndex(), c.selected);
    }
    EXPECT_EQ(dropdown->isExpanded(), c.open);
    // The list pointer has to be null while closed, not merely point to a hidden list.
    EXPECT_EQ(dropdown->list() != nullptr, c.open);
    if (c.open) {
        EXPECT_EQ(dropdown->focusedOption(), c.highlighted);
        const QList<DropdownRow *> rows = dropdown->list()->rows();
        for (int index = 0; index < rows.size(); ++index) {
            // An empty optional compares unequal to each index, so no row may be highlighted in
            // that case.
            EXPECT_EQ(rows.at(index)->isHighlighted(), c.highlighted == index) << "row " << index;
            // The inset tone marks the selected row and the keyboard's row alike. In
            // downStopsAtTheLastRow the selection stays at 3 while the keyboard is at 4, so rows 3
            // and 4 are both inset.
            EXPECT_EQ(rows.at(index)->tone() == NuvoraControlTone::inset,
                      index == c.selected || c.highlighted == index)
                << "row " << index;
        }
    }
    EXPECT_EQ(field->text(), c.typed);
    EXPECT_EQ(closes, c.closes);
    EXPECT_EQ(escapes, 0); // Escape is the list's while it is open
}

const Stroke down{Qt::Key_Down};
const Stroke up{Qt::Key_Up};

// Two rows traced: downStopsAtTheLastRow opens at index 3, the first Down moves to 4 and the other
// two have no effect, so the list stays open with nothing written. In controlKeysPassThrough,
// Ctrl+Down leaves the highlight at 0 and Ctrl+W reaches the window's shortcut once, with the list
// still open. Shift does not change Down, whereas Control and Meta take a key out of the list's
// hands.
INSTANTIATE_TEST_SUITE_P(
    Table, DropdownKeys,
    ::testing::Values(KeyCase{"downDownReturnCommitsTheThird", 0, {down, down, {Qt::Key_Return}}, 2, false, {}, {}},
                      KeyCase{"returnAtOnceWritesTheSameValue", 3, {{Qt::Key_Return}}, 3, false, {}, {}},
                      KeyCase{"keypadEnterCommits", 1, {down, {Qt::Key_Enter, Qt::KeypadModifier}}, 2, false, {}, {}},
                      KeyCase{"spaceCommits", 2, {up, {Qt::Key_Space}}, 1, false, {}, {}},
                      KeyCase{"downStopsAtTheLastRow", 3, {down, down, down}, {}, true, 4, {}},
                      KeyCase{"upStopsAtTheFirstRow", 1, {up, up}, {}, true, 0, {}},
                      KeyCase{"escapeClosesWithoutWriting", 0, {down, {Qt::Key_Escape}}, {}, false, {}, {}},
                      KeyCase{"lettersAndDigitsReachTheField", 0, {{Qt::Key_A}, {Qt::Key_7}}, {}, true, 0, u"a7"_s},
                      KeyCase{"shiftDownMovesLikeDown", 0, {{Qt::Key_Down, Qt::ShiftModifier}}, {}, true, 1, {}},
                      KeyCase{"controlKeysPassThrough", 0,
                              {{Qt::Key_Down, Qt::ControlModifier}, {Qt::Key_W, Qt::ControlModifier}}, {}, true, 0,
                              {}, 1},
                      KeyCase{"metaKeysPassThrough", 0, {{Qt::Key_Return, Qt::MetaModifier}}, {}, true, 0, {}}),
    test::CaseName());

TEST_F(DropdownScene, OpeningMarksTheSelectedRowAndAClickOnAnyRowPicksIt)
{
    // Value 10 is the fourth option, so index 3 is the row expected to be marked below.
    dropdown->setSelection(10);
    dropdown->click();
    DropdownList *list = dropdown->list();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isWindow());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->plate().width(), 184);
    EXPECT_EQ(list->title(), u"刷新间隔"_s);
    // The plate is what is placed below the trigger; its shadow reaches past it.
    const QRect trigger(dropdown->mapToGlobal(QPoint(0, 0)), dropdown->size());
    EXPECT_EQ(list->mapToGlobal(list->plate().topLeft()),
              DropdownList::placement(trigger, list->plate().size(), dropdown->screen()->availableGeometry()));

    const QList<DropdownRow *> rows = list->rows();
    ASSERT_EQ(rows.size(), 5);
    for (int index = 0; index < rows.size(); ++index) {
        EXPECT_EQ(rows.at(index)->isSelected(), index == 3);
        EXPECT_EQ(rows.at(index)->font().weight(), index == 3 ? QFont::DemiBold : QFont::Normal);
        EXPECT_EQ(rows.at(index)->height(), 35);
        // The rows leave 16 of the plate's 184 free across its width.
        EXPECT_EQ(rows.at(index)->width(), 168);
    }

    // A click on the row's padding, near its leading end.
    QSignalSpy committed(dropdown, &NuvoraDropdown::committed);
    QTest::mouseClick(rows.at(1), Qt::LeftButton, {}, QPoint(3, 17));
    ASSERT_EQ(committed.count(), 1);
    // Row 1 carries value 3; the signal's argument is the value, not the index.
    EXPECT_EQ(committed.at(0).at(0), QVariant(3));
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(dropdown->selectedLabel(), u"每 3 分钟"_s);
}

TEST_F(DropdownScene, ClickingTheSelectedRowWritesTheSameValueAgain)
{
    dropdown->setSelection(5);
    dropdown->setExpanded(true);
    QSignalSpy committed(dropdown, &NuvoraDropdown::committed);
    // Value 5 is at index 2, the row already selected. The signal reports a choice, not a change,
    // so picking it again still emits.
    dropdown->list()->rows().at(2)->click();
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0).at(0), QVariant(5));
}

TEST_F(DropdownScene, APressOutsideClosesTheListAndTheTriggerTogglesIt)
{
    QSignalSpy committed(dropdown, &NuvoraDropdown::committed);
    test::clickThroughWindow(dropdown, QPoint(74, 19));
    ASSERT_TRUE(dropdown->isExpanded());
    // The trigger itself lies outside the list. If the press closed the list as an outside press
    // and the click then toggled it, the list would be open again, and the next check would fail.
    test::clickThroughWindow(dropdown, QPoint(74, 19));
    EXPECT_FALSE(dropdown->isExpanded());

    dropdown->setExpanded(true);
    test::clickThroughWindow(field, QPoint(5, 5));
    EXPECT_FALSE(dropdown->isExpanded());
    EXPECT_EQ(committed.count(), 0);

    // The list is gone, and with it its keys: Return and Escape reach the window.
    // (The offscreen platform activates every window it shows, the list too; a
    // desktop leaves the settings window active.)
    ASSERT_TRUE(test::activate(&window));
    QSignalSpy returned(field, &QLineEdit::returnPressed);
    // The keyboard has to be back in the field before the keys are sent, so that Return can be
    // seen there.
    field->setFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(returned.count(), 1);
    key(Qt::Key_Escape);
    // The Escape shortcut, which must stay silent while the list is open, fires again now.
    EXPECT_EQ(escapes, 1);
}

TEST_F(DropdownScene, APressOnTheListsShadowClosesItAsAnyPressOutside)
{
    // The shadow needs a translucent list window with a margin around the plate; the assertions
    // below confirm both before the margin is clicked.
    ControlContext::of(&window)->setWindowsComposited(true);
    dropdown->setExpanded(true);
    DropdownList *list = dropdown->list();
    ASSERT_TRUE(list && list->surface()->isTranslucent());
    const QRect plate = list->plate();
    // The later click lands 3 to the left of the plate. A margin above 4 keeps that point inside
    // the list's own window, so the press is delivered there.
    ASSERT_GT(plate.left(), 4);

    // The list's title takes the press, and the list stays.
    QTest::mouseClick(list->windowHandle(), Qt::LeftButton, {}, plate.topLeft() + QPoint(30, 12));
    EXPECT_TRUE(dropdown->isExpanded());
    // Beside the plate: the list's window, but not the list.
    QTest::mouseClick(list->windowHandle(), Qt::LeftButton, {}, QPoint(plate.left() - 3, plate.center().y()));
    EXPECT_FALSE(dropdown->isExpanded());
}

TEST_F(DropdownScene, HidingTheTriggerClosesTheList)
{
    dropdown->setExpanded(true);
    dropdown->hide();
    EXPECT_FALSE(dropdown->isExpanded());
}

TEST_F(DropdownScene, AStaleSelectionShowsAndMarksTheFirstOption)
{
    // The value 7 is not among 1, 3, 5, 10 and 15, so the dropdown falls back to index 0.
    dropdown->setSelection(7);
    EXPECT_EQ(dropdown->selectedIndex(), 0);
    EXPECT_EQ(dropdown->selectedLabel(), u"每 1 分钟"_s);
    dropdown->setExpanded(true);
    EXPECT_TRUE(dropdown->list()->rows().at(0)->isSelected());
    QSignalSpy committed(dropdown, &NuvoraDropdown::committed);
    // Movement starts from the fallback row: Down goes from 0 to 1, and Return writes that row's
    // value, 3.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_EQ(committed.count(), 1);
    EXPECT_EQ(committed.at(0).at(0), QVariant(3));
}

TEST_F(DropdownScene, NoOptionsOrFewerOptionsNeverLeaveTheListOutOfRange)
{
    dropdown->setSelection(15);
    dropdown->setExpanded(true);
    ASSERT_EQ(dropdown->focusedOption(), 4);
    // The options shrink under the open list: the keyboard's row is held inside.
    dropdown->setOptions(minutes().mid(0, 2));
    // Two options remain, with indexes 0 and 1. The keyboard's row was 4 and is pulled back to 1,
    // the new last row, where Down then has no effect.
    ASSERT_EQ(dropdown->list()->rows().size(), 2);
    EXPECT_EQ(dropdown->focusedOption(), 1);
    key(Qt::Key_Down);
    EXPECT_EQ(dropdown->focusedOption(), 1);

    dropdown->setOptions({});
    EXPECT_EQ(dropdown->selectedLabel(), QString());
    QSignalSpy committed(dropdown, &NuvoraDropdown::committed);
    // With no options there is no row to move to or to commit, so these keys must neither emit nor
    // index into the empty list.
    for (const Qt::Key stroke : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return})
        key(stroke);
    EXPECT_EQ(committed.count(), 0);
    EXPECT_FALSE(dropdown->isExpanded());
    test::grabWidget(dropdown); // paints without an option
}

TEST_F(DropdownScene, TheKeyMonitorLivesExactlyAsLongAsTheList)
{
    // The monitor is a child of the dropdown and exists before the list is first opened; what
    // follows the list is its running state.
    auto *monitor = dropdown->findChild<DropdownKeyMonitor *>();
    ASSERT_TRUE(monitor);
    EXPECT_FALSE(monitor->isRunning());
    dropdown->setExpanded(true);
    EXPECT_TRUE(monitor->isRunning());
    dropdown->setExpanded(false);
    EXPECT_FALSE(monitor->isRunning());
}

TEST_F(DropdownScene, TheChevronTurnsWithTheListUnlessMotionIsReduced)
{
    // The turn takes 0.16 s.
    dropdown->setExpanded(true);
    clock.step(16);
    // 128 ms have been stepped so far, less than the 160 ms of the turn. The next 48 ms bring the
    // total to 176, past its end.
    clock.step(112);
    EXPECT_TRUE(FrameTicker::instance().isTicking());
    clock.step(48);
    EXPECT_FALSE(FrameTicker::instance().isTicking());
    dropdown->setExpanded(false);
    // The turn back has to finish first, or its leftover ticking would be mistaken for motion in
    // the reduced case.
    clock.settle();

    ControlContext::of(&window)->setReduceMotion(true);
    dropdown->setExpanded(true);
    clock.step(16);
    EXPECT_FALSE(FrameTicker::instance().isTicking());
}

TEST_F(DropdownScene, IsAnAccessibleComboBoxWithListItems)
{
    dropdown->setSelection(5);
    QAccessibleInterface *trigger = QAccessible::queryAccessibleInterface(dropdown);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->role(), QAccessible::ComboBox);
    EXPECT_EQ(trigger->text(QAccessible::Name), u"刷新间隔"_s);
    EXPECT_EQ(trigger->text(QAccessible::Value), u"每 5 分钟"_s);
    EXPECT_TRUE(trigger->state().collapsed);

    dropdown->setExpanded(true);
    // The interface fetched before opening is asked again, so it has to report the live state
    // rather than a snapshot.
    EXPECT_TRUE(trigger->state().expanded);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(dropdown->list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    QAccessibleInterface *selected = QAccessible::queryAccessibleInterface(dropdown->list()->rows().at(2));
    QAccessibleInterface *other = QAccessible::queryAccessibleInterface(dropdown->list()->rows().at(0));
    EXPECT_EQ(selected->role(), QAccessible::ListItem);
    EXPECT_EQ(selected->text(QAccessible::Name), u"每 5 分钟"_s);
    EXPECT_EQ(selected->text(QAccessible::Value), u"当前选项"_s);
    EXPECT_EQ(other->text(QAccessible::Value), QString());
}

// The developer switches reach a dropdown through the view that owns it: a dropdown
// told to open by itself opens its list once it is shown, the others stay closed.
TEST(DropdownOpensWhenShown, OnlyTheOneToldOpensItsList)
{
    // Stands apart from the fixture, so no manual clock is installed and the ticker is left in its
    // own mode.
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *refresh = new NuvoraDropdown(u"刷新间隔"_s, minutes());
    auto *appearance = new NuvoraDropdown(u"外观"_s, {{u"system"_s, u"跟随系统"_s}, {u"light"_s, u"浅色"_s}});
    column->addWidget(refresh);
    column->addWidget(appearance);
    refresh->setOpensWhenShown(true);
    window.show();
    // The list need not open inside show() itself, so the test runs the event loop until it does,
    // for up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refresh->isExpanded(); }, 10000));
    EXPECT_TRUE(refresh->list() && refresh->list()->isVisible());
    // Gives the other dropdown one more round of events in which it could open wrongly before it
    // is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(appearance->isExpanded());
}

struct PlacementCase {
    std::string name;
    QRect anchor;
    QPoint expected;
};

class DropdownPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(DropdownPlacement, CentresUnderTheTriggerInsideTheScreen)
{
    const PlacementCase &c = GetParam();
    const QRect screen(0, 0, 1000, 800);
    // The same 184 by 240 list and 1000 by 800 screen serve each case; just the trigger's
    // rectangle varies.
    EXPECT_EQ(DropdownList::placement(c.anchor, QSize(184, 240), screen), c.expected);
}

// For "below", the trigger's centre is 400 + 74 = 474, and half the list's width less gives 382;
// its bottom is at 138, and a gap of 6 gives 144. At the right edge, centring gives 882, which
// would overrun, so x is held at 1000 - 184 - 4 = 812; at the left, -28 becomes 4. In the last
// case the list would end at 744 + 240 = 984, beyond 800, so it goes above: 700 - 6 - 240 = 454.
INSTANTIATE_TEST_SUITE_P(
    Table, DropdownPlacement,
    ::testing::Values(PlacementCase{"below", QRect(400, 100, 148, 38), QPoint(382, 144)},
                      PlacementCase{"keptInsideTheRightEdge", QRect(900, 100, 148, 38), QPoint(812, 144)},
                      PlacementCase{"keptInsideTheLeftEdge", QRect(-10, 100, 148, 38), QPoint(4, 144)},
                      PlacementCase{"aboveWhenOnlyThatFits", QRect(400, 700, 148, 38), QPoint(382, 454)}),
    test::CaseName());

} // namespace
} // namespace nuvora
