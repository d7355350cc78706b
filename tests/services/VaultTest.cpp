/*
 * Runs a Vault over an in-memory keyring and checks which keyring operations its methods cause,
 * what is stored afterwards and which error a failure ends in. The operations are coroutines:
 * outcomeOf() runs one to its end and folds its result or error into a short text, and loaded()
 * reads the stored credential back through the vault. The plain tests share one backend and vault
 * from a fixture and look directly at the backend's items, calls and gate. The failure table gives
 * each case a prepared backend, one operation, the expected text and the item that must be left.
 */
#include "core/Json.h"
#include "core/JsonError.h"
#include "core/NuvoraError.h"
#include "core/TransferError.h"
#include "services/Vault.h"
#include "support/AsyncResult.h"
#include "support/MemorySecretBackend.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace nuvora;
using namespace Qt::StringLiterals;
using test::AsyncResult;
using test::MemorySecretBackend;
using test::runTask;
using Operation = MemorySecretBackend::Operation;
using Outcome = SecretBackend::Outcome;

namespace {

// The key is written out by hand because QUuid's own text is lower-case and in braces, while the
// keyring items are looked up here in upper case without them.
const QUuid accountId("{6f9619ff-8b86-d011-b42d-00c04fc964ff}");
const QString accountKey = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;

// Only the access token varies, so comparing the written forms of two credentials tells which of
// them is stored. The half second in expiresAt is exact in a double, and a read that lost the
// fraction would show in the comparison.
Credential codexCredential(const QString &token)
{
    return Credential{.accessToken = token,
                      .refreshToken = u"refresh-placeholder"_s,
                      .accountID = u"acct-1"_s,
                      .expiresAt = Timestamp{725760000.5},
                      .linkedCodex = false};
}

// What an operation ended with, as a short comparable text; never the token.
std::string outcomeOf(QCoro::Task<void> operation)
{
    // A void operation has no value of its own, so a set value here only means that it ended
    // without an error. The task is moved in because it cannot be copied.
    const AsyncResult<bool> result = runTask(std::move(operation));
    if (result.value)
        return "done";
    if (const auto error = result.errorAs<NuvoraError>()) {
        if (error->kind() == NuvoraError::Kind::loginRequired)
            return "loginRequired";
        // The text is part of the outcome, since a failing update and a failing add both end as
        // this kind and differ only in what they say.
        if (error->kind() == NuvoraError::Kind::message)
            return "message: " + error->text().toStdString();
        return "other NuvoraError";
    }
    if (const auto error = result.errorAs<TransferError>())
        return error->kind() == TransferError::Kind::saveFailed ? "saveFailed" : "other TransferError";
    if (result.errorAs<JsonReadError>())
        return "JsonReadError";
    if (result.errorAs<JsonWriteError>())
        return "JsonWriteError";
    // No test expects this text or the two "other" texts above, so an unforeseen error fails the
    // comparison and cannot pass for a known one.
    return "something else";
}

// Drops the credential that load() returns, so that a load fits outcomeOf() and FailureCase::act,
// which take a task without a value. An error still passes through the co_await. Both references
// have to outlive the task.
QCoro::Task<void> loading(const Vault &vault, const QUuid &id)
{
    co_await vault.load(id);
}

// The stored credential, read back through the vault.
QByteArray loaded(const Vault &vault, const QUuid &id)
{
    // A failed load gives an empty array, which never equals a written credential, so the
    // comparisons in the tests fail without a check of their own.
    const AsyncResult<Credential> result = runTask(vault.load(id));
    return result.value ? result.value->write() : QByteArray();
}

class VaultTest : public ::testing::Test {
protected:
    // Declared before the vault, which is built on it: members are constructed in this order and
    // destroyed in reverse.
    MemorySecretBackend backend;
    Vault vault{backend};
};

TEST_F(VaultTest, SaveCreatesThenReplacesAndLoadReadsItBack)
{
    EXPECT_EQ(outcomeOf(vault.save(codexCredential(u"first"_s), accountId)), "done");
    ASSERT_TRUE(backend.items.contains(accountKey)); // keyed by the upper-case identifier
    // A save tries the update first and adds only after the update has found no item, so the first
    // save makes two calls.
    EXPECT_EQ(backend.calls, (QList<std::pair<Operation, QString>>{{Operation::update, accountKey},
                                                                   {Operation::add, accountKey}}));

    // Forgets the first save's calls. The item exists by now, so the second save must get by with
    // the update alone.
    backend.calls.clear();
    EXPECT_EQ(outcomeOf(vault.save(codexCredential(u"second"_s), accountId)), "done");
    EXPECT_EQ(backend.calls, (QList<std::pair<Operation, QString>>{{Operation::update, accountKey}}));

    EXPECT_EQ(loaded(vault, accountId), codexCredential(u"second"_s).write());
}

// Every operation is awaited: while the keyring holds its answer back, nothing has
// changed yet, and the operation ends only when the answer comes.
TEST_F(VaultTest, AnOperationEndsWhenTheKeyringAnswers)
{
    backend.gate.closed = true;
    bool saved = false;
    // The lambda captures nothing: its closure is gone at the end of this statement while the
    // coroutine is still suspended, so captures would dangle. Its reference parameters name
    // objects that live until the test ends. Dropping the returned task does not stop a QCoro
    // coroutine.
    [](const Vault &v, bool &done) -> QCoro::Task<void> {
        co_await v.save(codexCredential(u"held"_s), accountId);
        done = true;
    }(vault, saved);
    // A QCoro task starts running at once, so the save has already reached the closed gate here;
    // it is waiting, not yet to begin.
    EXPECT_FALSE(saved);
    EXPECT_TRUE(backend.items.isEmpty());
    backend.gate.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return saved; }, 30'000));
    EXPECT_EQ(loaded(vault, accountId), codexCredential(u"held"_s).write());
}

