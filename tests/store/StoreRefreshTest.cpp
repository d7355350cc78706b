/*
 * Exercises the store's refresh of account usage: when a refresh is turned down, what success or
 * failure leaves in the account, how the credential is prepared first, and what happens when the
 * account or the store goes mid-request. StoreRefresh seeds an account file and an in-memory
 * keyring, builds a store on them and runs a refresh to its end; the tests then compare the
 * store's accounts, the file and the recorded calls with expected values. The parameterized
 * fixtures derive from it and take tables of set-up functions and expectations. To test work in
 * flight, a gate is closed before the refresh starts, something is changed while the answer is
 * held, and the gate is opened again. Expected times are offsets from t0.
 */
#include "StoreFixture.h"

#include "core/Json.h"
#include "core/JsonError.h"
#include "nuvora/BuildConfig.h"
#include "services/Cancelled.h"
#include "services/NetworkError.h"
#include "store/TransferSession.h"

#include <QCoreApplication>

#include <limits>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using Operation = MemorySecretBackend::Operation;

namespace {

// The still clock's time in every test.
constexpr Timestamp t0{725760000.0};
// One more failure on top of this count would overflow a qint64, so the store has to leave it as
// it is.
constexpr qint64 largestCount = std::numeric_limits<qint64>::max();

// Both texts end up in Account::error and are compared in full, so a change of wording in the
// store must be made here too.
const QString expiredText = u"登录已过期，请重新登录。"_s;
const QString wrongAccountText = u"账号身份已变化，请重新连接这个账号。"_s;

// Builds a snapshot with fixed times, so two calls with the same arguments compare equal. Tests
// give the old reading 7 and leave the new one at 42 to tell which of the two an account holds.
UsageSnapshot reading(std::optional<QString> plan, double used = 42)
{
    // The window's fourth value is one hour after t0, and fetchedAt is t0 itself, even in tests
    // that move the clock.
    return UsageSnapshot{.windows = {{u"5h"_s, u"5 小时额度"_s, used, t0 + 3600}}, .plan = std::move(plan), .fetchedAt = t0};
}

// expiresIn counts seconds from t0: 89 gives t0 + 89, a negative value gives a credential that has
// already expired, and none leaves expiresAt unset.
Credential codexCredential(std::optional<double> expiresIn, std::optional<QString> refreshToken)
{
    // The token "stored" marks the credential as the one from the keyring; a renewed one carries
    // "renewed" and one read from the local login "local".
    Credential credential{.accessToken = u"stored"_s, .refreshToken = std::move(refreshToken), .accountID = u"acct"_s};
    if (expiresIn)
        credential.expiresAt = t0 + *expiresIn;
    return credential;
}

// Provider answers are set to succeed by default, so a test replaces only the handler whose
// behaviour it is about.
class StoreRefresh : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Every expected time is computed from t0, so a clock that starts elsewhere stops the test
        // here instead of failing later in confusing ways.
        ASSERT_EQ(clock.now(), t0);
        // The plans differ, "Plus" for Codex and "Max" for Claude, so a snapshot shows which
        // provider it came from.
        provider.onCodexUsage = [](const Credential &) { return reading(u"Plus"_s); };
        provider.onClaudeUsage = [](const Credential &, const std::optional<QString> &) { return reading(u"Max"_s); };
    }

    // A store whose account file holds `accounts`, each with a fresh credential.
    std::unique_ptr<Store> storeWith(const QList<Account> &accounts)
    {
        // The file and the keyring items are in place before the store is built, so the store
        // starts from them as it would after a restart.
        seed(u"accounts.json"_s, Account::writeList(accounts));
        // Claude accounts get this Codex-style credential too; tests that refresh account 2
        // replace it afterwards with claudeCredential().
        for (const Account &account : accounts)
            keep(account.id, codexCredential(3600, u"refresh-1"_s));
        return makeStore();
    }

    // Writes straight into the backend's map instead of going through its operations, so seeding
    // leaves no entry in secrets.calls.
    void keep(const QUuid &id, const Credential &credential) { secrets.items.insert(json::uuidText(id), credential.write()); }
    // Returns the raw stored bytes, or an empty array when the account has no item.
    QByteArray item(const QUuid &id) const { return secrets.items.value(json::uuidText(id)); }
    // Whether the keyring was only ever read.
    bool keyringOnlyRead() const
    {
        // Also true when there were no calls at all, because all_of holds for an empty range.
        return std::all_of(secrets.calls.cbegin(), secrets.calls.cend(),
                           [](const auto &call) { return call.first == Operation::read; });
    }

    // Runs one refresh to completion. The task is kept in a local variable so that it outlives the
    // wait.
    static void run(Store &store, const QUuid &id)
    {
        QCoro::Task<void> task = store.refresh(id);
        QCoro::waitFor(task);
    }

    // Lets the answer held at the gate go and holds the next one.
    void releaseOne()
    {
        // The gate is shut again before events are processed. When the resumed run then moves on
        // to the next account, its request finds the gate closed and waits there.
        provider.gate.open();
        provider.gate.closed = true;
        QCoreApplication::processEvents();
    }

    // Works on a copy and gives it an old reading, plan "Pro" with 7 used, which differs from the
    // provider's default answers in both values.
    static Account withSnapshot(Account account)
    {
        account.snapshot = reading(u"Pro"_s, 7);
        return account;
    }
};

// --- guards ---------------------------------------------------------------------

