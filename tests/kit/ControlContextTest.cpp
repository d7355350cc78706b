#include "kit/ControlContext.h"

#include "KitTestSupport.h"

#include "kit/NuvoraTheme.h"
#include "kit/SchemeSource.h"
#include "kit/SystemLook.h"

#include <QApplication>
#include <QDBusConnection>
#include <QPalette>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

using Listener = test::ContextReader;

TEST(ControlContext, ValuesComeFromTheNearestAncestorThatSetsThem)
{
    QWidget window;
    auto *section = new QWidget(&window);
    auto *view = new Listener(section);
    auto *sibling = new Listener(&window);

    EXPECT_EQ(ControlContext::colorScheme(view), ColorScheme::light); // nothing set, no desktop look
    EXPECT_FALSE(ControlContext::reduceMotion(view));
    EXPECT_FALSE(ControlContext::hoverAll(view));

    ControlContext::of(&window)->setColorScheme(ColorScheme::dark);
    ControlContext::of(&window)->setReduceMotion(true);
    ControlContext::of(section)->setColorScheme(ColorScheme::light);
    EXPECT_EQ(ControlContext::colorScheme(view), ColorScheme::light); // the section is nearer
    EXPECT_TRUE(ControlContext::reduceMotion(view)); // each value on its own
    EXPECT_EQ(ControlContext::colorScheme(sibling), ColorScheme::dark);

    // Only descendants of the changed context hear of it, and only on a change.
    const int viewBefore = view->notices;
    const int siblingBefore = sibling->notices;
    ControlContext::of(section)->setColorScheme(ColorScheme::dark);
    ControlContext::of(section)->setColorScheme(ColorScheme::dark);
    EXPECT_EQ(view->notices, viewBefore + 1);
    EXPECT_EQ(sibling->notices, siblingBefore);

    ControlContext::of(section)->setColorScheme(std::nullopt);
    ControlContext::of(&window)->setColorScheme(ColorScheme::light);
    EXPECT_EQ(ControlContext::colorScheme(view), ColorScheme::light);

    // Windows opened from here are see-through where the desktop composites (the
    // offscreen platform does) until a context says otherwise.
    EXPECT_TRUE(ControlContext::windowsComposited(view));
    ControlContext::of(&window)->setWindowsComposited(false);
    EXPECT_FALSE(ControlContext::windowsComposited(view));

    // A context goes with its widget.
    ControlContext *sectionContext = ControlContext::of(section);
    EXPECT_EQ(ControlContext::existing(section), sectionContext);
    delete section;
    auto *fresh = new QWidget(&window);
    EXPECT_EQ(ControlContext::existing(fresh), nullptr);
}

// A user's choice the test sets by hand.
class ChosenScheme final : public SchemeSource {
public:
    std::optional<ColorScheme> chosenScheme() const override { return m_scheme; }
    void choose(std::optional<ColorScheme> scheme)
    {
        m_scheme = scheme;
        Q_EMIT changed();
    }

private:
    std::optional<ColorScheme> m_scheme;
};

// A window rooted in a chosen scheme and a desktop look without a bus, whose scheme
// the application palette decides.
class KitRootTest : public ::testing::Test {
protected:
    void TearDown() override { QApplication::setPalette(saved); }

    void setDesktopWindow(const QColor &color)
    {
        QPalette palette = saved;
        palette.setColor(QPalette::Window, color);
        QApplication::setPalette(palette);
    }

    ChosenScheme chosen;
    QPalette saved = QApplication::palette();
};

TEST_F(KitRootTest, SchemeFollowsTheChoiceThenTheDesktopLive)
{
    setDesktopWindow(Qt::white);
    SystemLook look(QDBusConnection(u"not-connected"_s));
    QWidget window;
    auto *view = new Listener(&window);
    ControlContext::installRoot(&window, &chosen, &look);

    EXPECT_EQ(ControlContext::colorScheme(view), ColorScheme::light);
    chosen.choose(ColorScheme::dark);
    EXPECT_EQ(ControlContext::colorScheme(view), ColorScheme::dark);
    EXPECT_EQ(window.palette().color(QPalette::Highlight), NuvoraTheme::accent(ColorScheme::dark));

    // A forced scheme holds whatever the desktop does.
    setDesktopWindow(QColor(25, 25, 25));
    chosen.choose(ColorScheme::light);
    EXPECT_EQ(ControlContext::colorScheme(view), ColorScheme::light);
    EXPECT_EQ(window.palette().color(QPalette::Highlight), NuvoraTheme::accent(ColorScheme::light));

    // No choice follows the desktop, live.
    chosen.choose(std::nullopt);
    EXPECT_EQ(ControlContext::colorScheme(view), ColorScheme::dark);
    setDesktopWindow(QColor(250, 250, 250));
    EXPECT_EQ(ControlContext::colorScheme(view), ColorScheme::light);
    EXPECT_GT(view->notices, 0);
}

TEST_F(KitRootTest, WithoutALookTheSchemeIsLightAndMotionOn)
{
    QWidget window;
    ControlContext::installRoot(&window, &chosen, nullptr);
    EXPECT_EQ(ControlContext::colorScheme(&window), ColorScheme::light);
    EXPECT_FALSE(ControlContext::reduceMotion(&window));
    chosen.choose(ColorScheme::dark);
    EXPECT_EQ(ControlContext::colorScheme(&window), ColorScheme::dark);
}

// A view that is a root of its own (it forces the user's choice) takes what the
// desktop decides from the window that holds it, also when that changes later or
// the view is placed there after it was made.
TEST_F(KitRootTest, ARootWithoutALookTakesTheDesktopFromItsWindow)
{
    QWidget window;
    ControlContext *windowRoot = ControlContext::of(&window);
    windowRoot->setColorScheme(ColorScheme::dark);
    windowRoot->setReduceMotion(true);

    auto *view = new QWidget;
    auto *inner = new Listener(view);
    ControlContext::installRoot(view, &chosen, nullptr);
    EXPECT_EQ(ControlContext::colorScheme(inner), ColorScheme::light); // not placed yet
    view->setParent(&window);
    EXPECT_EQ(ControlContext::colorScheme(inner), ColorScheme::dark);
    EXPECT_TRUE(ControlContext::reduceMotion(inner));
    EXPECT_EQ(view->palette().color(QPalette::Highlight), NuvoraTheme::accent(ColorScheme::dark));

    windowRoot->setColorScheme(ColorScheme::light);
    EXPECT_EQ(ControlContext::colorScheme(inner), ColorScheme::light);
    EXPECT_EQ(view->palette().color(QPalette::Highlight), NuvoraTheme::accent(ColorScheme::light));

    // The user's choice is nearer than the window's.
    chosen.choose(ColorScheme::dark);
    EXPECT_EQ(ControlContext::colorScheme(inner), ColorScheme::dark);
    EXPECT_EQ(ControlContext::colorScheme(&window), ColorScheme::light);
    chosen.choose(std::nullopt);
    EXPECT_EQ(ControlContext::colorScheme(inner), ColorScheme::light);
    EXPECT_EQ(view->palette().color(QPalette::Highlight), NuvoraTheme::accent(ColorScheme::light));
}

} // namespace
} // namespace nuvora
