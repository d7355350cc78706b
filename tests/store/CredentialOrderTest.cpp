// The order of the writes that touch an account's credential: a renewed credential
// the keyring could not take, a sign-in or a removal while the account's refresh is
// in flight.
#include "StoreFixture.h"

#include "core/Json.h"
#include "core/NuvoraError.h"
#include "store/TransferSession.h"
#include "support/FakeLoginFlow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using Operation = MemorySecretBackend::Operation;

namespace {

constexpr Timestamp t0{725760000.0};

// The quit's bound: never reached where the keyring answers, so never waited out.
constexpr std::chrono::milliseconds quitLimit = std::chrono::seconds(30);
// A bound that leaves the quit no time to try a refused save again.
constexpr std::chrono::milliseconds noTimeToRetry{0};

UsageSnapshot reading() { return UsageSnapshot{.windows = {{u"5h"_s, u"5 小时额度"_s, 42, t0 + 3600}}, .fetchedAt = t0}; }

// Account 1 (Codex) is refreshed throughout; its access token is due for renewal.
class CredentialOrder : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_EQ(clock.now(), t0);
        makeLogin = [this](Provider chosen) {
            auto flow = std::make_unique<FakeLoginFlow>(chosen);
            flows.append(flow.get());
            return flow;
        };
        // Each renewal answers with the next refresh token and another access token
        // that is due again at once.
        provider.onToken = [this](const TokenForm &, const std::optional<Credential> &) {
            ++renewals;
            return renewed(renewals);
        };
        provider.onCodexUsage = [](const Credential &) { return reading(); };
        seed(u"accounts.json"_s, Account::writeList({account(1)}));
        secrets.items.insert(key(), renewed(0).write());
        store = makeStore();
    }

    void TearDown() override
    {
        provider.gate.open();
        secrets.gate.open();
        secrets.heldCall.open();
        QCoreApplication::processEvents();
        store.reset();
        StoreFixture::TearDown();
    }

    static Credential renewed(int n)
    {
        return Credential{.accessToken = u"access-%1"_s.arg(n),
                          .refreshToken = u"refresh-%1"_s.arg(n + 1),
                          .accountID = u"acct"_s,
                          .expiresAt = t0 + 10};
    }

    static QString key() { return json::uuidText(account(1).id); }
    // The credential the keyring holds for account 1; none without an item.
    std::optional<Credential> stored() const
    {
        if (!secrets.items.contains(key()))
            return std::nullopt;
        return Credential::read(secrets.items.value(key()));
    }
    // The refresh tokens the renewals sent, in order.
    QStringList sentRefreshTokens() const
    {
        QStringList sent;
        for (const TokenForm &form : provider.tokenForms) {
            for (const auto &[name, value] : form) {
                if (name == u"refresh_token"_s)
                    sent.append(value);
            }
        }
        return sent;
    }
    const Account &refreshed() const { return store->accounts().first(); }

    // One refresh to its end; the back-off of a failure is waited out.
    void refreshOnce()
    {
        QCoro::Task<void> task = store->refresh(account(1).id);
        QCoro::waitFor(task);
        if (refreshed().nextAttemptAt)
            clock.set(*refreshed().nextAttemptAt);
    }

    // A sign-in of account 1 again, started before its refresh (a new sign-in waits
    // for every refresh), finished by finishSignIn.
    void beginSignIn()
    {
        store->startLogin(Provider::codex);
        ASSERT_EQ(flows.size(), 1);
    }
    void finishSignIn()
    {
        Account again = account(1);
        again.id = QUuid::createUuid();
        again.email = u"again@example.com"_s;
        flows.last()->finish(ConnectedAccount{again, signedInCredential()});
    }
    static Credential signedInCredential()
    {
        return Credential{.accessToken = u"signed-in"_s, .refreshToken = u"refresh-signed-in"_s, .accountID = u"acct"_s};
    }
    bool holdsSignedIn() const { return stored() && stored()->accessToken == u"signed-in"_s; }

    std::unique_ptr<Store> store;
    int renewals = 0;
    QList<QPointer<FakeLoginFlow>> flows;
};

// ---- A renewed credential the keyring could not take ----

class KeyringBack : public CredentialOrder, public ::testing::WithParamInterface<int> {};

