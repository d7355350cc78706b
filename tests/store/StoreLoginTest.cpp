/*
 * Runs the store's sign-in paths (a new account, a re-login, the local Codex login) against a fake
 * login object and an in-memory keyring. A test seeds the account file, makes a store, starts a
 * sign-in through it and then ends that sign-in by calling finish on the newest fake object. It
 * then compares what the outcome may touch: the list in memory, the file, the keyring items, the
 * notice and the refreshes asked for. The parameterized suites share one fixture and vary a single
 * circumstance per case. Seeds and hooks have to be in place before the store is made.
 */
#include "StoreFixture.h"

#include "core/Json.h"
#include "core/NuvoraError.h"
#include "store/TransferSession.h"
#include "support/FakeLoginFlow.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTest>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using Operation = MemorySecretBackend::Operation;

namespace {

// The notice for a sign-in that does not fit the account chosen for re-login. It is expected both
// when the result is refused at once and when the account goes while its credential is being
// stored.
const QString mismatch = u"登录账号与所选账号不符，或该账号状态已改变。原账号未更改，请重新选择。"_s;

// Keyring items are filed under the text of the account's identifier, so items and recorded calls
// are looked up in this form.
QString key(const QUuid &id) { return json::uuidText(id); }

// What a sign-in delivers: a fresh identifier, the provider's identity, a made-up
// session.
ConnectedAccount signedIn(Provider provider, const QString &identity)
{
    // Two calls with the same identity give different identifiers, which lets a test tell an entry
    // that kept its own from one that took the delivered one. The nickname stays empty, so a
    // nickname seen after a merge must come from the listed entry.
    ConnectedAccount connected{Account{.id = QUuid::createUuid(),
                                       .provider = provider,
                                       .identity = identity,
                                       .email = identity + u"@new.example.com"_s,
                                       .nickname = {},
                                       .source = u"独立登录"_s},
                               {}};
    // The credential has the shape of its provider: Codex with identity-1 gets the token
    // access-identity-1 and the account ID identity-1, Claude gets cookie-identity-1 and an
    // organization.
    if (provider == Provider::codex) {
        connected.credential.accessToken = u"access-"_s + identity;
        connected.credential.accountID = identity;
    } else {
        connected.credential.sessionCookie = u"cookie-"_s + identity;
        connected.credential.organizationID = u"org-1"_s;
    }
    return connected;
}

// A failure travels as an exception pointer in the same LoginResult type that carries an account,
// so finish and resultOnStart take either.
LoginResult failed(const QString &text) { return std::make_exception_ptr(NuvoraError::message(text)); }

class StoreLogin : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // The factory the store calls for each sign-in. The object is noted in flows before its
        // ownership passes to the store, since afterwards the test has no other way to reach it.
        makeLogin = [this](Provider chosen) {
            auto flow = std::make_unique<FakeLoginFlow>(chosen);
            // Taken by the first object made and emptied in the same step, so a second sign-in in
            // the same test does not end early with the first one's result.
            flow->resultOnStart = std::exchange(resultOnStart, std::nullopt);
            flows.append(flow.get());
            return flow;
        };
        // Requests are kept in order and with repeats, so comparing with a one-element list also
        // shows that no second request was made.
        refreshRequested = [this](const QUuid &id) { refreshes.append(id); };
        // The refresh that a sign-in starts stays in flight, so that each test sees
        // what the sign-in itself left behind.
        provider.gate.closed = true;
    }

    void TearDown() override
    {
        // Lets the held refreshes end; their store is gone by now.
        provider.gate.open();
        // Runs what the opened gate has posted while the base fixture is still whole.
        QCoreApplication::processEvents();
        StoreFixture::TearDown();
    }

    // Lets the refreshes in flight end (unscripted answers fail them).
    void endRefreshes()
    {
        provider.gate.open();
        QCoreApplication::processEvents();
        // Closed again, so the refresh started by the next sign-in is held like the first.
        provider.gate.closed = true;
    }

    // The newest sign-in object; it must not have been deleted yet.
    FakeLoginFlow &flow()
    {
        EXPECT_FALSE(flows.isEmpty());
        return *flows.last();
    }

    // Runs the deletions that the store left to the event loop.
    static void drain() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // The store's file as a list; empty when there is none.
    QList<Account> onDisk() const
    {
        // A missing, unreadable or malformed file gives an empty list instead of ending the test
        // with an exception. Compared with a list that has entries, it then simply fails to match.
        try {
            return Account::readList(readAll(accountsPath()));
        } catch (...) {
            return {};
        }
    }

    // Has to run before makeStore, as the file is what a new store takes its list from.
    void seedAccounts(const QList<Account> &accounts) { seed(u"accounts.json"_s, Account::writeList(accounts)); }

    // Oldest first. These pointers do not own: the store does, and an entry turns null once its
    // object is deleted, which is how the tests see that a sign-in was released.
    QList<QPointer<FakeLoginFlow>> flows;
    // Delivered from inside start() by the next sign-in object made.
    std::optional<LoginResult> resultOnStart;
    QList<QUuid> refreshes;
};

