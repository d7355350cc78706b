/*
 * Checks the plain button as a container: what it tells the widgets it holds, how it appears to
 * accessibility tools, and how it is sized. Readers placed inside and outside the button record
 * the context they see, so a change can be followed from the window's scheme or the pointer,
 * through the button's ink, to its content. The expected greys are those of the ink table for the
 * same tone, scheme and progress. Each test builds its own window, and only the one that animates
 * needs the manual clock.
 */
#include "kit/NuvoraPlainButton.h"

#include "KitTestSupport.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraInteraction.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHBoxLayout>
#include <QSignalSpy>

#include <gtest/gtest.h>


namespace nuvora {
namespace {

using test::ManualClock;

using Reader = test::ContextReader;

TEST(NuvoraPlainButton, PublishesItsInkToTheWidgetsItHolds)
{
    ManualClock clock;
    QWidget window;
    ControlContext::of(&window)->setColorScheme(ColorScheme::light);
    auto *outside = new Reader(&window);
    auto *button = new NuvoraPlainButton(11, NuvoraControlTone::primary, &window);
    auto *row = new QHBoxLayout(button);
    // Created without a parent; adding it to the button's layout makes it a child of the button,
    // and so a reader of the button's context.
    auto *inside = new Reader;
    row->addWidget(inside);
    button->resize(200, 40);

    // Outside any control: no colours, not active, the window's scheme.
    EXPECT_FALSE(outside->foreground());
    EXPECT_FALSE(outside->background());
    EXPECT_FALSE(outside->active());
    EXPECT_EQ(outside->scheme(), ColorScheme::light);

    // A primary control in the light scheme: near-black fill, white label, dark content.
    EXPECT_EQ(inside->background(), QColor::fromRgbF(0.07f, 0.07f, 0.07f));
    EXPECT_EQ(inside->foreground(), QColor::fromRgbF(1, 1, 1, 0.96f));
    EXPECT_EQ(inside->scheme(), ColorScheme::dark);
    EXPECT_FALSE(inside->active());

    // Taken after the setup, so that notices caused by building the tree are not counted as part
    // of the motion.
    const int before = inside->notices;
    test::hoverEnter(button, QPointF(100, 20));
    clock.settle();
    EXPECT_GT(inside->notices, before); // told on every step of the motion
    EXPECT_TRUE(inside->active());
    EXPECT_EQ(inside->background(), QColor::fromRgbF(0.16f, 0.16f, 0.16f));

    // The window turns dark: the button re-inks from its surroundings.
    ControlContext::of(&window)->setColorScheme(ColorScheme::dark);
    // The button is still hovered, so this is the dark primary's hover level 0.84 and not its rest
    // level 0.94.
    EXPECT_EQ(inside->background(), QColor::fromRgbF(0.84f, 0.84f, 0.84f));
    EXPECT_EQ(inside->foreground(), QColor::fromRgbF(0, 0, 0, 0.94f));
    EXPECT_EQ(inside->scheme(), ColorScheme::light);
    EXPECT_EQ(outside->scheme(), ColorScheme::dark);

    button->setEnabled(false);
    EXPECT_FALSE(inside->active());
    // The label turns from black to white, because a disabled button takes the flat grey of the
    // scheme around it instead of the primary tone's inverted colours.
    EXPECT_EQ(inside->foreground(), QColor::fromRgbF(1, 1, 1, 0.35f));
}

TEST(NuvoraPlainButton, BuiltBeforeItsBranchIsAttachedItInksForItsWindow)
{
    QWidget window;
    ControlContext::of(&window)->setColorScheme(ColorScheme::dark);
    // Built bottom-up, as layouts usually are: the row joins the window last.
    auto *row = new QWidget;
    auto *button = new NuvoraPlainButton(12, NuvoraControlTone::surface, row);
    auto *inside = new Reader(button);
    // With no window above it the button inks as a light surface at rest, level 1.00.
    EXPECT_EQ(inside->background(), QColor(Qt::white));

    // The button's own parent does not change here, only an ancestor's, and the button still has
    // to pick up the new scheme.
    row->setParent(&window);
    EXPECT_EQ(inside->background(), QColor::fromRgbF(0.135f, 0.135f, 0.135f));
    EXPECT_EQ(inside->foreground(), QColor::fromRgbF(1, 1, 1, 0.96f));
    EXPECT_EQ(inside->scheme(), ColorScheme::dark);
}

TEST(NuvoraPlainButton, IsAnAccessibleButtonNamedByLabelOrText)
{
    QWidget window;
    auto *button = new NuvoraPlainButton(11, NuvoraControlTone::surface, &window);
    button->setText(u"刷新"_qs);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"刷新"_qs);
    // The same interface object is asked again, so the name must be read live, with the explicit
    // name taking precedence over the text.
    button->setAccessibleName(u"刷新所有账号"_qs);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"刷新所有账号"_qs);

    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The spy must exist before the action runs. The click arrives later through the event loop,
    // so the count is checked only after the wait, whose 5000 ms is an upper limit.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The press shows as a short animated click.
    EXPECT_TRUE(clicked.wait(5000));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(NuvoraPlainButton, IsAtLeast26HighAndGrowsWithItsContent)
{
    QWidget window;
    auto *button = new NuvoraPlainButton(7, NuvoraControlTone::inset, &window);
    EXPECT_EQ(button->sizeHint().height(), 26);
    EXPECT_EQ(button->minimumSizeHint().height(), 26);

    auto *content = new QWidget;
    content->setFixedSize(120, 34);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(content);
    // Width is 8 + 120 + 8 = 136. The content's 34 exceeds the minimum of 26, and the vertical
    // margins are 0, so the height is 34.
    EXPECT_EQ(button->sizeHint(), QSize(136, 34));
}

} // namespace
} // namespace nuvora
