// Which buttons of the accounts page can be pressed in each state of the store, and
// what each account's status line says.
#include "AccountsPageFixture.h"

#include "kit/NuvoraButton.h"
#include "kit/NuvoraIconButton.h"
#include "kit/NuvoraLoginButton.h"
#include "kit/NuvoraPlainButton.h"
#include "kit/NuvoraTheme.h"
#include "kit/SystemColor.h"
#include "kit/TextLabel.h"
#include "settings/SettingsLoginRow.h"
#include "settings/SettingsSignInCard.h"
#include "settings/SettingsTransferRow.h"
#include "store/TransferSession.h"
#include "views/ClockAlarm.h"
#include "views/NuvoraReauthorizeButton.h"

#include <gtest/gtest.h>

#include <functional>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::AccountsPageFixture;

// Selects how PageEnabling makes its store: from seeded accounts, as the demo, or as a developer
// store with no accounts.
enum class Kind { real, demo, emptyDeveloper };

struct PageCase {
    std::string name;
    Kind kind;
    // Used only for Kind::real. A negative number stands for an account file that cannot be read;
    // for the other kinds it has no effect.
    int accounts;
    // What is going on when the page is looked at.
    std::function<void(Store &)> situation;
    // This and the next three are the expected states of the page's buttons; signIn covers the
    // Codex and the Claude button alike.
    bool signIn;
    bool connectLocal;
    bool exportAccounts;
    bool merge;
};

class PageEnabling : public AccountsPageFixture, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageEnabling, FollowsTheStore)
{
    const PageCase &c = GetParam();
    if (c.kind == Kind::demo)
        store = makeStore(true, true);
    else if (c.kind == Kind::emptyDeveloper)
        store = makeStore(false, true);
    else if (c.accounts < 0) {
        // Written before the store is made, because the store reads its accounts file when it
        // starts.
        seed(u"accounts.json"_s, "not json");
        store = makeStore();
    } else
        storeWith(connected(c.accounts));
    // The page is shown before the situation sets in, so the buttons must follow a change in the
    // store and not just its state at opening.
    SettingsAccountsPage &shown = showPage();
    if (c.situation)
        c.situation(*store);

    const SettingsSignInCard *card = shown.signInCard();
    EXPECT_EQ(card->codexRow()->button()->isEnabled(), c.signIn);
    EXPECT_EQ(card->claudeRow()->button()->isEnabled(), c.signIn);
    EXPECT_EQ(card->connectButton()->isEnabled(), c.connectLocal);
    EXPECT_EQ(shown.transferRow()->exportButton()->isEnabled(), c.exportAccounts);
    EXPECT_EQ(shown.transferRow()->mergeButton()->isEnabled(), c.merge);
}

const auto signingIn = [](Store &s) { s.startLogin(Provider::claude); };
// Needs at least one account, as it marks the first one.
const auto refreshingOne = [](Store &s) { s.setRefreshing({s.accounts().first().id}); };
// The store keeps the session until it goes.
const auto transferring = [](Store &s) { s.beginTransfer().release()->setParent(&s); };

// The four flags are sign-in, connecting a local login, export and merge. Export needs an account
// to write, so it is off with none while merge stays on. A running sign-in or refresh turns off
// all four; an open transfer turns off only the two transfer buttons.
INSTANTIATE_TEST_SUITE_P(
    AccountsPage, PageEnabling,
    ::testing::Values(PageCase{"Idle", Kind::real, 3, {}, true, true, true, true},
                      PageCase{"NoAccountYet", Kind::real, 0, {}, true, true, false, true},
                      PageCase{"SignInRunning", Kind::real, 2, signingIn, false, false, false, false},
                      PageCase{"RefreshRunning", Kind::real, 2, refreshingOne, false, false, false, false},
                      PageCase{"TransferOpen", Kind::real, 2, transferring, true, true, false, false},
                      PageCase{"UnreadableAccountFile", Kind::real, -1, {}, false, false, false, false},
                      // The demo store shows its sign-in buttons and opens the sheet; it
                      // never adopts a local login.
                      PageCase{"DemoStore", Kind::demo, 3, {}, true, false, true, true},
                      PageCase{"DemoStoreWithoutAccounts", Kind::demo, 0,
                               [](Store &s) { s.setAccounts({}); }, true, false, false, true},
                      PageCase{"EmptyDeveloperStore", Kind::emptyDeveloper, 0, {}, false, false, false, false}),
    test::CaseName{});

struct RowCase {
    std::string name;
    int accounts;
    // Counted from zero, so with three accounts the last row is 2.
    int row;
    // Changes the accounts before the store reads them (`now` is the store's time).
    std::function<void(QList<Account> &, Timestamp now)> edit;
    // Applied to the store once the page is showing, unlike edit, which changes the accounts
    // before the store reads them.
    std::function<void(Store &)> situation;
    SettingsAccountRow::Actions expected;
};

