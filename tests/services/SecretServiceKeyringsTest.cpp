// The keyring client against a service with several collections, as users keep them,
// behaving as the services they run do: locked collections that show their items'
// attributes or hide them, prompts that complete without unlocking, key agreements
// that the two sides could read two ways.
#include "core/Json.h"
#include "core/NuvoraError.h"
#include "services/SecretServiceBackend.h"
#include "services/Vault.h"
#include "support/AsyncResult.h"
#include "support/CaseName.h"
#include "support/FakeSecretService.h"
#include "support/OperationOutcome.h"
#include "support/PrivateBus.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Answer = FakeSecretService::PromptAnswer;
using LockedItems = FakeSecretService::LockedItems;

const QString unreachable = u"无法访问系统密钥环，稍后自动重试。"_s;
const QString signedOut = u"登录已过期，请重新登录。"_s;
const QString notRemoved = u"系统密钥环移除失败，请重试。"_s;

Credential credential(const QString &token) { return Credential{.accessToken = token, .accountID = u"acct"_s}; }

class SecretServiceKeyrings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(service.isRunning());
        connect();
    }

    // A client of its own, as at a program's start: no session, no pause.
    void connect(KeyringPatience patience = {})
    {
        vault.reset();
        backend = std::make_unique<SecretServiceBackend>(bus.connect(), patience);
        vault = std::make_unique<Vault>(*backend);
    }

    QString loaded(const QUuid &id) const { return loadOutcome(vault->load(id)); }

    void store(const QUuid &id, const QString &token, const QString &collection = u"login"_s, qint64 modified = 0)
    {
        service.addItem(json::uuidText(id), credential(token).write(), collection, modified);
    }

    // The account's items as "collection: token".
    QStringList items(const QUuid &id) const
    {
        QStringList found;
        for (const QString &item : service.items(json::uuidText(id))) {
            const QString collection = item.section(u": "_s, 0, 0);
            const QByteArray secret = item.section(u": "_s, 1).toUtf8();
            found.append(collection + u": "_s + Credential::read(secret).accessToken);
        }
        return found;
    }

    PrivateBus bus;
    FakeSecretService service{bus};
    std::unique_ptr<SecretServiceBackend> backend;
    std::unique_ptr<Vault> vault;
};

// KeePassXC keeps a locked database's entries to itself: a search finds nothing there
// and no item is listed. Such a keyring could hold any account, so none is missing
// until it has been opened; it is asked for once, and a decline holds every account
// as out of reach, not signed out.
TEST_F(SecretServiceKeyrings, AKeyringThatHidesItsLockedItemsIsOpenedBeforeAnAccountIsMissing)
{
    service.addCollection(u"two"_s, false, LockedItems::hidden);
    const QUuid stored = QUuid::createUuid();
    store(stored, u"in-two"_s, u"two"_s);
    service.setLocked(u"two"_s, true);
    service.setPromptAnswer(Answer::dismiss);

    EXPECT_EQ(loaded(stored), unreachable);
    EXPECT_EQ(loaded(stored), unreachable);
    EXPECT_EQ(loaded(QUuid::createUuid()), unreachable);
    EXPECT_EQ(service.promptsShown(), 1);

    connect();
    service.setPromptAnswer(Answer::accept);
    EXPECT_EQ(loaded(stored), u"in-two"_s);
    EXPECT_EQ(service.promptsShown(), 2);
    EXPECT_EQ(loaded(QUuid::createUuid()), signedOut); // every keyring looked into now
    EXPECT_EQ(service.promptsShown(), 2);
}

// A prompt that says it was not dismissed while the keyring stays locked was declined
// all the same: the pause starts, and reads in a row bring up no other dialog.
TEST_F(SecretServiceKeyrings, APromptThatLeavesTheKeyringLockedWasDeclined)
{
    connect({.afterDecline = 2s});
    const QUuid stored = QUuid::createUuid();
    store(stored, u"token"_s);
    service.setLocked(true);
    service.setPromptAnswer(Answer::completeLocked);

    for (int read = 0; read < 3; ++read)
        EXPECT_EQ(loaded(stored), unreachable);
    EXPECT_EQ(service.promptsShown(), 1);

    QTest::qWait(2200);
    EXPECT_EQ(loaded(stored), unreachable);
    EXPECT_EQ(service.promptsShown(), 2);
}

