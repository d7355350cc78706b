// The menu panel: its height rules, the status line, refresh-all, the entrance
// order, the cards kept by account id, and what its buttons do.
#include "panel/MenuPanel.h"

#include "core/Json.h"
#include "kit/ControlContext.h"
#include "kit/KitTestSupport.h"
#include "kit/NuvoraButton.h"
#include "kit/NuvoraFooterButton.h"
#include "kit/NuvoraPlainButton.h"
#include "kit/TextLabel.h"
#include "panel/AccountCard.h"
#include "panel/EmptyState.h"
#include "panel/NuvoraMenuScrollView.h"
#include "panel/NuvoraPanelRefresh.h"
#include "panel/PanelFixture.h"
#include "panel/PanelTime.h"
#include "panel/QuotaRow.h"
#include "support/CaseName.h"
#include "support/FakeLoginFlow.h"
#include "views/NuvoraPanelEntry.h"
#include "views/NuvoraReauthorizeButton.h"
#include "views/StoreSchemeSource.h"

#include <QApplication>
#include <QLayout>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

class MenuPanelTest : public test::PanelFixture {
protected:
    // The settings callback captures the fixture and the panel works on the given store, so both
    // must outlive the panel. The tests declare the store first, which destroys it last.
    std::unique_ptr<MenuPanel> panel(Store *store, std::optional<double> height = std::nullopt)
    {
        auto made = std::make_unique<MenuPanel>(views.over(*store), [this] { ++settingsOpened; }, height);
        // A window of its own, with the root the popover would give it.
        StoreSchemeSource::installRoot(made.get(), *store, nullptr);
        return made;
    }

    // Shown at its own size, as the popup shows it.
    static void show(MenuPanel &shownPanel)
    {
        // The size is set twice because showing the panel can change its hint. Sending the posted
        // events and activating the layout applies the geometry at once, so a test can read
        // positions right after this call without running an event loop.
        shownPanel.resize(shownPanel.sizeHint());
        shownPanel.show();
        QCoreApplication::sendPostedEvents();
        shownPanel.layout()->activate();
        shownPanel.resize(shownPanel.sizeHint());
        shownPanel.layout()->activate();
    }

    // Counts the calls of the settings callback given to panels made by panel(). Each test gets a
    // fresh fixture, so it starts at 0.
    int settingsOpened = 0;
};

// A measured height of 0 stands for "not measured yet" and makes the number of accounts count
// instead.
struct ListHeightCase {
    std::string name;
    qsizetype accounts;
    qreal measured;
    qreal expected;
};

class ListHeight : public ::testing::TestWithParam<ListHeightCase> {};