struct GuardCase {
    std::string name;
    bool ephemeral = false;
    // Edits the account before it reaches the store or the file.
    std::function<void(Account &)> account = [](Account &) {};
    // Runs on the finished store, just before the state to be preserved is recorded.
    std::function<void(Store &, const QUuid &)> store = [](Store &, const QUuid &) {};
    // The account to refresh; a case can name one the store does not hold.
    QUuid asked = StoreFixture::account(1).id;

    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
    // object's bytes.
    friend void PrintTo(const GuardCase &c, std::ostream *out) { *out << c.name; }
};

// Each case sets up one condition that must turn a refresh away before it does any work.
class RefreshGuard : public StoreRefresh, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(RefreshGuard, ChangesNothingAndWritesNothing)
{
    // The guarded account already has a snapshot, so a refresh that slipped through would visibly
    // replace it.
    Account guarded = withSnapshot(account(1));
    GetParam().account(guarded);
    std::unique_ptr<Store> store;
    if (GetParam().ephemeral) {
        // The ephemeral store gets its account through setAccounts instead of a seeded file. It
        // also gets a usable credential, so a missing login cannot be what stops the refresh.
        store = makeStore(false, true);
        store->setAccounts({guarded});
        keep(guarded.id, codexCredential(3600, u"refresh-1"_s));
    } else {
        store = storeWith({guarded, account(3)});
    }
    // The hook has to run before the state is recorded: in AlreadyInFlight the id it puts into
    // refreshing() must still be there afterwards.
    GetParam().store(*store, guarded.id);
    const QByteArray file = readAll(accountsPath());
    const QList<Account> accounts = store->accounts();
    const QSet<QUuid> refreshing = store->refreshing();
    // The spies are attached after the set-up, so they count only signals the refresh itself would
    // emit.
    QSignalSpy accountsChanged(store.get(), &Store::accountsChanged);
    QSignalSpy refreshingChanged(store.get(), &Store::refreshingChanged);

    run(*store, GetParam().asked);
    EXPECT_TRUE(provider.calls.isEmpty());
    // Not even a read is allowed, so the guards must decide before the keyring is asked.
    EXPECT_TRUE(secrets.calls.isEmpty());
    EXPECT_EQ(store->accounts(), accounts);
    EXPECT_EQ(store->refreshing(), refreshing);
    EXPECT_EQ(accountsChanged.count(), 0);
    EXPECT_EQ(refreshingChanged.count(), 0);
    EXPECT_EQ(readAll(accountsPath()), file);
}

// NextAttemptOneSecondAhead marks one side of the boundary: t0 + 1 holds the refresh back, while
// the success test below shows that a time equal to t0 lets it through.
INSTANTIATE_TEST_SUITE_P(
    Store, RefreshGuard,
    ::testing::Values(
        GuardCase{.name = "DuringATransfer",
                  // The store keeps the session until it goes.
                  .store = [](Store &store, const QUuid &) { store.beginTransfer().release()->setParent(&store); }},
        GuardCase{.name = "EphemeralStore", .ephemeral = true},
        GuardCase{.name = "AlreadyInFlight",
                  .store = [](Store &store, const QUuid &id) { store.setRefreshing({id}); }},
        GuardCase{.name = "UnknownAccount", .asked = StoreFixture::account(9).id},
        GuardCase{.name = "NeedsANewLogin", .account = [](Account &a) { a.authExpired = true; }},
        GuardCase{.name = "NextAttemptOneSecondAhead", .account = [](Account &a) { a.nextAttemptAt = t0 + 1; }}),
    CaseName{});

// --- success --------------------------------------------------------------------

TEST_F(StoreRefresh, SuccessReplacesTheSnapshotAndClearsTheFailureState)
{
    // The failure fields start away from their defaults, so each reset can be seen. The nickname
    // and the untouched account(3) show that nothing else is overwritten.
    Account before = withSnapshot(account(1));
    before.error = u"earlier failure"_s;
    before.failureCount = 4;
    before.nextAttemptAt = t0; // a time equal to now does not hold the refresh back
    before.nickname = u"工作"_s;
    auto store = storeWith({before, account(3)});
    QSignalSpy refreshingChanged(store.get(), &Store::refreshingChanged);

    run(*store, before.id);
    EXPECT_EQ(provider.calls, QStringList{u"codexUsage"_s});
    ASSERT_EQ(provider.usageCredentials.size(), 1);
    // Comparing inside EXPECT_TRUE makes a failure print the expression, not the token's value.
    EXPECT_TRUE(provider.usageCredentials[0].accessToken == u"stored"_s);

    Account expected = before;
    expected.snapshot = reading(u"Plus"_s);
    expected.error.reset();
    expected.failureCount = 0;
    expected.nextAttemptAt.reset();
    EXPECT_EQ(store->accounts(), (QList<Account>{expected, account(3)}));
    // Reading the file back proves that the result was saved and not just held in memory.
    EXPECT_EQ(Account::readList(readAll(accountsPath())), store->accounts());
    EXPECT_TRUE(store->refreshing().isEmpty());
    EXPECT_EQ(refreshingChanged.count(), 2); // in, then out
    EXPECT_TRUE(keyringOnlyRead());
}

struct PlanCase {
    std::string name;
    std::optional<std::optional<QString>> previousPlan; // outer none: no previous snapshot
    // None stands for a provider answer that does not name a plan.
    std::optional<QString> newPlan;
    std::optional<QString> expected;