// After a decline, the keyring new items go to is asked for again once the short pause
// is over; another keyring, which its user may keep closed on purpose, only after the
// longer one.
TEST_F(SecretServiceKeyrings, ADeclinedKeyringOtherThanTheDefaultIsLeftAloneLonger)
{
    connect({.afterDecline = 300ms, .otherKeyringAfterDecline = 3s});
    service.addCollection(u"work"_s, false);
    const QUuid inWork = QUuid::createUuid();
    const QUuid inLogin = QUuid::createUuid();
    store(inWork, u"work-token"_s, u"work"_s);
    store(inLogin, u"login-token"_s);
    service.setLocked(u"work"_s, true);
    service.setLocked(true);
    service.setPromptAnswer(Answer::dismiss);

    EXPECT_EQ(loaded(inWork), unreachable);
    EXPECT_EQ(loaded(inLogin), unreachable); // within the pause: no dialog
    EXPECT_EQ(service.promptsShown(), 1);

    QTest::qWait(400);
    EXPECT_EQ(loaded(inWork), unreachable); // left alone
    EXPECT_EQ(service.promptsShown(), 1);
    EXPECT_EQ(loaded(inLogin), unreachable); // asked again
    EXPECT_EQ(service.promptsShown(), 2);

    QTest::qWait(3000);
    service.setPromptAnswer(Answer::accept);
    EXPECT_EQ(loaded(inWork), u"work-token"_s);
    EXPECT_EQ(loaded(inLogin), u"login-token"_s);
    EXPECT_EQ(service.promptsShown(), 4);
}

struct Copy {
    QString collection;
    qint64 modified;
    QString token;
};

struct CopiesCase {
    std::string name;
    QList<Copy> copies;
    // The token a read gives, and the one item an update leaves.
    QString read;
    QString kept;
};

std::ostream &operator<<(std::ostream &out, const CopiesCase &copies) { return out << copies.name; }

const CopiesCase copiesCases[] = {
    {"TheNewestWithoutOneInTheDefault",
     {{u"work"_s, 5, u"older"_s}, {u"home"_s, 9, u"newer"_s}, {u"work"_s, 2, u"oldest"_s}},
     u"newer"_s,
     u"home: rotated"_s},
    {"TheNewestOverTheDefaultOnes",
     {{u"work"_s, 9, u"newer"_s}, {u"login"_s, 1, u"default"_s}, {u"home"_s, 5, u"older"_s}},
     u"newer"_s,
     u"work: rotated"_s},
    {"TheDefaultOnesOnATie",
     {{u"work"_s, 7, u"work"_s}, {u"login"_s, 7, u"default"_s}, {u"home"_s, 5, u"older"_s}},
     u"default"_s,
     u"login: rotated"_s},
};

class SecretServiceCopies : public SecretServiceKeyrings, public ::testing::WithParamInterface<CopiesCase> {};

// The same account in several open keyrings (an older version of this program, another
// tool, a keyring copied over): a read takes the copy modified last, the default
// keyring's on a tie, and an update leaves that one alone holding the new value.
TEST_P(SecretServiceCopies, AreReadFromTheDefaultOrTheNewestAndUpdatedIntoOne)
{
    service.addCollection(u"work"_s, false);
    service.addCollection(u"home"_s, false);
    const QUuid id = QUuid::createUuid();
    for (const Copy &copy : GetParam().copies)
        store(id, copy.token, copy.collection, copy.modified);

    EXPECT_EQ(loaded(id), GetParam().read);
    EXPECT_EQ(operationOutcome(vault->save(credential(u"rotated"_s), id)), u"done"_s);
    EXPECT_EQ(items(id), QStringList{GetParam().kept});
    EXPECT_EQ(loaded(id), u"rotated"_s);
}

INSTANTIATE_TEST_SUITE_P(Table, SecretServiceCopies, ::testing::ValuesIn(copiesCases), CaseName());