// ---- Guards ----

enum class Situation {
    idle,
    transfer,
    ephemeral,
    signingIn,
    storageError,
    refreshingOther,
    refreshingTarget,
    targetSignedIn
};

// One situation and what it allows. The first four flags say whether an attempt gets started, the
// last two what the store answers when asked. Re-login and reauthorize are separate because they
// differ: for an account that needs no login, startLogin with its identifier goes ahead while
// reauthorize does nothing.
struct GuardCase {
    std::string name;
    Situation situation;
    bool newLogin;
    bool relogin;
    bool reauthorize;
    bool localLogin;
    bool canReauthorize;
    bool canTransfer;

    // GoogleTest finds this function by argument lookup and prints the case's name in place of its
    // raw bytes.
    friend void PrintTo(const GuardCase &c, std::ostream *out) { *out << c.name; }
};

class LoginGuards : public StoreLogin, public ::testing::WithParamInterface<GuardCase> {
protected:
    // Account 1 is the re-login target; account 2 stands by.
    std::unique_ptr<Store> prepared()
    {
        const Situation situation = GetParam().situation;
        Account target = account(1);
        // The target is marked as needing a login in all situations but one, so that a refused
        // re-login is due to the situation and not to the account.
        target.authExpired = situation != Situation::targetSignedIn;
        const QList<Account> accounts{target, account(2)};
        std::unique_ptr<Store> store;
        if (situation == Situation::ephemeral) {
            // This store gets its list in memory and not from a seeded file.
            store = makeStore(false, true);
            store->setAccounts(accounts);
        } else if (situation == Situation::storageError) {
            // The bad content must be there before the store is made, as loading is what fails.
            // The list set afterwards gives a re-login an account to aim at, so its absence cannot
            // be the cause of the refusal.
            seed(u"accounts.json"_s, "not an account list");
            store = makeStore();
            store->setAccounts(accounts);
        } else {
            seedAccounts(accounts);
            store = makeStore();
        }
        switch (situation) {
        case Situation::transfer:
            // The store keeps the session until it goes.
            store->beginTransfer().release()->setParent(store.get());
            break;
        case Situation::signingIn:
            // Claude on purpose: the attempts below ask for Codex, so a sign-in that wrongly
            // replaced this one would show in loginProvider.
            store->startLogin(Provider::claude);
            break;
        case Situation::refreshingOther:
            // Only the mark is set and no refresh runs, so the state holds still for the whole
            // attempt.
            store->setRefreshing({account(2).id});
            break;
        case Situation::refreshingTarget:
            store->setRefreshing({account(1).id});
            break;
        default:
            break;
        }
        // Set last, because starting a sign-in above clears the notice. The call records are
        // emptied for the same reason: only what the attempt does may count.
        store->setMessage(u"earlier notice"_s);
        provider.calls.clear();
        secrets.calls.clear();
        return store;
    }
};

