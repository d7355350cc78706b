// The developer switches as the application hands them to its views: read from the
// launch arguments, they reach the settings page's option lists and every control of
// the panel and the settings window.
#include "DelegateFixture.h"

#include "kit/ControlContext.h"
#include "kit/DropdownList.h"
#include "kit/NuvoraDropdown.h"
#include "settings/SettingsGeneralPage.h"
#include "settings/SettingsScreen.h"

#include <QTest>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

struct SwitchCase {
    const char *name;
    QStringList arguments;
    bool refreshOpen = false;
    bool appearanceOpen = false;
    bool hoverAll = false;
};

class DeveloperSwitch : public DelegateFixture, public ::testing::WithParamInterface<SwitchCase> {};

// Each row launches with one seeded account and at most one switch beside the settings switch,
// then checks all the outcomes, so a switch that also sets off something it does not name fails
// its row.
TEST_P(DeveloperSwitch, ReachTheViewsTheyName)
{
    const SwitchCase &row = GetParam();
    seedAccounts(1);
    launch(QStringList{QString::fromLatin1(LaunchArguments::settingsSwitch)} + row.arguments);
    platform.item->click();
    ASSERT_TRUE(platform.settings);
    auto *screen = qobject_cast<SettingsScreen *>(platform.settings->content());
    ASSERT_NE(screen, nullptr);
    // The flag is looked up from the root widget of each window, because the settings screen and
    // the popover's panel are separate widget trees and one could carry it without the other.
    EXPECT_EQ(ControlContext::hoverAll(screen), row.hoverAll);
    EXPECT_EQ(ControlContext::hoverAll(platform.popover->content()), row.hoverAll);

    delegate->store()->setSelection(SettingsPage::general);
    NuvoraDropdown *refresh = screen->generalPage()->refreshDropdown();
    NuvoraDropdown *appearance = screen->generalPage()->appearanceDropdown();
    // The fake window's makeKeyAndOrderFront only sets a flag, so the screen has to be shown here
    // to be exposed at all.
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen));
    // Expansion comes some time after the window is exposed, hence the wait of up to 10 seconds.
    // Waiting for either list, not just the expected one, lets the wrong one opening end the wait
    // and fail below. Rows that expect no list skip it, as it could only time out.
    if (row.refreshOpen || row.appearanceOpen) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return refresh->isExpanded() || appearance->isExpanded(); }, 10000));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(refresh->isExpanded(), row.refreshOpen);
    // The list pointer is tested first because it can be null while the dropdown is closed; null
    // then counts as not visible.
    EXPECT_EQ(refresh->list() && refresh->list()->isVisible(), row.refreshOpen);
    EXPECT_EQ(appearance->isExpanded(), row.appearanceOpen);
    screen->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Switches, DeveloperSwitch,
    ::testing::Values(SwitchCase{.name = "None", .arguments = {}},
                      SwitchCase{.name = "RefreshList", .arguments = {u"--qa-dropdown-refresh"_s}, .refreshOpen = true},
                      SwitchCase{.name = "AppearanceList", .arguments = {u"--qa-dropdown-appearance"_s}, .appearanceOpen = true},
                      SwitchCase{.name = "HoverAll", .arguments = {u"--qa-hover-all"_s}, .hoverAll = true}),
    [](const ::testing::TestParamInfo<SwitchCase> &row) { return std::string(row.param.name); });

} // namespace
