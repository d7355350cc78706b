// The general page: what its controls show and what each one writes into the store.
#include "settings/SettingsGeneralPage.h"

#include "kit/ControlContext.h"
#include "kit/DropdownList.h"
#include "kit/NuvoraDropdown.h"
#include "kit/NuvoraSwitchStyle.h"
#include "settings/SettingsHeading.h"
#include "settings/SettingsNotice.h"
#include "support/CaseName.h"

#include "SettingsFixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::SettingsFixture;

class GeneralPage : public SettingsFixture {
protected:
    // A store whose saved preferences are `saved`.
    SettingsGeneralPage &page(const Preferences &saved, bool ephemeral = false)
    {
        // The file has to be there before the store is made, as the store takes its starting
        // preferences from it.
        seed(u"preferences.json"_s, saved.write());
        SettingsScreen &shown = show(makeStore(false, ephemeral));
        store->setSelection(SettingsPage::general);
        return *shown.generalPage();
    }

    // Reads the file afresh instead of asking the store, so a change that stayed in memory shows
    // up as a difference.
    Preferences saved() const { return Preferences::read(readAll(preferencesPath())); }

    // In the order of the options, which is also the index that commit() takes: in the refresh
    // list 0 is 1 minute, 3 is 10 minutes and 4 is 15.
    static QStringList labels(const NuvoraDropdown *dropdown)
    {
        QStringList result;
        for (const NuvoraDropdown::Option &option : dropdown->options())
            result.append(option.label);
        return result;
    }
};

TEST_F(GeneralPage, ShowsTheStoredPreferences)
{
    SettingsGeneralPage &general = page({.refreshMinutes = 10, .hideEmail = false, .appearance = Appearance::dark});
    EXPECT_EQ(general.heading()->title(), u"通用设置"_s);
    EXPECT_EQ(general.heading()->subtitle(), u"设置刷新间隔、外观与隐私选项。"_s);
    EXPECT_EQ(general.notice()->text(),
              u"账号登录状态保存在本机系统密钥环。刷新时直接连接对应平台，不经过 Nuvora 服务器。"_s);
    EXPECT_EQ(general.notice()->symbol(), Symbol::lockShield);

    NuvoraDropdown *refresh = general.refreshDropdown();
    EXPECT_EQ(refresh->title(), u"刷新间隔"_s);
    EXPECT_EQ(labels(refresh), (QStringList{u"每 1 分钟"_s, u"每 3 分钟"_s, u"每 5 分钟"_s, u"每 10 分钟"_s,
                                            u"每 15 分钟"_s}));
    EXPECT_EQ(refresh->selectedLabel(), u"每 10 分钟"_s);
    NuvoraDropdown *appearance = general.appearanceDropdown();
    EXPECT_EQ(appearance->title(), u"外观"_s);
    EXPECT_EQ(labels(appearance), (QStringList{u"跟随系统"_s, u"浅色"_s, u"深色"_s}));
    EXPECT_EQ(appearance->selectedLabel(), u"深色"_s);
    EXPECT_FALSE(general.hideEmailSwitch()->isChecked());
    EXPECT_EQ(general.hideEmailSwitch()->title(), u"隐藏完整邮箱"_s);
    EXPECT_EQ(general.launchSwitch()->title(), u"登录电脑时启动"_s);

    // And follows the store when something else changes it.
    Preferences changed = store->settings();
    // Goes through the store and not through a control, so the widgets fetched above have to pick
    // the change up by themselves.
    changed.refreshMinutes = 3;
    changed.hideEmail = true;
    store->setSettings(changed);
    EXPECT_EQ(refresh->selectedLabel(), u"每 3 分钟"_s);
    EXPECT_TRUE(general.hideEmailSwitch()->isChecked());
}

// One action on the page and the same change made by hand on a copy of the preferences. Comparing
// the whole value afterwards also catches a control that writes a field it should leave alone.
struct WriteCase {
    std::string name;
    std::function<void(SettingsGeneralPage &)> act;
    std::function<void(Preferences &)> expect; // the change, on the stored value
};
void PrintTo(const WriteCase &c, std::ostream *os) { *os << c.name; }

class GeneralPageWrites : public GeneralPage, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(GeneralPageWrites, ChangeOneFieldSaveAndReArm)
{
    const WriteCase &c = GetParam();
    // No case changes compactIcon, so it must come through each write as it was. The other values
    // are chosen so that the cases have something to change: 10 minutes to 1, system to dark,
    // hidden email to shown.
    const Preferences before{.refreshMinutes = 10, .hideEmail = true, .appearance = Appearance::system, .compactIcon = true};
    SettingsGeneralPage &general = page(before);
    const QTimer *timer = store->timer();
    ASSERT_NE(timer, nullptr);

    c.act(general);

    Preferences expected = before;
    c.expect(expected);
    EXPECT_EQ(store->settings(), expected);
    EXPECT_EQ(saved(), expected); // compactIcon kept, on disk too
    // A new period from now on, and no refresh started by the change.
    ASSERT_NE(store->timer(), nullptr);
    // The interval is in milliseconds: 1 minute gives 60000, and the unchanged 10 minutes give
    // 600000. The timer is asked for again after the action, so the check holds whether the store
    // keeps its timer or makes a new one.
    EXPECT_EQ(store->timer()->interval(), expected.refreshMinutes * 60 * 1000);
    EXPECT_TRUE(store->timer()->isActive());
    EXPECT_TRUE(store->refreshing().isEmpty());
}

