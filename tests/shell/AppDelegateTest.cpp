// What the delegate does after launch: the tray item's click and menu, the settings
// window, the label, the update controller's answers, wake and the quit order.
#include "DelegateFixture.h"

#include "kit/NuvoraPlainButton.h"
#include "kit/UiBus.h"
#include "panel/MenuPanel.h"
#include "shell/NuvoraResizableMenuPanel.h"
#include "support/FakeLoginFlow.h"
#include "views/NuvoraUpdateStatus.h"
#include "views/UpdateActions.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

class Delegate : public DelegateFixture {
protected:
    NuvoraResizableMenuPanel *host() const { return qobject_cast<NuvoraResizableMenuPanel *>(platform.popover->content()); }
};

TEST_F(Delegate, ALeftClickTogglesThePopoverAndEachOpeningIsAnnounced)
{
    seedAccounts(1);
    launch();
    QSignalSpy opened(&delegate->viewContext().bus, &UiBus::panelOpened);
    log.clear();
    ASSERT_TRUE(host());
    EXPECT_FALSE(host()->hasPanel());

    platform.item->click();
    EXPECT_TRUE(platform.popover->shown);
    EXPECT_EQ(platform.popover->anchor, platform.item);
    // Opened before the item is in the tray, the popover makes its panel as it opens.
    EXPECT_EQ(log, (QStringList{u"popover.present"_s, u"popover.key"_s}));
    ASSERT_TRUE(host()->hasPanel());
    const MenuPanel *panel = host()->panel();
    EXPECT_EQ(opened.count(), 1);

    platform.item->click();
    EXPECT_FALSE(platform.popover->shown);
    EXPECT_EQ(opened.count(), 1); // closing announces nothing

    platform.item->click();
    EXPECT_TRUE(platform.popover->shown);
    EXPECT_EQ(opened.count(), 2);
    EXPECT_EQ(host()->panel(), panel);
}

// Nothing of the popover is made before the item is in the tray; then the first
// opening is readied over several turns of the event loop, and the opening itself
// makes nothing new. An opening in between takes over what was left.
TEST_F(Delegate, TheFirstOpeningIsReadiedStepByStepOnceTheItemIsInTheTray)
{
    seedAccounts(1);
    launch();
    EXPECT_FALSE(platform.item->installed);
    EXPECT_FALSE(host()->hasPanel());
    QCoreApplication::processEvents(); // the item goes into the tray
    ASSERT_TRUE(platform.item->installed);
    EXPECT_FALSE(host()->hasPanel());
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.contains(u"popover.prepare"_s); }));
    ASSERT_TRUE(host()->hasPanel());
    EXPECT_FALSE(platform.popover->shown);
    const MenuPanel *readied = host()->panel();
    platform.item->click();
    EXPECT_TRUE(platform.popover->shown);
    EXPECT_EQ(host()->panel(), readied);
}

TEST_F(Delegate, AnOpeningBeforeTheFirstOpeningIsReadiedEndsTheReadying)
{
    seedAccounts(1);
    launch();
    QCoreApplication::processEvents(); // in the tray; readying has begun
    platform.item->click();
    ASSERT_TRUE(host()->hasPanel());
    platform.item->click(); // closed again
    QTest::qWait(300);
    EXPECT_FALSE(log.contains(u"popover.prepare"_s));
}

TEST_F(Delegate, TheContextMenuOpensTheSettingsOrQuitsAndNeverThePopover)
{
    seedAccounts(1);
    launch();
    QSignalSpy opened(&delegate->viewContext().bus, &UiBus::panelOpened);

    platform.item->click();
    platform.item->choose(0); // "设置…"
    EXPECT_FALSE(platform.popover->shown); // the settings window closes the popover
    ASSERT_TRUE(platform.settings);
    EXPECT_TRUE(platform.settings->visible);
    EXPECT_EQ(platform.popover->presents, 1);
    EXPECT_EQ(opened.count(), 1);

    platform.item->choose(2); // "退出 Nuvora"
    EXPECT_EQ(platform.terminations, 1);
    EXPECT_EQ(platform.popover->presents, 1);
}