class RowEnabling : public AccountsPageFixture, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowEnabling, FollowsTheAccountAndTheStore)
{
    const RowCase &c = GetParam();
    QList<Account> accounts = connected(c.accounts);
    if (c.edit)
        c.edit(accounts, clock.now());
    // The edited accounts have to be complete here, since later changes to this list would not
    // reach the store.
    storeWith(accounts);
    showPage();
    if (c.situation)
        c.situation(*store);

    const SettingsAccountRow *row = rowAt(c.row);
    ASSERT_NE(row, nullptr);
    // The order has to be that of the members of Actions: move up, move down, refresh, remove.
    const SettingsAccountRow::Actions shown{row->moveUpButton()->isEnabled(), row->moveDownButton()->isEnabled(),
                                            row->refreshButton()->isEnabled(), row->removeButton()->isEnabled()};
    // Compared one by one, so that a failure names the button that is wrong.
    EXPECT_EQ(shown.moveUp, c.expected.moveUp);
    EXPECT_EQ(shown.moveDown, c.expected.moveDown);
    EXPECT_EQ(shown.refresh, c.expected.refresh);
    EXPECT_EQ(shown.remove, c.expected.remove);
}

SettingsAccountRow::Actions actions(bool up, bool down, bool refresh, bool remove) { return {up, down, refresh, remove}; }

// Makes an edit that always changes the second account, so its cases must look at row 1. A
// negative number puts the end of the back-off in the past.
const auto backOff = [](double seconds) {
    return [seconds](QList<Account> &accounts, Timestamp now) { accounts[1].nextAttemptAt = now + seconds; };
};

// Moving depends only on the row's place: the first cannot go up, the last cannot go down and a
// lone row can do neither. Refresh is off while this account is refreshing, its login has expired
// or its back-off lies ahead, and a back-off ending exactly now (now + 0) is over. Remove is off
// only while this account itself is refreshing.
INSTANTIATE_TEST_SUITE_P(
    AccountsPage, RowEnabling,
    ::testing::Values(
        RowCase{"FirstRow", 3, 0, {}, {}, actions(false, true, true, true)},
        RowCase{"MiddleRow", 3, 1, {}, {}, actions(true, true, true, true)},
        RowCase{"LastRow", 3, 2, {}, {}, actions(true, false, true, true)},
        RowCase{"OnlyRow", 1, 0, {}, {}, actions(false, false, true, true)},
        RowCase{"ThisAccountRefreshing", 3, 1, {},
                [](Store &s) { s.setRefreshing({s.accounts()[1].id}); }, actions(true, true, false, false)},
        RowCase{"AnotherAccountRefreshing", 3, 1, {},
                [](Store &s) { s.setRefreshing({s.accounts()[0].id}); }, actions(true, true, true, true)},
        RowCase{"SignInRunning", 3, 1, {}, [](Store &s) { s.startLogin(Provider::codex); },
                actions(true, true, true, true)},
        RowCase{"LoginExpired", 3, 1, [](QList<Account> &a, Timestamp) { a[1].authExpired = true; }, {},
                actions(true, true, false, true)},
        RowCase{"BackOffAhead", 3, 1, backOff(60), {}, actions(true, true, false, true)},
        RowCase{"BackOffJustPast", 3, 1, backOff(-0.001), {}, actions(true, true, true, true)},
        RowCase{"BackOffEndsNow", 3, 1, backOff(0), {}, actions(true, true, true, true)}),
    test::CaseName{});

class AccountRows : public AccountsPageFixture {};

TEST_F(AccountRows, InTheDemoStoreOnlyShowTheirButtons)
{
    store = makeStore(true, true);
    showPage();
    // Makes sure that there are rows, since the loop below would pass on an empty list.
    ASSERT_EQ(page->rows().size(), 3);
    for (const SettingsAccountRow *row : page->rows()) {
        EXPECT_FALSE(row->moveUpButton()->isEnabled());
        EXPECT_FALSE(row->moveDownButton()->isEnabled());
        EXPECT_FALSE(row->refreshButton()->isEnabled());
        EXPECT_FALSE(row->removeButton()->isEnabled());
    }
}