    friend void PrintTo(const PlanCase &c, std::ostream *out) { *out << c.name; }
};

// Checks how the plan of the old snapshot and that of the new reading are merged.
class PlanCarryOver : public StoreRefresh, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(PlanCarryOver, KeepsThePreviousPlanOnlyWhenTheReadingHasNone)
{
    Account before = account(1);
    // Only the outer optional is tested here; the inner one is passed on as it is, so a previous
    // snapshot without a plan remains possible.
    if (GetParam().previousPlan)
        before.snapshot = reading(*GetParam().previousPlan, 7);
    auto store = storeWith({before});
    provider.onCodexUsage = [plan = GetParam().newPlan](const Credential &) { return reading(plan); };
    run(*store, before.id);
    // The assertion keeps the lines below from dereferencing an empty optional.
    ASSERT_TRUE(store->accounts()[0].snapshot);
    EXPECT_EQ(store->accounts()[0].snapshot->plan, GetParam().expected);
    // Only the plan may be carried over: the windows must show the new 42, not the 7 of the
    // previous snapshot.
    EXPECT_EQ(store->accounts()[0].snapshot->windows, reading(std::nullopt).windows);
}

// In the second field std::nullopt leaves the outer optional empty, meaning no snapshot, whereas
// std::optional<QString>{} fills it with an empty inner one, meaning a snapshot without a plan.
INSTANTIATE_TEST_SUITE_P(
    Store, PlanCarryOver,
    ::testing::Values(PlanCase{"ReadingWithoutPlan", u"Pro"_s, std::nullopt, u"Pro"_s},
                      PlanCase{"ReadingWithItsOwnPlan", u"Pro"_s, u"Plus"_s, u"Plus"_s},
                      PlanCase{"PreviousSnapshotWithoutPlan", std::optional<QString>{}, std::nullopt, std::nullopt},
                      PlanCase{"NoPreviousSnapshot", std::nullopt, std::nullopt, std::nullopt}),
    CaseName{});

// --- failures -------------------------------------------------------------------

TEST_F(StoreRefresh, FailuresBackOffUpToAnHourAndASuccessStartsAgain)
{
    const Account before = withSnapshot(account(1));
    auto store = storeWith({before});
    // Six failures move the clock to t0 + 3780, past the one-hour expiry that storeWith() gives.
    // Without an expiry, no token request gets mixed into the later rounds.
    keep(before.id, codexCredential(std::nullopt, u"refresh-1"_s)); // never due for renewal
    bool failing = true;
    // The lambda captures failing by reference, so flipping the flag below changes the provider's
    // answer without a new handler.
    provider.onCodexUsage = [&](const Credential &) {
        if (failing)
            throw NuvoraError::http(503);
        return reading(u"Plus"_s);
    };

    // The n-th delay is 30 s times 2 to the power n, capped at an hour: 60 for the first failure,
    // 1920 for the sixth. The seventh would be 3840 and becomes 3600.
    const QList<double> delays{60, 120, 240, 480, 960, 1920, 3600, 3600};
    for (qsizetype n = 1; n <= delays.size(); ++n) {
        // Read before the refresh, because the delay is measured from the moment of the attempt.
        const Timestamp now = clock.now();
        run(*store, before.id);
        const Account &after = store->accounts()[0];
        EXPECT_EQ(after.failureCount, n);
        ASSERT_TRUE(after.nextAttemptAt);
        EXPECT_EQ(*after.nextAttemptAt - now, delays[n - 1]) << "failure " << n;
        EXPECT_EQ(after.error, u"平台暂时无法查询（HTTP 503），请稍后再试。"_s);
        EXPECT_EQ(after.snapshot, before.snapshot); // the last good reading stays
        EXPECT_FALSE(after.authExpired);
        EXPECT_EQ(Account::readList(readAll(accountsPath())), store->accounts());
        // Moves the clock exactly to the allowed time. Without this the next refresh would be
        // turned away and the count would stay where it is.
        clock.set(*after.nextAttemptAt);
    }

    failing = false;
    run(*store, before.id);
    EXPECT_EQ(store->accounts()[0].failureCount, 0);
    EXPECT_FALSE(store->accounts()[0].nextAttemptAt);

    // After a success the delay starts at 60 s again, although the last one before it was 3600 s.
    failing = true;
    run(*store, before.id);
    EXPECT_EQ(store->accounts()[0].failureCount, 1);
    EXPECT_EQ(*store->accounts()[0].nextAttemptAt - clock.now(), 60);
}

struct FailureCase {
    std::string name;
    // Runs after the store is built and the keyring is filled, so it can also remove or damage
    // stored items.
    std::function<void(FakeProviderService &, MemorySecretBackend &)> arrange;
    QString error;
    bool authExpired = false;
    // The time expected after the refresh, not the one stored before it, which is earlierAttempt
    // in every case.
    std::optional<Timestamp> nextAttemptAt;
    // The defaults make this the third failure, so the usual delay is 30 s times 8, which is the
    // t0 + 240 in the cases below.
    qint64 storedCount = 2;
    qint64 count = 3;

    friend void PrintTo(const FailureCase &c, std::ostream *out) { *out << c.name; }
};

// The time a failed account holds before its refresh: already passed.
constexpr Timestamp earlierAttempt = t0 - 100;

