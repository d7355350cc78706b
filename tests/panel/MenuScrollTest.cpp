/*
 * Checks the scrolling list of the menu panel with real widgets: the thin scroller laid over its
 * right edge and the height it reports for its content. ListScene builds a small window around the
 * list and runs the events once, so that the scroll range is known before a test reads it. The
 * list and the scroller are driven from either side and must agree. Fades run on a manual clock,
 * which has to exist before the scene, while the delay before a fade and the layout need the event
 * loop. The last test writes pictures of a long list.
 */
#include "kit/NuvoraMenuScrollChrome.h"
#include "kit/ThinScroller.h"
#include "panel/NuvoraMenuContentHeight.h"
#include "panel/NuvoraMenuScrollView.h"

#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/KitTestSupport.h"
#include "kit/NuvoraScrollEdgeFade.h"
#include "kit/NuvoraSurfaceLayer.h"
#include "kit/NuvoraTheme.h"
#include "kit/TextLabel.h"
#include "support/CaseName.h"
#include "support/widgets/RenderCanvas.h"
#include "support/widgets/RenderOutput.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A column of `rows` fixed rows, 100 high and 12 apart.
QWidget *rowsOf(int rows)
{
    // Created without a parent; the callers hand it straight to setContent(). The rows become its
    // children through the layout.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (int row = 0; row < rows; ++row) {
        auto *card = new QWidget;
        card->setFixedHeight(100);
        column->addWidget(card);
    }
    return content;
}

// There is one gap fewer than there are rows: eight rows take 8 × 100 + 7 × 12 = 884, which leaves
// 584 to scroll in a view 300 high.
int rowsHeight(int rows) { return rows * 100 + (rows - 1) * 12; }

// The list in a window 358 wide and 300 high.
struct ListScene {
    explicit ListScene(int rows, ColorScheme scheme = ColorScheme::light)
    {
        // Set on the window before the list is created, so the list finds the scheme above it from
        // the start.
        ControlContext::of(&window)->setColorScheme(scheme);
        view = new NuvoraMenuScrollView(&window);
        view->setContent(rowsOf(rows));
        view->setGeometry(0, 0, 358, 300);
        window.resize(358, 300);
        window.show();
        // Lets the layout give the content its height and the scroll bar its range; before that
        // the scroller has nothing to mirror.
        QCoreApplication::processEvents();
    }
    ThinScroller *scroller() const { return view->chrome()->scroller(); }
    QScrollBar *source() const { return view->verticalScrollBar(); }

    QWidget window;
    // A child of the window, which deletes it; there is nothing to free here.
    NuvoraMenuScrollView *view;
};

