// The developer switches as the application hands them to its views: read from the
// process's own arguments, they reach the settings page's option lists and every
// control. Run as it is in the suite, and again by a CTest entry of its own with
// "--qa-dropdown-refresh" and "--qa-hover-all" among the process arguments.
#include "kit/KitContext.h"
#include "kit/NuvoraDropdown.h"
#include "kit/NuvoraDropdownList.h"
#include "settings/SettingsGeneralPage.h"
#include "settings/SettingsScreen.h"
#include "shell/LaunchArguments.h"
#include "shell/NuvoraShellViews.h"
#include "store/StoreFixture.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

class DeveloperSwitch : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = makeStore(true, true);
    }

    static bool given(const char *name) { return QCoreApplication::arguments().contains(QLatin1StringView(name)); }

    NuvoraShellViews views{LaunchArguments::read(QCoreApplication::arguments())};
    std::unique_ptr<Store> store;
};

TEST_F(DeveloperSwitch, OpensOnlyTheListItsSwitchNamesWhenShown)
{
    const bool refreshSwitch = given(LaunchArguments::refreshListSwitch);
    store->setSelection(u"general"_s);
    const std::unique_ptr<QWidget> content(views.makeSettingsContent(*store));
    auto *screen = qobject_cast<SettingsScreen *>(content.get());
    ASSERT_NE(screen, nullptr);
    NuvoraDropdown *refresh = screen->generalPage()->refreshDropdown();
    NuvoraDropdown *appearance = screen->generalPage()->appearanceDropdown();

    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen));
    if (refreshSwitch) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return refresh->isExpanded(); }, 10000));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(refresh->isExpanded(), refreshSwitch);
    EXPECT_EQ(refresh->list() && refresh->list()->isVisible(), refreshSwitch);
    EXPECT_FALSE(appearance->isExpanded());
}

TEST_F(DeveloperSwitch, HoverAllReachesThePanelAndTheSettings)
{
    const bool hoverSwitch = given(LaunchArguments::hoverAllSwitch);
    const std::unique_ptr<QWidget> panel(views.makePanel(*store, [] {}, std::nullopt));
    const std::unique_ptr<QWidget> settings(views.makeSettingsContent(*store));
    EXPECT_EQ(KitContext::hoverAll(panel.get()), hoverSwitch);
    EXPECT_EQ(KitContext::hoverAll(settings.get()), hoverSwitch);
}

} // namespace