TEST_F(VaultTest, InsertAddsOnlyAndNeverReplaces)
{
    EXPECT_EQ(outcomeOf(vault.insert(codexCredential(u"imported"_s), accountId)), "done");
    EXPECT_EQ(loaded(vault, accountId), codexCredential(u"imported"_s).write());

    // A second insert under the same identifier is refused, where save() would have replaced the
    // item. The first token must still be the one read back.
    EXPECT_EQ(outcomeOf(vault.insert(codexCredential(u"other"_s), accountId)), "saveFailed");
    EXPECT_EQ(loaded(vault, accountId), codexCredential(u"imported"_s).write());
}

TEST_F(VaultTest, RemoveDeletesAndAMissingItemCountsAsRemoved)
{
    EXPECT_EQ(outcomeOf(vault.save(codexCredential(u"t"_s), accountId)), "done");
    EXPECT_EQ(outcomeOf(vault.remove(accountId)), "done");
    EXPECT_TRUE(backend.items.isEmpty());
    EXPECT_EQ(outcomeOf(loading(vault, accountId)), "loginRequired");
    // Removing twice is no error: the item is already gone here, as the load before it showed.
    EXPECT_EQ(outcomeOf(vault.remove(accountId)), "done");
}

// One row of the failure table: arrange sets up the keyring before the vault is built, act starts
// the operation, and the other two members say what must be seen afterwards.
struct FailureCase {
    const char *name;
    // Prepares the keyring (an existing item holds "old").
    std::function<void(MemorySecretBackend &)> arrange;
    std::function<QCoro::Task<void>(const Vault &)> act;
    std::string expected;
    // The item's data afterwards; empty when no item may exist.
    QByteArray itemAfter;

    // GoogleTest finds this by argument-dependent lookup and prints the name where it would
    // otherwise dump the object's bytes.
    friend void PrintTo(const FailureCase &c, std::ostream *out) { *out << c.name; }
};

// Must stay above failureCases, which copies it while being built; objects in one source file are
// initialised in the order of their definitions.
const QByteArray oldItem = codexCredential(u"old"_s).write();

