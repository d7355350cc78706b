/*
 * Drives the store's edits of the account list and its login switch through a store built over a
 * temporary folder, an in-memory keyring and a fake login item. A test seeds the files or fakes,
 * makes the store, performs the edit, then compares what the store holds in memory with what the
 * file or the fake holds. Edits that must do nothing are checked by an unchanged file and a silent
 * signal. The parameterised tests switch on a failure only after the store is made, so that it
 * strikes the edit and not the start.
 */
#include "StoreFixture.h"

#include "store/TransferSession.h"

#include <QFile>

#include <limits>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using Operation = MemorySecretBackend::Operation;

namespace {

using StoreEdits = StoreFixture;

QString repeated(const QString &character, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += character;
    return text;
}

TEST_F(StoreEdits, RenameKeepsSixtyUserPerceivedCharacters)
{
    auto store = storeWithAccounts(2);
    const QString letter = u"e\u0301"_s; // two code points, one character
    // 61 letters are 122 code points and the 60 kept are 120. A limit that counted code points
    // would keep only 30 letters, and one that cut at a fixed unit could part a letter from its
    // accent.
    store->rename(account(2).id, repeated(letter, 61));
    EXPECT_EQ(store->accounts()[1].nickname, repeated(letter, 60));
    EXPECT_EQ(Account::readList(readAll(accountsPath()))[1].nickname, repeated(letter, 60));

    store->rename(account(2).id, u"  工作  "_s); // no trimming
    EXPECT_EQ(store->accounts()[1].nickname, u"  工作  "_s);
    // An empty nickname is accepted, and the shown name then falls back to the email.
    store->rename(account(2).id, {});
    EXPECT_EQ(store->accounts()[1].displayName(), account(2).email);
    EXPECT_EQ(Account::readList(readAll(accountsPath())), store->accounts());
}

TEST_F(StoreEdits, MoveSwapsNeighboursAndDoesNothingAtTheEnds)
{
    auto store = storeWithAccounts(3);
    // The seeded file ends in two extra newlines, so even a rewrite of the same list would change
    // these bytes.
    const QByteArray untouched = readAll(accountsPath());
    QSignalSpy changed(store.get(), &Store::accountsChanged);

    store->move(account(1).id, -1);
    store->move(account(3).id, 1);
    // A huge offset is ignored, not clamped: clamping would carry the first account to the end and
    // announce a change. The ninth account below is not in the list at all.
    store->move(account(1).id, std::numeric_limits<qint64>::max());
    store->move(account(3).id, std::numeric_limits<qint64>::min());
    store->move(account(9).id, 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(readAll(accountsPath()), untouched);

    // The two accounts trade places across the distance: 1,2,3 becomes 3,2,1, where taking the
    // first out and inserting it last would give 2,3,1.
    store->move(account(1).id, 2);
    EXPECT_EQ(names(store->accounts()), (QStringList{u"identity-3"_s, u"identity-2"_s, u"identity-1"_s}));
    store->move(account(2).id, -1);
    EXPECT_EQ(names(store->accounts()), (QStringList{u"identity-2"_s, u"identity-3"_s, u"identity-1"_s}));
    EXPECT_EQ(Account::readList(readAll(accountsPath())), store->accounts());
}

TEST_F(StoreEdits, NoEditDuringATransfer)
{
    auto store = storeWithAccounts(2);
    // Gives the removal below a credential it could delete, so that an empty call list means the
    // keyring was never asked.
    secrets.items.insert(u"00000000-0000-4000-8000-000000000001"_s, "{}");
    const QByteArray untouched = readAll(accountsPath());
    // Held in a variable so that the session outlives the edits below.
    const std::unique_ptr<TransferSession> transfer = store->beginTransfer();
    ASSERT_TRUE(store->transferInProgress());
    QSignalSpy changed(store.get(), &Store::accountsChanged);
    store->rename(account(1).id, u"x"_s);
    store->move(account(1).id, 1);
    store->remove(account(1).id);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(secrets.calls.isEmpty());
    EXPECT_EQ(readAll(accountsPath()), untouched);
}

TEST_F(StoreEdits, RemoveDeletesTheCredentialThenTheAccount)
{
    auto store = storeWithAccounts(3);
    const QString key = u"00000000-0000-4000-8000-000000000002"_s;
    secrets.items.insert(key, "{}");
    // A second credential shows that only the removed account's own item goes: one of the two must
    // remain.
    secrets.items.insert(u"00000000-0000-4000-8000-000000000003"_s, "{}");
    store->setMessage(u"earlier notice"_s);

    store->remove(account(2).id);
    EXPECT_EQ(names(store->accounts()), (QStringList{u"identity-1"_s, u"identity-3"_s}));
    EXPECT_FALSE(secrets.items.contains(key));
    EXPECT_EQ(secrets.items.size(), 1);
    EXPECT_EQ(Account::readList(readAll(accountsPath())), store->accounts());
    EXPECT_EQ(store->message(), u"earlier notice"_s); // left alone

    // An account whose credential is already gone is removed all the same.
    store->remove(account(1).id);
    EXPECT_EQ(names(store->accounts()), QStringList{u"identity-3"_s});
}

struct UnfinishedRemoval {
    std::string name;
    // The keyring refuses to delete the item; else the list cannot be saved.
    bool keyringFails;
    QString message;
    // False when only the save fails: the credential is deleted before the list is written, so the
    // account stays listed without one.
    bool itemLeft;

    friend void PrintTo(const UnfinishedRemoval &c, std::ostream *out) { *out << c.name; }
};

class RemovalThatCannotFinish : public StoreFixture, public ::testing::WithParamInterface<UnfinishedRemoval> {};

// The account stays listed as the file still lists it, and the notice says why.
TEST_P(RemovalThatCannotFinish, KeepsTheAccountAndSaysWhy)
{
    auto store = storeWithAccounts(2);
    const QString key = u"00000000-0000-4000-8000-000000000001"_s;
    secrets.items.insert(key, "{}");
    const QList<Account> accounts = store->accounts();
    if (GetParam().keyringFails) {
        secrets.failAll(Operation::remove);
    } else {
        // Done after the store has read its two accounts, so only the save meets the obstacle.
        ASSERT_TRUE(QFile::remove(accountsPath()));
        ASSERT_TRUE(QDir().mkpath(accountsPath())); // a folder where the file should be
    }
    const QByteArray untouched = readAll(accountsPath());

    store->remove(account(1).id);
    EXPECT_EQ(store->message(), GetParam().message);
    EXPECT_EQ(store->accounts(), accounts);
    EXPECT_EQ(readAll(accountsPath()), untouched);
    EXPECT_EQ(secrets.items.contains(key), GetParam().itemLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Store, RemovalThatCannotFinish,
    ::testing::Values(UnfinishedRemoval{"KeyringFails", true, u"系统密钥环移除失败，请重试。"_s, true},
                      UnfinishedRemoval{"FileCannotBeSaved", false, u"账号记录保存失败，请检查本机磁盘权限。"_s, false}),
    CaseName{});

struct LaunchCase {
    std::string name;
    LoginItem::Status before;
    bool wanted;
    // The change is accepted but the switch still reads off, and the notice asks for approval.
    bool needsApproval;
    bool fails;
    bool expected;
    std::optional<QString> message;

    friend void PrintTo(const LaunchCase &c, std::ostream *out) { *out << c.name; }
};

class LaunchAtLogin : public StoreFixture, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchAtLogin, FollowsTheLoginItem)
{
    loginItem.current = GetParam().before;
    auto store = makeStore(true); // the switch acts in every mode
    EXPECT_EQ(store->launchAtLogin(), GetParam().before == LoginItem::Status::enabled);
    loginItem.needsApproval = GetParam().needsApproval;
    loginItem.failChanges = GetParam().fails;
    QSignalSpy changed(store.get(), &Store::launchAtLoginChanged);

    store->setLaunchAtLogin(GetParam().wanted);
    // A failed attempt counts as well, so this shows one request and no retry.
    EXPECT_EQ(loginItem.changes, 1);
    EXPECT_EQ(store->launchAtLogin(), GetParam().expected);
    // Follows success, not a changed value: NeedsApproval goes from off to off and is still
    // announced once.
    EXPECT_EQ(changed.count(), GetParam().fails ? 0 : 1);
    EXPECT_EQ(store->message(), GetParam().message);
}

const QString checkAutostart = u"开机启动设置未完成，请在桌面环境的“自动启动”中检查。"_s;

// In the failing cases the switch keeps its earlier state: DisableFails starts on, asks for off
// and stays on.
INSTANTIATE_TEST_SUITE_P(
    Store, LaunchAtLogin,
    ::testing::Values(
        LaunchCase{"Enable", LoginItem::Status::notRegistered, true, false, false, true, std::nullopt},
        LaunchCase{"Disable", LoginItem::Status::enabled, false, false, false, false, std::nullopt},
        LaunchCase{"NeedsApproval", LoginItem::Status::notRegistered, true, true, false, false,
                   u"请在桌面环境的“自动启动”中允许 Nuvora 启动。"_s},
        LaunchCase{"EnableFails", LoginItem::Status::notRegistered, true, false, true, false, checkAutostart},
        LaunchCase{"DisableFails", LoginItem::Status::enabled, false, false, true, true, checkAutostart}),
    CaseName{});

} // namespace
