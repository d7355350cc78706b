// The about page: when "检查更新…" can run, what it and the logos do, and what the page
// shows.
#include "settings/SettingsAboutPage.h"

#include "kit/NuvoraButton.h"
#include "kit/TextLabel.h"
#include "settings/NuvoraVersion.h"
#include "settings/SettingsHeading.h"
#include "settings/SettingsSidebar.h"
#include "support/CaseName.h"
#include "views/OpenSourceNoticesView.h"
#include "views/UpdateActions.h"
#include "views/UpdateLogoButton.h"

#include "SettingsFixture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

// Keeps the three calls in one list, so that a test can compare their order as well as their
// number.
class RecordingActions final : public UpdateActions {
public:
    QStringList steps;
    void closePopup() override { steps.append(u"close"_s); }
    void activateApplication() override { steps.append(u"activate"_s); }
    void checkForUpdates() override { steps.append(u"check"_s); }
};

class AboutPage : public test::SettingsFixture {
protected:
    SettingsAboutPage &page(std::unique_ptr<Store> made)
    {
        // The screen is made from `views` inside show(), so a test that wants update actions sets
        // them before it calls this. The page lives in the screen: the reference ends when
        // TearDown resets it.
        SettingsScreen &shown = show(std::move(made));
        store->setSelection(SettingsPage::about);
        return *shown.aboutPage();
    }

    // Outlives the screen that may point to it: TearDown resets the screen before the fixture's
    // members are destroyed.
    RecordingActions shell;
};

struct UpdateCase {
    std::string name;
    bool demo;
    bool ephemeral;
    bool controller;
    bool enabled;
};
void PrintTo(const UpdateCase &c, std::ostream *os) { *os << c.name; }

class UpdateButton : public AboutPage, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(UpdateButton, EnabledOnlyWhereACheckCanRun)
{
    const UpdateCase &c = GetParam();
    if (c.controller)
        views.updateActions = &shell;
    SettingsAboutPage &about = page(makeStore(c.demo, c.ephemeral));
    NuvoraButton *button = about.updateButton();
    EXPECT_EQ(button->text(), u"检查更新…"_s);
    EXPECT_FALSE(button->isPrimary());
    EXPECT_EQ(button->isEnabled(), c.enabled);

    // The large logo stays enabled either way, and does nothing without a controller.
    UpdateLogoButton *logo = about.logo();
    EXPECT_TRUE(logo->isEnabled());
    logo->click();
    // One click runs three steps: close, activate, check. "EphemeralDespiteActions" expects them
    // too although its button is disabled, so in these cases the logo depends on the controller
    // alone.
    EXPECT_EQ(shell.steps.size(), c.controller ? 3 : 0);
}

// Only a controller together with a store that is not ephemeral enables the button. The last row
// has the controller and still expects it disabled, so a page that asked only whether there are
// actions would fail.
INSTANTIATE_TEST_SUITE_P(Stores, UpdateButton,
                         ::testing::Values(UpdateCase{"WithController", false, false, true, true},
                                           UpdateCase{"NoFeed", false, false, false, false},
                                           UpdateCase{"DemoStore", true, true, false, false},
                                           UpdateCase{"EmptyDeveloperStore", false, true, false, false},
                                           UpdateCase{"EphemeralDespiteActions", false, true, true, false}),
                         test::CaseName());

TEST_F(AboutPage, ButtonAndBothLogosRunTheOneUpdateCheck)
{
    views.updateActions = &shell;
    SettingsAboutPage &about = page(makeStore());
    NuvoraButton *button = about.updateButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(shell.steps, (QStringList{u"close"_s, u"activate"_s, u"check"_s}));

    // Emptied so that the sidebar logo's steps are compared on their own; with the button's still
    // there the list would hold six.
    shell.steps.clear();
    screen->sidebar()->logo()->click();
    EXPECT_EQ(shell.steps, (QStringList{u"close"_s, u"activate"_s, u"check"_s}));
}

TEST_F(AboutPage, HeadingCarriesTheVersionAndTheNoticesStartClosed)
{
    SettingsAboutPage &about = page(makeStore());
    EXPECT_EQ(about.heading()->title(), u"关于 Nuvora"_s);
    EXPECT_EQ(about.heading()->subtitle(), NuvoraVersion::label());
    // Heading and sidebar are compared with the same function's text, so the two can't show
    // different versions.
    EXPECT_EQ(screen->sidebar()->versionLabel()->text(), NuvoraVersion::label());
    EXPECT_FALSE(about.notices()->isExpanded());
    EXPECT_EQ(about.logo()->sizeHint(), QSize(76, 76));
}

} // namespace
} // namespace nuvora
