/*
 * Checks how a widget finds its colour scheme, reduced motion and hover setting through the
 * contexts of its ancestors, and how a root context draws the scheme from the store and the
 * desktop. The first test sets contexts by hand and counts the notices its listeners receive. A
 * table then fixes which appearance strings force a scheme. The fixture's tests join both ends: a
 * stored preference goes through the root to the widgets below, and the application palette
 * decides when nothing is forced. That palette belongs to the whole process, so the fixture saves
 * it and puts it back.
 */
#include "kit/KitContext.h"

#include "KitTestSupport.h"

#include "kit/NuvoraTheme.h"
#include "kit/SystemLook.h"
#include "store/Store.h"
#include "support/CaseName.h"
#include "support/FakeClock.h"
#include "support/FakeLoginItem.h"
#include "support/FakeProviderService.h"
#include "support/MemorySecretBackend.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QDBusConnection>
#include <QPalette>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

using Listener = test::ContextReader;

TEST(KitContext, ValuesComeFromTheNearestAncestorThatSetsThem)
{
    QWidget window;
    auto *section = new QWidget(&window);
    auto *view = new Listener(section);
    auto *sibling = new Listener(&window);

    EXPECT_EQ(KitContext::colorScheme(view), ColorScheme::light); // nothing set, no desktop look
    EXPECT_FALSE(KitContext::reduceMotion(view));
    EXPECT_FALSE(KitContext::hoverAll(view)); // the test runs without "--qa-hover-all"

    KitContext::of(&window)->setColorScheme(ColorScheme::dark);
    KitContext::of(&window)->setReduceMotion(true);
    // Sets only the scheme on the section, so the lookup stops here for the scheme but goes on to
    // the window for reduced motion.
    KitContext::of(section)->setColorScheme(ColorScheme::light);
    EXPECT_EQ(KitContext::colorScheme(view), ColorScheme::light); // the section is nearer
    EXPECT_TRUE(KitContext::reduceMotion(view)); // each value on its own
    EXPECT_EQ(KitContext::colorScheme(sibling), ColorScheme::dark);

    // Only descendants of the changed context hear of it, and only on a change.
    const int viewBefore = view->notices;
    const int siblingBefore = sibling->notices;
    // The first call turns the section from light to dark and gives one notice. The second repeats
    // the same value and must give none, hence the expected count of one more.
    KitContext::of(section)->setColorScheme(ColorScheme::dark);
    KitContext::of(section)->setColorScheme(ColorScheme::dark);
    EXPECT_EQ(view->notices, viewBefore + 1);
    EXPECT_EQ(sibling->notices, siblingBefore);

    // An empty value removes the section's own setting. The section was dark last, so the light
    // read below can only have come from the window.
    KitContext::of(section)->setColorScheme(std::nullopt);
    KitContext::of(&window)->setColorScheme(ColorScheme::light);
    EXPECT_EQ(KitContext::colorScheme(view), ColorScheme::light);

    // A context goes with its widget.
    KitContext *sectionContext = KitContext::of(section);
    EXPECT_EQ(KitContext::existing(section), sectionContext);
    // Deletes `view` along with the section, and the context too, so none of those pointers may be
    // used after this line.
    delete section;
    auto *fresh = new QWidget(&window);
    // The new widget may be given the address of the deleted one; a leftover entry kept by address
    // would then show up here.
    EXPECT_EQ(KitContext::existing(fresh), nullptr);
}

struct AppearanceCase {
    std::string name;
    QString appearance;
    // Empty means that the string forces nothing and the scheme is decided elsewhere.
    std::optional<ColorScheme> scheme;
};

class KitAppearance : public ::testing::TestWithParam<AppearanceCase> {};

// The match is exact: "Dark" with a capital and " light" with a leading space force nothing, just
// like "system" or an empty string.
TEST_P(KitAppearance, ForcesOnlyDarkOrLight)
{
    EXPECT_EQ(KitContext::schemeForAppearance(GetParam().appearance), GetParam().scheme);
}

INSTANTIATE_TEST_SUITE_P(Appearance, KitAppearance,
                         ::testing::Values(AppearanceCase{"dark", u"dark"_s, ColorScheme::dark},
                                           AppearanceCase{"light", u"light"_s, ColorScheme::light},
                                           AppearanceCase{"system", u"system"_s, std::nullopt},
                                           AppearanceCase{"capitalised", u"Dark"_s, std::nullopt},
                                           AppearanceCase{"padded", u" light"_s, std::nullopt},
                                           AppearanceCase{"empty", QString(), std::nullopt}),
                         test::CaseName());