// Makes the usage request throw a copy of the error with its own type, so the store can tell
// NuvoraError, NetworkError and Cancelled apart. The inner lambda names its return type because a
// body that only throws would deduce void.
template<typename E>
std::function<void(FakeProviderService &, MemorySecretBackend &)> usageThrows(E error)
{
    return [error](FakeProviderService &provider, MemorySecretBackend &) {
        provider.onCodexUsage = [error](const Credential &) -> UsageSnapshot { throw error; };
    };
}

// Covers how each kind of failure is turned into the account's error text, count and next attempt.
class RefreshFailure : public StoreRefresh, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RefreshFailure, IsRecordedInTheAccount)
{
    Account before = withSnapshot(account(1));
    before.failureCount = GetParam().storedCount;
    // Lies in the past, so it does not hold the refresh back, yet it is still recognisable
    // afterwards if the failure leaves it unchanged.
    before.nextAttemptAt = earlierAttempt;
    auto store = storeWith({before, account(3)});
    GetParam().arrange(provider, secrets);

    run(*store, before.id);
    // Starting from the old account means the last good snapshot must survive the failure along
    // with every field not set here.
    Account expected = before;
    expected.error = GetParam().error;
    expected.failureCount = GetParam().count;
    expected.authExpired = GetParam().authExpired;
    expected.nextAttemptAt = GetParam().nextAttemptAt;
    EXPECT_EQ(store->accounts(), (QList<Account>{expected, account(3)}));
    EXPECT_EQ(Account::readList(readAll(accountsPath())), store->accounts());
    EXPECT_TRUE(store->refreshing().isEmpty());
}

// Failures that need a new login set authExpired and keep the stored attempt time, a rate limit
// takes the provider's date, and the others back off from the new count. A count of 6 becomes 7,
// and 3840 s is capped at 3600. A count of -1 becomes 0 and gives 30 s times 1. The largest count
// stays as it is and gets the cap.
INSTANTIATE_TEST_SUITE_P(
    Store, RefreshFailure,
    ::testing::Values(
        FailureCase{"LoginRequiredKeepsTheNextAttempt", usageThrows(NuvoraError::loginRequired()), expiredText, true,
                    earlierAttempt},
        FailureCase{"WrongAccount", usageThrows(NuvoraError::wrongAccount()), wrongAccountText, true, earlierAttempt},
        FailureCase{"NoCredentialInTheKeyring",
                    [](FakeProviderService &, MemorySecretBackend &secrets) { secrets.items.clear(); }, expiredText,
                    true, earlierAttempt},
        FailureCase{"RateLimitTakesTheProvidersDate", usageThrows(NuvoraError::rateLimited(t0 + 7777)),
                    u"平台查询频率受限，稍后会自动重试。"_s, false, t0 + 7777},
        FailureCase{"UnreachableKeyringBacksOff",
                    [](FakeProviderService &, MemorySecretBackend &secrets) { secrets.failAll(Operation::read); },
                    u"无法访问系统密钥环，稍后自动重试。"_s, false, t0 + 240},
        FailureCase{"UnreadableKeyringItemBacksOff",
                    [](FakeProviderService &, MemorySecretBackend &secrets) {
                        // The items stay present but can no longer be parsed. Unlike a missing
                        // item this does not expire the login; it is retried later.
                        for (QByteArray &data : secrets.items)
                            data = "not json";
                    },
                    u"暂时无法完成操作，请重试或重新登录。"_s, false, t0 + 240},
        FailureCase{"NetworkBacksOff", usageThrows(NetworkError(NetworkError::Kind::timedOut)),
                    u"网络暂时不可用，已保留上次数据，稍后自动重试。"_s, false, t0 + 240},
        FailureCase{"CancelledBacksOff", usageThrows(Cancelled()), u"操作已取消。"_s, false, t0 + 240},
        FailureCase{"SeventhFailureIsCapped", usageThrows(NuvoraError::invalidData()),
                    u"平台暂未提供可识别的用量数据，请稍后刷新。"_s, false, t0 + 3600, 6, 7},
        FailureCase{"EditedCountOfMinusOne", usageThrows(NuvoraError::http(500)),
                    u"平台暂时无法查询（HTTP 500），请稍后再试。"_s, false, t0 + 30, -1, 0},
        FailureCase{"LargestCountStaysWithoutOverflow", usageThrows(NuvoraError::http(500)),
                    u"平台暂时无法查询（HTTP 500），请稍后再试。"_s, false, t0 + 3600, largestCount, largestCount}),
    CaseName{});

// --- credential preparation -----------------------------------------------------

ConnectedAccount localLogin(const QString &identity)
{
    // The account's identity is what the store must compare with the linked account before it uses
    // the token "local".
    return {.account = Account{.provider = Provider::codex, .identity = identity},
            .credential = Credential{.accessToken = u"local"_s, .accountID = identity, .linkedCodex = true}};
}

struct PrepareCase {
    std::string name;
    // The number passed to StoreFixture::account(), which also selects the provider and with it
    // the usage request to expect.
    int account = 1; // odd: Codex, even: Claude
    Credential stored;
    // The exact provider calls in order; an empty list means the refresh ended before it asked for
    // anything.
    QStringList calls;
    // The access token the usage request carried; none when no usage was asked for.
    std::optional<QString> used;
    // When false, the keyring item must keep its exact bytes.
    bool renewedSaved = false;
    // None: success.
    std::optional<QString> error{};
    // Separates failures that need a new login from those retried after a delay.
    bool authExpired = false;
    std::function<void(FakeProviderService &, MemorySecretBackend &)> arrange = [](auto &, auto &) {};
    // Makes the token request fail with wrongAccount() instead of returning a renewed credential.
    bool renewalForAnotherAccount = false;

