// The transfer workflow on its own: the checks before any work, the export's file and
// message, the unlock and the merge, and what a session that ended does with work that
// was still running. A real temporary folder and the real key derivation; the work runs
// from the test's event loop and no file dialog is involved.
#include "StoreFixture.h"
#include "TransferSamples.h"
#include "support/AsyncResult.h"
#include "support/FakeTransferWorker.h"

#include "core/AccountArchive.h"
#include "core/TransferError.h"
#include "store/TransferSession.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::CaseName;
using test::FakeTransferWorker;
using test::TransferWorkQueue;
using test::WorkHold;
using Kind = TransferError::Kind;

using test::codexSession;

// The sample file is sealed with this same text, so one constant serves for opening that file and
// for the exports the tests make and open again.
const QString password = test::transferPassword;

QString transferText(Kind kind) { return TransferError(kind).errorDescription(); }

// Shared ground for the transfer tests. storeWith() fills the disk and the keyring, sessionOn()
// puts a session with a fake worker on that store, and `work` lets a test hold or count what the
// worker has queued. Each test creates the store before the session, so the session is destroyed
// first.
class TransferSessionTest : public test::StoreFixture {
protected:
    // Codex accounts (odd n), on disk, those in `withSessions` with a session in the
    // keyring.
    std::unique_ptr<Store> storeWith(std::initializer_list<int> numbers, QList<int> withoutSession = {})
    {
        QList<Account> accounts;
        for (const int n : numbers) {
            accounts.append(account(n));
            // A number listed in `withoutSession` still goes into accounts.json but gets no
            // keyring entry: with {1, 3, 5} and {5}, account 5 is known to the store and has no
            // session.
            if (!withoutSession.contains(n))
                test::finish(Vault(secrets).save(codexSession(account(n).identity), account(n).id));
        }
        // The accounts file and the keyring are filled before makeStore(), because the tests use
        // store->accounts() as soon as the store is returned.
        seed(u"accounts.json"_s, Account::writeList(accounts));
        return makeStore();
    }

    // The transfer the store begins, as the settings window begins it; without
    // `begun`, a session of its own that holds no mark. Every account selected.
    std::unique_ptr<TransferSession> sessionOn(Store &store, bool begun = true)
    {
        std::unique_ptr<TransferSession> session =
            begun ? store.beginTransfer() : std::make_unique<TransferSession>(store);
        EXPECT_NE(session, nullptr);
        // EXPECT_NE records a failure but does not stop, and the ASSERT macros cannot be used in a
        // function that returns a value. This fallback keeps the caller from dereferencing null.
        if (!session)
            return std::make_unique<TransferSession>(store);
        EXPECT_EQ(store.transferInProgress(), begun);
        // Replaced before any work is started. Each session gets its own worker on the one shared
        // queue, so a second session in the same test is still counted by `work`.
        session->setWorker(std::make_unique<FakeTransferWorker>(work));
        QSet<QUuid> all;
        for (const Account &account : store.accounts())
            all.insert(account.id);
        // An export covers the selection, so selecting everything is what makes a store of three
        // accounts yield three entries.
        session->setSelected(all);
        return session;
    }

