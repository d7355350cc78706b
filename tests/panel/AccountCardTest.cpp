// The account card: its title and sub-line, the body for 0, 1 and 3 windows, the
// footer's precedence, and when its own refresh button may be pressed.
#include "panel/AccountCard.h"

#include "core/Json.h"
#include "kit/KitTestSupport.h"
#include "kit/TextLabel.h"
#include "panel/NuvoraPanelRefresh.h"
#include "panel/PanelFixture.h"
#include "panel/PanelTime.h"
#include "panel/QuotaResetHeader.h"
#include "panel/QuotaRow.h"
#include "support/CaseName.h"
#include "views/NuvoraReauthorizeButton.h"

#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

// Adds to the panel fixture a way to show one card with its geometry settled, so that tests can
// read positions and sizes directly.
class AccountCardTest : public test::PanelFixture {
protected:
    // A card shown on its own, laid out at the list's width.
    std::unique_ptr<AccountCard> shown(Store *store, const Account &account)
    {
        // The callback captures the fixture, so a card must not outlive the test that made it.
        auto card = std::make_unique<AccountCard>(*store, views.bus, account, [this] { ++prepared; });
        // heightForWidth is -1 for a widget whose height does not depend on its width; the size
        // hint is used then.
        card->resize(358, card->heightForWidth(358) > 0 ? card->heightForWidth(358) : card->sizeHint().height());
        card->show();
        // A layout normally waits for the event loop. Activating it places the children now,
        // before a test reads their geometry.
        card->layout()->activate();
        return card;
    }

    int prepared = 0;
};

struct TitleCase {
    std::string name;
    QString nickname;
    QString email;
    bool hideEmail;
    QString expected;
};

class CardTitle : public AccountCardTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(CardTitle, NicknameElseTheAddressAsTheStoreShowsIt)
{
    const TitleCase &c = GetParam();
    auto store = makeStore();
    // The settings are a copy, so the change counts only once it is handed back. This is done
    // before the card is built, so the title is right from the start.
    Preferences settings = store->settings();
    settings.hideEmail = c.hideEmail;
    store->setSettings(settings);
    Account shownAccount = account(1);
    shownAccount.nickname = c.nickname;
    shownAccount.email = c.email;
    AccountCard card(*store, views.bus, shownAccount, {});
    EXPECT_EQ(card.titleLabel()->text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CardTitle,
    ::testing::Values(TitleCase{"Nickname", u"工作"_s, u"work@example.com"_s, true, u"工作"_s},
                      TitleCase{"MaskedAddress", {}, u"work@example.com"_s, true, u"wo•••@example.com"_s},
                      TitleCase{"AddressWithoutAtSign", {}, u"workstation"_s, true, u"workstation"_s},
                      TitleCase{"UnmaskedAddress", {}, u"work@example.com"_s, false, u"work@example.com"_s}),
    test::CaseName());

TEST_F(AccountCardTest, TitleFollowsTheMaskingAndIsCutInTheMiddle)
{
    auto store = makeStore();
    Account named = account(1);
    named.email = u"a-very-long-address-of-someone@an-equally-long-domain.example.com"_s;
    auto card = shown(store.get(), named);
    const QString masked = card->titleLabel()->text();
    EXPECT_TRUE(masked.startsWith(u"a-•••@"_s));

    Preferences settings = store->settings();
    settings.hideEmail = false;
    // The card gets no new account here. It has to follow the store's settings by itself.
    store->setSettings(settings);
    EXPECT_EQ(card->titleLabel()->text(), named.email);
    // One line, as wide as the names column, the cut in the middle.
    const QString drawn = card->titleLabel()->displayedText();
    // text() still holds the whole address, as checked above; only displayedText() is shortened to
    // the width. Both ends must survive, which a cut at the end would not allow.
    EXPECT_TRUE(drawn.startsWith(u"a-very"_s)) << drawn.toStdString();
    EXPECT_TRUE(drawn.endsWith(u".com"_s)) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains(u"…"_s)) << drawn.toStdString();
}

// The expected pieces stop before the time, which depends on the fixture's clock and is appended
// by the test. That is why rows with a reading end in a separator.
struct SubLineCase {
    std::string name;
    Provider provider;
    bool snapshot;
    std::optional<QString> plan;
    QStringList expectedBeforeTime; // the time of day follows when there is a reading
};

class CardSubLine : public AccountCardTest, public ::testing::WithParamInterface<SubLineCase> {};