TEST_P(ListHeight, MeasuredElseEstimatedAndCapped)
{
    // Without a measurement the height is 156 per account plus 24: three accounts give 492, while
    // four would give 648 and are cut to 540. A measurement replaces the estimate, so nine
    // accounts measured at 300 stay at 300, but the cap still holds and 700 becomes 540.
    EXPECT_DOUBLE_EQ(MenuPanel::listHeight(GetParam().accounts, GetParam().measured), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, ListHeight,
                         ::testing::Values(ListHeightCase{"ThreeEstimated", 3, 0, 492},
                                           ListHeightCase{"FourEstimatedIsCapped", 4, 0, 540},
                                           ListHeightCase{"MeasuredWinsOverTheCount", 9, 300, 300},
                                           ListHeightCase{"MeasuredIsCapped", 1, 700, 540}),
                         test::CaseName());

TEST_F(MenuPanelTest, WithoutAPanelHeightTheListTakesItsContentMeasuredBeforeThePanelFirstShows)
{
    test::ManualClock animation;
    auto store = makeStore();
    store->setAccounts(readAccounts(3));
    auto view = panel(store.get());
    EXPECT_EQ(view->width(), 390);
    // Measured at the panel's width before it is ever shown, so the panel takes its
    // own height on its first showing: the estimate (3 × 156 + 24) never stands in.
    const qreal measured = view->measuredContentHeight();
    ASSERT_GT(measured, 0);
    EXPECT_NE(measured, 492);
    // The measured height may have a fraction. It is rounded up to whole pixels, since rounding
    // down would leave the content slightly too tall for the list and make it scroll.
    EXPECT_EQ(view->list()->maximumHeight(), int(std::ceil(measured)));
    const QSize unshown = view->sizeHint();

    show(*view);
    EXPECT_EQ(view->measuredContentHeight(), measured);
    EXPECT_EQ(view->size(), unshown);
    // The whole content shows, without a gap below it.
    EXPECT_LT(measured, 540);
    EXPECT_EQ(view->list()->height(), int(std::ceil(measured)));
    EXPECT_EQ(view->list()->content()->height(), view->list()->height());
    // The panel is as high as its sections.
    EXPECT_EQ(view->height(), view->sizeHint().height());
    // Maps the lower edge of the quit button into the panel's coordinates; the 14 is the margin
    // left below the footer.
    EXPECT_EQ(view->quitButton()->mapTo(view.get(), QPoint(0, view->quitButton()->height())).y() + 14,
              view->height());

    // Eight accounts overflow the cap; the list scrolls.
    store->setAccounts(readAccounts(8));
    show(*view);
    EXPECT_EQ(view->list()->height(), 540);
    EXPECT_GT(view->measuredContentHeight(), 540);
}

TEST_F(MenuPanelTest, WithoutAccountsTheEmptyStateStandsInTheListsPlace)
{
    auto store = makeStore();
    auto view = panel(store.get());
    show(*view);
    EXPECT_TRUE(view->list()->isHidden());
    ASSERT_TRUE(view->emptyState()->isVisible());
    // Its own height, no more: the panel ends 14 below the footer's buttons.
    EXPECT_EQ(view->emptyState()->height(), view->emptyState()->sizeHint().height());
    EXPECT_EQ(view->height(), view->sizeHint().height());
    // The panel's 390 less a margin of 16 on either side.
    EXPECT_EQ(view->emptyState()->width(), 390 - 32);

    view->emptyState()->button()->click();
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(MenuPanelTest, APanelHeightFixesThePanelAndTheListTakesWhatIsLeft)
{
    auto store = makeStore();
    // One account leaves room to spare and eight overflow it. With a fixed panel height both must
    // give the list the same space, so the content's height may not show in the geometry.
    for (const int count : {1, 8}) {
        store->setAccounts(readAccounts(count));
        auto view = panel(store.get(), 665);
        EXPECT_EQ(view->sizeHint(), QSize(390, 665));
        show(*view);
        EXPECT_EQ(view->height(), 665);
        // The list runs from under the status line down to the footer.
        const QRect list = view->list()->geometry();
        // The button's top in panel coordinates, less the 10 of padding above it, is where the
        // footer begins.
        const int footerTop = view->quitButton()->mapTo(view.get(), QPoint()).y() - 10;
        // QRect::bottom() is the last row inside the rectangle, top + height - 1, so the edge
        // below it needs the 1 added.
        EXPECT_EQ(list.bottom() + 1, footerTop) << count;
        EXPECT_GT(list.height(), 300) << count;
    }

    // The host drags the edge, then lets the panel size itself again.
    store->setAccounts(readAccounts(2));
    auto view = panel(store.get(), 665);
    show(*view);
    view->setPanelHeight(400);
    EXPECT_EQ(view->sizeHint().height(), 400);
    // With no fixed height the list goes back to its measured content, capped at 540, and the
    // panel shrinks around it.
    view->setPanelHeight(std::nullopt);
    show(*view);
    EXPECT_LT(view->height(), 665);
    EXPECT_EQ(view->list()->height(), int(std::ceil(std::min(view->measuredContentHeight(), 540.0))));
}

TEST_F(MenuPanelTest, APanelHeightCentresTheEmptyState)
{
    auto store = makeStore();
    auto view = panel(store.get(), 665);
    show(*view);
    EXPECT_EQ(view->height(), 665);
    const QRect empty(view->emptyState()->mapTo(view.get(), QPoint()), view->emptyState()->size());
    const QWidget *holder = view->emptyState()->parentWidget();
    // Both rectangles are mapped into the panel's coordinates, since the empty state's own
    // position is relative to its holder. The tolerance of 1 covers the rounding when the spare
    // height is odd.
    const QRect room(holder->mapTo(view.get(), QPoint()), holder->size());
    EXPECT_GT(room.height(), empty.height());
    EXPECT_NEAR(empty.center().y(), room.center().y(), 1);
}

// A popup dragged shorter than the empty state: the state is cut at the bottom, its
// lines are never squeezed into each other.
TEST_F(MenuPanelTest, AShortPanelKeepsTheEmptyStatesOwnHeight)
{
    auto store = makeStore();
    auto view = panel(store.get(), 320);
    show(*view);
    EXPECT_EQ(view->height(), 320);
    // The hint is the height the text needs. Equality shows that the layout did not press the
    // state into the smaller room.
    EXPECT_EQ(view->emptyState()->height(), view->emptyState()->sizeHint().height());
    EXPECT_EQ(view->emptyState()->y(), 0); // its top stays in sight
}

TEST_F(MenuPanelTest, FollowsTheAppearanceLive)
{
    auto store = makeStore();
    auto view = panel(store.get());
    // One panel goes through both switches, so the second pass also shows that it can leave a
    // scheme it has already taken.
    for (const auto &[appearance, scheme] : {std::pair{Appearance::dark, ColorScheme::dark},
                                              std::pair{Appearance::light, ColorScheme::light}}) {
        Preferences settings = store->settings();
        settings.appearance = appearance;
        store->setSettings(settings);
        EXPECT_EQ(ControlContext::colorScheme(view.get()), scheme) << int(appearance);
        // Asked of a button deep in the footer as well, because the scheme set at the root has to
        // reach the controls below it.
        EXPECT_EQ(ControlContext::colorScheme(view->quitButton()), scheme) << int(appearance);
    }
}

TEST_F(MenuPanelTest, StatusLineTellsTheIntervalAndTheLastSuccess)
{
    auto store = makeStore();
    auto view = panel(store.get());
    EXPECT_EQ(view->intervalLabel()->text(), u"每 5 分钟自动刷新"_s);
    EXPECT_EQ(view->statusLabel()->text(), u"尚未更新"_s);

    // Never read: still nothing to tell, however many accounts.
    store->setAccounts({account(1, u"失败"_s), account(2)});
    EXPECT_EQ(view->statusLabel()->text(), u"尚未更新"_s);
    EXPECT_TRUE(view->statusLabel()->toolTip().isEmpty());

    // The latest reading of all accounts wins.
    store->setAccounts({reading(1, {}, std::nullopt, 3600), account(2), reading(3, {}, std::nullopt, 120)});
    EXPECT_EQ(view->statusLabel()->text(), u"最近成功 "_s + PanelTime::timeOfDay(clock.now() - 120));
    EXPECT_TRUE(view->statusLabel()->toolTip().contains(u"最近一次成功查询的时间"_s));

    // A refresh of a single account is enough to replace the last success, and the tooltip
    // explaining that time goes with it.
    store->setRefreshing({account(2).id});
    EXPECT_EQ(view->statusLabel()->text(), u"正在刷新…"_s);
    EXPECT_TRUE(view->statusLabel()->toolTip().isEmpty());

    Preferences settings = store->settings();
    settings.refreshMinutes = 15;
    store->setSettings(settings);
    EXPECT_EQ(view->intervalLabel()->text(), u"每 15 分钟自动刷新"_s);
}

// The kinds of store that decide whether refresh-all may be pressed; the test below turns each
// into the arguments of makeStore() and the accounts it adds.
enum class StoreKind { empty, accounts, refreshing, developerEmpty, demo };

struct RefreshAllCase {
    std::string name;
    StoreKind kind;
    bool enabled;
};

class RefreshAllEnabling : public MenuPanelTest, public ::testing::WithParamInterface<RefreshAllCase> {};

TEST_P(RefreshAllEnabling, FollowsTheStore)
{
    const StoreKind kind = GetParam().kind;
    // The first flag asks for the demo store. The second is set for the demo and for the ephemeral
    // store that is not a demo.
    auto store = makeStore(kind == StoreKind::demo, kind == StoreKind::demo || kind == StoreKind::developerEmpty);
    // The developerEmpty store is given two accounts here despite its name, so its disabled button
    // cannot be put down to an empty list. The demo store keeps what makeStore() gave it.
    if (kind != StoreKind::empty && kind != StoreKind::demo)
        store->setAccounts(readAccounts(2));
    auto view = panel(store.get());
    // Set after the panel is built, so the button has to follow a change and not just the state it
    // found at the start.
    if (kind == StoreKind::refreshing)
        store->setRefreshing({account(1).id});
    EXPECT_EQ(view->refreshAllButton()->isEnabled(), GetParam().enabled);
    EXPECT_EQ(view->refreshAllButton()->demo(), kind == StoreKind::demo);
}

// Having accounts is not enough: a refresh of one account blocks the button for all, and so does
// an ephemeral store, unless it is the demo.
INSTANTIATE_TEST_SUITE_P(Matrix, RefreshAllEnabling,
                         ::testing::Values(RefreshAllCase{"NoAccounts", StoreKind::empty, false},
                                           RefreshAllCase{"Accounts", StoreKind::accounts, true},
                                           RefreshAllCase{"WhileRefreshing", StoreKind::refreshing, false},
                                           RefreshAllCase{"EphemeralNotDemo", StoreKind::developerEmpty, false},
                                           RefreshAllCase{"DemoStore", StoreKind::demo, true}),
                         test::CaseName());

TEST_F(MenuPanelTest, SectionsAndCardsEnterInTheirOrder)
{
    auto store = makeStore(true, true);
    QList<Account> accounts = readAccounts(6);
    store->setAccounts(accounts);
    auto view = panel(store.get());
    QList<int> indices;
    for (const AccountCard *card : view->cards())
        indices.append(card->panelEntry()->index());
    // The index grows with the position and stops at 5, so the sixth card enters together with the
    // fifth.
    EXPECT_EQ(indices, (QList<int>{1, 2, 3, 4, 5, 5}));
    ASSERT_NE(view->demoBanner(), nullptr);
    // The banner shares index 1 with the first card.
    EXPECT_EQ(view->demoBanner()->findChild<NuvoraPanelEntry *>()->index(), 1);

    // Moved to the front, the last card takes the first index.
    accounts.move(5, 0);
    store->setAccounts(accounts);
    EXPECT_EQ(view->cards().first()->account().id, accounts.first().id);
    EXPECT_EQ(view->cards().first()->panelEntry()->index(), 1);
    EXPECT_EQ(view->cards().last()->panelEntry()->index(), 5);

    auto plain = makeStore();
    auto plainView = panel(plain.get());
    EXPECT_EQ(plainView->demoBanner(), nullptr);
}

TEST_F(MenuPanelTest, CardsAreKeptByAccountThroughEveryChangeOfTheList)
{
    test::ManualClock animation;
    auto store = makeStore();
    QList<Account> accounts = readAccounts(3);
    store->setAccounts(accounts);
    auto view = panel(store.get());
    show(*view);
    // The widget pointers are kept for comparison: the test is about the same cards surviving,
    // which equal contents alone would not prove.
    const QList<AccountCard *> before = view->cards();
    QuotaRow *row = before[1]->rows().first();

    // A new reading of the second account, then the list reordered.
    accounts[1] = reading(2, {window(u"周"_s, 75)});
    std::swap(accounts[0], accounts[2]);
    store->setAccounts(accounts);
    QCoreApplication::sendPostedEvents();
    const QList<AccountCard *> after = view->cards();
    EXPECT_EQ(after, (QList<AccountCard *>{before[2], before[1], before[0]}));
    // The row inside the card is kept too and merely takes the new figure of 75 percent.
    EXPECT_EQ(before[1]->rows().first(), row);
    EXPECT_DOUBLE_EQ(row->window().usedPercent, 75);
    // Laid out in the new order.
    EXPECT_LT(after[0]->y(), after[1]->y());
    EXPECT_LT(after[1]->y(), after[2]->y());

    // One removed, one added.
    accounts.removeAt(1);
    accounts.append(reading(4, {}));
    store->setAccounts(accounts);
    // Widgets given to deleteLater() are destroyed when their DeferredDelete event is handled,
    // which an ordinary sendPostedEvents() outside an event loop does not do. Naming the event
    // type forces it, so that the count of child cards below no longer includes the removed one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<AccountCard *> changed = view->cards();
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed[0], before[2]);
    EXPECT_EQ(changed[1], before[0]);
    EXPECT_EQ(changed[2]->account().id, account(4).id);
    EXPECT_EQ(view->card(account(2).id), nullptr);
    EXPECT_EQ(view->list()->content()->findChildren<AccountCard *>().size(), 3);

    // The last one gone: the empty state.
    store->setAccounts({});
    show(*view);
    EXPECT_TRUE(view->cards().isEmpty());
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_EQ(view->summaryLabel()->text(), u"添加账号，随时掌握剩余额度"_s);
}

TEST_F(MenuPanelTest, TheHeaderAndFooterButtonsOpenTheSettingsAsTheyShould)
{
    auto store = makeStore();
    store->setAccounts(readAccounts(1));
    // A page other than the accounts page is chosen beforehand, so that a button changing the
    // selection would be noticed.
    store->setSelection(SettingsPage::about);
    auto view = panel(store.get());
    EXPECT_EQ(view->settingsButton()->accessibleName(), u"设置"_s);
    EXPECT_TRUE(view->settingsButton()->toolTip().contains(u"打开设置"_s));
    view->settingsButton()->click();
    view->addButton()->click();
    EXPECT_EQ(settingsOpened, 2);
    // Neither chooses a page.
    EXPECT_EQ(store->selection(), SettingsPage::about);
    EXPECT_EQ(view->summaryLabel()->text(), u"1 个账号 · 用量一目了然"_s);
}

TEST_F(MenuPanelTest, ACardsReloginOpensTheAccountsPageThenSignsInThatAccount)
{
    // Both callbacks append to this one list, so the final comparison checks their order as well
    // as the fact that they ran.
    QStringList steps;
    makeLogin = [&steps](Provider chosen) {
        steps.append(u"sign-in "_s + rawValue(chosen));
        return std::make_unique<test::FakeLoginFlow>(chosen);
    };
    Account expired = account(1);
    expired.authExpired = true;
    // The account is seeded in the file before the store is made, so the store loads it itself and
    // the card has an account that really is stored.
    seed(u"accounts.json"_s, Account::writeList({expired}));
    auto store = makeStore();
    store->setSelection(SettingsPage::general);
    // Built directly instead of through panel(), because this callback has to look at the store.
    // It reads the selection at the moment of the call, which tells whether the page was chosen
    // before the settings opened or only afterwards.
    MenuPanel view(views.over(*store), [&] {
        steps.append(store->selection() == SettingsPage::accounts ? u"settings on accounts"_s : u"settings elsewhere"_s);
    }, std::nullopt);

    NuvoraReauthorizeButton *button = view.cards().first()->reauthorizeButton();
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(steps, (QStringList{u"settings on accounts"_s, u"sign-in codex"_s}));
}

TEST_F(MenuPanelTest, QuitEndsTheEventLoop)
{
    auto store = makeStore();
    auto view = panel(store.get());
    // Keeps a broken quit button from hanging the run: after ten seconds the loop ends with 1, and
    // the comparison with 0 fails.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    // The click is put off until the loop is running, because quitting before exec() would leave
    // nothing to end.
    QTimer::singleShot(0, view->quitButton(), [&] { view->quitButton()->click(); });
    EXPECT_EQ(QApplication::exec(), 0);
    guard.stop();
}

TEST_F(MenuPanelTest, AnUnreadableAccountFileIsShownAsPlainText)
{
    // Not JSON, and written with tags. The label's format has to be plain text, so that any markup
    // in a message appears as letters and is not interpreted.
    seed(u"accounts.json"_s, "<b>not json</b>");
    auto store = makeStore();
    ASSERT_TRUE(store->storageError());
    auto view = panel(store.get());
    show(*view);
    EXPECT_TRUE(view->storageErrorLabel()->isVisible());
    EXPECT_EQ(view->storageErrorLabel()->text(), *store->storageError());
    EXPECT_EQ(view->storageErrorLabel()->textFormat(), Qt::PlainText);

    // The unreadable file is still seeded at this point, yet a store made with the second flag set
    // shows no error.
    auto fine = makeStore(false, true);
    auto fineView = panel(fine.get());
    show(*fineView);
    EXPECT_FALSE(fineView->storageErrorLabel()->isVisible());
}

TEST_F(MenuPanelTest, RefreshAllRunsThroughTheStoreAndTheCardsShowTheNewReading)
{
    test::ManualClock animation;
    seed(u"accounts.json"_s, Account::writeList({account(1)}));
    // The credential is stored under the text form of the account's id, which ties it to the
    // seeded account. Without it the refresh would have nothing to sign in with.
    secrets.items.insert(json::uuidText(account(1).id), Credential{.accessToken = u"token"_s}.write());
    provider.onCodexUsage = [this](const Credential &) {
        return UsageSnapshot{.windows = {window(u"周"_s, 30)}, .fetchedAt = clock.now()};
    };
    // Closed before the click, the gate holds the provider's answer back, so the state in the
    // middle of a refresh can be checked without a race.
    provider.gate.closed = true;
    auto store = makeStore();
    auto view = panel(store.get());
    show(*view);
    EXPECT_NE(view->cards().first()->waitingLabel(), nullptr);

    view->refreshAllButton()->click();
    EXPECT_EQ(view->statusLabel()->text(), u"正在刷新…"_s);
    EXPECT_FALSE(view->refreshAllButton()->isEnabled());
    EXPECT_FALSE(view->cards().first()->refreshButton()->isEnabled());

    provider.gate.open();
    // The answer arrives through the event loop, so the wait has to keep events running until the
    // button reports that it is done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->refreshAllButton()->running(); }));
    EXPECT_EQ(view->statusLabel()->text(), u"最近成功 "_s + PanelTime::timeOfDay(clock.now()));
    ASSERT_EQ(view->cards().first()->rows().size(), 1);
    // The reading says 30 percent used, while the row shows what remains: 100 - 30 = 70.
    EXPECT_EQ(QuotaRow::figure(QuotaRow::remaining(view->cards().first()->rows().first()->window())), 70);
    EXPECT_TRUE(view->refreshAllButton()->isEnabled());
}

} // namespace
} // namespace nuvora