    friend void PrintTo(const PrepareCase &c, std::ostream *out) { *out << c.name; }
};

// Covers the step between reading the keyring and asking for usage, where the credential is used
// as it is, renewed, read again or refused.
class CredentialPreparation : public StoreRefresh, public ::testing::WithParamInterface<PrepareCase> {};

TEST_P(CredentialPreparation, RenewsReadsAgainOrExpiresAsRequired)
{
    const PrepareCase &c = GetParam();
    const Account before = account(c.account);
    auto store = storeWith({before});
    // Replaces the fresh credential that storeWith() put in the keyring for this account.
    keep(before.id, c.stored);
    const QByteArray storedItem = item(before.id);
    std::optional<Credential> previous;
    // Records the credential handed over with the form, so the test can check that the renewal was
    // based on the stored one.
    provider.onToken = [&](const TokenForm &, const std::optional<Credential> &given) {
        previous = given;
        if (c.renewalForAnotherAccount)
            throw NuvoraError::wrongAccount();
        return Credential{.accessToken = u"renewed"_s, .refreshToken = u"refresh-2"_s, .accountID = u"acct"_s,
                          .expiresAt = t0 + 3600};
    };
    // The outer optional stays empty if the Claude handler is never called, which keeps that apart
    // from a call made without an identity.
    std::optional<std::optional<QString>> expectedIdentity;
    provider.onClaudeUsage = [&](const Credential &, const std::optional<QString> &identity) {
        expectedIdentity = identity;
        return reading(u"Max"_s);
    };
    provider.onLocalCodex = [] { return localLogin(u"identity-1"_s); };
    // Comes last so that a case can replace the handlers set above.
    c.arrange(provider, secrets);

    run(*store, before.id);
    EXPECT_EQ(provider.calls, c.calls);
    if (c.used) {
        ASSERT_EQ(provider.usageCredentials.size(), 1);
        EXPECT_TRUE(provider.usageCredentials[0].accessToken == *c.used);
    }
    // The form is compared as a whole, including the order of its fields. It must carry the stored
    // refresh token, "refresh-1", not the new one from the answer.
    if (c.calls.contains(u"token"_s)) {
        const QString clientId = build::text(build::oauthClientId);
        ASSERT_EQ(provider.tokenForms.size(), 1);
        EXPECT_TRUE(provider.tokenForms[0] == (TokenForm{{u"grant_type"_s, u"refresh_token"_s},
                                                         {u"refresh_token"_s, u"refresh-1"_s},
                                                         {u"client_id"_s, clientId}}));
        ASSERT_TRUE(previous);
        EXPECT_TRUE(previous->accessToken == u"stored"_s);
    }
    // Both new tokens have to reach the keyring: saving only the access token would leave the old
    // refresh token for the next renewal.
    if (c.renewedSaved) {
        EXPECT_TRUE(Credential::read(item(before.id)).accessToken == u"renewed"_s);
        EXPECT_TRUE(Credential::read(item(before.id)).refreshToken == u"refresh-2"_s);
    } else {
        EXPECT_TRUE(item(before.id) == storedItem);
    }
    // The store must pass the account's identity along with the request, so that the Claude
    // reading is asked for under that identity.
    if (c.calls.contains(u"claudeUsage"_s)) {
        EXPECT_EQ(expectedIdentity, std::optional<QString>(before.identity));
    }

    const Account &after = store->accounts()[0];
    EXPECT_EQ(after.error, c.error);
    EXPECT_EQ(after.authExpired, c.authExpired);
    // The account starts without a snapshot, so it has one afterwards only if the refresh
    // succeeded.
    EXPECT_EQ(after.snapshot.has_value(), !c.error);
    EXPECT_EQ(after.failureCount, c.error ? 1 : 0);
    // The first failure gives 30 s times 2. An expired login is left out because it gets no new
    // attempt time.
    if (c.error && !c.authExpired) {
        EXPECT_EQ(after.nextAttemptAt, t0 + 60);
    }
    EXPECT_EQ(Account::readList(readAll(accountsPath())), store->accounts());
}

// The flag is optional so that a case can store an explicit false, which must not block renewal.
Credential readOnly(std::optional<double> expiresIn, std::optional<bool> flag = true)
{
    Credential credential = codexCredential(expiresIn, u"refresh-1"_s);
    credential.transferReadOnly = flag;
    return credential;
}

Credential linked()
{
    Credential credential = codexCredential(10, u"refresh-1"_s); // would be renewed if not linked
    credential.linkedCodex = true;
    return credential;
}

// Expires in 10 s and has a refresh token, so a Codex account with the same values would be
// renewed. That makes ClaudeNeverRenewed depend on the provider alone.
Credential claudeCredential()
{
    Credential credential = codexCredential(10, u"refresh-1"_s);
    credential.sessionCookie = u"cookie"_s;
    credential.organizationID = u"5F1C6E1A-4A51-4B59-9B1B-0C8C4A0F1E2D"_s;
    return credential;
}

// Shared call lists: with renewal the token request must come before the usage request, without it
// there is only the usage request.
const QStringList renewThenRead{u"token"_s, u"codexUsage"_s};
const QStringList readOnlyUsage{u"codexUsage"_s};