TEST_P(KeyringBack, TheKeptCredentialIsStoredAndRenewedNeverTheUsedUpOne)
{
    const int failedSaves = GetParam();
    secrets.failNext(Operation::update, failedSaves);

    refreshOnce();
    // The failure is shown and backed off as any failed save is.
    EXPECT_EQ(refreshed().error, u"无法更新系统密钥环中的登录状态。"_s);
    EXPECT_EQ(refreshed().failureCount, 1);
    EXPECT_EQ(refreshed().nextAttemptAt, t0 + 60);
    EXPECT_TRUE(store->hasUnsaved());
    EXPECT_TRUE(stored()->refreshToken == u"refresh-1"_s); // the keyring still holds the used-up one

    for (int n = 1; n <= failedSaves; ++n) {
        refreshOnce();
        EXPECT_FALSE(refreshed().authExpired);
    }
    EXPECT_FALSE(refreshed().error);
    EXPECT_FALSE(refreshed().authExpired);
    EXPECT_EQ(sentRefreshTokens(), (QStringList{u"refresh-1"_s, u"refresh-2"_s}));
    EXPECT_TRUE(stored()->refreshToken == u"refresh-3"_s);
    EXPECT_FALSE(store->hasUnsaved());
    ASSERT_FALSE(provider.usageCredentials.isEmpty());
    EXPECT_TRUE(provider.usageCredentials.last().accessToken == u"access-2"_s);
}

INSTANTIATE_TEST_SUITE_P(Store, KeyringBack, ::testing::Values(1, 2), [](const auto &instance) {
    return instance.param == 1 ? std::string("AfterOneFailedSave") : std::string("AfterTwoFailedSaves");
});

TEST_F(CredentialOrder, AtQuitTheKeptCredentialIsStoredWithoutADialog)
{
    secrets.failNext(Operation::update, 2);
    refreshOnce();
    ASSERT_TRUE(store->hasUnsaved());
    // How many times the store had refused dialogs when each save was asked for.
    QList<int> refusedAtSave;
    secrets.intercept = [&](Operation operation, const QString &) -> std::optional<SecretBackend::Outcome> {
        if (operation == Operation::update)
            refusedAtSave.append(secrets.dialogsRefused);
        return std::nullopt;
    };

    // The keyring still refuses: nothing is thrown, the credential stays kept. (No time
    // is left to try again within the first quit.)
    QCoro::waitFor(store->flushUnsaved(noTimeToRetry));
    EXPECT_TRUE(store->hasUnsaved());
    QCoro::waitFor(store->flushUnsaved(noTimeToRetry));
    EXPECT_EQ(refusedAtSave, (QList<int>{1, 2}));
    EXPECT_FALSE(store->hasUnsaved());
    EXPECT_TRUE(stored()->refreshToken == u"refresh-2"_s);
    EXPECT_EQ(sentRefreshTokens(), QStringList{u"refresh-1"_s});
}

// An export carries the account's newest session, not the one whose refresh token is
// used up.
TEST_F(CredentialOrder, AnExportCarriesTheKeptCredential)
{
    secrets.failNext(Operation::update, 1);
    refreshOnce();
    ASSERT_TRUE(store->hasUnsaved());
    const std::unique_ptr<TransferSession> transfer = store->beginTransfer();
    ASSERT_TRUE(transfer);
    const TransferPayload payload = QCoro::waitFor(store->transferPayload({account(1).id}));
    ASSERT_EQ(payload.entries.size(), 1);
    ASSERT_TRUE(payload.entries[0].credential);
    EXPECT_TRUE(payload.entries[0].credential->accessToken == u"access-1"_s);
}

// What is kept goes with the account's credential: a sign-in replaces it, a removal
// deletes it; neither the next refresh nor the quit brings it back.
class KeptThenReplaced : public CredentialOrder, public ::testing::WithParamInterface<bool> {};

TEST_P(KeptThenReplaced, TheKeptCredentialGoes)
{
    const bool removal = GetParam();
    secrets.failNext(Operation::update, 1);
    if (!removal)
        beginSignIn();
    refreshOnce();
    ASSERT_TRUE(store->hasUnsaved());
    if (removal) {
        store->remove(account(1).id);
        EXPECT_TRUE(store->accounts().isEmpty());
        EXPECT_FALSE(stored());
    } else {
        finishSignIn(); // its own refresh follows at once
        ASSERT_TRUE(holdsSignedIn());
        refreshOnce();
        EXPECT_EQ(sentRefreshTokens(), QStringList{u"refresh-1"_s});
        ASSERT_EQ(provider.usageCredentials.size(), 2);
        EXPECT_TRUE(provider.usageCredentials[1].accessToken == u"signed-in"_s);
    }
    EXPECT_FALSE(store->hasUnsaved());
    QCoro::waitFor(store->flushUnsaved(quitLimit));
    EXPECT_EQ(holdsSignedIn(), !removal);
    EXPECT_EQ(stored().has_value(), !removal);
}

