// The vault and the store against KeePassXC as it ships: a Secret Service that asks its
// user before each new client reads or writes an entry, and that brings up its unlock
// dialog inside the search itself when its database is locked.
#include "ItemTimes.h"
#include "StoreFixture.h"

#include "core/Json.h"
#include "core/NuvoraError.h"
#include "core/TransferError.h"
#include "services/SecretServiceBackend.h"
#include "services/Vault.h"
#include "support/AsyncResult.h"
#include "support/OperationOutcome.h"
#include "support/tray/DialogWatcher.h"
#include "support/tray/KeePassXcService.h"

#include <QDateTime>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <deque>
#include <memory>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString keyringText = u"无法访问系统密钥环，稍后自动重试。"_s;
const QString signedOut = u"登录已过期，请重新登录。"_s;
constexpr int patience = 60'000;

Credential credential(const QString &token) { return Credential{.accessToken = token, .accountID = u"acct"_s}; }

// The answers a user gives KeePassXC's access request, by the button pressed.
enum class Access { allow, deny };

class KeePassXcKeyring : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Not skipped when KeePassXC is missing or does not come up: scripts/bootstrap
        // installs it, so that is a failure.
        ASSERT_TRUE(keepassxc.start());
        dialogs = std::make_unique<DialogWatcher>(keepassxc.display());
        ASSERT_TRUE(dialogs->isConnected());
        keyring = std::make_unique<SecretServiceBackend>(keepassxc.bus());
        vault = std::make_unique<Vault>(*keyring);
        provider.onCodexUsage = [this](const Credential &) {
            return UsageSnapshot{.windows = {{u"5h"_s, u"5 小时额度"_s, 42, std::nullopt}}, .fetchedAt = clock.now()};
        };
        provider.onClaudeUsage = [this](const Credential &, const std::optional<QString> &) {
            return UsageSnapshot{.windows = {{u"5h"_s, u"5 小时额度"_s, 42, std::nullopt}}, .fetchedAt = clock.now()};
        };
    }

    QString loaded(const QUuid &id) const { return loadOutcome(vault->load(id)); }

    // secret-tool run against KeePassXC's bus: its exit code and output.
    // secret-tool run against KeePassXC's bus: its exit code and output. It is another
    // program, which KeePassXC asks its user about; the dialogs it brought up are
    // counted apart. The event loop runs meanwhile, so that they can be answered.
    std::pair<int, QByteArray> secretTool(const QStringList &arguments)
    {
        const qsizetype before = dialogs->count();
        QProcess process;
        process.setProcessEnvironment(keepassxc.environment());
        process.start(u"secret-tool"_s, arguments);
        process.closeWriteChannel();
        const bool ended = QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, patience);
        toolDialogs += dialogs->count() - before;
        if (!ended)
            return {-1, {}};
        return {process.exitCode(), process.readAllStandardOutput()};
    }

    int withText(const std::optional<QString> &error) const
    {
        return int(std::count_if(store->accounts().cbegin(), store->accounts().cend(),
                                 [&](const Account &a) { return a.error == error; }));
    }
    // A minute on, past the accounts' back-off, every account is asked for at once;
    // waits until every refresh has ended.
    void refreshEachAtOnce(const QList<Account> &accounts)
    {
        clock.advance(60);
        // The list as it was: a refresh that fails without waiting changes it under the loop.
        for (const Account &listed : accounts)
            store->refresh(listed.id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return store->refreshing().isEmpty(); }, patience));
    }

    bool noneNeedsSignIn() const
    {
        return std::none_of(store->accounts().cbegin(), store->accounts().cend(),
                            [](const Account &a) { return a.authExpired; });
    }

    // A program started anew: a connection of its own, which KeePassXC has not let
    // have any entry yet.
    struct Client {
        std::unique_ptr<SecretServiceBackend> keyring;
        std::unique_ptr<Vault> vault;
    };
    Client &newClient()
    {
        auto backend = std::make_unique<SecretServiceBackend>(keepassxc.newConnection());
        auto overIt = std::make_unique<Vault>(*backend);
        clients.push_back(Client{std::move(backend), std::move(overIt)});
        return clients.back();
    }

    // Accounts whose credentials another program stored, as an earlier run of Nuvora
    // did: no connection of this run may read them yet.
    QList<Account> storedElsewhere(int count)
    {
        QList<Account> accounts;
        for (int n = 1; n <= count; ++n) {
            accounts.append(account(n));
            EXPECT_TRUE(keepassxc.storeAsAnotherProgram(json::uuidText(accounts.last().id),
                                                        credential(u"token-%1"_s.arg(n)).write()));
        }
        seed(u"accounts.json"_s, Account::writeList(accounts));
        return accounts;
    }

    // Answers every dialog as its user does, after a look at it, on the keyboard: an
    // access request with `answer`, and
    // the database's unlock dialog with its password or, `dismissingUnlocks`, Escape.
    // A deletion's confirmation is answered as `confirmingDeletions` says.
    void answerDialogs(Access answer, bool dismissingUnlocks = false)
    {
        constexpr quint32 tab = 0xff09;
        constexpr quint32 enter = 0xff0d;
        constexpr quint32 space = 0x20;
        dialogs->answerAfter(300ms, [this, answer, dismissingUnlocks](quint32 window, const QString &title) {
            if (title.endsWith(u"Access Request"_s)) {
                // "Allow Selected" has the keyboard as the request opens, with every entry
                // ticked; "Deny All & Future" is three tabs on.
                dialogs->pressKeys(window, answer == Access::allow ? QList<quint32>{enter}
                                                                   : QList<quint32>{tab, tab, tab, space});
            } else if (title.startsWith(u"Delete entr"_s)) {
                // Its "Cancel" has the keyboard; "Delete" is one tab on.
                dialogs->pressKeys(window, confirmingDeletions ? QList<quint32>{tab, space} : QList<quint32>{enter});
            } else if (dismissingUnlocks) {
                dialogs->pressEscape(window);
            } else {
                dialogs->typeAndEnter(window, keepassxc.password());
            }
        });
    }

    // Everything the test brings up ends in reverse order: the store before the
    // keyring clients, the clients before KeePassXC's bus.
    KeePassXcService keepassxc;
    std::unique_ptr<DialogWatcher> dialogs;
    std::unique_ptr<SecretServiceBackend> keyring;
    std::unique_ptr<Vault> vault;
    std::deque<Client> clients;
    std::unique_ptr<Store> store;
    // The dialogs secret-tool brought up.
    qsizetype toolDialogs = 0;
    // How a deletion's confirmation is answered: "Delete", or else "Cancel".
    bool confirmingDeletions = true;
};