// Renewal needs a refresh token and less than 90 s left: 89 renews, 90 does not. A read-only
// credential is used without renewal until it expires, and at 0 s left it counts as expired with
// no request made. A linked login is read again and not written to the keyring. If a renewed
// credential cannot be saved, the refresh fails before the usage request.
INSTANTIATE_TEST_SUITE_P(
    Store, CredentialPreparation,
    ::testing::Values(
        PrepareCase{.name = "RenewedAt89Seconds", .stored = codexCredential(89, u"refresh-1"_s),
                    .calls = renewThenRead, .used = u"renewed"_s, .renewedSaved = true},
        PrepareCase{.name = "RenewedLongAfterExpiry", .stored = codexCredential(-5000, u"refresh-1"_s),
                    .calls = renewThenRead, .used = u"renewed"_s, .renewedSaved = true},
        PrepareCase{.name = "NotRenewedAt90Seconds", .stored = codexCredential(90, u"refresh-1"_s),
                    .calls = readOnlyUsage, .used = u"stored"_s},
        PrepareCase{.name = "NeverRenewedWithoutRefreshToken", .stored = codexCredential(10, std::nullopt),
                    .calls = readOnlyUsage, .used = u"stored"_s},
        PrepareCase{.name = "NeverRenewedWithoutExpiry", .stored = codexCredential(std::nullopt, u"refresh-1"_s),
                    .calls = readOnlyUsage, .used = u"stored"_s},
        PrepareCase{.name = "ClaudeNeverRenewed", .account = 2, .stored = claudeCredential(),
                    .calls = {u"claudeUsage"_s}, .used = u"stored"_s},
        PrepareCase{.name = "ReadOnlyAtItsExpiry", .stored = readOnly(0), .calls = {}, .used = std::nullopt,
                    .error = expiredText, .authExpired = true},
        PrepareCase{.name = "ReadOnlyBeforeItsExpiryIsNotRenewed", .stored = readOnly(10), .calls = readOnlyUsage,
                    .used = u"stored"_s},
        PrepareCase{.name = "ReadOnlyWithoutExpiry", .stored = readOnly(std::nullopt), .calls = readOnlyUsage,
                    .used = u"stored"_s},
        PrepareCase{.name = "ReadOnlyFalseIsRenewed", .stored = readOnly(10, false), .calls = renewThenRead,
                    .used = u"renewed"_s, .renewedSaved = true},
        PrepareCase{.name = "LinkedLoginReadAgainNotSaved", .stored = linked(),
                    .calls = {u"localCodex"_s, u"codexUsage"_s}, .used = u"local"_s},
        PrepareCase{.name = "LinkedLoginOfAnotherIdentity", .stored = linked(), .calls = {u"localCodex"_s},
                    .used = std::nullopt, .error = wrongAccountText, .authExpired = true,
                    .arrange = [](FakeProviderService &provider,
                                  MemorySecretBackend &) { provider.onLocalCodex = [] { return localLogin(u"identity-9"_s); }; }},
        PrepareCase{.name = "LinkedLoginUnreadable", .stored = linked(), .calls = {u"localCodex"_s},
                    .used = std::nullopt, .error = u"未找到已登录的 Codex，请使用“登录 Codex”添加账号。"_s,
                    .arrange =
                        [](FakeProviderService &provider, MemorySecretBackend &) {
                            // The return type is spelled out because the body only throws.
                            provider.onLocalCodex = []() -> ConnectedAccount {
                                throw NuvoraError::message(u"未找到已登录的 Codex，请使用“登录 Codex”添加账号。"_s);
                            };
                        }},
        PrepareCase{.name = "RenewalForAnotherAccount", .stored = codexCredential(10, u"refresh-1"_s),
                    .calls = {u"token"_s}, .used = std::nullopt, .error = wrongAccountText, .authExpired = true,
                    .renewalForAnotherAccount = true},
        PrepareCase{.name = "RenewedCredentialCannotBeSaved", .stored = codexCredential(10, u"refresh-1"_s),
                    .calls = {u"token"_s}, .used = std::nullopt, .error = u"无法更新系统密钥环中的登录状态。"_s,
                    .arrange = [](FakeProviderService &,
                                  MemorySecretBackend &secrets) { secrets.failAll(Operation::update); }}),
    CaseName{});

// --- work in flight -------------------------------------------------------------

struct VanishCase {
    std::string name;
    Credential stored;
    // Makes the usage request fail once it is released, so the failure path too is tried without
    // its account or store.
    bool usageFails = false;
    QStringList calls;
    // The keyring holds its answer back instead of the provider.
    bool keyringHeld = false;

    // Picks the gate at which the refresh will wait; the test must close it before starting.
    Gate &held(MemorySecretBackend &secrets, FakeProviderService &provider) const
    {
        return keyringHeld ? secrets.gate : provider.gate;
    }
    // With the keyring held, the provider has not been reached yet. Otherwise exactly one request
    // is waiting there, the token or the usage request.
    qsizetype callsWhileHeld() const { return keyringHeld ? 0 : 1; }

    friend void PrintTo(const VanishCase &c, std::ostream *out) { *out << c.name; }
};

// The account is taken out of the store while its refresh waits for an answer.
class RemovedInFlight : public StoreRefresh, public ::testing::WithParamInterface<VanishCase> {};

