#include "TransferFixtures.h"

#include "core/TransferError.h"
#include "core/TransferMerger.h"
#include "support/AsyncResult.h"

#include <QSet>

#include <gtest/gtest.h>

#include <ostream>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

const QString pending = u"从迁移文件导入，等待联网验证；显示的是导出时数据。"_s;
const QString expired = u"迁移的会话不可用，请重新登录；账号资料已保留。"_s;
const QString codexSource = u"迁移导入 · 只读会话"_s;
const QString claudeSource = u"迁移导入"_s;

const QUuid localCodexId = QUuid::fromString(u"{10000000-0000-4000-8000-000000000001}"_s);
const QUuid localClaudeId = QUuid::fromString(u"{10000000-0000-4000-8000-000000000002}"_s);

QUuid drawn(int n) { return QUuid::fromString(u"{20000000-0000-4000-8000-%1}"_s.arg(n, 12, 10, QChar(u'0'))); }

QList<Account> localAccounts()
{
    Account codex = account(Provider::codex, u"acct-caf\u00E9"_s); // precomposed
    codex.id = localCodexId;
    Account claude = account(Provider::claude, u"user-1:"_s + orgId);
    claude.id = localClaudeId;
    return {codex, claude};
}

// Identifiers drawn in order; the first collides with a local account, the third with
// the addition before it.
UuidGenerator collidingIds(int *calls)
{
    const QList<QUuid> ids{localCodexId, drawn(1), drawn(1), drawn(2), drawn(3), drawn(4), drawn(5), drawn(6)};
    return [ids, calls] { return ids.at((*calls)++); };
}

// What each entry of the file is, and what the planner must make of it.
struct Incoming {
    const char *what;
    TransferEntry entry;
    bool added;
    QString source;
    bool authExpired;
    QString error;
};

QList<Incoming> mixedFile()
{
    const auto withExpiry = [](TransferEntry entry, std::optional<Timestamp> expiry) {
        entry.credential->expiresAt = expiry;
        return entry;
    };
    const auto bare = [](Provider provider, const QString &identity) {
        return TransferEntry{account(provider, identity), std::nullopt};
    };
    return {
        {"duplicate of a local account", codexEntry(u"acct-caf\u00E9"_s), false, {}, false, {}},
        {"Codex session valid one second past now", withExpiry(codexEntry(u"acct-2"_s), fixedNow + 1), true,
         codexSource, false, pending},
        {"duplicate of an earlier entry of the file", codexEntry(u"acct-2"_s), false, {}, false, {}},
        {"local Codex identity under the other provider", bare(Provider::claude, u"acct-caf\u00E9"_s), true,
         claudeSource, true, expired},
        {"canonically equivalent to a local identity", bare(Provider::codex, u"acct-cafe\u0301"_s), false, {}, false,
         {}},
        {"Codex account without a session", bare(Provider::codex, u"acct-5"_s), true, codexSource, true, expired},
        {"Claude session without expiry", claudeEntry(u"user-6"_s), true, claudeSource, false, pending},
        {"Codex session expiring exactly now", withExpiry(codexEntry(u"acct-7"_s), fixedNow), true, codexSource,
         true, expired},
        {"Claude session expired before now", withExpiry(claudeEntry(u"user-8"_s), fixedNow - 10), true, claudeSource,
         true, expired},
    };
}

TransferPayload payloadOf(const QList<Incoming> &file)
{
    QList<TransferEntry> entries;
    for (const Incoming &incoming : file) {
        TransferEntry entry = incoming.entry;
        // State from the other computer that must not survive the merge, and profile
        // data that must.
        entry.account.id = localCodexId;
        entry.account.failureCount = 9;
        entry.account.nextAttemptAt = fixedNow + 600;
        entry.account.authExpired = !incoming.authExpired;
        entry.account.error = u"old error"_s;
        entry.account.source = u"Codex 本机登录"_s;
        entry.account.nickname = u"昵称 "_s + entry.account.identity;
        entry.account.snapshot = UsageSnapshot{.windows = {{u"w"_s, u"5 小时"_s, 12.5, std::nullopt}},
                                               .fetchedAt = fixedNow - 100};
        entries.append(entry);
    }
    return payload(entries);
}