TEST_F(KeePassXcKeyring, KeepsOneItemPerAccountInTheUnlockedDatabase)
{
    const QUuid id = QUuid::createUuid();
    const QStringList lookup{u"lookup"_s, u"service"_s, SecretServiceBackend::service(), u"account"_s,
                             json::uuidText(id)};
    answerDialogs(Access::allow);
    EXPECT_EQ(loaded(id), signedOut);

    EXPECT_EQ(operationOutcome(vault->save(credential(u"token-one"_s), id)), u"done"_s);
    EXPECT_EQ(loaded(id), u"token-one"_s);
    // Other programs find it by its attributes.
    EXPECT_EQ(secretTool(lookup), std::pair(0, credential(u"token-one"_s).write()));

    EXPECT_EQ(operationOutcome(vault->save(credential(u"token-two"_s), id)), u"done"_s);
    EXPECT_EQ(loaded(id), u"token-two"_s);
    EXPECT_EQ(secretTool(lookup), std::pair(0, credential(u"token-two"_s).write()));
    EXPECT_EQ(modifiedTimes(keepassxc.bus(), json::uuidText(id)).size(), 1) << "the update left a second item";

    EXPECT_EQ(operationOutcome(vault->insert(credential(u"token-three"_s), id)),
              TransferError(TransferError::Kind::saveFailed).errorDescription());
    EXPECT_EQ(loaded(id), u"token-two"_s);

    EXPECT_EQ(operationOutcome(vault->remove(id)), u"done"_s);
    EXPECT_EQ(loaded(id), signedOut);
    EXPECT_NE(secretTool(lookup).first, 0);
    EXPECT_EQ(operationOutcome(vault->remove(id)), u"done"_s);

    // An unlocked database is used without asking the user anything but to confirm the
    // deletion, as KeePassXC asks for every entry a program deletes; the other dialogs
    // asked about the other program.
    EXPECT_EQ(dialogs->count(), toolDialogs + 1) << dialogs->shown().join(u", "_s).toStdString();
}