INSTANTIATE_TEST_SUITE_P(Store, KeptThenReplaced, ::testing::Bool(), [](const auto &instance) {
    return instance.param ? std::string("ByARemoval") : std::string("ByASignIn");
});

// ---- A sign-in while the account's refresh is in flight ----

enum class Stage {
    // The renewal is awaited at the provider, which renews the old token.
    atTheProvider,
    // The same, but the old session was revoked: the provider refuses the old token.
    atTheProviderRevoked,
    // The renewed credential is on its way into the keyring.
    storingTheRenewal,
};

struct SignInCase {
    std::string name;
    Stage stage;

    friend void PrintTo(const SignInCase &c, std::ostream *out) { *out << c.name; }
};

// The account's refresh, held where the case says: its renewal at the provider, or its
// renewed credential's save at the keyring.
class HeldRefresh : public CredentialOrder, public ::testing::WithParamInterface<SignInCase> {
protected:
    void holdRefresh()
    {
        if (GetParam().stage != Stage::storingTheRenewal) {
            provider.gate.closed = true;
            return;
        }
        const auto renew = provider.onToken;
        provider.onToken = [this, renew](const TokenForm &form, const std::optional<Credential> &previous) {
            // The save that follows waits at the keyring; a later one need not.
            secrets.holdNext = Operation::update;
            return renew(form, previous);
        };
    }
};

class SignInDuringRefresh : public HeldRefresh {};

TEST_P(SignInDuringRefresh, TheSignedInCredentialStaysAndIsRefreshedAfter)
{
    const Stage stage = GetParam().stage;
    if (stage == Stage::atTheProviderRevoked)
        provider.onToken = [](const TokenForm &, const std::optional<Credential> &) -> Credential {
            throw NuvoraError::loginRequired();
        };
    holdRefresh();
    beginSignIn();
    QCoro::Task<void> inFlight = store->refresh(account(1).id);
    ASSERT_EQ(sentRefreshTokens(), QStringList{u"refresh-1"_s});
    ASSERT_TRUE(store->refreshing().contains(account(1).id));

    finishSignIn();
    provider.gate.open();
    secrets.heldCall.open();
    QCoro::waitFor(inFlight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->refreshing().isEmpty() && !provider.usageCredentials.isEmpty(); },
                                30'000));

    EXPECT_TRUE(holdsSignedIn());
    EXPECT_FALSE(store->hasUnsaved());
    EXPECT_FALSE(refreshed().authExpired);
    EXPECT_FALSE(refreshed().error);
    EXPECT_EQ(refreshed().email, u"again@example.com"_s);
    EXPECT_EQ(refreshed().snapshot, reading());
    EXPECT_EQ(sentRefreshTokens(), QStringList{u"refresh-1"_s});
    // The one usage request is the sign-in's own, with its credential.
    ASSERT_EQ(provider.usageCredentials.size(), 1);
    EXPECT_TRUE(provider.usageCredentials[0].accessToken == u"signed-in"_s);
    EXPECT_EQ(Account::readList(readAll(accountsPath())), store->accounts());
}

INSTANTIATE_TEST_SUITE_P(Store, SignInDuringRefresh,
                         ::testing::Values(SignInCase{"OldTokenStillValid", Stage::atTheProvider},
                                           SignInCase{"OldTokenRevoked", Stage::atTheProviderRevoked},
                                           SignInCase{"WhileTheRenewalIsStored", Stage::storingTheRenewal}),
                         CaseName{});

// ---- A removal while the account's refresh is in flight ----

class RemovalDuringRefresh : public HeldRefresh {};