TEST_F(Delegate, TheSettingsWindowIsMadeOnceAndShownAgainFromEveryWayIn)
{
    seedAccounts(1);
    launch();
    EXPECT_EQ(platform.settingsWindowsMade, 0);

    platform.item->click();
    host()->panel()->settingsButton()->click();
    EXPECT_FALSE(platform.popover->shown);
    ASSERT_EQ(platform.settingsWindowsMade, 1);
    QWidget *content = platform.settings->content();
    platform.settings->visible = false; // the user closes it

    platform.mainMenu.showSettings(); // Ctrl+,
    EXPECT_TRUE(platform.settings->visible);
    platform.settings->visible = false;
    EXPECT_TRUE(delegate->applicationShouldHandleReopen(false)); // a second launch
    EXPECT_TRUE(platform.settings->visible);

    EXPECT_EQ(platform.settingsWindowsMade, 1);
    EXPECT_EQ(platform.settings->content(), content);
    EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());

    platform.mainMenu.quit(); // Ctrl+Q
    EXPECT_EQ(platform.terminations, 1);
}

TEST_F(Delegate, TheLabelCountsTheAccountsAsTheyChange)
{
    launch();
    EXPECT_EQ(platform.item->label, u"Nuvora，0 个账号"_s);

    delegate->store()->setAccounts({account(1), account(2), account(3)});
    EXPECT_EQ(platform.item->label, u"Nuvora，3 个账号"_s);
    delegate->store()->setAccounts({account(2)});
    EXPECT_EQ(platform.item->label, u"Nuvora，1 个账号"_s);
}