// Each attempt gets a newly prepared store, since one that succeeds leaves a sign-in running that
// would block the next.
TEST_P(LoginGuards, RefuseSilentlyWhateverStandsInTheWay)
{
    const GuardCase &c = GetParam();
    // Scripted for every situation, so that a local login which is let through has an account to
    // deliver.
    provider.onLocalCodex = [] { return signedIn(Provider::codex, u"local-1"_s); };
    struct Attempt {
        const char *name;
        bool expected;
        bool local;
        std::function<void(Store &)> run;
    };
    // The four ways in, each with its expected outcome from the case. The second and third both
    // aim at account 1.
    const QList<Attempt> attempts{
        {"new sign-in", c.newLogin, false, [](Store &store) { store.startLogin(Provider::codex); }},
        {"re-login", c.relogin, false, [](Store &store) { store.startLogin(Provider::codex, account(1).id); }},
        {"reauthorize", c.reauthorize, false, [](Store &store) { store.reauthorize(account(1).id); }},
        {"local login", c.localLogin, true, [](Store &store) { store.connectCurrentCodex(); }},
    };
    for (const Attempt &attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        auto store = prepared();
        // Counted instead of checked for emptiness, because one situation has already made an
        // object of its own and earlier rounds of this loop leave theirs in the list.
        const qsizetype flowsBefore = flows.size();
        const std::optional<Provider> running = store->loginProvider();
        const QList<Account> accounts = store->accounts();
        QSignalSpy messages(store.get(), &Store::messageChanged);
        QSignalSpy logins(store.get(), &Store::loginProviderChanged);
        QSignalSpy lists(store.get(), &Store::accountsChanged);

        attempt.run(*store);
        // The local login makes no login object; the call to the provider is what shows that it
        // started.
        const bool started = attempt.local ? provider.calls.contains(u"localCodex"_s) : flows.size() > flowsBefore;
        EXPECT_EQ(started, attempt.expected);
        if (!started) {
            // A refusal is silent: one signal of any of the three kinds makes the sum differ from
            // zero.
            EXPECT_EQ(messages.count() + logins.count() + lists.count(), 0);
            EXPECT_EQ(store->message(), u"earlier notice"_s);
            EXPECT_EQ(store->loginProvider(), running);
            EXPECT_EQ(store->accounts(), accounts);
            // The guard comes before any access to the keyring.
            EXPECT_TRUE(secrets.calls.isEmpty());
        } else if (!attempt.local) {
            EXPECT_EQ(store->message(), std::nullopt); // cleared when a sign-in starts
            EXPECT_EQ(store->loginProvider(), Provider::codex);
            EXPECT_EQ(flow().starts, 1);
            EXPECT_TRUE(flow().running());
        }
    }
    // The queries are put to an untouched store; its first account is the target.
    auto store = prepared();
    EXPECT_EQ(store->canReauthorize(store->accounts().first()), c.canReauthorize);
    EXPECT_EQ(store->canTransfer(), c.canTransfer);
}

// In every row the local login and canTransfer follow the new sign-in, and canReauthorize follows
// reauthorize. The re-login column stands for startLogin with an identifier, which starts even
// while the target refreshes; the checks on the account's own state belong to reauthorize.
INSTANTIATE_TEST_SUITE_P(
    Store, LoginGuards,
    ::testing::Values(
        // name, situation, new, re-login, reauthorize, local, canReauthorize, canTransfer
        GuardCase{"Idle", Situation::idle, true, true, true, true, true, true},
        GuardCase{"DuringATransfer", Situation::transfer, false, false, false, false, false, false},
        GuardCase{"EphemeralStore", Situation::ephemeral, false, false, false, false, false, false},
        GuardCase{"WhileASignInRuns", Situation::signingIn, false, false, false, false, false, false},
        GuardCase{"UnreadableAccountFile", Situation::storageError, false, false, false, false, false, false},
        // A new account waits for every refresh; a re-login only for its own.
        GuardCase{"WhileAnotherAccountRefreshes", Situation::refreshingOther, false, true, true, false, true, false},
        GuardCase{"WhileTheTargetRefreshes", Situation::refreshingTarget, false, true, false, false, false, false},
        GuardCase{"TargetNeedsNoLogin", Situation::targetSignedIn, true, true, false, true, false, true}),
    CaseName{});

// ---- Completion ----