TEST(TransferMergePlanner, SortsAMixedFileIntoAdditionsAndSkips)
{
    const QList<Account> existing = localAccounts();
    const QList<Incoming> file = mixedFile();
    const TransferPayload incoming = payloadOf(file);
    int calls = 0;

    const TransferMergePlan plan = TransferMerger::plan(existing, incoming, fixedNow, collidingIds(&calls));

    EXPECT_EQ(plan.existing(), existing);
    EXPECT_EQ(plan.skipped(), 3);
    const QList<QUuid> expectedIds{drawn(1), drawn(2), drawn(3), drawn(4), drawn(5), drawn(6)};
    ASSERT_EQ(plan.additions().size(), expectedIds.size());
    EXPECT_EQ(calls, 8) << "two collisions cost one extra draw each";

    qsizetype next = 0;
    for (qsizetype i = 0; i < file.size(); ++i) {
        const Incoming &row = file[i];
        if (!row.added)
            continue;
        SCOPED_TRACE(row.what);
        const TransferEntry &addition = plan.additions().at(next);
        const Account &original = incoming.entries[i].account;
        const Account &added = addition.account;
        EXPECT_EQ(added.id, expectedIds[next]);
        EXPECT_EQ(added.provider, original.provider);
        EXPECT_EQ(added.identity, original.identity);
        EXPECT_EQ(added.email, original.email);
        EXPECT_EQ(added.nickname, original.nickname);
        EXPECT_EQ(added.snapshot, original.snapshot);
        EXPECT_EQ(added.source, row.source);
        EXPECT_EQ(added.authExpired, row.authExpired);
        EXPECT_EQ(added.error, std::optional<QString>(row.error));
        EXPECT_EQ(added.failureCount, 0);
        EXPECT_FALSE(added.nextAttemptAt);
        EXPECT_EQ(addition.credential.has_value(), incoming.entries[i].credential.has_value());
        if (addition.credential) {
            EXPECT_TRUE(addition.credential->toJson() == incoming.entries[i].credential->toJson());
        }
        ++next;
    }

    // Without a session, or with an expired one: the Claude twin, acct-5, acct-7, user-8.
    EXPECT_EQ(plan.needsLogin(), 4);
    const QList<Account> merged = plan.merged();
    ASSERT_EQ(merged.size(), existing.size() + plan.additions().size());
    EXPECT_EQ(merged.mid(0, existing.size()), existing);
    QSet<QUuid> ids;
    for (qsizetype i = 0; i < merged.size(); ++i) {
        ids.insert(merged[i].id);
        if (i >= existing.size()) {
            EXPECT_EQ(merged[i], plan.additions()[i - existing.size()].account);
        }
    }
    EXPECT_EQ(ids.size(), merged.size()) << "identifiers in the merged list are distinct";
}

TEST(TransferMergePlanner, RefusesAnInvalidPayloadBeforeDrawingIdentifiers)
{
    TransferPayload incoming = payloadOf(mixedFile());
    incoming.entries[1].credential->refreshToken = u"refresh"_s;
    int calls = 0;
    try {
        TransferMerger::plan(localAccounts(), incoming, fixedNow, collidingIds(&calls));
        ADD_FAILURE() << "planned";
    } catch (const TransferError &error) {
        EXPECT_EQ(error.kind(), TransferError::Kind::invalidAccounts);
    }
    EXPECT_EQ(calls, 0);
}

// ---- Commit -----------------------------------------------------------------------

struct StepFailed {
    QString step;
};

// Records every call; fails the calls it is told to.
struct RecordingStore {
    QStringList calls;
    QStringList failing; // e.g. "insert 3", "persist", "remove 2"
    QHash<QUuid, int> numbers;

    QString name(const QUuid &id) const { return QString::number(numbers.value(id)); }
    void record(const QString &call)
    {
        calls.append(call);
        if (failing.contains(call))
            throw StepFailed{call};
    }