TEST_P(CardSubLine, ProviderPlanAndTimeOfTheReading)
{
    const SubLineCase &c = GetParam();
    Account shownAccount = account(1);
    shownAccount.provider = c.provider;
    if (c.snapshot)
        shownAccount.snapshot = UsageSnapshot{.plan = c.plan, .fetchedAt = clock.now()};
    QStringList expected = c.expectedBeforeTime;
    if (c.snapshot)
        expected << PanelTime::timeOfDay(clock.now());
    // The same list is checked twice: here as computed by the static function, and below as read
    // from the labels, so the two cannot drift apart.
    EXPECT_EQ(AccountCard::subLine(shownAccount), expected);

    auto store = makeStore();
    AccountCard card(*store, views.bus, shownAccount, {});
    QStringList drawn;
    for (const TextLabel *label : card.subLineLabels())
        drawn << label->text();
    EXPECT_EQ(drawn, expected);
    // Only the reading's time carries the full moment as help.
    if (c.snapshot) {
        EXPECT_TRUE(card.subLineLabels().last()->toolTip().contains(u"此账号上次成功更新："_s));
    }
    // The first piece is never the time: with a reading there are at least three, as in "Claude",
    // "·" and the time.
    EXPECT_TRUE(card.subLineLabels().first()->toolTip().isEmpty());
}

// The plan belongs to the snapshot, so the "plus" of the first row never reaches the account.
// Without a plan its separator goes too, leaving a single dot before the time. Capitalising also
// lowers the remaining letters: "PRO lite" becomes "Pro Lite".
INSTANTIATE_TEST_SUITE_P(
    Readings, CardSubLine,
    ::testing::Values(SubLineCase{"NoReading", Provider::codex, false, u"plus"_s, {u"Codex"_s}},
                      SubLineCase{"ClaudeWithoutPlan", Provider::claude, true, std::nullopt, {u"Claude"_s, u"·"_s}},
                      SubLineCase{"CodexLowerCasePlan", Provider::codex, true, u"plus"_s,
                                  {u"Codex"_s, u"·"_s, u"Plus"_s, u"·"_s}},
                      SubLineCase{"EveryWordCapitalised", Provider::codex, true, u"PRO lite"_s,
                                  {u"Codex"_s, u"·"_s, u"Pro Lite"_s, u"·"_s}}),
    test::CaseName());

TEST_F(AccountCardTest, OneWindowIsOneExpandedRowThreeAreTwoColumns)
{
    test::ManualClock animation;
    auto store = makeStore();
    const double reset = clock.now().seconds + 3600;

    auto single = shown(store.get(), reading(1, {window(u"周"_s, 20, reset)}));
    ASSERT_EQ(single->rows().size(), 1);
    EXPECT_TRUE(single->rows().first()->expanded());
    EXPECT_EQ(single->resetHeader()->windows().size(), 1);

    auto three = shown(store.get(), reading(2, {window(u"a"_s, 10), window(u"b"_s, 20), window(u"c"_s, 30)}));
    const QList<QuotaRow *> rows = three->rows();
    ASSERT_EQ(rows.size(), 3);
    for (const QuotaRow *row : rows)
        EXPECT_FALSE(row->expanded());
    // Two columns; the third row alone at the left, under the first.
    EXPECT_EQ(rows[0]->y(), rows[1]->y());
    // right() is the last pixel inside the row, so being greater means that the columns do not
    // overlap; bottom() works the same way below.
    EXPECT_GT(rows[1]->x(), rows[0]->geometry().right());
    EXPECT_EQ(rows[2]->x(), rows[0]->x());
    EXPECT_GT(rows[2]->y(), rows[0]->geometry().bottom());
    EXPECT_EQ(rows[0]->width(), rows[1]->width());

    // A reading without windows still counts as a reading: the header is there and the card does
    // not say that it is waiting.
    auto none = shown(store.get(), reading(3, {}));
    EXPECT_TRUE(none->rows().isEmpty());
    ASSERT_NE(none->resetHeader(), nullptr);
    EXPECT_EQ(none->waitingLabel(), nullptr);
}

// Without a reading there is no header. The card shows the waiting label if nothing went wrong, or
// the error in its place.
TEST_F(AccountCardTest, BeforeTheFirstReadingItWaitsOrShowsTheErrorAlone)
{
    auto store = makeStore();
    AccountCard waiting(*store, views.bus, account(1), {});
    EXPECT_NE(waiting.waitingLabel(), nullptr);
    EXPECT_EQ(waiting.resetHeader(), nullptr);
    EXPECT_EQ(waiting.errorLabel(), nullptr);

    // A failure before any success: no body at all, only the error.
    AccountCard failed(*store, views.bus, account(2, u"网络暂时不可用，已保留上次数据，稍后自动重试。"_s), {});
    EXPECT_EQ(failed.waitingLabel(), nullptr);
    EXPECT_EQ(failed.resetHeader(), nullptr);
    ASSERT_NE(failed.errorLabel(), nullptr);
    EXPECT_EQ(failed.errorLabel()->text(), u"网络暂时不可用，已保留上次数据，稍后自动重试。"_s);
}

