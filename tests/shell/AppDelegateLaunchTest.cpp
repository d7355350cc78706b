// The launch sequence on the fake desktop: what is made, in which order, and what
// each mode leaves out.
#include "DelegateFixture.h"

#include "kit/InputFocusDismissal.h"
#include "settings/SettingsScreen.h"
#include "support/CaseName.h"
#include "views/UpdateActions.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

const QStringList made = {u"popover"_s}; // by the delegate's constructor
const QStringList statusItem = {u"mainMenu"_s, u"statusItem"_s, u"item.mark"_s, u"item.action"_s,
                                u"item.toolTip"_s, u"item.menu"_s};
// The panel itself is made later, once the item is in the tray (or at the first
// opening, should that come first).
const QStringList panel = {u"popover.content"_s, u"wakeWatch"_s};
const QStringList updates = {u"updater"_s};
const QStringList settingsOpened = {u"settings.create"_s, u"settings.front"_s};

struct LaunchCase {
    std::string name;
    QStringList arguments{};
    int accounts = 0; // in the account file
    bool trayHost = true;
    QStringList log{};
    int usageRequests = 0; // the launch refresh
    int labelCount = 0;
};

class Launch : public DelegateFixture, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(Launch, MakesEachPartInOrderAndSkipsWhatTheModeLeavesOut)
{
    const LaunchCase &row = GetParam();
    if (row.accounts)
        seedAccounts(row.accounts);
    platform.trayHost = row.trayHost;
    launch(row.arguments);
    settle();

    EXPECT_EQ(log, row.log);
    EXPECT_EQ(usageRequests(), row.usageRequests);
    ASSERT_TRUE(platform.item);
    EXPECT_EQ(platform.item->label, AppDelegate::accessibilityLabel(row.labelCount));
    EXPECT_EQ(platform.item->toolTip, u"Nuvora · Codex 与 Claude 用量"_s);
    EXPECT_EQ(platform.item->menuTitles(), (QStringList{u"设置…"_s, QString(), u"退出 Nuvora"_s}));

    const bool ephemeral = row.arguments.contains(u"--qa-demo"_s) || row.arguments.contains(u"--qa-empty"_s);
    EXPECT_EQ(delegate->store()->ephemeral(), ephemeral);
    EXPECT_EQ(delegate->updaterController() != nullptr, !ephemeral);
    if (updater) {
        EXPECT_EQ(updater->starts, 1);
    }
    // The update controls reach the delegate only while it holds a controller.
    EXPECT_EQ(delegate->viewContext().updateActions, ephemeral ? nullptr : static_cast<UpdateActions *>(delegate.get()));
    EXPECT_TRUE(qobject_cast<InputFocusDismissal *>(delegate->focusDismissal()));
    if (platform.settings) {
        EXPECT_TRUE(qobject_cast<SettingsScreen *>(platform.settings->content()));
    }
    EXPECT_FALSE(platform.popover->shown);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Launch,
    ::testing::Values(
        LaunchCase{.name = "Normal",
                   .accounts = 2,
                   .log = made + QStringList{u"store"_s, u"accessory"_s} + updates + statusItem + panel,
                   .usageRequests = 2,
                   .labelCount = 2},
        LaunchCase{.name = "NoAccountsOpensTheSettings",
                   .log = made + QStringList{u"store"_s, u"accessory"_s} + updates + statusItem + panel
                          + settingsOpened},
        LaunchCase{.name = "SettingsSwitchWithAccounts",
                   .arguments = {u"--settings"_s},
                   .accounts = 1,
                   .log = made + QStringList{u"store"_s, u"accessory"_s} + updates + statusItem + panel
                          + settingsOpened,
                   .usageRequests = 1,
                   .labelCount = 1},
        LaunchCase{.name = "SettingsSwitchWithoutAccounts",
                   .arguments = {u"--settings"_s},
                   .log = made + QStringList{u"store"_s, u"accessory"_s} + updates + statusItem + panel
                          + settingsOpened},
        // Ephemeral: no update controller, no launch refresh; the account file is
        // never read, so the seeded accounts do not count.
        LaunchCase{.name = "QaEmpty",
                   .arguments = {u"--qa-empty"_s},
                   .accounts = 2,
                   .log = made + QStringList{u"store(empty)"_s, u"accessory"_s} + statusItem + panel
                          + settingsOpened},
        LaunchCase{.name = "QaDemo",
                   .arguments = {u"--qa-demo"_s},
                   .log = made + QStringList{u"store(demo)"_s, u"accessory"_s} + statusItem + panel,
                   .labelCount = 3},
        LaunchCase{.name = "QaDemoWithSettings",
                   .arguments = {u"--qa-demo"_s, u"--settings"_s},
                   .log = made + QStringList{u"store(demo)"_s, u"accessory"_s} + statusItem + panel
                          + settingsOpened,
                   .labelCount = 3},
        // The settings window waits for the tray host's time to run out.
        LaunchCase{.name = "NoTrayHost",
                   .accounts = 1,
                   .trayHost = false,
                   .log = made + QStringList{u"store"_s, u"accessory"_s} + updates + statusItem + panel
                          + QStringList{u"trayWait"_s},
                   .usageRequests = 1,
                   .labelCount = 1}),
    CaseName());

