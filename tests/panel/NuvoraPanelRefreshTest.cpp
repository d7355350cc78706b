// The refresh button's runs and the turn of its glyph.
#include "panel/NuvoraPanelRefresh.h"
#include "panel/NuvoraRefreshGlyph.h"

#include "kit/AccessibleValue.h"
#include "kit/ControlContext.h"
#include "kit/KitTestSupport.h"
#include "kit/PlainText.h"
#include "support/CaseName.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QCoroSignal>
#include <QPointer>

#include <gtest/gtest.h>

#include <optional>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::ManualClock;

// A refresh that runs until the test lets it end, counting its starts.
class HeldRefresh : public QObject {
    Q_OBJECT
public:
    // Goes up before the first suspension, so a test can read 1 straight after click() without
    // turning the event loop.
    int starts = 0;
    int ends = 0;

    // The returned lambda is itself a coroutine and reads its captured pointer through the
    // closure, not from the coroutine frame. Whoever starts it must keep the closure alive until
    // the run ends, and this object must outlive the run too.
    NuvoraPanelRefresh::Action action()
    {
        return [this]() -> QCoro::Task<void> {
            ++starts;
            co_await qCoro(this, &HeldRefresh::released);
            ++ends;
        };
    }
    // The awaiting refresh goes on one turn of the event loop later.
    void release()
    {
        // The signal alone does not finish the run, because the waiting coroutine is resumed by a
        // posted event. Delivering posted events here lets callers check ends and the button's
        // state right after release().
        Q_EMIT released();
        QCoreApplication::sendPostedEvents();
    }

Q_SIGNALS:
    void released();
};

// A shown window of its own, with reduce motion as the test says.
struct Host {
    explicit Host(bool reduceMotion = false)
    {
        // Set before add() creates a button, so the setting is already in force while the button
        // is constructed and shown.
        ControlContext::of(&window)->setReduceMotion(reduceMotion);
        window.resize(300, 60);
    }
    NuvoraPanelRefresh *add(std::optional<QString> title, bool demo, NuvoraPanelRefresh::Action action)
    {
        // The window is the parent and so owns the button; destroying the Host destroys the button
        // even in the middle of a run.
        auto *button = new NuvoraPanelRefresh(std::move(title), demo, false, std::move(action), &window);
        // Takes at least 200 pixels of width and the hinted height. A button of fixed size ignores
        // the extra width, as the icon-only case below shows with 34 by 34.
        button->resize(button->sizeHint().expandedTo({200, 0}));
        window.show();
        // A child added to a window that is already visible stays hidden until it is shown, which
        // matters when a test calls add() twice on one host.
        button->show();
        return button;
    }
    QWidget window;
};

QString accessibleValue(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Value);
}

TEST(NuvoraPanelRefresh, RunsOneRefreshAtATime)
{
    ManualClock clock;
    // Declared before the host so that it is destroyed after the button whose action points at it.
    HeldRefresh refresh;
    Host host;
    NuvoraPanelRefresh *button = host.add(u"刷新"_s, false, refresh.action());
    EXPECT_EQ(button->label(), u"刷新"_s);
    EXPECT_EQ(accessibleValue(button), QString());

    button->click();
    EXPECT_TRUE(button->running());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->label(), u"刷新中"_s);
    EXPECT_EQ(accessibleValue(button), u"正在刷新"_s);
    EXPECT_EQ(refresh.starts, 1);

    // Disabled buttons take no clicks; a press that still arrives is ignored.
    button->click();
    // QAbstractButton::click() returns early on a disabled button, so it cannot reach the handler.
    // Invoking the signal directly does reach it, and proves that the button itself refuses a
    // second run while one is going.
    QMetaObject::invokeMethod(button, "clicked", Q_ARG(bool, false));
    EXPECT_EQ(refresh.starts, 1);

    refresh.release();
    EXPECT_EQ(refresh.ends, 1);
    EXPECT_FALSE(button->running());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->label(), u"刷新"_s);
    EXPECT_EQ(accessibleValue(button), QString());

    // The owner's own condition keeps it disabled after a run.
    button->setDisabledByOwner(true);
    button->click();
    // The count stays at the one earlier run: the owner's condition blocks a new start although
    // nothing is running.
    EXPECT_EQ(refresh.starts, 1);
    EXPECT_FALSE(button->isEnabled());
}

