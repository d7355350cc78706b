// The vault and the store against KeePassXC, a Secret Service that brings up its
// unlock dialog inside the search itself when its database is locked.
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
    std::pair<int, QByteArray> secretTool(const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(keepassxc.environment());
        process.start(u"secret-tool"_s, arguments);
        process.closeWriteChannel();
        if (!process.waitForFinished(patience))
            return {-1, {}};
        return {process.exitCode(), process.readAllStandardOutput()};
    }

    int withText(const std::optional<QString> &error) const
    {
        return int(std::count_if(store->accounts().cbegin(), store->accounts().cend(),
                                 [&](const Account &a) { return a.error == error; }));
    }
    bool noneNeedsSignIn() const
    {
        return std::none_of(store->accounts().cbegin(), store->accounts().cend(),
                            [](const Account &a) { return a.authExpired; });
    }

    // Everything the test brings up ends in reverse order: the store before the
    // keyring client, the client before KeePassXC's bus.
    KeePassXcService keepassxc;
    std::unique_ptr<DialogWatcher> dialogs;
    std::unique_ptr<SecretServiceBackend> keyring;
    std::unique_ptr<Vault> vault;
    std::unique_ptr<Store> store;
};

TEST_F(KeePassXcKeyring, KeepsOneItemPerAccountInTheUnlockedDatabase)
{
    const QUuid id = QUuid::createUuid();
    const QStringList lookup{u"lookup"_s, u"service"_s, SecretServiceBackend::service(), u"account"_s,
                             json::uuidText(id)};
    EXPECT_EQ(loaded(id), signedOut);

    EXPECT_EQ(operationOutcome(vault->save(credential(u"token-one"_s), id)), u"done"_s);
    EXPECT_EQ(loaded(id), u"token-one"_s);
    // Other programs find it by its attributes.
    EXPECT_EQ(secretTool(lookup), std::pair(0, credential(u"token-one"_s).write()));

    EXPECT_EQ(operationOutcome(vault->save(credential(u"token-two"_s), id)), u"done"_s);
    EXPECT_EQ(loaded(id), u"token-two"_s);
    EXPECT_EQ(secretTool(lookup), std::pair(0, credential(u"token-two"_s).write()));
    const auto [listed, items] = secretTool({u"search"_s, u"--all"_s, u"account"_s, json::uuidText(id)});
    EXPECT_EQ(listed, 0);
    EXPECT_EQ(items.count("\nsecret = "), 1) << "the update left a second item";

    EXPECT_EQ(operationOutcome(vault->insert(credential(u"token-three"_s), id)),
              TransferError(TransferError::Kind::saveFailed).errorDescription());
    EXPECT_EQ(loaded(id), u"token-two"_s);

    EXPECT_EQ(operationOutcome(vault->remove(id)), u"done"_s);
    EXPECT_EQ(loaded(id), signedOut);
    EXPECT_NE(secretTool(lookup).first, 0);
    EXPECT_EQ(operationOutcome(vault->remove(id)), u"done"_s);

    // An unlocked database is used without asking the user anything.
    EXPECT_EQ(dialogs->count(), 0) << dialogs->shown().join(u", "_s).toStdString();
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
    clock.advance(60);
    // The list as it was: a refresh that fails without waiting changes it under the loop.
    for (const Account &listed : accounts)
        store->refresh(listed.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->refreshing().isEmpty(); }, patience));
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
    dialogs->dismissAfter(300ms);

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
        const auto [listed, items] = secretTool({u"search"_s, u"--all"_s, u"account"_s, json::uuidText(id)});
        EXPECT_EQ(listed, 0);
        EXPECT_EQ(items.count("\nsecret = "), 1) << "account " << n;
    }
    clock.advance(60);
    finish(store->refreshAll());
    EXPECT_EQ(withText(std::nullopt), accountCount);
    EXPECT_EQ(dialogs->count(), 1);
}

} // namespace