// A removed account's copy behind a lock is unlocked and removed with the others; a
// declined unlock leaves the account in place, every copy with it, so that nothing
// can come back later that the user thought gone.
TEST_F(SecretServiceKeyrings, RemovalReachesCopiesBehindALockOrFails)
{
    connect({.afterDecline = 300ms});
    service.addCollection(u"work"_s, false);
    const QUuid id = QUuid::createUuid();
    store(id, u"open-copy"_s);
    store(id, u"locked-copy"_s, u"work"_s);
    service.setLocked(u"work"_s, true);
    service.setPromptAnswer(Answer::dismiss);

    EXPECT_EQ(operationOutcome(vault->remove(id)), notRemoved);
    EXPECT_EQ(items(id), (QStringList{u"login: open-copy"_s, u"work: locked-copy"_s}));

    connect();
    service.setPromptAnswer(Answer::accept);
    EXPECT_EQ(operationOutcome(vault->remove(id)), u"done"_s);
    EXPECT_TRUE(items(id).isEmpty());
    EXPECT_EQ(service.promptsShown(), 2);
}

// A new account's identifier cannot be in any keyring yet: its item is added to the
// default one without asking for a keyring that hides its locked items. An update,
// which may find an existing item anywhere, has to ask.
TEST_F(SecretServiceKeyrings, ANewAccountsItemIsAddedWithoutOpeningOtherKeyrings)
{
    service.addCollection(u"two"_s, true, LockedItems::hidden);
    service.setPromptAnswer(Answer::dismiss);
    const QUuid signedIn = QUuid::createUuid();
    const QUuid imported = QUuid::createUuid();

    EXPECT_EQ(operationOutcome(vault->saveNew(credential(u"signed-in"_s), signedIn)), u"done"_s);
    EXPECT_EQ(operationOutcome(vault->insert(credential(u"imported"_s), imported)), u"done"_s);
    EXPECT_EQ(service.promptsShown(), 0);
    EXPECT_EQ(items(signedIn), QStringList{u"login: signed-in"_s});
    EXPECT_EQ(items(imported), QStringList{u"login: imported"_s});

    EXPECT_EQ(operationOutcome(vault->save(credential(u"saved"_s), QUuid::createUuid())),
              u"无法更新系统密钥环中的登录状态。"_s);
    EXPECT_EQ(service.promptsShown(), 1);
}

// A key agreement whose shared value begins with a zero byte is made anew with a new
// key pair, so that the client and any provider derive the same key; four in a row
// fail, and the plain transfer is never fallen back to.
TEST_F(SecretServiceKeyrings, AnAmbiguousKeyAgreementIsMadeAnewNeverInThePlain)
{
    const QUuid id = QUuid::createUuid();
    service.setAmbiguousSessions(1);
    EXPECT_EQ(operationOutcome(vault->save(credential(u"sealed"_s), id)), u"done"_s);
    EXPECT_EQ(loaded(id), u"sealed"_s);
    EXPECT_EQ(service.calls(u"OpenSession"_s), 2);
    EXPECT_GE(service.calls(u"Close"_s), 1); // the first session, given up

    connect();
    service.setAmbiguousSessions(4);
    EXPECT_EQ(loaded(id), unreachable);
    EXPECT_EQ(service.calls(u"OpenSession"_s), 2 + 4);
}

// A copy left behind a lock is older than what an update wrote beside it: once its
// keyring is opened it loses the read, and the next update removes it.
TEST_F(SecretServiceKeyrings, ACopyLeftBehindALockNeverWinsOverANewerValue)
{
    service.addCollection(u"work"_s, false);
    const QUuid id = QUuid::createUuid();
    store(id, u"older"_s, u"login"_s, 1);
    store(id, u"newer"_s, u"work"_s, 2);
    service.setLocked(true);

    EXPECT_EQ(loaded(id), u"newer"_s);
    EXPECT_EQ(operationOutcome(vault->save(credential(u"rotated"_s), id)), u"done"_s);
    EXPECT_EQ(service.promptsShown(), 0);
    service.setLocked(false);
    EXPECT_EQ(loaded(id), u"rotated"_s);
    EXPECT_EQ(operationOutcome(vault->save(credential(u"rotated-again"_s), id)), u"done"_s);
    EXPECT_EQ(items(id), QStringList{u"work: rotated-again"_s});
}