// Nothing but the popover exists before the launch, and a reopen that early is
// dropped rather than crashing on a missing store.
TEST_F(DelegateFixture, NothingHappensBeforeLaunch)
{
    makeDelegate();
    EXPECT_EQ(log, QStringList{u"popover"_s});
    EXPECT_TRUE(delegate->applicationShouldHandleReopen(false));
    EXPECT_FALSE(delegate->panelSizing().height());
    EXPECT_EQ(log, QStringList{u"popover"_s});
    delegate->applicationWillTerminate();
}

// The launch refresh reads credentials, which may wait for a keyring's password: it
// starts only once the status item is in the tray, never within the launch itself.
TEST_F(DelegateFixture, TheTrayItemIsInTheTrayBeforeTheFirstCredentialIsRead)
{
    seedAccounts(2);
    std::optional<bool> installedAtFirstRead;
    secrets.intercept = [&](MemorySecretBackend::Operation, const QString &) {
        if (!installedAtFirstRead)
            installedAtFirstRead = platform.item && platform.item->installed;
        return std::optional<SecretBackend::Outcome>();
    };
    launch();
    EXPECT_TRUE(secrets.calls.isEmpty());
    settle();
    EXPECT_EQ(installedAtFirstRead, std::optional<bool>(true));
    EXPECT_EQ(usageRequests(), 2);
}

// Whatever sits in place of the account file (here a FIFO, which a plain open would
// wait on forever), the launch goes on: the tray item is made and the settings
// window opens on the storage error.
TEST_F(DelegateFixture, AnUnreadableAccountFileNeverHoldsUpTheLaunch)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(accountsPath()).constData(), 0600), 0);
    launch();
    EXPECT_TRUE(platform.item && platform.item->markShown);
    EXPECT_EQ(platform.settingsWindowsMade, 1);
    EXPECT_EQ(delegate->store()->storageError(), u"账号记录无法读取，原文件已保留。请勿重复覆盖，联系维护者检查。"_s);
    settle();
    delegate->applicationWillTerminate();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(accountsPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)); // left as it was
}

TEST_F(DelegateFixture, WithoutATrayHostTheSettingsOpenOnlyWhenNoneComesInTime)
{
    seedAccounts(1);
    platform.trayHost = false;
    launch();
    EXPECT_EQ(platform.trayWaitLimit, std::chrono::seconds(10));
    EXPECT_EQ(platform.settingsWindowsMade, 0);

    platform.trayWait(true); // a panel came up
    EXPECT_EQ(platform.settingsWindowsMade, 0);
    platform.trayWait(false); // none came
    EXPECT_EQ(platform.settingsWindowsMade, 1);
    EXPECT_TRUE(platform.settings->visible);
}

TEST_F(DelegateFixture, ABuildWithoutAFeedHasNoUpdateController)
{
    feedConfigured = false;
    seedAccounts(1);
    launch();
    EXPECT_FALSE(delegate->updaterController());
    EXPECT_EQ(delegate->viewContext().updateActions, nullptr);
    EXPECT_FALSE(log.contains(u"updater"_s));
}

// --- developer hand-offs --------------------------------------------------------

struct HandOffCase {
    std::string name;
    QStringList arguments{};
    QStringList selfCheck{}; // reports asked for, after the self-check's delay
    QStringList render{};
    bool terminated = false;
    bool launchGoesOn = false; // the settings window of an empty store opens
};