TEST_P(RemovalDuringRefresh, LeavesNeitherItemNorAccount)
{
    holdRefresh();
    QCoro::Task<void> inFlight = store->refresh(account(1).id);
    ASSERT_EQ(provider.tokenForms.size(), 1);

    store->remove(account(1).id);
    provider.gate.open();
    secrets.heldCall.open();
    QCoro::waitFor(inFlight);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->accounts().isEmpty(); }, 30'000));
    QCoreApplication::processEvents();

    EXPECT_FALSE(stored());
    EXPECT_TRUE(store->accounts().isEmpty());
    EXPECT_TRUE(Account::readList(readAll(accountsPath())).isEmpty());
    EXPECT_TRUE(store->refreshing().isEmpty());
    EXPECT_FALSE(store->hasUnsaved());
    EXPECT_EQ(provider.calls, QStringList{u"token"_s}); // nothing asked after the renewal
    EXPECT_FALSE(store->message());
}

INSTANTIATE_TEST_SUITE_P(Store, RemovalDuringRefresh,
                         ::testing::Values(SignInCase{"WhileTheRenewalIsAwaited", Stage::atTheProvider},
                                           SignInCase{"BetweenRenewalAndSave", Stage::storingTheRenewal}),
                         CaseName{});

TEST_F(CredentialOrder, NoRefreshStartsWhileTheAccountIsBeingRemoved)
{
    secrets.gate.closed = true;
    store->remove(account(1).id);
    ASSERT_EQ(secrets.calls.size(), 1);
    QCoro::waitFor(store->refresh(account(1).id));
    EXPECT_EQ(secrets.calls.size(), 1); // not even its credential was asked for
    EXPECT_TRUE(store->refreshing().isEmpty());

    secrets.gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->accounts().isEmpty(); }, 30'000));
    EXPECT_TRUE(provider.calls.isEmpty());
    EXPECT_FALSE(stored());
}

// ---- A sign-in while the account's removal runs ----

struct RemovalRaceCase {
    std::string name;
    // The browser sign-in's keyring write is held until the local login has ended.
    bool holdFirstSave;
    // Whose credential the keyring holds at the end: the one written last.
    bool localLoginLast;
    // The keyring refuses to take out the item the first sign-in left under its own id.
    bool tidyRefused = false;

    friend void PrintTo(const RemovalRaceCase &c, std::ostream *out) { *out << c.name; }
};

class SignInDuringRemoval : public CredentialOrder, public ::testing::WithParamInterface<RemovalRaceCase> {};

TEST_P(SignInDuringRemoval, TheCredentialEndsUnderTheListedAccountOnly)
{
    Account local = account(1);
    local.id = QUuid::createUuid();
    local.email = u"local@example.com"_s;
    const Credential localCredential{.accessToken = u"local"_s, .accountID = u"acct"_s, .linkedCodex = true};
    provider.onLocalCodex = [&] { return ConnectedAccount{local, localCredential}; };

    secrets.gate.closed = true;
    store->remove(account(1).id);
    ASSERT_EQ(secrets.calls.size(), 1); // the removal waits at the keyring
    beginSignIn();
    finishSignIn();
    store->connectCurrentCodex();
    ASSERT_EQ(secrets.calls.size(), 1); // both wait for the removal
    if (GetParam().holdFirstSave)
        secrets.holdNext = Operation::add;
    secrets.gate.open();
    if (GetParam().holdFirstSave) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !store->accounts().isEmpty() && store->accounts().first().email == local.email; }, 30'000));
        if (GetParam().tidyRefused)
            secrets.failNext(Operation::remove, 1);
        secrets.heldCall.open();
    }

    const QString email = GetParam().localLoginLast ? local.email : u"again@example.com"_s;
    const QString accessToken = GetParam().localLoginLast ? u"local"_s : u"signed-in"_s;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return store->accounts().size() == 1 && store->accounts().first().email == email
                   && store->refreshing().isEmpty() && !provider.usageCredentials.isEmpty()
                   && provider.usageCredentials.last().accessToken == accessToken;
        },
        30'000));
    QCoreApplication::processEvents();

    const QUuid listed = store->accounts().first().id;
    EXPECT_NE(listed, account(1).id); // the removal went first: a new account
    EXPECT_TRUE(Credential::read(secrets.items.value(json::uuidText(listed))).accessToken == accessToken);
    EXPECT_EQ(Account::readList(readAll(accountsPath())), store->accounts());
    if (GetParam().tidyRefused) {
        // The leftover is not kept quiet.
        EXPECT_EQ(secrets.items.size(), 2);
        EXPECT_EQ(store->message(), u"系统密钥环移除失败，请重试。"_s);
    } else {
        EXPECT_EQ(secrets.items.keys(), QStringList{json::uuidText(listed)});
        EXPECT_FALSE(store->message());
    }
}