    // Runs the event loop until the session's work is done (the key derivation takes
    // a moment).
    static bool waitUntilIdle(const TransferSession &session)
    {
        // Returns at once when the session is already idle, so it is only useful after a call that
        // makes the session busy. A timeout gives false, which is why callers wrap it in
        // ASSERT_TRUE.
        return QTest::qWaitFor([&] { return !session.isBusy(); }, 120000);
    }
    static void settle()
    {
        // Used before checking that something did not happen: a late result gets its chance to
        // arrive, and the second pass picks up what the first one may have queued.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    static const QByteArray &accountThreeFile() { return test::sealedAccountThree(); }
    QString fileWithAccountThree()
    {
        const QString file = path(u"moved.nuvora"_s);
        writeAll(file, accountThreeFile());
        return file;
    }

    std::shared_ptr<TransferWorkQueue> work = std::make_shared<TransferWorkQueue>();
};

// ---- Export ----

using RefusalCase = test::ExportRefusalCase;

class ExportRefusal : public TransferSessionTest, public ::testing::WithParamInterface<RefusalCase> {};

// Each row must end with its own error and leave no trace: no queued work, no question for a
// target, no store message.
TEST_P(ExportRefusal, NamesTheReasonAndStartsNothing)
{
    const RefusalCase &c = GetParam();
    auto store = storeWith({1});
    auto session = sessionOn(*store, c.flagSet);
    // Both spies are attached before the export, since a refusal can emit its signals from inside
    // the call.
    QSignalSpy asked(session.get(), &TransferSession::saveTargetNeeded);
    QSignalSpy busy(session.get(), &TransferSession::busyChanged);

    session->exportArchive(c.password, c.confirmation);
    settle();
    EXPECT_EQ(session->error(), c.error);
    EXPECT_FALSE(session->isBusy());
    EXPECT_EQ(work->pending(), 0);
    EXPECT_TRUE(asked.isEmpty());
    // With flagSet false the session turns busy and then idle again, which makes two signals. The
    // two password rows are refused before that and emit none.
    EXPECT_EQ(store->message(), std::nullopt);
    // Only the store's own refusal comes after the work began.
    EXPECT_EQ(busy.size(), c.flagSet ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(Session, ExportRefusal, ::testing::ValuesIn(test::exportRefusals()), CaseName());

using WriteCase = test::ExportWriteCase;

class ExportWrite : public TransferSessionTest, public ::testing::WithParamInterface<WriteCase> {};

// Follows one export through its stages: sealing in the queue, the question for a target, the
// answer through saveExport(), then the file itself.
TEST_P(ExportWrite, SealsAsksForATargetWritesPrivatelyAndFinishes)
{
    const WriteCase &c = GetParam();
    auto store = storeWith({1, 3, 5}, c.oneWithoutSession ? QList<int>{5} : QList<int>{});
    const QString target = path(u"Nuvora-账号迁移.nuvora"_s);
    if (c.fileThere) {
        writeAll(target, "an older export");
        // The older file starts as 0644, so the later check for 0600 shows that the export does
        // not keep the wider permissions of the file it replaces.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    auto session = sessionOn(*store);
    QSignalSpy asked(session.get(), &TransferSession::saveTargetNeeded);
    QSignalSpy finished(session.get(), &TransferSession::finished);

    {
        // While the hold lasts the sealing stays queued, so the test can see a busy session that
        // has not yet asked for a target. The hold ends with this scope.
        WorkHold hold(*work);
        session->exportArchive(password, password);
        ASSERT_TRUE(session->isBusy());
        EXPECT_EQ(session->error(), std::nullopt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return work->pending() == 1; }, 10000));
        EXPECT_TRUE(asked.isEmpty());
    }
    // wait() only notices a signal emitted during the call. The work runs from the event loop, so
    // the question cannot slip by between the end of the hold and this line.
    ASSERT_TRUE(asked.wait(120000));
    EXPECT_TRUE(session->isBusy());
    // The checks that follow run without the event loop, so the write, the message and the
    // finished signal must all be done when this call returns.
    session->saveExport(target);

    EXPECT_EQ(store->message(), c.message);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(session->isBusy());
    EXPECT_EQ(mode(target), 0600);
    const AccountArchive::Envelope envelope = AccountArchive::Envelope::fromJson(readAll(target));
    EXPECT_EQ(envelope.format, u"nuvora-encrypted-accounts"_s);
    const TransferPayload opened = AccountArchive::decrypt(readAll(target), password);
    // An account without a session still travels: the count is 3 in both rows.
    EXPECT_EQ(opened.entries.size(), 3);
    // A second answer finds nothing to save.
    session->saveExport(path(u"again.nuvora"_s));
    EXPECT_FALSE(QFile::exists(path(u"again.nuvora"_s)));
}

INSTANTIATE_TEST_SUITE_P(Session, ExportWrite, ::testing::ValuesIn(test::exportWrites()), CaseName());

TEST_F(TransferSessionTest, ACancelledOrFailedSaveGoesBackToTheForm)
{
    auto store = storeWith({1});
    auto session = sessionOn(*store);
    QSignalSpy asked(session.get(), &TransferSession::saveTargetNeeded);
    QSignalSpy finished(session.get(), &TransferSession::finished);

    session->exportArchive(password, password);
    ASSERT_TRUE(asked.wait(120000));
    // nullopt stands for a dismissed dialog. It is not an error, and the transfer stays begun so
    // that the same session can export again below.
    session->saveExport(std::nullopt);
    EXPECT_FALSE(session->isBusy());
    EXPECT_EQ(session->error(), std::nullopt);
    EXPECT_EQ(store->message(), std::nullopt);
    EXPECT_TRUE(store->transferInProgress());

    // A folder where the file should go.
    const QString target = path(u"taken.nuvora"_s);
    // A directory at the target path makes the write fail; the isDir() check afterwards shows that
    // it was not replaced.
    ASSERT_TRUE(QDir().mkpath(target));
    session->exportArchive(password, password);
    ASSERT_TRUE(asked.wait(120000));
    session->saveExport(target);
    EXPECT_EQ(session->error(), transferText(Kind::saveFailed));
    EXPECT_FALSE(session->isBusy());
    EXPECT_EQ(store->message(), std::nullopt);
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_TRUE(finished.isEmpty());
}

// ---- Merge ----

TEST_F(TransferSessionTest, AFailedReadKeepsTheNameAndAWrongPasswordKeepsTheFile)
{
    auto store = storeWith({1});
    auto session = sessionOn(*store);
    const QString moved = fileWithAccountThree();
    session->readFile(moved);
    EXPECT_EQ(session->filename(), u"moved.nuvora"_s);
    session->readFile(path(u"missing.nuvora"_s));
    EXPECT_EQ(session->error(), transferText(Kind::unreadable));
    // A failed read drops the data of the earlier file and keeps only its name, so the file has to
    // be read again before unlocking.
    EXPECT_FALSE(session->fileData().has_value());
    EXPECT_EQ(session->filename(), u"moved.nuvora"_s);
    session->readFile(std::nullopt);
    EXPECT_TRUE(session->error().has_value());
    session->readFile(moved);
    EXPECT_EQ(session->error(), std::nullopt);

    QSignalSpy opened(session.get(), &TransferSession::opened);
    session->unlock(u"not the password"_s);
    ASSERT_TRUE(waitUntilIdle(*session));
    EXPECT_EQ(session->error(), transferText(Kind::unlockFailed));
    // The sealed data survives a wrong password, so the next unlock() works without another
    // readFile().
    EXPECT_TRUE(session->fileData().has_value());
    EXPECT_FALSE(session->unlocked().has_value());
    EXPECT_TRUE(opened.isEmpty());

    session->unlock(password);
    ASSERT_TRUE(waitUntilIdle(*session));
    EXPECT_EQ(session->error(), std::nullopt);
    EXPECT_EQ(opened.size(), 1);
    ASSERT_TRUE(session->unlocked().has_value());
    EXPECT_EQ(session->unlocked()->entries.first().account.identity, account(3).identity);

    // Once unlocked, another file is not taken.
    writeAll(path(u"other.nuvora"_s), "another file");
    session->readFile(path(u"other.nuvora"_s));
    EXPECT_EQ(session->filename(), u"moved.nuvora"_s);
}

TEST_F(TransferSessionTest, AFileChosenWhileUnlockingIsIgnored)
{
    auto store = storeWith({1});
    auto session = sessionOn(*store);
    session->readFile(fileWithAccountThree());
    writeAll(path(u"other.nuvora"_s), "another file");

    WorkHold hold(*work);
    session->unlock(password);
    ASSERT_TRUE(session->isBusy());
    session->readFile(path(u"other.nuvora"_s));
    EXPECT_EQ(session->filename(), u"moved.nuvora"_s);
    EXPECT_EQ(session->fileData(), accountThreeFile());
    // Released by hand, because the hold would otherwise last until the end of the test and the
    // wait below would time out.
    hold.release();
    ASSERT_TRUE(waitUntilIdle(*session));
    ASSERT_TRUE(session->unlocked().has_value());
}

TEST_F(TransferSessionTest, WorkThatEndsAfterTheSessionEndedTouchesNothing)
{
    auto store = storeWith({1});
    auto session = sessionOn(*store);
    QSignalSpy busy(session.get(), &TransferSession::busyChanged);
    session->readFile(fileWithAccountThree());
    WorkHold hold(*work);
    session->unlock(password);
    ASSERT_TRUE(session->isBusy());

    const quint64 generation = session->generation();
    session->end();
    EXPECT_EQ(session->generation(), generation + 1);
    EXPECT_FALSE(session->isBusy());
    // One signal from unlock() and one from end(). The count is checked again after the held work
    // has run, to show that the late result emits nothing.
    EXPECT_EQ(busy.size(), 2);
    EXPECT_FALSE(session->fileData().has_value());
    EXPECT_FALSE(store->transferInProgress());

    hold.release();
    // An empty queue only means the work was taken; settle() then gives its result the chance to
    // reach the ended session.
    ASSERT_TRUE(QTest::qWaitFor([&] { return work->pending() == 0; }, 10000));
    settle();
    EXPECT_FALSE(session->unlocked().has_value());
    EXPECT_EQ(session->error(), std::nullopt);
    EXPECT_EQ(busy.size(), 2);

    // An export sealed before the end is not saved after it.
    session = sessionOn(*store);
    QSignalSpy asked(session.get(), &TransferSession::saveTargetNeeded);
    session->exportArchive(password, password);
    ASSERT_TRUE(asked.wait(120000));
    // The session ends between the question for a target and its answer, so the sealed bytes must
    // be gone when saveExport() is called.
    session->end();
    EXPECT_FALSE(store->transferInProgress());
    session->saveExport(path(u"late.nuvora"_s));
    EXPECT_FALSE(QFile::exists(path(u"late.nuvora"_s)));
    EXPECT_EQ(store->message(), std::nullopt);
}

TEST_F(TransferSessionTest, AMergeAddsTheNewAccountAndRefreshesItAfterTheFlagDrops)
{
    auto store = storeWith({1});
    QList<bool> flagWhenRefreshed;
    // Notes the transfer flag at the moment usage is fetched, which a check after the merge could
    // not tell.
    provider.onCodexUsage = [&](const Credential &) {
        flagWhenRefreshed.append(store->transferInProgress());
        const Timestamp now = clock.now();
        return UsageSnapshot{.windows = {{u"5h"_s, u"5 小时额度"_s, 20, now + 3600}}, .plan = u"Plus"_s, .fetchedAt = now};
    };
    auto session = sessionOn(*store);
    QSignalSpy finished(session.get(), &TransferSession::finished);
    session->readFile(fileWithAccountThree());
    session->unlock(password);
    ASSERT_TRUE(waitUntilIdle(*session));

    session->merge();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 10000));
    EXPECT_EQ(store->message(), u"合并完成：新增 1 个，重复跳过 0 个；原有 1 个账号未改动。"_s);
    EXPECT_FALSE(store->transferInProgress());
    EXPECT_FALSE(session->isBusy());
    ASSERT_EQ(store->accounts().size(), 2);
    EXPECT_EQ(store->accounts()[1].identity, account(3).identity);

    // The session may go at once; the refresh goes on without it.
    session.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->accounts()[1].snapshot.has_value(); }, 10000));
    // Exactly one entry: only the merged account was refreshed, although account 1 has a session
    // too, and the flag was already down by then.
    EXPECT_EQ(flagWhenRefreshed, QList<bool>{false});
}

TEST_F(TransferSessionTest, AMergeRefusedByTheStoreKeepsThePreview)
{
    auto store = storeWith({1});
    // A session the store did not begin: it unlocks, but the store will not merge.
    auto session = sessionOn(*store, false);
    session->readFile(fileWithAccountThree());
    session->unlock(password);
    ASSERT_TRUE(waitUntilIdle(*session));

    session->merge();
    settle();
    EXPECT_EQ(session->error(), transferText(Kind::busy));
    EXPECT_FALSE(session->isBusy());
    // The unlocked content stays after the refusal, and the store still holds only its one
    // account.
    EXPECT_TRUE(session->unlocked().has_value());
    EXPECT_EQ(store->accounts().size(), 1);
}

} // namespace
} // namespace nuvora