// Whatever the late answer is, it must not bring the account back, be saved, or show a message.
TEST_P(RemovedInFlight, LeavesNoTrace)
{
    const Account removed = withSnapshot(account(1));
    auto store = storeWith({removed, account(3)});
    keep(removed.id, GetParam().stored);
    const QByteArray storedItem = item(removed.id);
    const QByteArray file = readAll(accountsPath());
    // In DuringRenewal this credential arrives after the account has gone. It must be dropped,
    // with neither a keyring update nor a usage request to follow.
    provider.onToken = [](const TokenForm &, const std::optional<Credential> &) {
        return Credential{.accessToken = u"renewed"_s, .expiresAt = t0 + 3600};
    };
    if (GetParam().usageFails)
        usageThrows(NuvoraError::http(500))(provider, secrets);
    Gate &held = GetParam().held(secrets, provider);
    // Must be closed before the refresh starts, or the request would be answered straight away and
    // nothing would be in flight.
    held.closed = true;

    // A QCoro task starts running at once and returns at its first wait, so the checks below see
    // the held request without an event loop.
    QCoro::Task<void> task = store->refresh(removed.id);
    ASSERT_EQ(provider.calls.size(), GetParam().callsWhileHeld());
    EXPECT_EQ(store->refreshing(), QSet<QUuid>{removed.id});
    // While it is in flight, a second request for the account is dropped.
    run(*store, removed.id);
    EXPECT_EQ(provider.calls.size(), GetParam().callsWhileHeld());
    EXPECT_EQ(store->accounts().size(), 2);

    // Removes the account while the refresh is suspended; opening the gate then lets the refresh
    // continue without it.
    store->setAccounts({account(3)});
    held.open();
    QCoro::waitFor(task);
    EXPECT_EQ(provider.calls, GetParam().calls);
    EXPECT_TRUE(store->refreshing().isEmpty());
    EXPECT_EQ(store->accounts(), QList<Account>{account(3)});
    // The file was read before the removal and still lists both accounts, so any save by the late
    // refresh would change it.
    EXPECT_EQ(readAll(accountsPath()), file);
    EXPECT_TRUE(item(removed.id) == storedItem);
    EXPECT_TRUE(keyringOnlyRead());
    EXPECT_FALSE(store->message());
}

// Each request a refresh can be waiting on when its account, or the store, goes.
const std::vector<VanishCase> vanishCases{
    VanishCase{"WhileTheKeyringAnswers", codexCredential(3600, u"refresh-1"_s), false, {}, true},
    VanishCase{"DuringRenewal", codexCredential(10, u"refresh-1"_s), false, {u"token"_s}},
    VanishCase{"DuringASuccessfulQuery", codexCredential(3600, u"refresh-1"_s), false, {u"codexUsage"_s}},
    VanishCase{"DuringAFailingQuery", codexCredential(3600, u"refresh-1"_s), true, {u"codexUsage"_s}}};

INSTANTIATE_TEST_SUITE_P(
    Store, RemovedInFlight,
    ::testing::ValuesIn(vanishCases),
    CaseName{});

// Uses the same waiting points as RemovedInFlight, but here the store itself is destroyed.
class StoreGoneInFlight : public StoreRefresh, public ::testing::WithParamInterface<VanishCase> {};

// The coroutine outlives the store, so after each wait it has to find out that the store is gone
// before it touches any of its state.
TEST_P(StoreGoneInFlight, EndsQuietly)
{
    auto store = storeWith({account(1), account(3)});
    keep(account(1).id, GetParam().stored);
    const QByteArray storedItem = item(account(1).id);
    const QByteArray file = readAll(accountsPath());
    provider.onToken = [](const TokenForm &, const std::optional<Credential> &) {
        return Credential{.accessToken = u"renewed"_s, .expiresAt = t0 + 3600};
    };
    if (GetParam().usageFails)
        usageThrows(NuvoraError::http(500))(provider, secrets);
    Gate &held = GetParam().held(secrets, provider);
    held.closed = true;

    // A whole run is started rather than a single refresh, so that account(3) can show whether the
    // run goes on after the store is gone.
    QCoro::Task<void> task = store->refreshAll();
    ASSERT_EQ(provider.calls.size(), GetParam().callsWhileHeld());
    // The task object belongs to the test, so the suspended run survives the store and can still
    // be waited for.
    store.reset(); // quit while the first account's request is awaited
    held.open();
    QCoro::waitFor(task);
    EXPECT_EQ(provider.calls, GetParam().calls); // the second account never starts
    EXPECT_EQ(readAll(accountsPath()), file);
    EXPECT_TRUE(item(account(1).id) == storedItem);
    EXPECT_TRUE(keyringOnlyRead());
}

INSTANTIATE_TEST_SUITE_P(
    Store, StoreGoneInFlight,
    ::testing::ValuesIn(vanishCases),
    CaseName{});

// --- runs and the timer ---------------------------------------------------------