// The numbers are option indexes, not minutes. commit(3) picks the 10 minutes already stored, so
// its expected change is empty and the preferences and the timer's interval must stay as they
// were.
INSTANTIATE_TEST_SUITE_P(
    Controls, GeneralPageWrites,
    ::testing::Values(
        WriteCase{"RefreshEveryMinute", [](SettingsGeneralPage &p) { p.refreshDropdown()->commit(0); },
                  [](Preferences &p) { p.refreshMinutes = 1; }},
        WriteCase{"SameIntervalAgain", [](SettingsGeneralPage &p) { p.refreshDropdown()->commit(3); },
                  [](Preferences &) {}},
        WriteCase{"AppearanceDark", [](SettingsGeneralPage &p) { p.appearanceDropdown()->commit(2); },
                  [](Preferences &p) { p.appearance = Appearance::dark; }},
        WriteCase{"ShowFullEmail",
                  [](SettingsGeneralPage &p) {
                      NuvoraSwitchStyle *hide = p.hideEmailSwitch();
                      QTest::mouseClick(hide, Qt::LeftButton, {}, hide->rect().center());
                  },
                  [](Preferences &p) { p.hideEmail = false; }}),
    test::CaseName());

TEST_F(GeneralPage, ChoosingAnAppearanceRepaintsTheWindowAtOnce)
{
    // Set before the screen is made, so that following the desktop means light whatever the
    // machine running the test uses.
    setDesktopDark(false);
    SettingsGeneralPage &general = page({});
    ASSERT_EQ(ControlContext::colorScheme(&general), ColorScheme::light);
    general.appearanceDropdown()->commit(2);
    // Read straight after commit() with no event processing between, so a scheme applied only
    // later would fail. The screen is asked as well as the page, because the choice is for the
    // whole window.
    EXPECT_EQ(ControlContext::colorScheme(&general), ColorScheme::dark);
    EXPECT_EQ(ControlContext::colorScheme(screen.get()), ColorScheme::dark);
    // Index 0 follows the desktop again, and the palette set at the start makes that light.
    general.appearanceDropdown()->commit(0);
    EXPECT_EQ(ControlContext::colorScheme(&general), ColorScheme::light);
}

// `needsApproval` and `fails` set up the login item before the click; the other two are the
// outcome, which the switch and the store must agree on.
struct LaunchCase {
    std::string name;
    bool needsApproval;
    bool fails;
    bool shownOn; // what the switch shows after the click
    std::optional<QString> message;
};
void PrintTo(const LaunchCase &c, std::ostream *os) { *os << c.name; }

class LaunchSwitch : public GeneralPage, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchSwitch, ShowsWhatTheStoreReportsAfterTheChange)
{
    const LaunchCase &c = GetParam();
    loginItem.needsApproval = c.needsApproval;
    loginItem.failChanges = c.fails;
    SettingsGeneralPage &general = page({});
    NuvoraSwitchStyle *launch = general.launchSwitch();
    ASSERT_TRUE(launch->isEnabled());
    ASSERT_FALSE(launch->isChecked());

    QTest::mouseClick(launch, Qt::LeftButton, {}, launch->rect().center());

    // Counts one request even in the case that fails. A switch that flips back and took that for
    // another click would ask a second time and give 2.
    EXPECT_EQ(loginItem.changes, 1);
    EXPECT_EQ(launch->isChecked(), c.shownOn);
    EXPECT_EQ(store->launchAtLogin(), c.shownOn);
    EXPECT_EQ(store->message(), c.message);
    // The store's message shows as the window's notice.
    EXPECT_EQ(screen->messageNotice()->isVisibleTo(screen.get()), c.message.has_value());
}

// Needing approval is not a failure, yet the switch shows off there too, since the application
// would not start at login so far. The two cases differ in their message.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, LaunchSwitch,
    ::testing::Values(LaunchCase{"Enabled", false, false, true, std::nullopt},
                      LaunchCase{"NeedsApproval", true, false, false, u"请在桌面环境的“自动启动”中允许 Nuvora 启动。"_s},
                      LaunchCase{"FailsAndFlipsBack", false, true, false,
                                 u"开机启动设置未完成，请在桌面环境的“自动启动”中检查。"_s}),
    test::CaseName());

TEST_F(GeneralPage, AnEphemeralStoreDisablesOnlyTheLaunchSwitch)
{
    SettingsGeneralPage &general = page({}, true);
    EXPECT_FALSE(general.launchSwitch()->isEnabled());
    EXPECT_TRUE(general.refreshDropdown()->isEnabled());
    EXPECT_TRUE(general.appearanceDropdown()->isEnabled());
    EXPECT_TRUE(general.hideEmailSwitch()->isEnabled());

    // The running preferences still change; nothing is written.
    general.refreshDropdown()->commit(4);
    // Hiding is on by default, so one click turns it off.
    NuvoraSwitchStyle *hide = general.hideEmailSwitch();
    QTest::mouseClick(hide, Qt::LeftButton, {}, hide->rect().center());
    EXPECT_EQ(store->settings().refreshMinutes, 15);
    EXPECT_FALSE(store->settings().hideEmail);
    EXPECT_EQ(store->timer(), nullptr);
    // page({}, true) wrote the default preferences to the file, so reading the defaults back means
    // that neither the 15 minutes nor the shown email reached the disk.
    EXPECT_EQ(saved(), Preferences{});
    NuvoraSwitchStyle *launch = general.launchSwitch();
    // A disabled widget gets no mouse click, so the login item must not be asked at all.
    QTest::mouseClick(launch, Qt::LeftButton, {}, launch->rect().center());
    EXPECT_EQ(loginItem.changes, 0);
}

} // namespace
} // namespace nuvora