TEST(NuvoraMenuScrollChrome, RestylesTheAreaOnceHowEverOftenApplied)
{
    ListScene scene(8);
    NuvoraMenuScrollChrome *chrome = scene.view->chrome();
    ASSERT_NE(chrome, nullptr);
    // Disturbs the policy on purpose, so that the second application has something to put back.
    scene.view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    EXPECT_EQ(NuvoraMenuScrollChrome::apply(scene.view), chrome);
    EXPECT_EQ(NuvoraMenuScrollChrome::of(scene.view), chrome);
    EXPECT_EQ(scene.view->findChildren<ThinScroller *>().size(), 1);
    // The policies come back on every application; the area's own bars never show.
    EXPECT_EQ(scene.view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scene.view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(scene.source()->isVisible());
    // The content keeps the whole width; the scroller lies over its right edge.
    EXPECT_EQ(scene.view->content()->width(), 358);
    // The strip takes the full height of the view and ends flush with its right edge, while the
    // content below it stays 358 wide.
    EXPECT_EQ(scene.scroller()->geometry(), QRect(358 - ThinScroller::stripWidth, 0, ThinScroller::stripWidth, 300));
    EXPECT_EQ(NuvoraMenuScrollChrome::apply(nullptr), nullptr);
}

// An empty knob means that nothing is drawn, which is different from a knob of height 0.
struct KnobCase {
    std::string name;
    QRectF part;
    std::optional<QRectF> knob;
};
// Makes GoogleTest print the case's name instead of the bytes of the struct.
void PrintTo(const KnobCase &c, std::ostream *os) { *os << c.name; }

class ThinKnob : public ::testing::TestWithParam<KnobCase> {};

TEST_P(ThinKnob, IsThreeWideAndInsetTwoAtEachEnd)
{
    const KnobCase &c = GetParam();
    // The 3 wide knob sits in the middle of the 11 wide strip, with 4 on each side. A part 40 high
    // at 50 gives a knob from 52, 36 high. At a height of 3 the two insets would leave -1, which
    // becomes 0; a part of height 0 or less gives no knob at all.
    EXPECT_EQ(ThinScroller::thinKnob(c.part), c.knob);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, ThinKnob,
    ::testing::Values(KnobCase{"Tall", QRectF(0, 50, 11, 40), QRectF(4, 52, 3, 36)},
                      KnobCase{"ThreeHighIsDrawnFlat", QRectF(0, 10, 11, 3), QRectF(4, 12, 3, 0)},
                      KnobCase{"ZeroHighIsNotDrawn", QRectF(0, 10, 11, 0), std::nullopt},
                      KnobCase{"NegativeIsNotDrawn", QRectF(0, 10, 11, -5), std::nullopt}),
    test::CaseName());

TEST(ThinScroller, MirrorsTheListBothWays)
{
    ListScene scene(8); // 888 of content in 300
    ThinScroller *scroller = scene.scroller();
    EXPECT_TRUE(scroller->isVisible());
    EXPECT_EQ(scroller->maximum(), rowsHeight(8) - 300);

    // The knob is as tall as the visible share and starts at the top.
    QRectF part = scroller->knobPart();
    // The visible share of the strip: 300 × 300 / 884 is about 101.8, and the tolerance of 1
    // allows for rounding to whole pixels.
    EXPECT_NEAR(part.height(), 300.0 * 300 / rowsHeight(8), 1);
    EXPECT_EQ(part.top(), 0);

    scene.source()->setValue(scene.source()->maximum());
    EXPECT_EQ(scroller->value(), scroller->maximum());
    part = scroller->knobPart();
    EXPECT_NEAR(part.bottom(), 300, 0.01);

    // Dragging the knob halfway scrolls the list halfway.
    part = scroller->knobPart();
    const QPointF grab = part.center();
    QTest::mousePress(scroller, Qt::LeftButton, {}, grab.toPoint());
    // The knob can travel 300 less its own height, about 198, so half of that upwards from the end
    // is the middle of the range.
    QTest::mouseMove(scroller, (grab - QPointF(0, (300 - part.height()) / 2)).toPoint());
    QTest::mouseRelease(scroller, Qt::LeftButton, {}, (grab - QPointF(0, (300 - part.height()) / 2)).toPoint());
    // One pixel of the strip stands for almost 3 of the list (584 / 198), so rounding the
    // pointer's position to whole pixels can shift the result by that much.
    EXPECT_NEAR(scene.source()->value(), scene.source()->maximum() / 2, 3);
    EXPECT_EQ(scene.view->content()->y(), -scene.source()->value());

    // A click above the knob pages up.
    const int before = scene.source()->value();
    // The knob now begins near 99, so y = 1 lies well above it. The step is one page, stopping at
    // the top.
    QTest::mouseClick(scroller, Qt::LeftButton, {}, QPoint(5, 1));
    EXPECT_EQ(scene.source()->value(), std::max(0, before - scene.source()->pageStep()));
}

TEST(ThinScroller, HidesOutrightWithNothingToScroll)
{
    // Two rows need 212 of the 300, so there is no range. Three more make 548, and the scroller
    // has to appear by itself.
    ListScene scene(2);
    EXPECT_FALSE(scene.scroller()->isVisible());
    EXPECT_TRUE(scene.scroller()->knobPart().isEmpty());
    auto *column = static_cast<QVBoxLayout *>(scene.view->content()->layout());
    for (int row = 0; row < 3; ++row) {
        auto *card = new QWidget;
        card->setFixedHeight(100);
        column->addWidget(card);
    }
    // The column lays itself out, then the area takes the new height.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(scene.scroller()->isVisible());
}

TEST(ThinScroller, ShowsWhileScrollingAndFadesAtRest)
{
    test::ManualClock clock;
    ListScene scene(8);
    ThinScroller *scroller = scene.scroller();
    // With no delay the rest is over at the next round of events, so the test does not have to
    // wait in real time.
    scroller->setHideDelay(0ms);
    EXPECT_FALSE(scroller->isShown());
    EXPECT_EQ(scroller->visibility(), 0);

    QSignalSpy shown(scroller, &ThinScroller::shownChanged);
    scene.source()->setValue(120);
    EXPECT_TRUE(scroller->isShown());
    EXPECT_EQ(scroller->visibility(), 1);

    // The rest passes, then the knob fades out on the animation clock.
    QCoreApplication::processEvents();
    EXPECT_FALSE(scroller->isShown());
    // One signal for showing and one for hiding. The change is reported when the fade begins,
    // while the knob is still fully visible.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1][0].toBool(), false);
    clock.step(100);
    EXPECT_GT(scroller->visibility(), 0);
    EXPECT_LT(scroller->visibility(), 1);
    clock.settle();
    EXPECT_EQ(scroller->visibility(), 0);
    EXPECT_FALSE(FrameTicker::instance().isTicking()); // nothing runs at rest

    // The pointer on the strip shows the knob and keeps it until it leaves.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), scroller->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(scroller, &enter);
    EXPECT_TRUE(scroller->isShown());
    // With a delay of 0 these two rounds would hide the knob, were the pointer not holding it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(scroller->isShown());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(scroller, &leave);
    QCoreApplication::processEvents();
    EXPECT_FALSE(scroller->isShown());

    // With reduce motion the knob goes at once.
    ControlContext::of(&scene.window)->setReduceMotion(true);
    scene.source()->setValue(10);
    QCoreApplication::processEvents();
    EXPECT_FALSE(scroller->isShown());
    // No step of the clock comes before this check, so the knob must have gone without a fade.
    EXPECT_EQ(scroller->visibility(), 0);
}

TEST(ThinScroller, DrawsOnlyTheKnobInTheLabelColour)
{
    test::ManualClock clock;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        ListScene scene(8, scheme);
        ThinScroller *scroller = scene.scroller();
        // A knob at rest is invisible, so it has to be brought out before the strip is grabbed.
        scroller->flash();
        const QImage image = test::grabWidget(scroller);
        const QRectF knob = *ThinScroller::thinKnob(scroller->knobPart());
        const QColor middle = test::pixelAt(image, knob.center());
        EXPECT_NEAR(middle.alphaF(), 0.16, 0.01);
        EXPECT_EQ(middle.red(), scheme == ColorScheme::dark ? 255 : 0);
        // No track: below the knob and beside it, nothing.
        EXPECT_EQ(test::pixelAt(image, {knob.center().x(), knob.bottom() + 30}).alpha(), 0);
        EXPECT_EQ(test::pixelAt(image, {knob.left() - 1.5, knob.center().y()}).alpha(), 0);
    }
}

