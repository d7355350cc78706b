// The re-login button: what a press does in the demo and a real store, when it is
// enabled, and how it is named.
#include "views/NuvoraReauthorizeButton.h"

#include "kit/PlainText.h"
#include "store/StoreFixture.h"
#include "store/TransferSession.h"
#include "support/FakeLoginFlow.h"

#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::FakeLoginFlow;

// Preparing and signing in both append to one list, so a test can check their order and not just
// that they happened.
class ReauthorizeButton : public test::StoreFixture {
protected:
    void SetUp() override
    {
        // The base sets itself up first; the login factory is then replaced before a test makes
        // its store.
        StoreFixture::SetUp();
        makeLogin = [this](Provider chosen) {
            steps.append(u"sign-in "_s + rawValue(chosen));
            auto flow = std::make_unique<FakeLoginFlow>(chosen);
            // The caller takes ownership of the flow. A QPointer turns null when the flow is
            // destroyed, so the list never holds a dangling pointer.
            flows.append(flow.get());
            return flow;
        };
    }

    // A store holding one Codex account whose login expired, and a second account.
    std::unique_ptr<Store> storeWithExpired()
    {
        expired = account(1);
        expired.authExpired = true;
        // Written before the store is made, so that the store finds the accounts in its file.
        seed(u"accounts.json"_s, Account::writeList({expired, account(2)}));
        return makeStore();
    }

    std::function<void()> recordPrepare()
    {
        return [this] { steps.append(u"prepare"_s); };
    }

    // Filled by storeWithExpired(); until then a default account.
    Account expired;
    QStringList steps;
    QList<QPointer<FakeLoginFlow>> flows;
};

TEST_F(ReauthorizeButton, PreparesTheWindowThenSignsInThatAccount)
{
    auto store = storeWithExpired();
    NuvoraReauthorizeButton button(*store, expired, recordPrepare());
    ASSERT_TRUE(button.isEnabled());

    button.click();
    // The preparation has to come first, so that the window is ready when the sign-in starts.
    EXPECT_EQ(steps, (QStringList{u"prepare"_s, u"sign-in codex"_s}));
    EXPECT_EQ(store->loginProvider(), Provider::codex);
    EXPECT_EQ(store->message(), std::nullopt);
    // The running sign-in disables it.
    EXPECT_FALSE(button.isEnabled());
}

TEST_F(ReauthorizeButton, InTheDemoStoreOnlyPreparesAndSaysSo)
{
    auto store = makeStore(true, true);
    // A copy: marking it expired changes what the button is given, not the account in the store.
    Account shown = store->accounts().first();
    shown.authExpired = true;
    NuvoraReauthorizeButton button(*store, shown, recordPrepare());
    ASSERT_TRUE(button.isEnabled());

    button.click();
    // No sign-in step follows: the login factory was never called.
    EXPECT_EQ(steps, QStringList{u"prepare"_s});
    EXPECT_EQ(store->message(), u"示例账号不会打开真实登录窗口。"_s);
    EXPECT_EQ(store->loginProvider(), std::nullopt);
}

TEST_F(ReauthorizeButton, APreparationThatRemovesTheButtonStillStartsTheSignIn)
{
    auto store = storeWithExpired();
    // The card rebuilds itself while its settings window opens.
    NuvoraReauthorizeButton *button = nullptr;
    // The callback captures the variable by reference because it is still null while the button is
    // being constructed; a copy would delete nothing.
    button = new NuvoraReauthorizeButton(*store, expired, [&button] { delete button; });
    // The button is gone when this returns. What the click still needs after the callback must not
    // be read from the button.
    button->click();
    EXPECT_EQ(store->loginProvider(), Provider::codex);
}

// Each value picks a store and the state it is brought into before the button is checked.
enum class Situation { idle, notExpired, refreshing, signingIn, transferring, ephemeral, demo };

