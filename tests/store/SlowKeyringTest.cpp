// The store over the real Secret Service client, against a Secret Service of the
// test's own on a private bus that answers slowly or stays locked behind its unlock
// prompt, as a keyring waiting for its password at login does.
#include "StoreFixture.h"

#include "core/Json.h"
#include "services/SecretServiceBackend.h"
#include "support/AsyncResult.h"
#include "support/FakeSecretService.h"
#include "support/PrivateBus.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString keyringText = u"无法访问系统密钥环，稍后自动重试。"_s;
constexpr int accountCount = 20;
constexpr int patience = 120'000;

class SlowKeyring : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(service.isRunning());
        provider.onCodexUsage = [this](const Credential &) {
            return UsageSnapshot{.windows = {{u"5h"_s, u"5 小时额度"_s, 42, std::nullopt}}, .fetchedAt = clock.now()};
        };
        provider.onClaudeUsage = [this](const Credential &, const std::optional<QString> &) {
            return UsageSnapshot{.windows = {{u"5h"_s, u"5 小时额度"_s, 42, std::nullopt}}, .fetchedAt = clock.now()};
        };
    }

    // A store of `accountCount` accounts whose credentials are in the service.
    void makeKeyringStore(std::chrono::milliseconds pauseAfterDecline = SecretServiceBackend::declinedPause)
    {
        QList<Account> accounts;
        for (int n = 1; n <= accountCount; ++n) {
            accounts.append(account(n));
            service.setItem(json::uuidText(accounts.last().id),
                            Credential{.accessToken = u"token-%1"_s.arg(n), .accountID = u"acct"_s}.write());
        }
        seed(u"accounts.json"_s, Account::writeList(accounts));
        keyring = std::make_unique<SecretServiceBackend>(bus.connect(), pauseAfterDecline);
        store = std::make_unique<Store>(StoreParts{.paths = {folder(), path(u"config"_s), path(u"home"_s)},
                                                   .secrets = *keyring,
                                                   .clock = clock,
                                                   .loginItem = loginItem,
                                                   .provider = provider},
                                        false, false);
    }

    // Starts every account's refresh at once, as a timed run and the cards' buttons
    // may, and waits until none is in flight.
    void refreshAllAtOnce()
    {
        for (const Account &listed : store->accounts())
            store->refresh(listed.id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return store->refreshing().isEmpty(); }, patience));
    }

    int withText(const std::optional<QString> &error) const
    {
        return int(std::count_if(store->accounts().cbegin(), store->accounts().cend(),
                                 [&](const Account &a) { return a.error == error; }));
    }
    int refreshed() const
    {
        return int(std::count_if(store->accounts().cbegin(), store->accounts().cend(),
                                 [](const Account &a) { return a.snapshot && !a.error; }));
    }
    bool noneNeedsSignIn() const
    {
        return std::none_of(store->accounts().cbegin(), store->accounts().cend(),
                            [](const Account &a) { return a.authExpired; });
    }

    PrivateBus bus;
    FakeSecretService service{bus};
    std::unique_ptr<SecretServiceBackend> keyring;
    std::unique_ptr<Store> store;
};

// Every call of the keyring answers after 2 s; the event loop never waits for one.
// The gaps are measured for as long as any account waits for the keyring, that is
// until the first refresh is recorded: the answers come back all in one instant
// here, and the account file writes that follow them are the store's own work.
TEST_F(SlowKeyring, TheEventLoopKeepsTurningWhileEveryAccountWaitsForTheKeyring)
{
    service.setDelay(2s);
    makeKeyringStore();

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    QObject::connect(store.get(), &Store::accountsChanged, &ticker, [&] {
        if (ticker.isActive())
            longestGap = std::max(longestGap, sinceTick.elapsed());
        ticker.stop();
    });
    QElapsedTimer took;
    took.start();
    sinceTick.start();
    ticker.start(16);
    refreshAllAtOnce();

    EXPECT_EQ(refreshed(), accountCount);
    EXPECT_GE(took.elapsed(), 2 * 2000); // the keyring was slow: at least a search and a read
    EXPECT_LE(longestGap, 50) << "the event loop stood still for " << longestGap << " ms";
    EXPECT_EQ(service.calls(u"OpenSession"_s), 2); // the encrypted kind refused, then the plain one
}

// While one unlock prompt is open, every other request waits for its answer: one
// prompt for all, and a dismissal fails them all as a keyring out of reach, never as
// signed out.
TEST_F(SlowKeyring, OneDismissedPromptFailsEveryWaitingRefreshAsAKeyringOutOfReach)
{
    service.setLocked(true);
    service.setPromptAnswer(FakeSecretService::PromptAnswer::hold);
    makeKeyringStore();

    for (const Account &listed : store->accounts())
        store->refresh(listed.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.calls(u"SearchItems"_s) == accountCount; }, patience));
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.promptsShown() == 1; }, patience));
    EXPECT_EQ(store->refreshing().size(), accountCount);

    service.answerHeldPrompts(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->refreshing().isEmpty(); }, patience));
    EXPECT_EQ(service.promptsShown(), 1);
    EXPECT_EQ(withText(keyringText), accountCount);
    EXPECT_TRUE(noneNeedsSignIn());
    for (const Account &listed : store->accounts()) {
        EXPECT_EQ(listed.failureCount, 1);
        EXPECT_EQ(listed.nextAttemptAt, clock.now() + 60); // the back-off of any passing failure
    }
}

// A run refreshes the accounts one after another: after a dismissal the rest of the
// run asks no more, and a later run asks once again.
TEST_F(SlowKeyring, ARefreshRunAsksOnceAndALaterRunOnceAgain)
{
    constexpr auto pause = 3s;
    service.setLocked(true);
    service.setPromptAnswer(FakeSecretService::PromptAnswer::dismiss);
    makeKeyringStore(pause);

    finish(store->refreshAll());
    EXPECT_EQ(service.promptsShown(), 1);
    EXPECT_EQ(withText(keyringText), accountCount);
    EXPECT_TRUE(noneNeedsSignIn());

    // The back-off and the pause after the dismissal (which came before the run
    // ended) pass; this time the user unlocks the keyring.
    clock.advance(60);
    QTest::qWait(int(std::chrono::milliseconds(pause).count()) + 100);
    service.setPromptAnswer(FakeSecretService::PromptAnswer::accept);
    finish(store->refreshAll());
    EXPECT_EQ(service.promptsShown(), 2);
    EXPECT_FALSE(service.isLocked());
    EXPECT_EQ(refreshed(), accountCount);
}

} // namespace