TEST(NuvoraMenuContentHeight, ReadsZeroUntilMeasuredThenFollowsTheContent)
{
    NuvoraMenuScrollView view;
    QSignalSpy changed(view.contentHeight(), &NuvoraMenuContentHeight::changed);
    EXPECT_EQ(view.contentHeight()->value(), NuvoraMenuContentHeight::defaultValue);
    EXPECT_EQ(view.contentHeight()->value(), 0);
    QWidget *content = rowsOf(3);
    view.setContent(content);
    // Setting the content does not measure it yet; the value arrives once the view has been sized
    // and laid out.
    EXPECT_EQ(view.contentHeight()->value(), 0);

    view.resize(358, 120);
    view.show();
    QCoreApplication::processEvents();
    // The view is only 120 high, but the value is the content's full 3 × 100 + 2 × 12 = 324.
    EXPECT_EQ(view.contentHeight()->value(), rowsHeight(3));
    EXPECT_EQ(view.sizeHint().height(), rowsHeight(3));

    // Another card: the natural height, not the view's, and the last value wins.
    auto *card = new QWidget;
    card->setFixedHeight(100);
    content->layout()->addWidget(card);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.contentHeight()->value(), rowsHeight(4));
    // At least one change to 324 and one to 436. Layout may report heights in between, so only the
    // last value is fixed.
    ASSERT_GE(changed.size(), 2);
    EXPECT_EQ(changed.last()[0].toReal(), rowsHeight(4));

    // A content taller than needed by the view (short list in a tall view) still
    // reports its own height.
    view.resize(358, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.contentHeight()->value(), rowsHeight(4));
}