// Writes to the items directly and not through an operation, so no call is needed to put the item
// there.
void withOldItem(MemorySecretBackend &backend) { backend.items.insert(accountKey, oldItem); }

const FailureCase failureCases[] = {
    {"LoadOfAMissingItem", [](auto &) {}, [](const Vault &v) { return loading(v, accountId); }, "loginRequired", {}},
    {"LoadOfAnItemWithoutData", [](auto &b) { b.items.insert(accountKey, {}); },
     [](const Vault &v) { return loading(v, accountId); }, "loginRequired", {}},
    // An item of another program under the same attributes is not a credential.
    {"LoadOfForeignData", [](auto &b) { b.items.insert(accountKey, "not json"); },
     [](const Vault &v) { return loading(v, accountId); }, "JsonReadError", "not json"},
    {"LoadFromAnUnreachableKeyring",
     [](auto &b) {
         withOldItem(b);
         b.failAll(Operation::read);
     },
     [](const Vault &v) { return loading(v, accountId); }, "message: 无法访问系统密钥环，稍后自动重试。", oldItem},
    {"SaveWhenTheUpdateFails",
     [](auto &b) {
         // With an item present the failing update decides the outcome. The expected message is
         // the update's, which differs from the one for a failing add below.
         withOldItem(b);
         b.failAll(Operation::update);
     },
     [](const Vault &v) { return v.save(codexCredential(u"new"_s), accountId); },
     "message: 无法更新系统密钥环中的登录状态。", oldItem},
    {"SaveWhenTheAddFails", [](auto &b) { b.failAll(Operation::add); },
     [](const Vault &v) { return v.save(codexCredential(u"new"_s), accountId); },
     "message: 无法安全保存登录状态，请检查系统密钥环。", {}},
    {"SaveOfANonFiniteTime", [](auto &b) { withOldItem(b); },
     [](const Vault &v) {
         Credential credential = codexCredential(u"new"_s);
         // JSON has no way to write NaN, so the credential cannot be turned into data, and the old
         // item must survive the attempt.
         credential.expiresAt = Timestamp{NAN};
         return v.save(credential, accountId);
     },
     "JsonWriteError", oldItem},
    {"InsertWhenTheKeyringRefuses", [](auto &b) { b.failAll(Operation::add); },
     [](const Vault &v) { return v.insert(codexCredential(u"new"_s), accountId); }, "saveFailed", {}},
    {"InsertOfANonFiniteTime", [](auto &) {},
     [](const Vault &v) {
         Credential credential = codexCredential(u"new"_s);
         credential.expiresAt = Timestamp{INFINITY};
         return v.insert(credential, accountId);
     },
     "JsonWriteError", {}},
    {"RemoveWhenTheKeyringRefuses",
     [](auto &b) {
         // A refused removal is an error and keeps the item, unlike the removal of a missing item,
         // which succeeds.
         withOldItem(b);
         b.failAll(Operation::remove);
     },
     [](const Vault &v) { return v.remove(accountId); }, "message: 系统密钥环移除失败，请重试。", oldItem},
};

class VaultFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(VaultFailureTest, ReportsItsErrorAndLeavesTheItem)
{
    MemorySecretBackend backend;
    GetParam().arrange(backend);
    const Vault vault(backend);
    EXPECT_EQ(outcomeOf(GetParam().act(vault)), GetParam().expected);
    // value() gives an empty array for a missing key too, so this branch accepts both no item and
    // an item without data, as in LoadOfAnItemWithoutData.
    if (GetParam().itemAfter.isEmpty())
        EXPECT_TRUE(backend.items.value(accountKey).isEmpty());
    else
        EXPECT_TRUE(backend.items.value(accountKey) == GetParam().itemAfter);
}

// The case name becomes part of the test's name, where GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Vault, VaultFailureTest, ::testing::ValuesIn(failureCases),
                         [](const auto &test) { return std::string(test.param.name); });

} // namespace