TEST_F(StoreLogin, ASignedInAccountReplacesItsEntryInPlaceOrIsAppended)
{
    Account kept = account(2); // Claude, identity-2
    kept.nickname = u"工作"_s;
    // Traces of an expired login, set so that the test can see the sign-in clear the error.
    kept.error = u"登录已过期，请重新登录。"_s;
    kept.failureCount = 3;
    seedAccounts({account(1), kept, account(3)});
    auto store = makeStore();

    // No identifier is passed. The entry is found by what the sign-in delivers, here Claude with
    // identity-2, and that is the second of three.
    store->startLogin(Provider::claude);
    const ConnectedAccount again = signedIn(Provider::claude, u"identity-2"_s);
    flow().finish(again);
    ASSERT_EQ(store->accounts().size(), 3);
    const Account &replaced = store->accounts()[1];
    EXPECT_EQ(replaced.id, kept.id);
    EXPECT_EQ(replaced.nickname, u"工作"_s);
    EXPECT_EQ(replaced.email, again.account.email);
    EXPECT_EQ(replaced.source, u"独立登录"_s);
    EXPECT_EQ(replaced.error, std::nullopt);
    // The new credential goes under the identifier the list already has. The delivered identifier
    // is dropped, and an item under it would belong to no account.
    EXPECT_EQ(secrets.items.value(key(kept.id)), again.credential.write());
    EXPECT_FALSE(secrets.items.contains(key(again.account.id)));
    EXPECT_EQ(onDisk(), store->accounts());
    EXPECT_EQ(store->loginProvider(), std::nullopt);
    EXPECT_EQ(store->message(), std::nullopt);
    EXPECT_EQ(refreshes, QList<QUuid>{kept.id});

    endRefreshes(); // a new account waits for every refresh
    store->startLogin(Provider::codex);
    const ConnectedAccount added = signedIn(Provider::codex, u"identity-9"_s);
    flow().finish(added);
    // The added account comes last and the others keep their places.
    EXPECT_EQ(names(store->accounts()),
              (QStringList{u"identity-1"_s, u"identity-2"_s, u"identity-3"_s, u"identity-9"_s}));
    EXPECT_EQ(store->accounts().last().id, added.account.id);
    EXPECT_EQ(secrets.items.value(key(added.account.id)), added.credential.write());
    EXPECT_EQ(onDisk(), store->accounts());
    EXPECT_EQ(refreshes, (QList<QUuid>{kept.id, added.account.id}));
    // The account signed in again had its item updated; the new one's was only added:
    // no keyring was looked into for an identifier that none can hold yet.
    EXPECT_TRUE(secrets.calls.contains(std::pair(Operation::update, key(kept.id))));
    EXPECT_TRUE(secrets.calls.contains(std::pair(Operation::add, key(added.account.id))));
    EXPECT_FALSE(secrets.calls.contains(std::pair(Operation::update, key(added.account.id))));

    // Both sign-in objects are released once the event loop runs.
    drain();
    EXPECT_TRUE(flows[0].isNull());
    EXPECT_TRUE(flows[1].isNull());
}

// A keyring operation that fails, the sign-in that leads to it and the text the user then sees.
struct VaultCase {
    std::string name;
    Operation failing;
    // Who signs in: an account of the list (its item is updated) or a new one (its
    // item is added).
    QString identity;
    QString message;
    friend void PrintTo(const VaultCase &c, std::ostream *out) { *out << c.name; }
};

class VaultRefusal : public StoreLogin, public ::testing::WithParamInterface<VaultCase> {};

TEST_P(VaultRefusal, LeavesListAndFileAsTheyWereAndShowsTheVaultsText)
{
    seedAccounts({account(1), account(2)});
    // Kept as raw bytes, so that even a change of formatting would be noticed.
    const QByteArray before = readAll(accountsPath());
    auto store = makeStore();
    const QList<Account> accounts = store->accounts();
    // Set after the store is made and before the sign-in, so the failure meets the write of the
    // new credential.
    secrets.failAll(GetParam().failing);

    store->startLogin(Provider::codex);
    flow().finish(signedIn(Provider::codex, GetParam().identity));
    EXPECT_EQ(store->message(), GetParam().message);
    EXPECT_EQ(store->accounts(), accounts);
    EXPECT_EQ(readAll(accountsPath()), before);
    // The seeded accounts have no keyring items here, so an empty keyring means that nothing was
    // left over from the failed write.
    EXPECT_TRUE(secrets.items.isEmpty());
    EXPECT_TRUE(refreshes.isEmpty());
    // The sign-in counts as ended although its credential could not be kept, and another can be
    // started.
    EXPECT_EQ(store->loginProvider(), std::nullopt);
}

// identity-1 is listed, so its item is updated; identity-9 is not, so an item is added. Each
// operation has its own notice.
INSTANTIATE_TEST_SUITE_P(
    Store, VaultRefusal,
    ::testing::Values(
        VaultCase{"UpdateFails", Operation::update, u"identity-1"_s, u"无法更新系统密钥环中的登录状态。"_s},
        VaultCase{"AddFails", Operation::add, u"identity-9"_s, u"无法安全保存登录状态，请检查系统密钥环。"_s}),
    CaseName{});

