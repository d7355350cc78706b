// The popover on the desktop: placed at the tray item, sized by its content or the
// chosen height, hidden when it loses activation, and not reopened by the click that
// hid it.
#include "FakeShellPlatform.h"
#include "SizedView.h"

#include "shell/PopupPlacement.h"
#include "shell/PopupWindow.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace nuvora::test;

namespace {

class Popup : public ::testing::Test {
protected:
    void SetUp() override
    {
        popup.setContent(new SizedView(QSize(390, 500)));
        item.where = QRect(screen().right() - 40, screen().top(), 24, 24); // a tray at the top right
    }

    static QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // The popup has the keyboard, then another window takes it.
    void loseActivation()
    {
        popup.makeKey();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&popup));
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popup.isVisible(); }));
    }

    qint64 now = 1000;
    PopupWindow popup{[this] { return now; }};
    QStringList log;
    FakeStatusItem item{log};
    QWidget other;
};

TEST_F(Popup, OpensBelowTheItemAtItsContentsSizeWithTheContentFillingIt)
{
    popup.present(&item);
    EXPECT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.isShown());
    EXPECT_EQ(popup.size(), QSize(390, 500));
    EXPECT_EQ(popup.pos(), PopupPlacement::topLeft(item.where, QPoint(), {{QGuiApplication::primaryScreen()->geometry(), screen()}},
                                                   QSize(390, 500)));
    EXPECT_GE(popup.y(), item.where->bottom());
    EXPECT_EQ(popup.content()->geometry(), QRect(0, 0, 390, 500));
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(popup.contentHeight(), 500);

    popup.dismiss();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.isShown());
}

// Readied before its first opening, the popup has its window and its content laid
// out at the size it opens at, and shows nothing; once it has opened, readying it
// again changes nothing.
TEST_F(Popup, ReadyingMakesTheWindowAndLaysTheContentOutWithoutShowingIt)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *line = new QWidget;
    line->setFixedHeight(30);
    column->addWidget(line);
    // Hidden by an effect until it enters: drawn at rest in a step of its own.
    auto *hiding = new QGraphicsOpacityEffect(line);
    hiding->setOpacity(0);
    line->setGraphicsEffect(hiding);
    column->addStretch(1);
    popup.setContent(content);
    popup.setContentSize(QSize(390, 500));

    int steps = 0;
    while (popup.prepareStep())
        ++steps;
    EXPECT_EQ(steps, 4);
    EXPECT_TRUE(hiding->isEnabled());
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.isShown());
    EXPECT_TRUE(popup.testAttribute(Qt::WA_WState_Created));
    EXPECT_EQ(content->geometry(), QRect(0, 0, 390, 500));
    EXPECT_EQ(line->geometry(), QRect(0, 0, 390, 30));
    EXPECT_TRUE(line->testAttribute(Qt::WA_WState_Polished));

    popup.present(&item);
    popup.dismiss();
    popup.setContentSize(QSize(390, 600));
    popup.resize(390, 500);
    EXPECT_FALSE(popup.prepareStep());
    EXPECT_EQ(popup.size(), QSize(390, 500));
}

TEST_F(Popup, TheChosenSizeWinsAndResizingKeepsTheTopEdge)
{
    popup.present(&item);
    const QPoint top = popup.pos();
    popup.setContentSize(QSize(390, 640));
    EXPECT_EQ(popup.size(), QSize(390, 640));
    EXPECT_EQ(popup.pos(), top);
    EXPECT_EQ(popup.content()->height(), 640);

    popup.dismiss();
    static_cast<SizedView *>(popup.content())->setPreferred(QSize(390, 450));
    popup.present(&item);
    EXPECT_EQ(popup.size(), QSize(390, 640));
}

TEST_F(Popup, FollowsItsContentWhileNoSizeIsChosen)
{
    popup.present(&item);
    static_cast<SizedView *>(popup.content())->setPreferred(QSize(390, 420));
    QCoreApplication::sendPostedEvents(&popup, QEvent::LayoutRequest);
    EXPECT_EQ(popup.size(), QSize(390, 420));
}

TEST_F(Popup, LosingActivationHidesItAndTheClickThatDidItDoesNotReopenIt)
{
    popup.present(&item);
    loseActivation();
    // The click on the tray item that took the activation arrives a moment later:
    // the popup still counts as shown, so that click closes it.
    now += 100;
    EXPECT_TRUE(popup.isShown());
    popup.dismiss();
    EXPECT_FALSE(popup.isShown());

    // A later click opens it again.
    popup.present(&item);
    loseActivation();
    now += PopupWindow::toggleDebounce.count();
    EXPECT_FALSE(popup.isShown());
}

// Closing the popup by the item while it has the keyboard takes its activation too;
// that is no click elsewhere, and the next click opens it at once.
TEST_F(Popup, ClosingItWhileActiveLeavesTheNextClickToOpenIt)
{
    popup.present(&item);
    popup.makeKey();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&popup));
    popup.dismiss();
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup.isShown());
}

TEST_F(Popup, WithoutAKnownItemItOpensAtThePointerInsideTheScreen)
{
    popup.present(nullptr);
    EXPECT_TRUE(screen().adjusted(4, 4, -4, -4).contains(popup.geometry()));
}

} // namespace