    // Asynchronous like the keyring's, answering at once.
    auto insert()
    {
        return [this](QUuid id, Credential) -> QCoro::Task<void> {
            record(u"insert "_s + name(id));
            co_return;
        };
    }
    auto removeInserted()
    {
        return [this](QUuid id) -> QCoro::Task<void> {
            record(u"remove "_s + name(id));
            co_return;
        };
    }
    auto persist(QList<Account> *written)
    {
        return [this, written](const QList<Account> &accounts) {
            *written = accounts;
            record(u"persist "_s + QString::number(accounts.size()));
        };
    }
};

struct CommitRow {
    std::string name;
    QList<bool> additionsWithSession; // one per addition of the plan; empty: all duplicates
    QStringList failing;
    QStringList expectedCalls;
    QString expectedFailure; // empty: the commit succeeds
};

// Rows print as their name: they may hold tokens.
void PrintTo(const CommitRow &row, std::ostream *out) { *out << row.name; }

class TransferMergeCommit : public testing::TestWithParam<CommitRow> {};

TEST_P(TransferMergeCommit, StoresThenWritesAndRollsBackInReverse)
{
    const CommitRow &row = GetParam();
    const QList<Account> existing = localAccounts();
    QList<TransferEntry> entries{{existing[0], codexSession(existing[0].identity)}};
    for (qsizetype i = 0; i < row.additionsWithSession.size(); ++i) {
        const QString identity = u"acct-new-%1"_s.arg(i + 1);
        entries.append({account(Provider::codex, identity),
                        row.additionsWithSession[i] ? std::optional(codexSession(identity)) : std::nullopt});
    }
    int drawnCount = 0;
    const TransferMergePlan plan = TransferMerger::plan(existing, payload(entries), fixedNow, [&] {
        return drawn(++drawnCount);
    });

    RecordingStore store;
    store.failing = row.failing;
    for (qsizetype i = 0; i < plan.additions().size(); ++i)
        store.numbers.insert(plan.additions()[i].account.id, int(i + 1));
    QList<Account> written;

    const AsyncResult<bool> result = runTask([&]() -> QCoro::Task<bool> {
        co_await TransferMerger::commit<QCoro::Task<void>>(plan, store.insert(), store.removeInserted(),
                                                           store.persist(&written));
        co_return true;
    }());
    if (const std::optional<StepFailed> failure = result.errorAs<StepFailed>())
        EXPECT_EQ(failure->step, row.expectedFailure) << "the first failure passes unchanged";
    else
        EXPECT_TRUE(row.expectedFailure.isEmpty() && result.value) << "the commit succeeded";
    EXPECT_EQ(store.calls, row.expectedCalls);
    if (store.calls.contains(u"persist %1"_s.arg(plan.merged().size()))) {
        EXPECT_EQ(written, plan.merged());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, TransferMergeCommit,
    testing::Values(
        CommitRow{"NoAdditionsCallsNothing", {}, {}, {}, {}},
        CommitRow{"AdditionsWithoutSessionsOnlyPersist", {false, false}, {}, {u"persist 4"_s}, {}},
        CommitRow{"InsertsSessionsInOrderThenPersists",
                  {true, false, true},
                  {},
                  {u"insert 1"_s, u"insert 3"_s, u"persist 5"_s},
                  {}},
        CommitRow{"ThirdInsertFailsRollsBackTheFirstTwoInReverse",
                  {true, true, true, true},
                  {u"insert 3"_s},
                  {u"insert 1"_s, u"insert 2"_s, u"insert 3"_s, u"remove 2"_s, u"remove 1"_s},
                  u"insert 3"_s},
        CommitRow{"FailingPersistRollsBackAllEvenWhenARemovalFails",
                  {true, false, true},
                  {u"persist 5"_s, u"remove 3"_s},
                  {u"insert 1"_s, u"insert 3"_s, u"persist 5"_s, u"remove 3"_s, u"remove 1"_s},
                  u"persist 5"_s}),
    RowName());

} // namespace