TEST_F(AccountCardTest, AnErrorOverAReadingDimsTheRowsAndAnExpiredLoginHidesTheError)
{
    auto store = makeStore();
    Account failed = reading(1, {window(u"a"_s, 10), window(u"b"_s, 20)});
    failed.error = u"<b>HTTP 500</b>"_s;
    failed.nextAttemptAt = clock.now() + 120;
    auto card = shown(store.get(), failed);
    for (const QuotaRow *row : card->rows())
        EXPECT_DOUBLE_EQ(row->opacity(), 0.7);
    ASSERT_NE(card->errorLabel(), nullptr);
    EXPECT_EQ(card->errorLabel()->text(), u"<b>HTTP 500</b>"_s);
    // The message is shown literally. As rich text, the tags in it would be interpreted and vanish
    // from view.
    EXPECT_EQ(card->errorLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(card->nextAttemptLabel()->isHidden());
    EXPECT_EQ(card->nextAttemptLabel()->text(), u"下次尝试："_s + PanelTime::timeOfDay(clock.now() + 120));
    EXPECT_EQ(card->reauthorizeButton(), nullptr);

    // The login expired as well: only the re-login button, on the same card.
    Account expired = failed;
    expired.authExpired = true;
    // The copy still carries its error and next attempt, so the missing labels prove that the
    // expired login takes precedence, not that there was nothing to show. The card itself is
    // reused, so the old footer has to be removed.
    card->setAccount(expired);
    EXPECT_NE(card->reauthorizeButton(), nullptr);
    EXPECT_EQ(card->errorLabel(), nullptr);
    EXPECT_EQ(card->nextAttemptLabel(), nullptr);
    // The static choice of footer must agree with the widgets just checked.
    EXPECT_EQ(AccountCard::footerFor(expired), AccountCard::Footer::reauthorize);

    // A success clears the error: full rows, no footer.
    Account fine = reading(1, {window(u"a"_s, 15), window(u"b"_s, 25)});
    card->setAccount(fine);
    for (const QuotaRow *row : card->rows())
        EXPECT_DOUBLE_EQ(row->opacity(), 1.0);
    EXPECT_EQ(card->reauthorizeButton(), nullptr);
    EXPECT_EQ(card->errorLabel(), nullptr);
}

TEST_F(AccountCardTest, APastNextAttemptShowsNoLine)
{
    auto store = makeStore();
    Account failed = account(1, u"请求过于频繁"_s);
    failed.nextAttemptAt = clock.now() - 1;
    auto card = shown(store.get(), failed);
    // With an error the label exists even when its time has passed, so it is tested for being
    // hidden, not for being null.
    EXPECT_TRUE(card->nextAttemptLabel()->isHidden());
    EXPECT_TRUE(card->refreshButton()->isEnabled());
}

TEST_F(AccountCardTest, ANewReadingMovesTheSameRowsAndNewWindowsMakeNewOnes)
{
    test::ManualClock animation;
    auto store = makeStore();
    auto card = shown(store.get(), reading(1, {window(u"a"_s, 10), window(u"b"_s, 20)}));
    const QList<QuotaRow *> before = card->rows();

    card->setAccount(reading(1, {window(u"a"_s, 50), window(u"b"_s, 60)}));
    // Comparing pointers proves that the row objects were kept and merely given new values; equal
    // contents alone would not show that.
    EXPECT_EQ(card->rows(), before);
    EXPECT_DOUBLE_EQ(card->rows().first()->window().usedPercent, 50);

    // Going from two windows to one changes the arrangement as well as the count, so the remaining
    // row must now be expanded.
    card->setAccount(reading(1, {window(u"a"_s, 50)}));
    ASSERT_EQ(card->rows().size(), 1);
    EXPECT_TRUE(card->rows().first()->expanded());
}

// The circumstances that decide whether the button may be pressed: the state of the account, a
// refresh under way, or the kind of store.
enum class Situation { idle, expired, attemptAhead, attemptPassed, refreshingIt, refreshingOther, ephemeral, demo,
                       demoExpired };

struct RefreshCase {
    std::string name;
    Situation situation;
    bool enabled;
};

class CardRefreshEnabling : public AccountCardTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(CardRefreshEnabling, FollowsTheAccountAndTheStore)
{
    const Situation situation = GetParam().situation;
    const bool demo = situation == Situation::demo || situation == Situation::demoExpired;
    // A demo store gets both flags, the ephemeral one only the second. The rows can thus tell the
    // two apart.
    auto store = makeStore(demo, demo || situation == Situation::ephemeral);
    Account shownAccount = account(1);
    shownAccount.authExpired = situation == Situation::expired || situation == Situation::demoExpired;
    if (situation == Situation::attemptAhead)
        shownAccount.nextAttemptAt = clock.now() + 30;
    if (situation == Situation::attemptPassed)
        shownAccount.nextAttemptAt = clock.now() - 30;
    store->setAccounts({shownAccount, account(2)});
    auto card = shown(store.get(), shownAccount);
    // The refresh is announced after the card is shown, so the card has to react to the store's
    // change and not just read it when built.
    if (situation == Situation::refreshingIt)
        store->setRefreshing({shownAccount.id});
    if (situation == Situation::refreshingOther)
        store->setRefreshing({account(2).id});
    EXPECT_EQ(card->refreshButton()->isEnabled(), GetParam().enabled);
    EXPECT_EQ(card->refreshButton()->demo(), demo);
}

// A refresh blocks only the account it concerns. The demo store allows pressing where the plain
// ephemeral store does not, but an expired login blocks the button even there.
INSTANTIATE_TEST_SUITE_P(
    Matrix, CardRefreshEnabling,
    ::testing::Values(RefreshCase{"Idle", Situation::idle, true}, RefreshCase{"LoginExpired", Situation::expired, false},
                      RefreshCase{"NextAttemptAhead", Situation::attemptAhead, false},
                      RefreshCase{"NextAttemptPassed", Situation::attemptPassed, true},
                      RefreshCase{"ThisAccountRefreshing", Situation::refreshingIt, false},
                      RefreshCase{"AnotherAccountRefreshing", Situation::refreshingOther, true},
                      RefreshCase{"EmptyDeveloperStore", Situation::ephemeral, false},
                      RefreshCase{"DemoStore", Situation::demo, true},
                      RefreshCase{"DemoStoreLoginExpired", Situation::demoExpired, false}),
    test::CaseName());

TEST_F(AccountCardTest, ARefreshHeldBackByTheNextAttemptComesBackWhenItIsDue)
{
    auto store = makeStore();
    Account failed = account(1, u"请求过于频繁"_s);
    failed.nextAttemptAt = clock.now() + 90;
    auto card = shown(store.get(), failed);
    EXPECT_FALSE(card->refreshButton()->isEnabled());
    // recheckAt is the moment at which the card will look at the clock again; here it is the next
    // attempt itself.
    EXPECT_EQ(card->recheckAt(), failed.nextAttemptAt);

    // Due in a moment; the store's clock passes it meanwhile.
    failed.nextAttemptAt = clock.now() + 0.02;
    card->setAccount(failed);
    EXPECT_EQ(card->recheckAt(), failed.nextAttemptAt);
    // The fixture's clock moves only when told to, while the wait below passes in real time. If it
    // were not advanced first, a recheck would still find the attempt 0.02 seconds ahead and leave
    // the button disabled.
    clock.advance(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->refreshButton()->isEnabled(); }));
    EXPECT_TRUE(card->nextAttemptLabel()->isHidden());
    // Once the attempt is due there is nothing left to wait for, so no further recheck is planned.
    EXPECT_EQ(card->recheckAt(), std::nullopt);

    // A hidden card keeps no time; shown again it looks at the clock at once.
    failed.nextAttemptAt = clock.now() + 90;
    card->setAccount(failed);
    card->hide();
    EXPECT_EQ(card->recheckAt(), std::nullopt);
    // 120 seconds pass the attempt set 90 ahead while the card is hidden. The button is then
    // checked right after show(), without waiting.
    clock.advance(120);
    card->show();
    EXPECT_TRUE(card->refreshButton()->isEnabled());
}