TEST(NuvoraMenuContentHeight, MeasuresWrappingContentAtItsWidth)
{
    NuvoraMenuScrollView view;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new TextLabel(u"网络暂时不可用，已保留上次数据，稍后自动重试。网络暂时不可用，已保留上次数据，稍后自动重试。"_s, 11));
    view.setContent(content);
    view.resize(358, 200);
    view.show();
    QCoreApplication::processEvents();
    const qreal wide = view.contentHeight()->value();
    EXPECT_GT(wide, 0);
    // At 150 the text wraps into more lines than at 358, so a height kept from the first
    // measurement would be too small.
    view.resize(150, 200);
    QCoreApplication::processEvents();
    EXPECT_GT(view.contentHeight()->value(), wide);
}


TEST(MenuScrollRender, KnobOverALongList)
{
    test::ManualClock clock;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        test::RenderCanvas canvas(scheme);
        auto *view = new NuvoraMenuScrollView(&canvas);
        // The panel's list: cards 358 wide, 16 in from the sides, 12 apart, padded
        // 12 on top and 22 at the bottom.
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(16, 12, 16, 22);
        column->setSpacing(12);
        // Nine cards of 144 with eight gaps of 12 and the padding of 34 make 1426, far more than
        // the 540 of the view.
        for (int row = 1; row <= 9; ++row) {
            auto *card = new NuvoraSurfaceLayer(20);
            auto *line = new QVBoxLayout(card);
            line->setContentsMargins(16, 16, 16, 16);
            line->addWidget(new TextLabel(u"账号 %1"_s.arg(row), 14, AppFont::semibold));
            auto *detail = new TextLabel(u"5 小时额度 · 剩余 %1%"_s.arg(100 - row * 9), 11);
            detail->setForeground(ForegroundStyle::secondary);
            line->addWidget(detail);
            line->addStretch();
            card->setFixedHeight(144);
            column->addWidget(card);
        }
        view->setContent(content);
        view->setGeometry(0, 0, 390, 540);
        canvas.resize(390, 540);
        canvas.show();
        QCoreApplication::processEvents();
        // Scrolling is what brings the knob out. A third of the way, about 295 of 886, places it
        // clear of both ends.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 3);
        clock.settle();
        // Guards the picture: without this check a knob that had already hidden would go unnoticed
        // in the saved file.
        EXPECT_TRUE(view->chrome()->scroller()->isShown());
        test::saveRender(u"menu-scroll-knob-"_s + test::RenderCanvas::suffix(scheme), test::grabWidget(&canvas));
    }
}

} // namespace
} // namespace nuvora