TEST(NuvoraPanelRefresh, TheDemoOnlyPlaysTheAnimationFor850Milliseconds)
{
    ManualClock clock;
    int calls = 0;
    Host host;
    NuvoraPanelRefresh *button = host.add(std::nullopt, true, [&calls]() -> QCoro::Task<void> {
        // Must stay unreached: the demo gets a working action so that the final count of 0 shows
        // it was not called.
        ++calls;
        co_return;
    });
    EXPECT_EQ(button->toolTip(), PlainText::toolTip(u"仅预览刷新动效，不发起查询"_s));

    button->click();
    EXPECT_TRUE(button->running());
    EXPECT_TRUE(button->glyph()->isTurning());
    // The run is longer than the turn. At 750 ms the glyph is back at rest, at 830 ms the button
    // still counts as running, and at 850 ms the run ends.
    clock.step(750);
    EXPECT_FALSE(button->glyph()->isTurning()); // one whole turn, then rest
    EXPECT_TRUE(button->running());
    clock.step(80);
    EXPECT_TRUE(button->running());
    clock.step(20);
    EXPECT_FALSE(button->running());
    EXPECT_EQ(calls, 0);
}

TEST(NuvoraPanelRefresh, ARunOutlivesItsButton)
{
    ManualClock clock;
    HeldRefresh refresh;
    // On the heap so that the test can destroy the window and its button while the refresh is
    // still suspended.
    auto *host = new Host;
    // The action keeps what it captured until the run ends.
    auto shared = std::make_shared<int>(0);
    std::weak_ptr<int> alive = shared;
    NuvoraPanelRefresh *button = host->add(std::nullopt, false, [&refresh, shared]() -> QCoro::Task<void> {
        // After the wait the coroutine touches the captured pointer. Had the closure died with the
        // button, this would read freed memory.
        co_await qCoro(&refresh, &HeldRefresh::released);
        ++*shared;
    });
    // Leaves the action's own captures as the remaining owners, so the weak pointer now tells
    // whether the closure still exists.
    shared.reset();
    QPointer<NuvoraPanelRefresh> watched(button);
    button->click();
    delete host;
    EXPECT_FALSE(watched);
    EXPECT_FALSE(alive.expired());

    // The run resumes without a button, finishes, and lets go of the closure, which frees the
    // captured value.
    refresh.release();
    EXPECT_TRUE(alive.expired());
}

TEST(NuvoraPanelRefresh, ReduceMotionStillRunsButNeverTurns)
{
    ManualClock clock;
    HeldRefresh refresh;
    Host host(true);
    NuvoraPanelRefresh *button = host.add(u"刷新"_s, false, refresh.action());
    button->click();
    EXPECT_EQ(button->label(), u"刷新中"_s);
    EXPECT_EQ(accessibleValue(button), u"正在刷新"_s);
    EXPECT_FALSE(button->glyph()->isTurning());
    // The label and the accessible value change as usual, but no frames are requested, so an idle
    // ticker is part of the promise.
    EXPECT_FALSE(FrameTicker::instance().isTicking());
    refresh.release();
    EXPECT_FALSE(button->running());
}