INSTANTIATE_TEST_SUITE_P(Store, SignInDuringRemoval,
                         ::testing::Values(RemovalRaceCase{"OneAfterTheOther", false, true},
                                           RemovalRaceCase{"TheFirstSaveEndsLast", true, false},
                                           RemovalRaceCase{"TheLeftoverCannotBeTakenOut", true, false, true}),
                         CaseName{});

TEST_F(CredentialOrder, AReloginThatWaitedForTheAccountsRemovalWritesNothing)
{
    store.reset();
    Account expired = account(1);
    expired.authExpired = true;
    seed(u"accounts.json"_s, Account::writeList({expired}));
    store = makeStore();
    store->reauthorize(expired.id);
    ASSERT_EQ(flows.size(), 1);
    secrets.gate.closed = true;
    store->remove(expired.id);

    flows.last()->finish(ConnectedAccount{account(1), signedInCredential()});
    secrets.gate.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->accounts().isEmpty() && store->message(); }, 30'000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(secrets.items.isEmpty());
    EXPECT_EQ(secrets.calls, (QList<std::pair<Operation, QString>>{{Operation::remove, key()}}));
    EXPECT_EQ(store->message(), u"登录账号与所选账号不符，或该账号状态已改变。原账号未更改，请重新选择。"_s);
}

// ---- The quit ----

// Accounts 1 and 3, both Codex and both due for renewal.
class QuitSaves : public CredentialOrder {
protected:
    void SetUp() override
    {
        CredentialOrder::SetUp();
        store.reset();
        seed(u"accounts.json"_s, Account::writeList({account(1), account(3)}));
        secrets.items.insert(keyOf(3), renewed(0).write());
        store = makeStore();
    }

    static QString keyOf(int n) { return json::uuidText(account(n).id); }
    QString storedAccessToken(int n) const { return Credential::read(secrets.items.value(keyOf(n))).accessToken; }
    // A refresh whose renewed credential the keyring refuses: it is kept in memory.
    void keepRenewal(int n)
    {
        secrets.failNext(Operation::update, 1);
        QCoro::waitFor(store->refresh(account(n).id));
        ASSERT_TRUE(store->hasUnsaved());
    }
};

class QuitWithASaveHeld : public QuitSaves, public ::testing::WithParamInterface<int> {};

TEST_P(QuitWithASaveHeld, EachAccountIsStoredOnItsOwnAndTheSaveOnItsWayIsAwaited)
{
    const int held = GetParam();
    const int other = held == 1 ? 3 : 1;
    keepRenewal(other); // access-1
    // The held account's renewal (access-2) is on its way into the keyring at quit.
    secrets.holdNext = Operation::update;
    QCoro::Task<void> inFlight = store->refresh(account(held).id);
    ASSERT_TRUE(secrets.heldCall.closed);

    QCoro::Task<void> quitting = store->flushUnsaved(quitLimit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedAccessToken(other) == u"access-1"_s; }, 30'000));
    EXPECT_FALSE(quitting.isReady());

    // The save on its way fails, and so does the quit's first try: it is tried again.
    secrets.failNext(Operation::update, 2);
    secrets.heldCall.open();
    QCoro::waitFor(quitting);
    EXPECT_TRUE(storedAccessToken(held) == u"access-2"_s);
    EXPECT_TRUE(storedAccessToken(other) == u"access-1"_s);
    EXPECT_FALSE(store->hasUnsaved());
    EXPECT_EQ(secrets.dialogsRefused, 1);
    QCoro::waitFor(inFlight);
}

INSTANTIATE_TEST_SUITE_P(Store, QuitWithASaveHeld, ::testing::Values(1, 3), [](const auto &instance) {
    return instance.param == 1 ? std::string("TheFirstAccount") : std::string("TheSecondAccount");
});

TEST_F(QuitSaves, TheStoreMayGoWhileAQuitsSaveWaitsAtTheKeyring)
{
    keepRenewal(1);
    keepRenewal(3);
    secrets.holdNext = Operation::update;
    secrets.failAll(Operation::update);
    QCoro::Task<void> quitting = store->flushUnsaved(quitLimit);
    ASSERT_TRUE(secrets.heldCall.closed);

    store.reset();
    secrets.heldCall.open();
    QCoro::waitFor(quitting);
    EXPECT_TRUE(storedAccessToken(1) == u"access-0"_s);
    EXPECT_TRUE(storedAccessToken(3) == u"access-0"_s);
}

} // namespace