struct EnablingCase {
    std::string name;
    Situation situation;
    bool enabled;
};

// The fixture is already a gtest test class, so only the parameter interface is added;
// TestWithParam would bring in a second test base.
class ReauthorizeEnabling : public ReauthorizeButton, public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(ReauthorizeEnabling, FollowsTheStore)
{
    const Situation situation = GetParam().situation;
    // The first flag separates the demo store from the empty developer store. Neither branch calls
    // storeWithExpired(), so `expired` stays a default account there.
    std::unique_ptr<Store> store = situation == Situation::ephemeral ? makeStore(false, true)
                                   : situation == Situation::demo    ? makeStore(true, true)
                                                                     : storeWithExpired();
    Account shown = expired;
    // The login counts as expired in all situations but one, so in the others a disabled button is
    // due to the store's state.
    shown.authExpired = situation != Situation::notExpired;
    NuvoraReauthorizeButton button(*store, shown);

    // Declared outside the switch so that the session is still open when the checks run.
    std::unique_ptr<TransferSession> transfer;
    switch (situation) {
    case Situation::refreshing:
        store->setRefreshing({expired.id});
        break;
    case Situation::signingIn:
        // Claude, while the shown account is a Codex one: a running sign-in blocks the button
        // whatever its provider.
        store->startLogin(Provider::claude);
        break;
    case Situation::transferring:
        transfer = store->beginTransfer();
        ASSERT_TRUE(store->transferInProgress());
        break;
    default:
        break;
    }
    // The button was made before the state changed, so it has to follow the store, while the
    // static function works the answer out afresh. Both must agree.
    EXPECT_EQ(button.isEnabled(), GetParam().enabled);
    EXPECT_EQ(NuvoraReauthorizeButton::isEnabledFor(*store, shown), GetParam().enabled);
}

// The demo row is enabled although a press there opens no sign-in: it still prepares and leaves a
// message.
INSTANTIATE_TEST_SUITE_P(
    NuvoraReauthorizeButton, ReauthorizeEnabling,
    ::testing::Values(EnablingCase{"Idle", Situation::idle, true},
                      EnablingCase{"LoginStillValid", Situation::notExpired, false},
                      EnablingCase{"AccountRefreshing", Situation::refreshing, false},
                      EnablingCase{"SignInRunning", Situation::signingIn, false},
                      EnablingCase{"TransferOpen", Situation::transferring, false},
                      EnablingCase{"EmptyDeveloperStore", Situation::ephemeral, false},
                      EnablingCase{"DemoStore", Situation::demo, true}),
    test::CaseName{});

TEST_F(ReauthorizeButton, IsNamedAfterTheAccountAsTheCardShowsIt)
{
    auto store = storeWithExpired();
    // The masked address expected below depends on this default.
    ASSERT_TRUE(store->settings().hideEmail);
    NuvoraReauthorizeButton button(*store, expired);
    EXPECT_EQ(button.accessibleName(), u"重新登录 us•••@example.com 的 Codex 账号"_s);
    EXPECT_EQ(button.toolTip(), PlainText::toolTip(u"重新登录此 Codex 账号"_s));

    Store::Preferences shown = store->settings();
    shown.hideEmail = false;
    store->setSettings(shown);
    // The same button renames itself when the setting changes.
    EXPECT_EQ(button.accessibleName(), u"重新登录 user1@example.com 的 Codex 账号"_s);

    Account named = account(2);
    named.nickname = u"<i>工作</i>"_s;
    named.authExpired = true;
    button.setAccount(named);
    // A nickname takes the place of the address, and its markup is kept as literal characters.
    EXPECT_EQ(button.accessibleName(), u"重新登录 <i>工作</i> 的 Claude 账号"_s);
    EXPECT_EQ(NuvoraReauthorizeButton::helpText(Provider::claude), u"重新登录此 Claude 账号"_s);
}

} // namespace
} // namespace nuvora