// KeePassXC shows when an entry was last modified, in seconds since 1970, and a write
// moves it on: of several copies the newest can be told. (A locked database shows no
// entry at all.)
TEST_F(KeePassXcKeyring, ShowsWhenAnItemWasModified)
{
    const QUuid id = QUuid::createUuid();
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_EQ(operationOutcome(vault->save(credential(u"token-one"_s), id)), u"done"_s);
    const std::optional<qint64> written = modifiedSince(keepassxc.bus(), json::uuidText(id), before);
    ASSERT_TRUE(written);

    QTest::qWait(1100);
    ASSERT_EQ(operationOutcome(vault->save(credential(u"token-two"_s), id)), u"done"_s);
    const std::optional<qint64> rewritten = modifiedSince(keepassxc.bus(), json::uuidText(id), *written + 1);
    EXPECT_TRUE(rewritten);
}

// KeePassXC asks for its password inside the search, once per search. While its
// dialog is open, and after it was dismissed, the other accounts' requests ask nothing
// more of it: a refresh of every account shows one dialog, and the accounts read as a
// keyring out of reach, never as signed out.
TEST_F(KeePassXcKeyring, ALockedDatabaseAsksOnceForARefreshOfEveryAccount)
{
    constexpr int accountCount = 4;
    QList<Account> accounts;
    for (int n = 1; n <= accountCount; ++n) {
        accounts.append(account(n));
        ASSERT_EQ(operationOutcome(vault->save(credential(u"token-%1"_s.arg(n)), accounts.last().id)), u"done"_s);
    }
    seed(u"accounts.json"_s, Account::writeList(accounts));
    store = makeStoreOver(*keyring);
    ASSERT_TRUE(keepassxc.lock());
    // The user looks at each dialog for a moment, then dismisses it.
    dialogs->dismissAfter(300ms);

    // A wake refresh: the accounts one after another.
    finish(store->refreshAll());
    EXPECT_EQ(dialogs->count(), 1) << dialogs->shown().join(u", "_s).toStdString();
    EXPECT_EQ(withText(keyringText), accountCount);
    EXPECT_TRUE(noneNeedsSignIn());

    // Their back-off passes, the pause after the dismissal does not: every account
    // asked for at once brings up no dialog.
    refreshEachAtOnce(accounts);
    EXPECT_EQ(dialogs->count(), 1) << dialogs->shown().join(u", "_s).toStdString();
    EXPECT_EQ(withText(keyringText), accountCount);
    EXPECT_TRUE(noneNeedsSignIn());
    EXPECT_EQ(keepassxc.isLocked(), true);
}