TEST_F(StoreRefresh, ARunTakesTheAccountsOnceInListOrderOneAtATime)
{
    // The order Codex, Claude, Codex makes the call log show the list order.
    auto store = storeWith({account(1), account(2), account(3)});
    keep(account(2).id, claudeCredential());
    provider.gate.closed = true;

    QCoro::Task<void> task = store->refreshAll();
    // One call while the gate is closed proves that the accounts are not asked in parallel.
    EXPECT_EQ(provider.calls, QStringList{u"codexUsage"_s});
    EXPECT_EQ(store->refreshing(), QSet<QUuid>{account(1).id});
    // Added during the run: not part of it.
    store->setAccounts(store->accounts() + QList<Account>{account(5)});

    releaseOne();
    EXPECT_EQ(provider.calls, (QStringList{u"codexUsage"_s, u"claudeUsage"_s}));
    EXPECT_EQ(store->refreshing(), QSet<QUuid>{account(2).id});
    // The first result is already in the store while the second account is waiting, so results are
    // not collected until the end of the run.
    EXPECT_TRUE(store->accounts()[0].snapshot);
    releaseOne();
    EXPECT_EQ(store->refreshing(), QSet<QUuid>{account(3).id});
    // The last answer needs no renewed hold, so the gate stays open and the run can finish.
    provider.gate.open();
    QCoro::waitFor(task);

    EXPECT_EQ(provider.calls, (QStringList{u"codexUsage"_s, u"claudeUsage"_s, u"codexUsage"_s}));
    EXPECT_EQ(store->accounts()[1].snapshot, reading(u"Max"_s));
    EXPECT_EQ(store->accounts()[2].snapshot, reading(u"Plus"_s));
    EXPECT_FALSE(store->accounts()[3].snapshot);
    EXPECT_TRUE(store->refreshing().isEmpty());
}

TEST_F(StoreRefresh, ACancelledRunFinishesTheAccountInFlightAndStartsNoOther)
{
    auto store = storeWith({account(1), account(3)});
    provider.gate.closed = true;
    CancelToken cancel;

    QCoro::Task<void> task = store->refreshAll(cancel);
    // Cancelled when the first request is already waiting: that account still gets its reading,
    // and the token only stops the run from going on to the next.
    cancel.cancel();
    provider.gate.open();
    QCoro::waitFor(task);
    EXPECT_EQ(provider.calls, QStringList{u"codexUsage"_s});
    EXPECT_EQ(store->accounts()[0].snapshot, reading(u"Plus"_s));
    EXPECT_EQ(store->accounts()[1], account(3));
}

TEST_F(StoreRefresh, AssigningSettingsReArmsTheTimerAndArmingStartsNoRefresh)
{
    auto store = storeWith({account(1)});
    // Kept to recognise the timer again. After the settings are assigned it is only compared by
    // address, not dereferenced.
    const QTimer *armed = store->timer();
    ASSERT_TRUE(armed);
    EXPECT_TRUE(armed->isActive());
    EXPECT_FALSE(armed->isSingleShot());
    // The default of five minutes in milliseconds, 300000.
    EXPECT_EQ(armed->interval(), 5 * 60 * 1000);

    Preferences settings = store->settings();
    settings.refreshMinutes = 1;
    store->setSettings(settings);
    ASSERT_TRUE(store->timer());
    EXPECT_NE(store->timer(), armed); // a new timer, a new full period
    EXPECT_TRUE(store->timer()->isActive());
    EXPECT_EQ(store->timer()->interval(), 60 * 1000);

    armed = store->timer();
    // Even an assignment without a change restarts the waiting period.
    store->setSettings(store->settings()); // unchanged, re-armed all the same
    EXPECT_NE(store->timer(), armed);
    EXPECT_EQ(store->timer()->interval(), 60 * 1000);

    // Gives work queued by the arming a chance to run, so that the checks below would notice it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(provider.calls.isEmpty());
    EXPECT_TRUE(secrets.calls.isEmpty());
    EXPECT_TRUE(store->refreshing().isEmpty());
    EXPECT_EQ(store->accounts(), QList<Account>{account(1)});
}

TEST_F(StoreRefresh, AnEphemeralStoreHasNoTimer)
{
    // Both values of the first argument are tried, because the second one alone must keep the
    // timer away, also after settings are assigned.
    for (const bool demo : {true, false}) {
        auto store = makeStore(demo, true);
        EXPECT_FALSE(store->timer());
        store->setSettings(store->settings());
        EXPECT_FALSE(store->timer());
    }
}

TEST_F(StoreRefresh, ATickRefreshesEveryAccount)
{
    auto store = storeWith({account(1), account(2)});
    keep(account(2).id, claudeCredential());
    // The store hands out a const pointer, while invokeMethod needs a mutable object.
    QTimer *timer = const_cast<QTimer *>(store->timer());
    // Emits the signal by name instead of waiting five minutes. The gate is open, so both accounts
    // are finished when the call returns and no wait is needed.
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    EXPECT_EQ(provider.calls, (QStringList{u"codexUsage"_s, u"claudeUsage"_s}));
    EXPECT_EQ(store->accounts()[0].snapshot, reading(u"Plus"_s));
    EXPECT_EQ(store->accounts()[1].snapshot, reading(u"Max"_s));
}

// Differs from StoreGoneInFlight in that the timer starts the run, so the test holds no task it
// could wait for.
TEST_F(StoreRefresh, ARunStartedByATickEndsQuietlyWhenTheStoreGoes)
{
    auto store = storeWith({account(1), account(3)});
    const QByteArray file = readAll(accountsPath());
    provider.gate.closed = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(const_cast<QTimer *>(store->timer()), "timeout"));
    ASSERT_EQ(provider.calls, QStringList{u"codexUsage"_s});
    // Destroys the store and its timer while the first account's request is held at the gate.
    store.reset();
    provider.gate.open();
    QCoreApplication::processEvents(); // the held answer arrives; nothing is left waiting
    // The run must not go on to account(3) once the held answer has arrived.
    EXPECT_EQ(provider.calls, QStringList{u"codexUsage"_s});
    EXPECT_EQ(readAll(accountsPath()), file);
}

} // namespace