TEST(NuvoraPanelRefresh, TitledFillsTheWidthAndIconOnlyIsSquare)
{
    Host host;
    // An empty action is enough here because neither button is clicked.
    NuvoraPanelRefresh *titled = host.add(u"刷新"_s, false, {});
    NuvoraPanelRefresh *icon = host.add(std::nullopt, false, {});
    EXPECT_EQ(titled->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(titled->height(), 42);
    EXPECT_EQ(titled->radius(), 12);
    EXPECT_EQ(titled->tone(), NuvoraControlTone::footer);
    EXPECT_EQ(icon->size(), QSize(34, 34));
    EXPECT_EQ(icon->radius(), 10);
    EXPECT_EQ(icon->tone(), NuvoraControlTone::inset);
    EXPECT_EQ(titled->accessibleName(), u"刷新所有账号"_s);
    EXPECT_EQ(icon->accessibleName(), u"刷新此账号"_s);
    EXPECT_EQ(icon->toolTip(), PlainText::toolTip(u"刷新额度"_s));
    EXPECT_EQ(titled->glyph()->glyphSize(), 16);
    EXPECT_EQ(icon->glyph()->glyphSize(), 18);
    // The glyph is centred: (34 - 18) / 2 leaves 8 pixels on each side.
    EXPECT_EQ(icon->glyph()->geometry(), QRect(8, 8, 18, 18));
}

// Times are in seconds and the angle in degrees; a start without a value means that no turn is
// under way.
struct AngleCase {
    std::string name;
    std::optional<double> start;
    double now;
    qreal angle;
};

class GlyphAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(GlyphAngle, TurnsEvenlyOnceThrough360Degrees)
{
    EXPECT_DOUBLE_EQ(NuvoraRefreshGlyph::angle(GetParam().start, GetParam().now), GetParam().angle);
}

// A turn lasts 0.75 s, so 0.375 s after the start is half of it and gives 180. Times outside the
// turn are held to its ends: 0 before the start and 360 afterwards. The widget itself reads 0 once
// its turn is over, as the next test shows.
INSTANTIATE_TEST_SUITE_P(
    NuvoraRefreshGlyph, GlyphAngle,
    ::testing::Values(AngleCase{"AtRest", std::nullopt, 5, 0}, AngleCase{"AtTheStart", 10, 10, 0},
                      AngleCase{"HalfWay", 10, 10.375, 180}, AngleCase{"AtTheEnd", 10, 10.75, 360},
                      AngleCase{"Later", 10, 12, 360}, AngleCase{"BeforeTheStart", 10, 9, 0}),
    test::CaseName{});

TEST(NuvoraRefreshGlyph, TurnsOnceThenRestsAndSnapsBackWhenCutShort)
{
    ManualClock clock;
    QWidget window;
    auto *glyph = new NuvoraRefreshGlyph(18, &window);
    window.show();

    glyph->setActive(true);
    EXPECT_EQ(glyph->angle(), 0);
    clock.step(375);
    // The clock has run on through the tests before; its seconds round a little.
    EXPECT_NEAR(glyph->angle(), 180, 1e-9);
    clock.step(375);
    EXPECT_EQ(glyph->angle(), 0); // the turn ended; it rests
    EXPECT_FALSE(FrameTicker::instance().isAttached(glyph));
    clock.step(1000);
    EXPECT_EQ(glyph->angle(), 0); // no second turn while still active

    // A refresh that ends after 0.3 s cuts the turn short.
    glyph->setActive(false);
    // Going inactive first is what allows a new turn; staying active after the first one did not
    // start another.
    glyph->setActive(true);
    // 304 of 750 ms is about 146 degrees, so the glyph is clearly mid-turn when it is stopped and
    // has to jump back to 0.
    clock.step(304);
    EXPECT_GT(glyph->angle(), 140);
    glyph->setActive(false);
    EXPECT_EQ(glyph->angle(), 0);
    EXPECT_FALSE(glyph->isTurning());

    // Hiding the panel stops the turn and its frames.
    glyph->setActive(true);
    // Only 100 of the 750 ms have passed, so the stop checked below comes from hiding the window
    // and not from the turn running out.
    clock.step(100);
    window.hide();
    EXPECT_FALSE(glyph->isTurning());
    EXPECT_FALSE(FrameTicker::instance().isAttached(glyph));
}

} // namespace
} // namespace nuvora

#include "NuvoraPanelRefreshTest.moc"