// KeePassXC points the default collection at the database unlocked last. Accounts
// stored while a second database was the default live there; with it locked and the
// first one open, a refresh of every account asks once for it and, declined, holds
// them all as out of reach: none needs signing in again and nothing is stored beside
// them. Once that database is open again, each account's one item gives its latest
// value.
TEST_F(KeePassXcKeyring, AccountsInALockedSecondDatabaseAreNeverSignedOut)
{
    const std::optional<QString> two = keepassxc.openDatabase(u"two"_s);
    ASSERT_TRUE(two);
    ASSERT_EQ(keepassxc.defaultCollection(), *two);
    constexpr int accountCount = 4;
    QList<Account> accounts;
    for (int n = 1; n <= accountCount; ++n) {
        accounts.append(account(n));
        for (const QString &token : {u"token-%1-first"_s.arg(n), u"token-%1-latest"_s.arg(n)}) {
            // Written to its file before the next change (and before the lock below).
            const qint64 before = keepassxc.savedAt(u"two"_s);
            ASSERT_EQ(operationOutcome(vault->save(credential(token), accounts.last().id)), u"done"_s);
            ASSERT_TRUE(keepassxc.waitForSave(u"two"_s, before));
        }
    }
    seed(u"accounts.json"_s, Account::writeList(accounts));

    // The user locks everything, then opens the first database only.
    ASSERT_TRUE(keepassxc.lock());
    const std::optional<QString> one = keepassxc.openDatabase(u"nuvora"_s);
    ASSERT_TRUE(one);
    ASSERT_EQ(keepassxc.defaultCollection(), *one);
    ASSERT_EQ(keepassxc.isLocked(*two), true);
    store = makeStoreOver(*keyring);
    answerDialogs(Access::allow, true);

    finish(store->refreshAll());
    EXPECT_EQ(dialogs->count(), 1) << dialogs->shown().join(u", "_s).toStdString();
    EXPECT_EQ(withText(keyringText), accountCount);
    EXPECT_TRUE(noneNeedsSignIn());
    // A credential saved meanwhile is refused rather than stored a second time in the
    // open database, where it would hide the other one's later value or be hidden by it.
    EXPECT_EQ(operationOutcome(vault->save(credential(u"stray"_s), accounts.first().id)),
              u"无法更新系统密钥环中的登录状态。"_s);
    EXPECT_EQ(dialogs->count(), 1);

    ASSERT_TRUE(keepassxc.openDatabase(u"two"_s));
    for (int n = 1; n <= accountCount; ++n) {
        const QUuid id = accounts.at(n - 1).id;
        EXPECT_EQ(loaded(id), u"token-%1-latest"_s.arg(n));
        EXPECT_EQ(modifiedTimes(keepassxc.bus(), json::uuidText(id)).size(), 1) << "account " << n;
    }
    clock.advance(60);
    finish(store->refreshAll());
    EXPECT_EQ(withText(std::nullopt), accountCount);
    EXPECT_EQ(dialogs->count(), 1);
}

// After each start Nuvora is a new client to KeePassXC, which lets it have no entry
// before its user allows it. A refresh of every account asks once, for all of them:
// allowed, every account is read in that refresh; denied, every account shows the
// keyring message, none is taken for signed out, and nothing asks again in that run.
class KeePassXcAccessRequest : public KeePassXcKeyring,
                               public ::testing::WithParamInterface<Access> {};

TEST_P(KeePassXcAccessRequest, OneRequestForEveryAccountAfterAStart)
{
    constexpr int accountCount = 4;
    const QList<Account> accounts = storedElsewhere(accountCount);
    const bool allowed = GetParam() == Access::allow;
    store = makeStoreOver(*newClient().keyring);
    answerDialogs(GetParam());

    finish(store->refreshAll());
    EXPECT_EQ(dialogs->count(), 1) << dialogs->shown().join(u", "_s).toStdString();
    EXPECT_EQ(withText(allowed ? std::nullopt : std::optional(keyringText)), accountCount);
    EXPECT_TRUE(noneNeedsSignIn());

    // Every account asked for again at once: nothing more to ask, or asked no more.
    refreshEachAtOnce(accounts);
    EXPECT_EQ(dialogs->count(), 1) << dialogs->shown().join(u", "_s).toStdString();
    EXPECT_EQ(withText(allowed ? std::nullopt : std::optional(keyringText)), accountCount);
    EXPECT_TRUE(noneNeedsSignIn());
}

INSTANTIATE_TEST_SUITE_P(Answers, KeePassXcAccessRequest,
                         ::testing::Values(Access::allow, Access::deny),
                         [](const ::testing::TestParamInfo<Access> &answer) {
                             return answer.param == Access::allow ? "Allowed" : "Denied";
                         });