TEST_F(StoreLogin, AReloginKeepsTheAccountAndClearsItsLoginMark)
{
    Account target = account(1); // Codex, identity-1
    target.nickname = u"主号"_s;
    // The sign-in delivers no usage, so this old snapshot can only survive if the merge takes it
    // from the listed entry.
    target.snapshot = UsageSnapshot{.windows = {{u"7d"_s, u"每周额度"_s, 40, std::nullopt}},
                                    .plan = u"Pro"_s,
                                    .fetchedAt = clock.now() - 600};
    target.error = u"登录已过期，请重新登录。"_s;
    target.authExpired = true;
    target.failureCount = 4;
    target.nextAttemptAt = clock.now() + 900;
    // The target is second, so that the check at index 1 also covers its place in the list.
    seedAccounts({account(2), target});
    auto store = makeStore();
    store->setMessage(u"earlier notice"_s);

    store->reauthorize(target.id);
    // The old notice goes when the sign-in starts, before there is any result.
    EXPECT_EQ(store->message(), std::nullopt);
    EXPECT_EQ(store->loginProvider(), Provider::codex);
    const ConnectedAccount again = signedIn(Provider::codex, u"identity-1"_s);
    flow().finish(again);

    ASSERT_EQ(store->accounts().size(), 2);
    const Account &renewed = store->accounts()[1];
    EXPECT_EQ(renewed.id, target.id);
    EXPECT_EQ(renewed.nickname, u"主号"_s);
    EXPECT_EQ(renewed.snapshot, target.snapshot);
    EXPECT_EQ(renewed.email, again.account.email);
    EXPECT_EQ(renewed.source, again.account.source);
    EXPECT_EQ(renewed.error, std::nullopt);
    EXPECT_FALSE(renewed.authExpired);
    // The retry state starts afresh: the count falls from 4 to 0 and the attempt planned 900
    // seconds ahead is dropped.
    EXPECT_EQ(renewed.failureCount, 0);
    EXPECT_EQ(renewed.nextAttemptAt, std::nullopt);
    EXPECT_EQ(secrets.items.value(key(target.id)), again.credential.write());
    // A single item, so nothing was filed under the identifier that the sign-in delivered.
    EXPECT_EQ(secrets.items.size(), 1);
    EXPECT_EQ(onDisk(), store->accounts());
    EXPECT_EQ(refreshes, QList<QUuid>{target.id});
    EXPECT_EQ(store->message(), std::nullopt);
}

// The first two change what the sign-in delivers, the last two change the target while the sign-in
// runs.
enum class Drift { otherIdentity, otherProvider, targetRemoved, targetSignedIn };

struct MismatchCase {
    std::string name;
    Drift drift;
    friend void PrintTo(const MismatchCase &c, std::ostream *out) { *out << c.name; }
};

class ReloginMismatch : public StoreLogin, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(ReloginMismatch, ChangesNothingAndSavesNoCredential)
{
    Account target = account(1);
    target.authExpired = true;
    // Account 3 is listed so that the case with another identity delivers a known account. An
    // ordinary sign-in would replace that entry; a re-login refuses it, because a different
    // account was chosen.
    seedAccounts({target, account(3)});
    auto store = makeStore();
    store->reauthorize(target.id);
    ASSERT_EQ(flows.size(), 1);

    ConnectedAccount result = signedIn(Provider::codex, u"identity-1"_s);
    switch (GetParam().drift) {
    case Drift::otherIdentity:
        result = signedIn(Provider::codex, u"identity-3"_s);
        break;
    case Drift::otherProvider:
        // The identity text is that of the target, so only the provider can give the mismatch
        // away.
        result = signedIn(Provider::claude, u"identity-1"_s);
        break;
    case Drift::targetRemoved:
        store->remove(target.id); // removal does not wait for the sign-in
        break;
    case Drift::targetSignedIn: {
        // The list is edited as a copy and set back, then saved, so that memory and file agree
        // before both are recorded below.
        QList<Account> accounts = store->accounts();
        accounts[0].authExpired = false;
        store->setAccounts(accounts);
        store->persist();
        break;
    }
    }
    // Recorded after the change above, so the comparison covers only what the delivery does. The
    // keyring calls are emptied too, since removing an account may have made some.
    const QList<Account> accounts = store->accounts();
    const QByteArray file = readAll(accountsPath());
    secrets.calls.clear();

    flow().finish(result);
    EXPECT_EQ(store->message(), mismatch);
    EXPECT_EQ(store->accounts(), accounts);
    EXPECT_EQ(readAll(accountsPath()), file);
    // The mismatch is found before the keyring is touched, so there is no credential to take back.
    EXPECT_TRUE(secrets.calls.isEmpty());
    EXPECT_TRUE(refreshes.isEmpty());
    EXPECT_EQ(store->loginProvider(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Store, ReloginMismatch,
                         ::testing::Values(MismatchCase{"AnotherAccountSignedIn", Drift::otherIdentity},
                                           MismatchCase{"AnotherProvider", Drift::otherProvider},
                                           MismatchCase{"TargetRemovedMeanwhile", Drift::targetRemoved},
                                           MismatchCase{"TargetNoLongerNeedsALogin", Drift::targetSignedIn}),
                         CaseName{});

// ---- Cancelling ----

struct CancelCase {
    std::string name;
    // Empty when no sign-in runs; cancelling must then leave the earlier notice alone.
    std::optional<Provider> running;
    std::optional<QString> message;
    // How often the fake is told to cancel its exchange: once for Codex, not at all for Claude.
    int exchangeCancels;
    friend void PrintTo(const CancelCase &c, std::ostream *out) { *out << c.name; }
};

class CancelLogin : public StoreLogin, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelLogin, EndsTheRunningSignInAtOnce)
{
    auto store = makeStore();
    if (GetParam().running)
        store->startLogin(*GetParam().running);
    store->setMessage(u"earlier notice"_s);
    // Made after the start, so only the change caused by cancelling is counted.
    QSignalSpy logins(store.get(), &Store::loginProviderChanged);