// A keyring its user declined is left alone for itself only: an account whose item
// another locked keyring holds is asked for, and only that keyring is, also by a
// client that was never declined.
TEST_F(SecretServiceKeyrings, ADeclinedKeyringIsLeftAloneForItselfOnly)
{
    connect({.afterDecline = 200ms});
    service.addCollection(u"two"_s, true, LockedItems::hidden);
    const QUuid id = QUuid::createUuid();
    store(id, u"in-login"_s);
    service.setPromptAnswer(Answer::dismiss);
    EXPECT_EQ(loaded(QUuid::createUuid()), unreachable); // only "two" could hold it: declined
    EXPECT_EQ(service.promptsShown(), 1);

    QTest::qWait(300);
    service.setLocked(true);
    service.setPromptAnswer(Answer::accept);
    EXPECT_EQ(loaded(id), u"in-login"_s);
    EXPECT_EQ(service.promptsShown(), 2);
    EXPECT_TRUE(service.isLocked(u"two"_s));

    connect();
    service.setLocked(true);
    EXPECT_EQ(loaded(id), u"in-login"_s);
    EXPECT_EQ(service.promptsShown(), 3);
    EXPECT_TRUE(service.isLocked(u"two"_s));
}

// A keyring that locks by itself between the client's questions (an auto-lock) and
// then hides what it holds was not looked into: the account is out of reach until the
// keyring is opened, never signed out, and no second item is made beside its own.
TEST_F(SecretServiceKeyrings, AKeyringThatLocksWhileLookedAtWasNotLookedInto)
{
    service.addCollection(u"two"_s, false, LockedItems::hidden);
    const QUuid id = QUuid::createUuid();
    store(id, u"in-two"_s, u"two"_s);
    service.setPromptAnswer(Answer::dismiss);
    service.lockAfterNextLockedRead(u"two"_s);
    EXPECT_EQ(loaded(id), unreachable);

    connect();
    service.setLocked(u"two"_s, false);
    service.lockAfterNextLockedRead(u"two"_s);
    EXPECT_EQ(operationOutcome(vault->save(credential(u"rotated"_s), id)), u"无法更新系统密钥环中的登录状态。"_s);
    EXPECT_EQ(items(id), QStringList{u"two: in-two"_s});

    connect();
    service.setPromptAnswer(Answer::accept);
    EXPECT_EQ(loaded(id), u"in-two"_s);
    EXPECT_EQ(service.promptsShown(), 3);
}

// A removal reaches a copy in a keyring that hides what it holds behind its lock:
// that keyring is asked for first, even when a refresh's read was declined for it
// just before; declined, nothing is removed.
TEST_F(SecretServiceKeyrings, RemovalOpensAKeyringThatMayHideACopyEvenAfterADecline)
{
    connect({.afterDecline = 1h});
    service.addCollection(u"two"_s, false, LockedItems::hidden);
    const QUuid id = QUuid::createUuid();
    store(id, u"open-copy"_s);
    store(id, u"hidden-copy"_s, u"two"_s);
    service.setLocked(u"two"_s, true);
    service.setPromptAnswer(Answer::dismiss);
    EXPECT_EQ(loaded(QUuid::createUuid()), unreachable); // a refresh's read, declined
    const QStringList both{u"login: open-copy"_s, u"two: hidden-copy"_s};

    EXPECT_EQ(operationOutcome(vault->remove(id)), notRemoved);
    EXPECT_EQ(items(id), both);
    EXPECT_EQ(service.promptsShown(), 2);

    service.setPromptAnswer(Answer::accept);
    EXPECT_EQ(operationOutcome(vault->remove(id)), u"done"_s);
    EXPECT_TRUE(items(id).isEmpty());
    EXPECT_EQ(service.promptsShown(), 3);
}

// A service that does not answer an unlock in the protocol's shape failed; nobody
// declined anything: the keyring is out of reach for the short pause only, not left
// alone as one its user declined.
TEST_F(SecretServiceKeyrings, AnUnlockTheServiceFailsToAnswerIsNoDecline)
{
    connect({.afterDecline = 200ms});
    service.addCollection(u"work"_s, false);
    const QUuid id = QUuid::createUuid();
    store(id, u"work-token"_s, u"work"_s);
    service.setLocked(u"work"_s, true);
    service.setReply(u"Unlock"_s, QVariantList{});
    EXPECT_EQ(loaded(id), unreachable);

    service.setReply(u"Unlock"_s, std::nullopt);
    QTest::qWait(300);
    EXPECT_EQ(loaded(id), u"work-token"_s);
    EXPECT_EQ(service.promptsShown(), 1);
}

