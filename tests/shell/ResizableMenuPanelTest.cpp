// The popover's root view: the panel with its resize strip and grabber.
#include "kit/ControlContext.h"
#include "kit/KitTestSupport.h"
#include "kit/NuvoraTheme.h"
#include "kit/PlainText.h"
#include "panel/MenuPanel.h"
#include "shell/NuvoraMenuPanelSizing.h"
#include "shell/NuvoraPanelResizeView.h"
#include "shell/NuvoraResizableMenuPanel.h"
#include "store/StoreFixture.h"
#include "support/widgets/RenderOutput.h"
#include "support/widgets/ViewParts.h"

#include <QMouseEvent>
#include <QTest>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

class ResizableMenuPanel : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = makeStore(true, true);
    }

    std::unique_ptr<NuvoraResizableMenuPanel> makeHost(NuvoraResizableMenuPanel::Actions actions = {})
    {
        return std::make_unique<NuvoraResizableMenuPanel>(parts.over(*store), sizing, std::move(actions), nullptr);
    }

    NuvoraMenuPanelSizing sizing;
    ViewParts parts;
    std::unique_ptr<Store> store;
};

TEST_F(ResizableMenuPanel, TheStripRunsAlongTheBottomEdgeWithTheGrabberAboveIt)
{
    sizing.setHeight(600);
    const auto host = makeHost();
    EXPECT_EQ(host->size(), QSize(390, 600));
    EXPECT_FALSE(host->hasPanel());
    EXPECT_EQ(host->panel()->geometry(), QRect(0, 0, 390, 600));
    NuvoraPanelResizeView *edge = host->resizeEdge();
    EXPECT_EQ(edge->geometry(), QRect(0, 592, 390, 8));
    EXPECT_EQ(edge->grabberRect(), QRectF(182.5, 4, 25, 2));
    EXPECT_EQ(edge->cursor().shape(), Qt::SizeVerCursor);
    EXPECT_EQ(edge->toolTip(), PlainText::toolTip(u"拖动底边调整面板高度"_s));
    EXPECT_EQ(edge->accessibleName(), u"拖动底边调整面板高度"_s);
    // A press on the capsule is a press on the strip.
    EXPECT_EQ(host->childAt(195, 597), edge);

    // Ink at 0.14 over nothing (the panel out of the way): the capsule's middle, at
    // pixel ratio 2.
    host->panel()->hide();
    const QImage picture = grabWidget(host.get(), 2).convertToFormat(QImage::Format_ARGB32);
    const QColor capsule = picture.pixelColor(390, 1194);
    const QColor ink = NuvoraTheme::ink(ColorScheme::light);
    EXPECT_NEAR(capsule.alphaF(), 0.14, 0.01);
    EXPECT_NEAR(capsule.redF(), ink.redF(), 0.02);
    EXPECT_EQ(picture.pixelColor(390, 1180).alpha(), 0); // above the capsule
    EXPECT_EQ(picture.pixelColor(340, 1194).alpha(), 0); // beside it
}

TEST_F(ResizableMenuPanel, ThePanelFollowsTheSizing)
{
    const auto host = makeHost();
    EXPECT_FALSE(host->hasPanel());
    const QSize own = host->sizeHint(); // made to be measured
    ASSERT_TRUE(host->hasPanel());
    EXPECT_EQ(own, QSize(390, host->panel()->sizeHint().height()));
    EXPECT_EQ(host->panel()->panelHeight(), std::nullopt);

    sizing.setHeight(640);
    EXPECT_EQ(host->panel()->panelHeight(), 640);
    EXPECT_EQ(host->sizeHint(), QSize(390, 640));
    sizing.setHeight(std::nullopt);
    EXPECT_EQ(host->panel()->panelHeight(), std::nullopt);
    EXPECT_EQ(host->sizeHint(), own);
}

TEST_F(ResizableMenuPanel, TheStripWithoutActionsStartsFrom665AndADragOffScreenChangesNothing)
{
    NuvoraPanelResizeView edge;
    edge.resize(390, 8);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 4), QPointF(10, 100), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&edge, &press);
    EXPECT_FALSE(edge.start()); // not in a window on screen

    edge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edge));
    QCoreApplication::sendEvent(&edge, &press);
    ASSERT_TRUE(edge.start());
    EXPECT_EQ(edge.start()->height, 665);

    // The window goes while the drag runs: the height stops following, the end is
    // still reported.
    QList<double> heights;
    int ends = 0;
    edge.setActions([] { return 600.0; }, [&](double height) { heights.append(height); }, [&] { ++ends; });
    edge.hide();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 4), QPointF(10, 150), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&edge, &release);
    EXPECT_TRUE(heights.isEmpty());
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(edge.start());
}

// For people to look at: the popover's content as the application makes it (the demo
// store's panel with the strip), at the panel's own height and at a dragged one, in
// both schemes at pixel ratio 2, once every entrance has finished.
TEST_F(ResizableMenuPanel, Render)
{
    test::ManualClock animation;
    for (const std::optional<double> height : {std::optional<double>(), std::optional<double>(560)}) {
        sizing.setHeight(height);
        for (const auto &[appearance, scheme] :
             {std::pair{Appearance::light, u"light"_s}, std::pair{Appearance::dark, u"dark"_s}}) {
            Store::Preferences preferences = store->settings();
            preferences.appearance = appearance;
            store->setSettings(preferences);
            const auto host = makeHost();
            host->resize(host->sizeHint());
            host->show();
            QCoreApplication::sendPostedEvents();
            animation.settle();
            host->resize(host->sizeHint());
            QCoreApplication::sendPostedEvents();
            animation.settle();
            const QString name = (height ? u"shell-popover-560-"_s : u"shell-popover-"_s) + scheme;
            const QImage picture = grabWidget(host.get(), 2);
            saveRender(name, picture);
            // A close look at the strip and its grabber.
            if (!height)
                saveRender(u"shell-popover-grabber-"_s + scheme,
                           picture.copy(QRect(290, picture.height() - 40, 200, 40)).scaled(800, 160));
        }
    }
}

} // namespace