TEST_F(AccountCardTest, PressingRefreshAsksTheStoreForThisAccount)
{
    // The file is written before the store is made, because the card below takes its account from
    // the store's own list.
    seed(u"accounts.json"_s, Account::writeList({account(1), account(2)}));
    auto store = makeStore();
    // The closed gate holds the provider's reply, so the state during the refresh can be seen.
    // With it open, the refresh might be over before the checks.
    provider.gate.closed = true;
    provider.onCodexUsage = [this](const Credential &) { return UsageSnapshot{.fetchedAt = clock.now()}; };
    // Filed under the text form of the account's id, so that this account has a credential to
    // refresh with.
    secrets.items.insert(json::uuidText(account(1).id), Credential{.accessToken = u"token"_s}.write());
    auto card = shown(store.get(), store->accounts().first());

    card->refreshButton()->click();
    // Both effects are expected as soon as the click returns, so a second press cannot start
    // another request.
    EXPECT_TRUE(store->refreshing().contains(account(1).id));
    EXPECT_FALSE(card->refreshButton()->isEnabled());
    provider.gate.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return store->refreshing().isEmpty(); }));
    // Exactly one entry: one press led to one usage request and no other call to the provider.
    EXPECT_EQ(provider.calls, QStringList{u"codexUsage"_s});
}

} // namespace
} // namespace nuvora
