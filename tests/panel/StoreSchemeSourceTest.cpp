// The store's appearance preference as the views' colour scheme: which appearances
// force a scheme, and a root following the preference live.
#include "views/StoreSchemeSource.h"

#include "kit/ControlContext.h"
#include "kit/NuvoraTheme.h"
#include "store/StoreFixture.h"
#include "support/CaseName.h"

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

struct AppearanceCase {
    std::string name;
    Appearance appearance;
    std::optional<ColorScheme> scheme;
};

class StoreAppearance : public ::testing::TestWithParam<AppearanceCase> {};

TEST_P(StoreAppearance, ForcesOnlyDarkOrLight)
{
    EXPECT_EQ(StoreSchemeSource::schemeForAppearance(GetParam().appearance), GetParam().scheme);
}

INSTANTIATE_TEST_SUITE_P(Appearance, StoreAppearance,
                         ::testing::Values(AppearanceCase{"dark", Appearance::dark, ColorScheme::dark},
                                           AppearanceCase{"light", Appearance::light, ColorScheme::light},
                                           AppearanceCase{"system", Appearance::system, std::nullopt}),
                         test::CaseName());

// A view rooted in an ephemeral store (it reads and writes nothing) inside a window
// whose dark scheme stands for the desktop's.
class StoreRootTest : public test::StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = makeStore(false, true);
        ControlContext::of(&window)->setColorScheme(ColorScheme::dark);
    }

    void setAppearance(Appearance appearance)
    {
        Store::Preferences preferences = store->settings();
        preferences.appearance = appearance;
        store->setSettings(preferences);
    }

    std::unique_ptr<Store> store;
    QWidget window;
    QWidget *view = new QWidget(&window);
};

TEST_F(StoreRootTest, SchemeFollowsTheAppearancePreferenceLive)
{
    ControlContext *root = StoreSchemeSource::installRoot(view, *store, nullptr);
    QSignalSpy changes(root, &ControlContext::changed);
    EXPECT_EQ(ControlContext::colorScheme(view), ColorScheme::dark); // the window's

    setAppearance(Appearance::light);
    EXPECT_EQ(ControlContext::colorScheme(view), ColorScheme::light);
    EXPECT_EQ(view->palette().color(QPalette::Highlight), NuvoraTheme::accent(ColorScheme::light));
    EXPECT_EQ(ControlContext::colorScheme(&window), ColorScheme::dark);

    // The system appearance leaves it to the window again.
    setAppearance(Appearance::system);
    EXPECT_EQ(ControlContext::colorScheme(view), ColorScheme::dark);
    EXPECT_EQ(view->palette().color(QPalette::Highlight), NuvoraTheme::accent(ColorScheme::dark));
    EXPECT_EQ(changes.count(), 2);
}

} // namespace
} // namespace nuvora