TEST_F(AccountRows, ARefreshHeldBackComesBackWhenItsTimeHasCome)
{
    QList<Account> accounts = connected(1);
    accounts[0].nextAttemptAt = clock.now() + 30;
    storeWith(accounts);
    showPage();
    SettingsAccountRow *row = rowAt(0);
    ASSERT_FALSE(row->refreshButton()->isEnabled());
    ASSERT_TRUE(row->backoffAlarm()->isArmed());
    // The back-off ends 30 seconds ahead, which the alarm turns into 30000 milliseconds.
    EXPECT_EQ(row->backoffAlarm()->waitMs(), 30000);

    // The timer may fire a little early by the store's clock: nothing changes yet.
    clock.advance(29.5);
    // Stands in for the timer, as the fixture's clock moves only through advance(). With 29.5 of
    // 30 seconds gone the alarm waits again for the remaining 500 ms.
    row->backoffAlarm()->check();
    EXPECT_FALSE(row->refreshButton()->isEnabled());
    EXPECT_EQ(row->backoffAlarm()->waitMs(), 500);

    // With no news from the store, the moment passing is enough.
    clock.advance(0.5);
    // The full 30 seconds are over, so this check enables the button and leaves the alarm
    // disarmed.
    row->backoffAlarm()->check();
    EXPECT_TRUE(row->refreshButton()->isEnabled());
    EXPECT_FALSE(row->backoffAlarm()->isArmed());
}

TEST_F(AccountRows, KeepTimeOnlyWhileShown)
{
    QList<Account> accounts = connected(1);
    accounts[0].nextAttemptAt = clock.now() + 30;
    storeWith(accounts);
    showPage();
    SettingsAccountRow *row = rowAt(0);
    ASSERT_TRUE(row->backoffAlarm()->isArmed());

    // The settings window is closed (and kept): nothing waits.
    window->hide();
    // Hidden rows keep no timer running, so on being shown again a row has to work out its state
    // afresh.
    EXPECT_FALSE(row->backoffAlarm()->isArmed());

    // Opened again after the back-off has ended: the button is back at once.
    clock.advance(60);
    window->show();
    // No check() is called here: showing the window must itself notice that the 30 seconds ended
    // during the 60 it was closed.
    EXPECT_TRUE(row->refreshButton()->isEnabled());
    EXPECT_FALSE(row->backoffAlarm()->isArmed());
}

struct StatusCase {
    std::string name;
    std::function<void(Account &)> edit;
    QString status; // empty: the re-login button stands in its place
    // A function, since the colours depend on the scheme. It is called only when a status is
    // expected, so the expired case may leave it empty.
    std::function<QColor(ColorScheme)> color;
    // Without a value the error line must be hidden.
    std::optional<QString> errorLine;
};

class RowStatus : public AccountsPageFixture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(RowStatus, SaysWhatBecameOfTheAccount)
{
    const StatusCase &c = GetParam();
    QList<Account> accounts = connected(1);
    c.edit(accounts[0]);
    storeWith(accounts);
    showPage();
    const SettingsAccountRow *row = rowAt(0);

    // Exactly one of the two is visible: the re-login button takes the place of the status text.
    EXPECT_EQ(row->reauthorizeButton()->isVisible(), c.status.isEmpty());
    EXPECT_EQ(row->statusLabel()->isVisible(), !c.status.isEmpty());
    if (!c.status.isEmpty()) {
        EXPECT_EQ(row->statusLabel()->text(), c.status);
        // The page is compared in the light scheme, for the status as for the error line below.
        EXPECT_EQ(row->statusLabel()->textColor(), c.color(ColorScheme::light));
    }
    EXPECT_EQ(row->errorLine()->isVisible(), c.errorLine.has_value());
    if (c.errorLine) {
        EXPECT_EQ(row->errorLine()->text(), *c.errorLine);
        EXPECT_EQ(row->errorLine()->textColor(), SystemColor::orange(ColorScheme::light));
    }
}

// Both the error given to the account and the line expected under it, so the row must show the
// text unchanged.
const QString failure = u"网络暂时不可用，已保留上次数据，稍后自动重试。"_s;

// The cases cover what the status line can fall back on: an expired login replaces it with the
// button, an error turns it into a failed query, a missing snapshot means waiting, and an account
// with none of these counts as connected.
INSTANTIATE_TEST_SUITE_P(
    AccountsPage, RowStatus,
    ::testing::Values(
        // The expired login's own error is not repeated under it.
        StatusCase{"LoginExpired",
                   [](Account &a) {
                       // Both are set, and the expired login wins: the button shows and the error
                       // line stays hidden.
                       a.authExpired = true;
                       a.error = u"登录已过期，请重新登录。"_s;
                   },
                   {}, {}, std::nullopt},
        StatusCase{"LastRefreshFailed", [](Account &a) { a.error = failure; }, u"暂时无法查询"_s,
                   [](ColorScheme s) { return SystemColor::orange(s); }, failure},
        StatusCase{"NoReadingYet", [](Account &a) { a.snapshot.reset(); }, u"等待查询"_s,
                   [](ColorScheme s) { return SystemColor::secondary(s); }, std::nullopt},
        StatusCase{"Connected", [](Account &) {}, u"已连接"_s,
                   [](ColorScheme s) { return NuvoraTheme::accent(s); }, std::nullopt}),
    test::CaseName{});

} // namespace
} // namespace nuvora