// Every operation of a new account from a program started anew: exact answers, and at
// most one access request each (none to add or remove an entry).
TEST_F(KeePassXcKeyring, EveryOperationFromANewConnectionAsksAtMostOnce)
{
    answerDialogs(Access::allow);
    constexpr int rounds = 3;
    for (int round = 1; round <= rounds; ++round) {
        const QUuid id = QUuid::createUuid();
        const QString first = u"token-%1-first"_s.arg(round);
        const QString second = u"token-%1-second"_s.arg(round);
        struct Step {
            const char *name;
            std::function<QString(Vault &)> run;
            QString expected;
            qsizetype requests;
        };
        const Step steps[] = {
            {"add", [&](Vault &v) { return operationOutcome(v.insert(credential(first), id)); }, u"done"_s, 0},
            {"read", [&](Vault &v) { return loadOutcome(v.load(id)); }, first, 1},
            {"update", [&](Vault &v) { return operationOutcome(v.save(credential(second), id)); }, u"done"_s, 1},
            {"read again", [&](Vault &v) { return loadOutcome(v.load(id)); }, second, 1},
            // KeePassXC asks its user to confirm the deletion instead.
            {"remove", [&](Vault &v) { return operationOutcome(v.remove(id)); }, u"done"_s, 1},
            {"read after the removal", [&](Vault &v) { return loadOutcome(v.load(id)); }, signedOut, 0},
        };
        for (const Step &step : steps) {
            const qsizetype before = dialogs->count();
            EXPECT_EQ(step.run(*newClient().vault), step.expected) << "round " << round << ", " << step.name;
            EXPECT_EQ(dialogs->count() - before, step.requests) << "round " << round << ", " << step.name << ": "
                                                                 << dialogs->shown().join(u", "_s).toStdString();
        }
    }
}

// The database locked when Nuvora starts: its unlock dialog, then one access request,
// then every account read.
TEST_F(KeePassXcKeyring, ALockedDatabaseIsOpenedThenItsEntriesAskedForOnce)
{
    constexpr int accountCount = 4;
    storedElsewhere(accountCount);
    ASSERT_TRUE(keepassxc.lock());
    store = makeStoreOver(*newClient().keyring);
    answerDialogs(Access::allow);

    finish(store->refreshAll());
    ASSERT_EQ(dialogs->count(), 2) << dialogs->shown().join(u", "_s).toStdString();
    EXPECT_FALSE(dialogs->shown().first().endsWith(u"Access Request"_s));
    EXPECT_TRUE(dialogs->shown().last().endsWith(u"Access Request"_s));
    EXPECT_EQ(withText(std::nullopt), accountCount);
}

// A removal needs no access to the entry, but KeePassXC asks its user to confirm each
// deletion, through the same gate as an unlock: cancelled, the account stays with the
// keyring's message and its entry; confirmed, both go.
TEST_F(KeePassXcKeyring, ARemovalWhoseDeletionIsCancelledKeepsTheAccount)
{
    const QList<Account> accounts = storedElsewhere(1);
    const QUuid id = accounts.first().id;
    store = makeStoreOver(*newClient().keyring);
    answerDialogs(Access::allow);
    confirmingDeletions = false;

    finish(store->remove(id));
    EXPECT_EQ(dialogs->shown(), QStringList{u"Delete entry?"_s});
    EXPECT_EQ(store->accounts().size(), 1);
    EXPECT_EQ(store->message(), std::optional(u"系统密钥环移除失败，请重试。"_s));
    EXPECT_EQ(modifiedTimes(keepassxc.bus(), json::uuidText(id)).size(), 1);

    confirmingDeletions = true;
    finish(store->remove(id));
    EXPECT_EQ(dialogs->count(), 2) << dialogs->shown().join(u", "_s).toStdString();
    EXPECT_TRUE(store->accounts().isEmpty());
    EXPECT_TRUE(modifiedTimes(keepassxc.bus(), json::uuidText(id)).isEmpty());
}

} // namespace