    // Nothing runs the event loop between this call and the checks: the sign-in has to be over
    // when the call returns.
    store->cancelLogin();
    EXPECT_EQ(store->message(), GetParam().message);
    EXPECT_EQ(store->loginProvider(), std::nullopt);
    EXPECT_EQ(logins.count(), GetParam().running ? 1 : 0);
    if (GetParam().running) {
        EXPECT_EQ(flow().exchangeCancels, GetParam().exchangeCancels);
        // Cancelling ends in one delivery, not in a second one on top of it.
        EXPECT_EQ(flow().deliveries, 1);
        EXPECT_FALSE(flow().running());
    }
    EXPECT_TRUE(store->accounts().isEmpty());
    EXPECT_TRUE(secrets.calls.isEmpty());

    // A new sign-in may start at once.
    store->startLogin(Provider::codex);
    EXPECT_EQ(store->loginProvider(), Provider::codex);
    EXPECT_TRUE(flow().running());
}

INSTANTIATE_TEST_SUITE_P(Store, CancelLogin,
                         ::testing::Values(CancelCase{"Codex", Provider::codex, u"登录已取消。"_s, 1},
                                           CancelCase{"Claude", Provider::claude, u"Claude 登录已取消。"_s, 0},
                                           CancelCase{"NoneRunning", std::nullopt, u"earlier notice"_s, 0}),
                         CaseName{});

// ---- Results delivered early or late ----

TEST_F(StoreLogin, AResultDeliveredInsideStartFindsTheSignInRecorded)
{
    auto store = makeStore();
    // The result arrives while startLogin is still inside the object's start(), so the store must
    // have recorded the sign-in before calling it. Otherwise the completion would have nothing to
    // end and the provider would stay set afterwards.
    resultOnStart = failed(u"登录端口正在使用。请完成其他登录后重试。"_s);
    store->startLogin(Provider::codex);
    // The object went on running after its completion released it.
    EXPECT_TRUE(flow().startReturned());
    EXPECT_EQ(flow().deliveries, 1);
    EXPECT_EQ(store->message(), u"登录端口正在使用。请完成其他登录后重试。"_s);
    EXPECT_EQ(store->loginProvider(), std::nullopt);

    // The same early delivery with a success: the account is listed and its refresh asked for by
    // the time startLogin returns.
    const ConnectedAccount added = signedIn(Provider::claude, u"identity-8"_s);
    resultOnStart = LoginResult(added);
    store->startLogin(Provider::claude);
    EXPECT_TRUE(flow().startReturned());
    EXPECT_EQ(store->loginProvider(), std::nullopt);
    EXPECT_EQ(names(store->accounts()), QStringList{u"identity-8"_s});
    EXPECT_EQ(refreshes, QList<QUuid>{added.account.id});

    // An object released from within its own start() cannot be deleted on the spot. Qt keeps such
    // deletions as posted events, which are sent here by hand because the test never returns to an
    // event loop.
    drain();
    EXPECT_TRUE(flows[0].isNull());
    EXPECT_TRUE(flows[1].isNull());
}

TEST_F(StoreLogin, AResultAfterTheStoreIsGoneIsDropped)
{
    auto store = makeStore();
    store->startLogin(Provider::codex);
    // Copied out first, since the object that holds it is destroyed together with the store.
    const LoginFlow::Completion completion = flow().completion();
    store.reset(); // takes the running sign-in with it
    EXPECT_TRUE(flows[0].isNull());
    // Called as a late answer would call it. The completion must notice that the store is gone
    // before it reaches for the list or the keyring.
    completion(signedIn(Provider::codex, u"identity-7"_s));
    EXPECT_TRUE(secrets.calls.isEmpty());
    EXPECT_TRUE(refreshes.isEmpty());
}

// ---- Order of the steps ----

enum class Road { newAccount, relogin, localLogin };

struct OrderCase {
    std::string name;
    Road road;
    friend void PrintTo(const OrderCase &c, std::ostream *out) { *out << c.name; }
};

class SignInOrder : public StoreLogin, public ::testing::WithParamInterface<OrderCase> {};

// The vault first, then the list, then the file, then the refresh: an account never
// enters the list without its credential, nor the file before the list.
TEST_P(SignInOrder, VaultThenListThenFileThenRefresh)
{
    Account target = account(1);
    target.authExpired = true;
    seedAccounts({target});
    // Only the re-login uses the listed account. The other two roads bring identity-5, which is
    // not in the list.
    const QString identity = GetParam().road == Road::relogin ? u"identity-1"_s : u"identity-5"_s;
    const ConnectedAccount result = signedIn(Provider::codex, identity);
    provider.onLocalCodex = [&] { return result; };

    // Declared ahead of the hooks, which look at it through a reference when they run, and filled
    // only when they are in place.
    std::unique_ptr<Store> store;
    // Whether the signed-in account shows, ready, in the list and in the file.
    const auto ready = [&](const QList<Account> &accounts) {
        // For a re-login the identity is in the list and the file from the beginning, so its
        // presence proves nothing. The cleared login mark is what tells the new state from the
        // old.
        return std::any_of(accounts.cbegin(), accounts.cend(),
                           [&](const Account &a) { return a.identity == identity && !a.authExpired; });
    };
    QStringList steps;
    // Each entry names the step and adds where the account was visible at that moment, for example
    // "list listed" when the list has it and the file does not yet.
    const auto note = [&](const QString &step) {
        const QString entry = step + (ready(store->accounts()) ? u" listed"_s : u""_s)
                              + (ready(onDisk()) ? u" filed"_s : u""_s);
        // Repeats in a row count once, so several list signals in the same state do not matter,
        // but a changed state gives an entry of its own.
        if (steps.isEmpty() || steps.last() != entry)
            steps.append(entry);
    };
    // Only writes are noted. Returning nothing lets the in-memory keyring carry out the operation
    // as usual.
    secrets.intercept = [&](Operation operation, const QString &) -> std::optional<SecretBackend::Outcome> {
        if (operation == Operation::update || operation == Operation::add)
            note(u"vault"_s);
        return std::nullopt;
    };
    refreshRequested = [&](const QUuid &) { note(u"refresh"_s); };
    store = makeStore();
    // Connected after the store has loaded, so loading leaves no step behind.
    QObject::connect(store.get(), &Store::accountsChanged, [&] { note(u"list"_s); });

    switch (GetParam().road) {
    case Road::newAccount:
        store->startLogin(Provider::codex);
        flow().finish(result);
        break;
    case Road::relogin:
        store->reauthorize(target.id);
        flow().finish(result);
        break;
    case Road::localLogin:
        store->connectCurrentCodex();
        break;
    }
    // "vault" alone: the credential is written while the account shows nowhere. "list listed"
    // without "filed": the list signal comes before the save. The refresh finds both done.
    EXPECT_EQ(steps, (QStringList{u"vault"_s, u"list listed"_s, u"refresh listed filed"_s}));
}

INSTANTIATE_TEST_SUITE_P(Store, SignInOrder,
                         ::testing::Values(OrderCase{"NewAccount", Road::newAccount},
                                           OrderCase{"Relogin", Road::relogin},
                                           OrderCase{"LocalLogin", Road::localLogin}),
                         CaseName{});

// The keyring may take its time to store a credential (behind its unlock prompt): the
// signed-in account is merged into the list as it is once the credential is stored,
// so what changed meanwhile stays, and a re-login whose account went meanwhile
// changes nothing.
TEST_F(StoreLogin, TheListIsChangedAsItIsOnceTheCredentialIsStored)
{
    Account target = account(1);
    target.authExpired = true;
    seedAccounts({target, account(2)});
    auto store = makeStore();
    // Holds the keyring's answers, so finish returns while the credential is still waiting to be
    // stored.
    secrets.gate.closed = true;

    store->startLogin(Provider::claude);
    flow().finish(signedIn(Provider::claude, u"identity-9"_s));
    EXPECT_EQ(store->accounts().size(), 2); // not before its credential is stored
    store->rename(account(2).id, u"renamed meanwhile"_s);
    secrets.gate.open();
    // Runs the event loop until the condition holds, for at most 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->accounts().size() == 3; }, 30'000));
    EXPECT_EQ(store->accounts()[1].nickname, u"renamed meanwhile"_s);
    EXPECT_EQ(store->accounts()[2].identity, u"identity-9"_s);
    // The file has both the rename and the new account, so the later save did not bring back the
    // older list.
    EXPECT_EQ(onDisk(), store->accounts());

    secrets.gate.closed = true;
    store->reauthorize(target.id);
    flow().finish(signedIn(Provider::codex, u"identity-1"_s));
    // Leaves out the first entry, the target, and keeps the other two.
    const QList<Account> withoutTarget = store->accounts().mid(1);
    store->setAccounts(withoutTarget); // the account goes while its credential is stored
    secrets.gate.open();
    // Starting the re-login cleared the notice, so the first text to appear is the outcome of this
    // sign-in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->message().has_value(); }, 30'000));
    EXPECT_EQ(store->message(), mismatch);
    EXPECT_EQ(store->accounts(), withoutTarget);
    // Nor does its credential stay in the keyring.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !secrets.items.contains(key(target.id)); }, 30'000));
}

// ---- The local Codex login ----

TEST_F(StoreLogin, TheLocalLoginIsAdoptedOrItsFailureShown)
{
    auto store = makeStore();
    store->connectCurrentCodex(); // no local login scripted: the provider fails
    // Compared with the store's own text for the same error, so the wording is not fixed here.
    EXPECT_EQ(store->message(), Store::safeError(std::make_exception_ptr(NuvoraError::invalidData())));
    EXPECT_TRUE(store->accounts().isEmpty());
    EXPECT_TRUE(secrets.calls.isEmpty());

    ConnectedAccount local = signedIn(Provider::codex, u"local-1"_s);
    // This mark has to survive being written to the keyring and read back, which is checked below.
    local.credential.linkedCodex = true;
    provider.onLocalCodex = [&] { return local; };
    store->connectCurrentCodex();
    // The notice of the failed try above goes once the login is adopted.
    EXPECT_EQ(store->message(), std::nullopt);
    EXPECT_EQ(names(store->accounts()), QStringList{u"local-1"_s});
    EXPECT_TRUE(Credential::read(secrets.items.value(key(local.account.id))).linkedCodex);
    EXPECT_EQ(refreshes, QList<QUuid>{local.account.id});
}

struct FileFailureCase {
    std::string name;
    Road road;
    // Who signs in: a new account, or account 3, already listed.
    QString identity;

