// The popover's panel height: restored at launch, held to the screen at each opening,
// dragged along the bottom strip and saved once at the end of a drag.
#include "DelegateFixture.h"

#include "panel/MenuPanel.h"
#include "shell/NuvoraPanelResizeView.h"
#include "shell/NuvoraResizableMenuPanel.h"

#include <QMouseEvent>
#include <QTest>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

class PanelSizing : public DelegateFixture {
protected:
    NuvoraResizableMenuPanel *host() const { return qobject_cast<NuvoraResizableMenuPanel *>(platform.popover->content()); }

    // Opens the popover and puts its content on screen, as the desktop shows it.
    void open()
    {
        platform.item->click();
        host()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host()));
    }

    // A left-button drag on the strip from global y `from` to `to`; `release` ends it.
    void drag(int from, int to, bool release = true)
    {
        NuvoraPanelResizeView *edge = host()->resizeEdge();
        const QPointF local(20, 4);
        const auto send = [&](QEvent::Type type, int y, Qt::MouseButtons buttons) {
            QMouseEvent event(type, local, QPointF(100, y), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(edge, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        if (release)
            send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    void storeHeight(const QVariant &value) { QSettings(settingsPath(), QSettings::IniFormat).setValue(NuvoraMenuPanelSizing::settingsKey, value); }
};

TEST_F(PanelSizing, ADragOf40FromA600PanelGives640AndSavesItOnceAtTheEnd)
{
    seedAccounts(1);
    storeHeight(600);
    launch();
    open();
    ASSERT_EQ(platform.popover->contentSize, QSize(390, 600));
    const int opened = settingsOpened;

    drag(300, 340, false);
    EXPECT_EQ(delegate->panelSizing().height(), 640);
    EXPECT_EQ(platform.popover->contentSize, QSize(390, 640));
    EXPECT_EQ(host()->panel()->panelHeight(), 640);
    EXPECT_EQ(storedHeight().toDouble(), 600); // nothing saved while dragging
    EXPECT_EQ(settingsOpened, opened);

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 4), QPointF(100, 340), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(host()->resizeEdge(), &release);
    EXPECT_EQ(storedHeight().toDouble(), 640);
    EXPECT_EQ(settingsOpened, opened + 1);
    EXPECT_FALSE(host()->resizeEdge()->start());
}

TEST_F(PanelSizing, AnEphemeralStoreResizesButNeverReadsOrSaves)
{
    storeHeight(700);
    launch({u"--qa-demo"_s});
    EXPECT_FALSE(delegate->panelSizing().height());
    EXPECT_EQ(settingsOpened, 0);
    open();
    EXPECT_EQ(host()->panel()->panelHeight(), std::nullopt);

    // Starts from the panel's own height on screen, as none was chosen.
    const int own = host()->height();
    ASSERT_EQ(own, host()->panel()->sizeHint().height());
    drag(300, 260);
    EXPECT_EQ(delegate->panelSizing().height(), own - 40);
    EXPECT_EQ(storedHeight().toDouble(), 700);
    EXPECT_EQ(settingsOpened, 0);
}

TEST_F(PanelSizing, TheStoredHeightIsTakenAtLaunchAndHeldToTheScreenAtEachOpening)
{
    storeHeight(5000);
    platform.visibleHeight = 900;
    launch();
    EXPECT_EQ(delegate->panelSizing().height(), 5000);
    EXPECT_FALSE(host()->hasPanel()); // nothing laid out before the first opening

    platform.item->click();
    EXPECT_EQ(delegate->panelSizing().height(), 868);
    EXPECT_EQ(platform.popover->contentSize, QSize(390, 868));
    EXPECT_EQ(host()->panel()->panelHeight(), 868);
    EXPECT_EQ(storedHeight().toDouble(), 5000); // holding it to the screen saves nothing

    platform.item->click(); // closes
    platform.visibleHeight = std::nullopt;
    platform.item->click();
    EXPECT_EQ(delegate->panelSizing().height(), 868);
}

TEST_F(PanelSizing, WithoutAStoredHeightThePanelKeepsItsOwnAndOpeningChangesNothing)
{
    storeHeight(u"tall"_s);
    launch();
    platform.item->click();
    EXPECT_FALSE(delegate->panelSizing().height());
    EXPECT_FALSE(platform.popover->contentSize);
    EXPECT_EQ(host()->sizeHint(), QSize(390, host()->panel()->sizeHint().height()));
    EXPECT_EQ(host()->panel()->panelHeight(), std::nullopt);
}

// The arithmetic itself is the sizing's (tested with it); the delegate hands it the
// screen the status item is on.
TEST_F(PanelSizing, ResizingHoldsTheHeightToTheItemsScreen)
{
    launch();
    platform.visibleHeight = 300;
    delegate->resizePanel(700);
    EXPECT_EQ(delegate->panelSizing().height(), 320);
    platform.visibleHeight = 900;
    delegate->resizePanel(700.5);
    EXPECT_EQ(delegate->panelSizing().height(), 701);
    delegate->resizePanel(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(delegate->panelSizing().height(), 665);
    EXPECT_EQ(platform.popover->contentSize, QSize(390, 665));
}

} // namespace