// A window rooted in an ephemeral store (it reads and writes nothing) and a desktop
// look without a bus, whose scheme the application palette decides.
class KitRootTest : public test::TempDirTest {
protected:
    // The base goes first, as the store's three directories are then asked for through `path`.
    void SetUp() override
    {
        TempDirTest::SetUp();
        store = std::make_unique<Store>(StoreParts{.paths = {path(u"data"_s), path(u"config"_s), path(u"home"_s)},
                                                   .secrets = secrets,
                                                   .clock = clock,
                                                   .loginItem = loginItem,
                                                   .provider = provider},
                                        false, true);
    }
    // Without this, a dark window colour set by one test would still be in force for the next.
    void TearDown() override { QApplication::setPalette(saved); }

    // The settings are written as a whole, so the current ones are read first and only the
    // appearance is replaced.
    void setAppearance(const QString &appearance)
    {
        Store::Preferences preferences = store->settings();
        preferences.appearance = appearance;
        store->setSettings(preferences);
    }
    // Starts from the saved palette and not the current one, so repeated calls do not build on
    // each other.
    void setDesktopWindow(const QColor &color)
    {
        QPalette palette = saved;
        palette.setColor(QPalette::Window, color);
        QApplication::setPalette(palette);
    }

    test::MemorySecretBackend secrets;
    test::FakeClock clock;
    test::FakeLoginItem loginItem;
    test::FakeProviderService provider;
    // Declared after the four fakes it is built from, and therefore destroyed before them.
    std::unique_ptr<Store> store;
    // Read when the fixture is constructed, before a test body can change the palette.
    QPalette saved = QApplication::palette();
};

TEST_F(KitRootTest, SchemeFollowsTheAppearancePreferenceThenTheDesktopLive)
{
    setDesktopWindow(Qt::white);
    // No connection of this name has been opened, so the look gets nothing from a bus and falls
    // back on the palette. It is declared before the window and so outlives it.
    SystemLook look(QDBusConnection(u"not-connected"_s));
    QWidget window;
    auto *view = new Listener(&window);
    KitContext::installRoot(&window, store.get(), &look);

    EXPECT_EQ(KitContext::colorScheme(view), ColorScheme::light);
    setAppearance(u"dark"_s);
    EXPECT_EQ(KitContext::colorScheme(view), ColorScheme::dark);
    // The root also writes the scheme's accent into the window's palette, which has to change
    // together with the scheme.
    EXPECT_EQ(window.palette().color(QPalette::Highlight), NuvoraTheme::accent(ColorScheme::dark));

    // A forced scheme holds whatever the desktop does.
    setDesktopWindow(QColor(25, 25, 25));
    // The desktop is dark by now, so the light scheme below can come only from the preference.
    setAppearance(u"light"_s);
    EXPECT_EQ(KitContext::colorScheme(view), ColorScheme::light);
    EXPECT_EQ(window.palette().color(QPalette::Highlight), NuvoraTheme::accent(ColorScheme::light));

    // Anything else follows the desktop, live.
    setAppearance(u"auto"_s);
    // The desktop colour is still (25, 25, 25) from above, which reads as dark once nothing is
    // forced.
    EXPECT_EQ(KitContext::colorScheme(view), ColorScheme::dark);
    // Only the palette changes here. The next line reads the scheme without running an event loop,
    // so the change must have arrived by the time the call returns.
    setDesktopWindow(QColor(250, 250, 250));
    EXPECT_EQ(KitContext::colorScheme(view), ColorScheme::light);
    EXPECT_GT(view->notices, 0);
}

// A null look is allowed: the scheme is then light until a preference forces another. The values
// are read from the window itself, so a widget's own context counts in the lookup too.
TEST_F(KitRootTest, WithoutALookTheSchemeIsLightAndMotionOn)
{
    QWidget window;
    KitContext::installRoot(&window, store.get(), nullptr);
    EXPECT_EQ(KitContext::colorScheme(&window), ColorScheme::light);
    EXPECT_FALSE(KitContext::reduceMotion(&window));
    setAppearance(u"dark"_s);
    EXPECT_EQ(KitContext::colorScheme(&window), ColorScheme::dark);
}

} // namespace
} // namespace nuvora