    friend void PrintTo(const FileFailureCase &c, std::ostream *out) { *out << c.name; }
};

class ListNotSaved : public StoreLogin, public ::testing::WithParamInterface<FileFailureCase> {};

// The notice of a failed save of the account file survives the connection. A new
// account the file does not hold is not shown as added and leaves no credential
// behind; an account the file already holds keeps its new state in memory.
TEST_P(ListNotSaved, AfterASignInShowsTheNoticeAndLeavesNoCredentialWithoutItsAccount)
{
    seedAccounts({account(3)});
    auto store = makeStore();
    // The store has loaded the list by now. A folder at the file's path makes the following save
    // fail while leaving the loaded list alone.
    ASSERT_TRUE(QFile::remove(accountsPath()));
    ASSERT_TRUE(QDir().mkpath(accountsPath())); // a folder where the file should be
    const ConnectedAccount result = signedIn(Provider::codex, GetParam().identity);
    provider.onLocalCodex = [&] { return result; };

    if (GetParam().road == Road::localLogin) {
        store->connectCurrentCodex();
    } else {
        store->startLogin(Provider::codex);
        flow().finish(result);
    }
    EXPECT_EQ(store->message(), u"账号记录保存失败，请检查本机磁盘权限。"_s);
    // identity-3 belongs to the listed account: its entry takes the new address, its credential
    // stays and its refresh is still asked for, although the file could not be written.
    if (GetParam().identity == account(3).identity) {
        EXPECT_EQ(store->accounts().size(), 1);
        EXPECT_EQ(store->accounts()[0].email, result.account.email); // memory keeps the change
        EXPECT_EQ(secrets.items.keys(), QStringList{key(account(3).id)});
        EXPECT_EQ(refreshes, QList<QUuid>{account(3).id});
    } else {
        // The credential is stored before the file is saved, so after a failed save both the list
        // entry and the keyring item have to be taken back, and no refresh may be asked for.
        EXPECT_EQ(store->accounts(), QList<Account>{account(3)});
        EXPECT_TRUE(secrets.items.isEmpty());
        EXPECT_TRUE(refreshes.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Store, ListNotSaved,
                         ::testing::Values(FileFailureCase{"NewAccount", Road::newAccount, u"identity-5"_s},
                                           FileFailureCase{"LocalLogin", Road::localLogin, u"identity-5"_s},
                                           FileFailureCase{"ListedAccount", Road::newAccount, u"identity-3"_s}),
                         CaseName{});

} // namespace