// As the program quits nobody answers a dialog: a locked keyring is out of reach
// without one, while an open one is used as before.
TEST_F(SecretServiceKeyrings, OnceDialogsAreRefusedNoneIsShown)
{
    service.addCollection(u"work"_s, false);
    const QUuid inLogin = QUuid::createUuid();
    const QUuid inWork = QUuid::createUuid();
    store(inLogin, u"login-token"_s);
    store(inWork, u"work-token"_s, u"work"_s);
    service.setLocked(true);
    backend->refuseDialogs();

    EXPECT_EQ(loaded(inLogin), unreachable);
    EXPECT_EQ(operationOutcome(vault->save(credential(u"rotated"_s), inLogin)), u"无法更新系统密钥环中的登录状态。"_s);
    EXPECT_EQ(operationOutcome(vault->save(credential(u"rotated"_s), inWork)), u"done"_s);
    EXPECT_EQ(loaded(inWork), u"rotated"_s);
    EXPECT_EQ(service.promptsShown(), 0);
}

// How long the client leaves a declined keyring alone: the shortest back-off of a
// failed refresh for the keyring new items go to, the longest for any other, and a
// prompt nobody answers counts as declined after two minutes.
TEST(KeyringPatience, DefaultsToTheRefreshBackOffs)
{
    const KeyringPatience patience;
    EXPECT_EQ(patience.afterDecline, 1min);
    EXPECT_EQ(patience.otherKeyringAfterDecline, 1h);
    EXPECT_EQ(patience.unansweredPrompt, 2min);
}

// An item can be locked on its own while its keyring is open, as KeePassXC keeps each
// entry from a new client until its user allows it. It is asked for in one request
// with every other item of this application locked there (where the service shows
// which are), also when only reading or writing its secret tells it is locked; a
// declined request is the keyring failure, never a missing item. A removal only
// deletes, and asks nothing.
struct ItemLock {
    std::string name;
    bool shown;
    Answer answer;
    enum class Operation { read, update, remove } operation;
    QString outcome;
    int prompts;
    // Whether items of the other accounts are still locked afterwards.
    bool othersLocked;
};

std::ostream &operator<<(std::ostream &out, const ItemLock &row) { return out << row.name; }

const ItemLock itemLocks[] = {
    {"AReadAsksForEveryLockedItemAtOnce", true, Answer::accept, ItemLock::Operation::read, u"token-1"_s, 1, false},
    {"AnUpdateAsksForEveryLockedItemAtOnce", true, Answer::accept, ItemLock::Operation::update, u"done"_s, 1, false},
    {"AReadRefusedAsLockedAsksForTheItem", false, Answer::accept, ItemLock::Operation::read, u"token-1"_s, 1, true},
    {"AnUpdateRefusedAsLockedAsksForTheItem", false, Answer::accept, ItemLock::Operation::update, u"done"_s, 1, true},
    {"ADeclinedRequestIsTheKeyringFailure", true, Answer::dismiss, ItemLock::Operation::read, unreachable, 1, true},
    {"ARemovalAsksNothing", true, Answer::accept, ItemLock::Operation::remove, u"done"_s, 0, true},
};

class ItemsLockedOnTheirOwn : public SecretServiceKeyrings, public ::testing::WithParamInterface<ItemLock> {};

TEST_P(ItemsLockedOnTheirOwn, AreAskedForTogetherThroughTheGate)
{
    const ItemLock &row = GetParam();
    QList<QUuid> ids;
    for (int n = 1; n <= 3; ++n) {
        ids.append(QUuid::createUuid());
        store(ids.last(), u"token-%1"_s.arg(n));
    }
    service.lockItemsOnTheirOwn(row.shown);
    service.setPromptAnswer(row.answer);
    connect();

    QString outcome;
    switch (row.operation) {
    case ItemLock::Operation::read:
        outcome = loaded(ids.first());
        break;
    case ItemLock::Operation::update:
        outcome = operationOutcome(vault->save(credential(u"token-new"_s), ids.first()));
        break;
    case ItemLock::Operation::remove:
        outcome = operationOutcome(vault->remove(ids.first()));
        break;
    }
    EXPECT_EQ(outcome, row.outcome);
    EXPECT_EQ(service.promptsShown(), row.prompts);
    EXPECT_EQ(service.anyItemLockedOnItsOwn(), row.othersLocked);
    if (row.operation == ItemLock::Operation::update) {
        EXPECT_EQ(items(ids.first()), QStringList{u"login: token-new"_s});
    } else if (row.operation == ItemLock::Operation::remove) {
        EXPECT_EQ(items(ids.first()), QStringList{});
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ItemsLockedOnTheirOwn, ::testing::ValuesIn(itemLocks), CaseName());

} // namespace
