// The settings window on the desktop: its size, title and shortcuts, and that closing
// only hides it.
#include "SizedView.h"

#include "settings/SettingsScreen.h"
#include "shell/AppDelegate.h"
#include "shell/SettingsWindow.h"
#include "store/StoreFixture.h"
#include "support/widgets/RenderOutput.h"
#include "support/widgets/ViewParts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// Watches one object for one type of event and counts what passes, so a test can tell a window
// that got a real close event from one that was merely hidden.
class EventCounter final : public QObject {
public:
    EventCounter(QEvent::Type type, int &count) : m_type(type), m_count(count) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++m_count;
        // False lets the event travel on to the window; true would swallow the close event and the
        // window would stay open.
        return false;
    }

private:
    QEvent::Type m_type;
    // A reference to the caller's variable, which must outlive the filter.
    int &m_count;
};

class SettingsWindowTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = makeStore(true, true);
        // The test never deletes this widget itself. Its preferred size is the 800 by 660 the
        // window is expected to open at.
        content = new SizedView(QSize(800, 660));
        window = std::make_unique<SettingsWindow>(content, *store, nullptr,
                                                  MainMenu{.showSettings = [this] { ++settingsAsked; },
                                                           .quit = [this] { ++quitAsked; }});
    }

    std::unique_ptr<Store> store;
    // Turns null by itself if the widget is deleted, which is how the tests see that closing kept
    // the content alive.
    QPointer<QWidget> content;
    // Declared after the store, so it is destroyed before the store it was given.
    std::unique_ptr<SettingsWindow> window;
    int settingsAsked = 0;
    int quitAsked = 0;
};

TEST_F(SettingsWindowTest, OpensAt800By660TitledAndCentred)
{
    EXPECT_EQ(window->windowTitle(), u"Nuvora 设置"_s);
    EXPECT_EQ(window->size(), QSize(800, 660));
    // Smaller than the opening size, leaving 60 pixels to shrink each way: 800 to 740 and 660 to
    // 600.
    EXPECT_EQ(window->minimumSize(), QSize(740, 600));
    EXPECT_EQ(content->geometry(), QRect(0, 0, 800, 660));
    EXPECT_EQ(window->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
}

TEST_F(SettingsWindowTest, ClosingHidesItAndItComesBackAtItsSizeWithItsContent)
{
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Differs from the opening size, so a second showing that went back to 800 by 660 would fail
    // below.
    window->resize(900, 700);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(content); // not destroyed

    window->makeKeyAndOrderFront();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(900, 700));
    EXPECT_EQ(window->content(), content.data());
    EXPECT_EQ(content->size(), QSize(900, 700));
}

// As the title bar's close button: the window gets its close event and hides.
TEST_F(SettingsWindowTest, PerformCloseClosesAsTheCloseButtonDoes)
{
    SettingsWindowHost &host = *window;
    host.makeKeyAndOrderFront();
    EXPECT_TRUE(host.isVisible());
    int closeEvents = 0;
    EventCounter counter(QEvent::Close, closeEvents);
    window->installEventFilter(&counter);
    host.performClose();
    EXPECT_EQ(closeEvents, 1);
    EXPECT_FALSE(host.isVisible());
    EXPECT_TRUE(content);
}

TEST_F(SettingsWindowTest, TheMainMenusCommandsAreItsShortcuts)
{
    window->makeKeyAndOrderFront();
    // Shortcuts go to the active window, so being exposed is not enough before the keys are sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(settingsAsked, 1);
    QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quitAsked, 1);
    // Comes last because it hides the window the other keys need.
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
}

// For people to look at: the window as the application makes it, with the demo
// store, in both schemes at pixel ratio 2.
TEST_F(SettingsWindowTest, Render)
{
    for (const auto &[appearance, scheme] :
         {std::pair{Appearance::light, u"light"_s}, std::pair{Appearance::dark, u"dark"_s}}) {
        // A changed copy is put back before the window is built, so only the appearance differs
        // between the two pictures.
        Store::Preferences preferences = store->settings();
        preferences.appearance = appearance;
        store->setSettings(preferences);
        // Outlives the window declared after it, whose screen is built from these parts.
        test::ViewParts parts;
        SettingsWindow shown(new SettingsScreen(parts.over(*store)), *store, nullptr, MainMenu{});
        shown.makeKeyAndOrderFront();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        saveRender(u"shell-settings-window-"_s + scheme, grabWidget(&shown, 2));
    }
}

} // namespace