class HandOff : public DelegateFixture, public ::testing::WithParamInterface<HandOffCase> {};

TEST_P(HandOff, EndsTheLaunchWhereTheDeveloperModesTakeOver)
{
    const HandOffCase &row = GetParam();
    launch(row.arguments);
    EXPECT_TRUE(selfCheckReports.isEmpty()); // never at once
    if (!row.selfCheck.isEmpty()) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !selfCheckReports.isEmpty(); }));
    }
    EXPECT_EQ(selfCheckReports, row.selfCheck);
    EXPECT_EQ(renderDirectories, row.render);
    EXPECT_EQ(platform.terminations, row.terminated ? 1 : 0);
    EXPECT_EQ(platform.settingsWindowsMade, row.launchGoesOn ? 1 : 0);
    // The wake observer comes before the hand-offs, in every mode.
    EXPECT_TRUE(sleepWatcher);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, HandOff,
    ::testing::Values(
        HandOffCase{.name = "SelfCheckInArtifacts",
                    .arguments = {u"--qa-empty"_s, u"--qa-menu-check"_s, u"/work/_local_artifacts/report.json"_s},
                    .selfCheck = {u"/work/_local_artifacts/report.json"_s}},
        HandOffCase{.name = "SelfCheckPathMadeAbsolute",
                    .arguments = {u"--qa-demo"_s, u"--qa-menu-check"_s, u"_local_artifacts/report.json"_s},
                    .selfCheck = {QDir::currentPath() + u"/_local_artifacts/report.json"_s}},
        HandOffCase{.name = "SelfCheckElsewhereEnds",
                    .arguments = {u"--qa-empty"_s, u"--qa-menu-check"_s, u"/tmp/report.json"_s},
                    .terminated = true},
        HandOffCase{.name = "SelfCheckDotDotOutOfTheFolderEnds",
                    .arguments = {u"--qa-demo"_s, u"--qa-menu-check"_s, u"/work/_local_artifacts/../report.json"_s},
                    .terminated = true},
        HandOffCase{.name = "SelfCheckPathCleaned",
                    .arguments = {u"--qa-demo"_s, u"--qa-menu-check"_s, u"/work/_local_artifacts/a/../report.json"_s},
                    .selfCheck = {u"/work/_local_artifacts/report.json"_s}},
        HandOffCase{.name = "SelfCheckAsLastArgumentIgnored",
                    .arguments = {u"--qa-empty"_s, u"--qa-menu-check"_s},
                    .launchGoesOn = true},
        HandOffCase{.name = "SelfCheckWithoutEphemeralStoreIgnored",
                    .arguments = {u"--qa-menu-check"_s, u"/work/_local_artifacts/report.json"_s},
                    .launchGoesOn = true},
        HandOffCase{.name = "RenderTakesTheDirectoryAsGiven",
                    .arguments = {u"--qa-empty"_s, u"--qa-render"_s, u"out/_local_artifacts"_s},
                    .render = {u"out/_local_artifacts"_s}},
        // The render decides itself that a persistent store ends the application.
        HandOffCase{.name = "RenderWithAPersistentStoreStillHandsOver",
                    .arguments = {u"--qa-render"_s, u"/x/_local_artifacts"_s},
                    .render = {u"/x/_local_artifacts"_s}},
        HandOffCase{.name = "SelfCheckAsLastArgumentLetsTheRenderThrough",
                    .arguments = {u"--qa-empty"_s, u"--qa-render"_s, u"/x/_local_artifacts"_s, u"--qa-menu-check"_s},
                    .render = {u"/x/_local_artifacts"_s}},
        HandOffCase{.name = "RenderAsLastArgumentIgnored",
                    .arguments = {u"--qa-empty"_s, u"--qa-render"_s},
                    .launchGoesOn = true},
        // The self-check path is checked first: a render switch after it waits.
        HandOffCase{.name = "SelfCheckBeforeRender",
                    .arguments = {u"--qa-empty"_s, u"--qa-render"_s, u"/x/_local_artifacts"_s, u"--qa-menu-check"_s,
                                  u"/x/_local_artifacts/r.json"_s},
                    .selfCheck = {u"/x/_local_artifacts/r.json"_s}}),
    CaseName());

} // namespace