TEST_F(Delegate, TheUpdateControllersAnswersSetTheViewsUpdateStatus)
{
    seedAccounts(1);
    launch();
    ASSERT_TRUE(updater);
    const NuvoraUpdateStatus &status = delegate->viewContext().updateStatus;
    QSignalSpy changes(&status, &NuvoraUpdateStatus::availableVersionChanged);
    EXPECT_EQ(status.availableVersion(), std::nullopt);

    Q_EMIT updater->updateFound(u"0.2.0"_s);
    EXPECT_EQ(status.availableVersion(), u"0.2.0"_s);
    Q_EMIT updater->noUpdateFound();
    EXPECT_EQ(status.availableVersion(), std::nullopt);
    Q_EMIT updater->updateFound(QString());
    EXPECT_EQ(status.availableVersion(), QString()); // an empty version is still an offer
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(Delegate, TheUpdateControlsCloseThePopoverAndCheck)
{
    seedAccounts(1);
    launch();
    UpdateActions *actions = delegate->viewContext().updateActions;
    ASSERT_EQ(actions, delegate.get());
    platform.item->click();
    log.clear();

    requestUpdateCheck(actions); // the logo button's action
    EXPECT_EQ(log, (QStringList{u"popover.dismiss"_s}));
    EXPECT_EQ(updater->checks, 1);
}

// The ephemeral stores have no controller, so the update controls are never given a
// way to reach one: they do nothing and leave the popover open.
TEST_F(Delegate, WithoutAControllerTheUpdateControlsHaveNothingToReach)
{
    launch({u"--qa-demo"_s});
    EXPECT_EQ(delegate->viewContext().updateActions, nullptr);
    EXPECT_FALSE(updater);
    platform.item->click();
    requestUpdateCheck(delegate->viewContext().updateActions);
    EXPECT_TRUE(platform.popover->shown);
    delegate->checkForUpdates(); // reached some other way, still nothing to ask
    EXPECT_FALSE(log.contains(u"popover.dismiss"_s));
}

TEST_F(Delegate, WakeFromSleepRefreshesEveryAccount)
{
    seedAccounts(2);
    launch();
    settle();
    ASSERT_EQ(usageRequests(), 2); // the launch refresh

    ASSERT_TRUE(sleepWatcher);
    sleepWatcher->wake();
    settle();
    EXPECT_EQ(usageRequests(), 4);
}

TEST_F(Delegate, WakeInAnEphemeralStoreAsksNothing)
{
    launch({u"--qa-demo"_s});
    ASSERT_TRUE(sleepWatcher);
    sleepWatcher->wake();
    settle();
    EXPECT_EQ(usageRequests(), 0);
    EXPECT_TRUE(provider.calls.isEmpty());
}

// The monitor goes first, then the running sign-in is cancelled, then the account
// file is written, once.
TEST_F(Delegate, TerminationReleasesTheMonitorCancelsTheSignInAndThenPersists)
{
    FakeLoginFlow *flow = nullptr;
    makeLogin = [&](Provider which) {
        auto made = std::make_unique<FakeLoginFlow>(which);
        flow = made.get();
        return made;
    };
    launch();
    Store &store = *delegate->store();
    store.startLogin(Provider::codex);
    ASSERT_TRUE(flow && flow->running());
    ASSERT_FALSE(QFile::exists(accountsPath()));

    ASSERT_TRUE(delegate->focusDismissal());
    QObject::connect(delegate->focusDismissal(), &QObject::destroyed, [&] {
        log.append(u"focusDismissal.released"_s);
        log.append(store.loginProvider() ? u"sign-in running"_s : u"no sign-in"_s);
    });
    QObject::connect(&store, &Store::loginProviderChanged, [&] {
        log.append(QFile::exists(accountsPath()) ? u"cancelled after saving"_s : u"cancelled"_s);
    });
    log.clear();

    delegate->applicationWillTerminate();
    log.append(QFile::exists(accountsPath()) ? u"saved"_s : u"not saved"_s);
    EXPECT_EQ(log, (QStringList{u"focusDismissal.released"_s, u"sign-in running"_s, u"cancelled"_s, u"saved"_s}));
    EXPECT_FALSE(delegate->focusDismissal());
    EXPECT_EQ(store.message(), u"登录已取消。"_s);

    // The application object announces its end once; a second call changes nothing.
    QFile::remove(accountsPath());
    delegate->applicationWillTerminate();
    EXPECT_FALSE(QFile::exists(accountsPath()));
}

// A renewed credential the keyring refused during the session holds the account's only
// good refresh token: the quit tries once more to store it, and brings up no dialog.
TEST_F(Delegate, TheQuitStoresARenewedCredentialTheKeyringRefusedWithoutADialog)
{
    const Account codex = account(1);
    const QString key = json::uuidText(codex.id);
    seed(u"accounts.json"_s, Account::writeList({codex}));
    const auto credential = [this](const QString &refreshToken, double lifetime) {
        return Credential{.accessToken = u"access"_s, .refreshToken = refreshToken, .accountID = u"acct"_s,
                          .expiresAt = clock.now() + lifetime};
    };
    secrets.items.insert(key, credential(u"refresh-1"_s, 10).write());
    provider.onToken = [&](const TokenForm &, const std::optional<Credential> &) {
        return credential(u"refresh-2"_s, 3600);
    };
    secrets.failNext(MemorySecretBackend::Operation::update, 1);
    launch();
    settle();
    ASSERT_EQ(provider.calls.count(u"token"_s), 1);
    EXPECT_EQ(Credential::read(secrets.items.value(key)).refreshToken, u"refresh-1"_s);

    delegate->applicationWillTerminate();
    EXPECT_EQ(secrets.dialogsRefused, 1);
    EXPECT_EQ(Credential::read(secrets.items.value(key)).refreshToken, u"refresh-2"_s);
}

TEST_F(Delegate, TerminationOfAnEphemeralStoreWritesNothing)
{
    launch({u"--qa-demo"_s});
    delegate->applicationWillTerminate();
    EXPECT_FALSE(QFile::exists(accountsPath()));
    EXPECT_FALSE(delegate->focusDismissal());
}

} // namespace
