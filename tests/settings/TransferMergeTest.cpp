// Merging with the transfer sheet: the preview of a plan, and the whole road from a
// file exported on one computer to the accounts added on another, with the real key
// derivation on a real temporary folder (the file dialogs are the test's).
#include "TransferSheetFixture.h"
#include "support/AsyncResult.h"

#include "core/TransferError.h"
#include "kit/NuvoraButton.h"
#include "kit/TextLabel.h"
#include "settings/TransferAdditionRow.h"
#include "settings/TransferBusyRow.h"
#include "settings/TransferImportForm.h"
#include "settings/TransferListView.h"
#include "settings/TransferMetric.h"

#include <QDir>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using Field = AccountTransferSheet::PasswordField;
using test::codexSession;
using test::FakeProviderService;
using test::MemorySecretBackend;

// Checks merging from the chosen file to the accounts in the store. The preview tests hand a
// payload straight to the import form; the others take the sheet through its steps: choose a file,
// type the password, press the primary button to unlock, then press it again to merge. Unlocking
// runs in the background, so tests wait until the sheet is idle, or hold the work to act in the
// middle of it. The fixture supplies the folder, clock, secrets and provider, and the last test
// builds a second set of most of these for the other computer.
const QString password = test::transferPassword;

// Both times follow from the clock value passed in, so the reading agrees with the store that
// receives it.
UsageSnapshot reading(Timestamp now)
{
    return UsageSnapshot{.windows = {{u"5h"_s, u"5 小时额度"_s, 20, now + 3600}}, .plan = u"Plus"_s, .fetchedAt = now};
}

// Adds the steps the sheet tests share: a sealed file holding account 3, the choice of a file, and
// the figures of the preview.
class TransferMerge : public test::TransferSheetFixture {
protected:
    // The same sealed bytes go into the file on disk and into the later comparison with what the
    // sheet has read.
    static const QByteArray &accountThreeFile() { return test::sealedAccountThree(); }

    QString fileWithAccountThree()
    {
        const QString file = path(u"moved.nuvora"_s);
        writeAll(file, accountThreeFile());
        return file;
    }

    // The click has to come first, as it raises the question that answerOpen then answers. A test
    // that needs something to happen in between does the two steps itself.
    void choose(AccountTransferSheet &sheet, const QString &file)
    {
        sheet.importForm()->chooseFileButton()->click();
        answerOpen(file);
    }

    // In order: the entries in the file, those to be added, and those skipped. The last two add up
    // to the first.
    static QList<qint64> figures(const AccountTransferSheet &sheet)
    {
        QList<qint64> values;
        for (const TransferMetric *metric : sheet.importForm()->metrics())
            values.append(metric->value());
        return values;
    }
};

// ---- The preview ----

TransferEntry entry(int n, bool withSession = true, const QString &nickname = {})
{
    // The nickname is always overwritten, so an entry made without one has an empty nickname.
    // Without a session the entry carries the account but no credential.
    Account made = test::StoreFixture::account(n);
    made.nickname = nickname;
    return TransferEntry::portable(made, withSession ? std::optional(codexSession(made.identity)) : std::nullopt);
}

TEST_F(TransferMerge, TheAdditionsListHoldsUpToTwoRowsBeforeItScrolls)
{
    auto store = storeWithSessions({1});
    // One row is 76 high and two are 152. From three on the height stays at 170, 18 more than two
    // rows, so five additions take no more room than three.
    for (const auto &[count, height] : {std::pair{1, 76}, {2, 152}, {3, 170}, {5, 170}}) {
        QList<TransferEntry> entries;
        // Gives accounts 3, 5, 7 and so on. Account 1 is left out because the store has it, and an
        // entry skipped as known would make the list shorter than count.
        for (int k = 0; k < count; ++k)
            entries.append(entry(3 + 2 * k));
        TransferImportForm form(*store);
        form.showState(u"moved.nuvora"_s, TransferPayload::make(entries, SystemClock().now()));
        ASSERT_TRUE(form.showsPreview());
        EXPECT_EQ(form.additionsList()->height(), height) << count << " additions";
    }
}

TEST_F(TransferMerge, ThePreviewCountsSkipsAndMarksWhatNeedsANewLogin)
{
    auto store = storeWithSessions({1});
    TransferImportForm form(*store);
    // Account 1 is here already; account 3 comes twice; account 5 without a session;
    // account 7 has no nickname.
    form.showState(u"moved.nuvora"_s, TransferPayload::make({entry(1), entry(3, true, u"家里"_s), entry(3),
                                                             entry(5, false, u"旧电脑"_s), entry(7)},
                                                            SystemClock().now()));
    ASSERT_TRUE(form.showsPreview());
    QList<qint64> values;
    for (const TransferMetric *metric : form.metrics())
        values.append(metric->value());
    // Five entries: account 1 is known and the second entry for 3 is a repeat, so 2 are skipped
    // and 3, 5 and 7 remain as 3 additions.
    EXPECT_EQ(values, (QList<qint64>{5, 3, 2}));

    const QList<TransferAdditionRow *> rows = form.additionsList()->widget()->findChildren<TransferAdditionRow *>();
    ASSERT_EQ(rows.size(), 3);
    // Of the two entries for account 3 the first one counts, as its nickname shows; the second had
    // none.
    EXPECT_EQ(rows[0]->nameLabel()->text(), u"家里"_s);
    EXPECT_EQ(rows[0]->statusLabel()->text(), u"将新增"_s);
    EXPECT_EQ(rows[1]->statusLabel()->text(), u"需重新登录"_s);
    // Shown as the store shows addresses: masked.
    EXPECT_EQ(rows[2]->nameLabel()->text(), u"us•••@example.com"_s);
    // The form is never shown here, so isVisible() would be false for every child. isVisibleTo
    // asks whether the note would show along with the form.
    EXPECT_FALSE(form.allExistNote()->isVisibleTo(&form));
    EXPECT_TRUE(form.needsLoginNote()->isVisibleTo(&form));
    EXPECT_EQ(form.needsLoginNote()->text(), u"1 个新增账号的会话不可用，将保留资料并标记重新登录。"_s);
}

TEST_F(TransferMerge, APayloadThatCannotBePlannedShowsTheLockedLayout)
{
    auto store = storeWithSessions({1});
    TransferEntry stranger = entry(3);
    // The credential now names another account than the entry it belongs to, and that makes the
    // whole payload impossible to plan.
    stranger.credential->accountID = u"someone-else"_s;
    TransferImportForm form(*store);
    form.showState(u"moved.nuvora"_s, TransferPayload::make({stranger}, SystemClock().now()));
    EXPECT_FALSE(form.showsPreview());
    EXPECT_EQ(form.filenameLabel()->text(), u"moved.nuvora"_s);
}

TEST_F(TransferMerge, AFailedReadKeepsTheNameAndANewFileClearsTheError)
{
    auto store = storeWithSessions({1});
    auto sheet = present(store.get(), TransferMode::merge);
    EXPECT_EQ(sheet->importForm()->filenameLabel()->text(), u".nuvora 加密文件"_s);
    // These bytes are no archive, yet choosing them raises no error: the content is not judged
    // until it is unlocked.
    writeAll(path(u"first.nuvora"_s), "some bytes");
    choose(*sheet, path(u"first.nuvora"_s));
    EXPECT_EQ(sheet->importForm()->filenameLabel()->text(), u"first.nuvora"_s);

    choose(*sheet, path(u"missing.nuvora"_s));
    EXPECT_EQ(sheet->error(), TransferError(TransferError::Kind::unreadable).errorDescription());
    // The name of the first file stays, but its data is dropped. With no data the button must stay
    // disabled even though a password is typed.
    EXPECT_FALSE(sheet->fileData().has_value());
    EXPECT_EQ(sheet->filename(), u"first.nuvora"_s);
    typePasswords(*sheet, u"x"_s, {});
    EXPECT_FALSE(sheet->primaryButton()->isEnabled());

    // A cancelled dialog changes nothing.
    sheet->importForm()->chooseFileButton()->click();
    answerOpen(std::nullopt);
    EXPECT_TRUE(sheet->error().has_value());

    choose(*sheet, path(u"first.nuvora"_s));
    EXPECT_EQ(sheet->error(), std::nullopt);
    // The password typed before is still there, so reading a file again is enough to enable the
    // button.
    EXPECT_TRUE(sheet->primaryButton()->isEnabled());
}

// ---- Unlocking and merging ----

TEST_F(TransferMerge, AWrongPasswordStaysThenAFileOfKnownAccountsMergesNothing)
{
    auto store = storeWithSessions({1, 3});
    // Taken before anything happens, to be compared byte for byte after the merge.
    const QByteArray accountsBefore = readAll(accountsPath());
    auto sheet = present(store.get(), TransferMode::merge);
    choose(*sheet, fileWithAccountThree());
    typePasswords(*sheet, u"not the password"_s, {});

    {
        // Holds the unlock so that the busy row can be seen before the result replaces it.
        auto hold = holdWork();
        sheet->primaryButton()->click();
        EXPECT_TRUE(sheet->busyRow()->isVisible());
    }
    ASSERT_TRUE(waitUntilIdle(*sheet));
    EXPECT_EQ(sheet->error(), TransferError(TransferError::Kind::unlockFailed).errorDescription());
    EXPECT_EQ(sheet->password(), u"not the password"_s);
    EXPECT_TRUE(sheet->fileData().has_value());
    EXPECT_FALSE(sheet->importForm()->showsPreview());
    EXPECT_EQ(sheet->primaryButton()->text(), u"解锁并预览"_s);

    // Only the password is typed again; the file chosen at the start is still held after the
    // failed attempt.
    typePasswords(*sheet, password, {});
    sheet->primaryButton()->click();
    ASSERT_TRUE(waitUntilIdle(*sheet));
    EXPECT_EQ(sheet->error(), std::nullopt);
    EXPECT_TRUE(sheet->password().isEmpty());
    ASSERT_TRUE(sheet->importForm()->showsPreview());
    // One entry, none to add, one skipped, since account 3 is already in this store. The list
    // shrinks to nothing and the note takes its place, but merging stays possible.
    EXPECT_EQ(figures(*sheet), (QList<qint64>{1, 0, 1}));
    EXPECT_EQ(sheet->importForm()->additionsList()->height(), 0);
    EXPECT_TRUE(sheet->importForm()->allExistNote()->isVisible());
    EXPECT_EQ(sheet->primaryButton()->text(), u"合并导入"_s);
    ASSERT_TRUE(sheet->primaryButton()->isEnabled());

    sheet->primaryButton()->click();
    EXPECT_EQ(store->message(), u"合并完成：新增 0 个，重复跳过 1 个；原有 2 个账号未改动。"_s);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(store->transferInProgress());
    // With nothing to add, the account file is not changed and no backup folder appears.
    EXPECT_EQ(readAll(accountsPath()), accountsBefore);
    EXPECT_FALSE(QDir(file(u"Import Backups"_s)).exists());
    // Runs whatever the merge may have queued, so that a refresh started late would show up among
    // the provider's calls.
    QCoreApplication::processEvents();
    EXPECT_TRUE(provider.calls.isEmpty());
}

TEST_F(TransferMerge, AFileChosenWhileUnlockingIsIgnored)
{
    auto store = storeWithSessions({1});
    auto sheet = present(store.get(), TransferMode::merge);
    choose(*sheet, fileWithAccountThree());
    typePasswords(*sheet, password, {});
    writeAll(path(u"other.nuvora"_s), "another file");

    // The dialog is asked first and answers only once the unlock runs.
    sheet->importForm()->chooseFileButton()->click();
    // The hold must be in place before the unlock starts, or the work could end before the dialog
    // is answered.
    auto hold = holdWork();
    sheet->primaryButton()->click();
    ASSERT_TRUE(sheet->isBusy());
    answerOpen(path(u"other.nuvora"_s));
    EXPECT_EQ(sheet->filename(), u"moved.nuvora"_s);
    EXPECT_EQ(sheet->fileData(), accountThreeFile());
    // Released by hand, not at the end of the test, because the wait below needs the work to
    // finish.
    hold.release();

    ASSERT_TRUE(waitUntilIdle(*sheet));
    ASSERT_TRUE(sheet->unlocked().has_value());
    // Account 3 comes out, so the unlock used the file it was started with.
    EXPECT_EQ(sheet->unlocked()->entries.first().account.identity, account(3).identity);
}

TEST_F(TransferMerge, AnUnlockThatEndsAfterTheSheetClosedTouchesNothing)
{
    auto store = storeWithSessions({1});
    auto sheet = present(store.get(), TransferMode::merge);
    choose(*sheet, fileWithAccountThree());
    typePasswords(*sheet, password, {});
    // Kept behind a pointer so that each hold can be ended at a chosen moment and a new one put in
    // its place.
    auto hold = std::make_unique<test::WorkHold>(*work);
    sheet->primaryButton()->click();
    ASSERT_TRUE(sheet->isBusy());

    // The settings window takes the sheet away while the key is derived.
    sheet->hide();
    // Hiding drops the flag and the busy state at once, while the work is still held.
    EXPECT_FALSE(store->transferInProgress());
    EXPECT_FALSE(sheet->isBusy());
    hold.reset();
    // Gives the late result its chance to arrive; the checks that follow would prove nothing
    // before that.
    settle();
    EXPECT_FALSE(sheet->unlocked().has_value());
    EXPECT_FALSE(sheet->fileData().has_value());
    EXPECT_EQ(sheet->error(), std::nullopt);

    // And one that ends after the sheet is gone.
    sheet->show();
    // Hiding cleared the file, so it has to be chosen again for the second unlock.
    choose(*sheet, fileWithAccountThree());
    typePasswords(*sheet, password, {});
    hold = std::make_unique<test::WorkHold>(*work);
    sheet->primaryButton()->click();
    ASSERT_TRUE(sheet->isBusy());
    // The sheet is destroyed while its work is still held, so the result arrives with no sheet to
    // go to and must not reach for it.
    sheet.reset();
    hold.reset();
    settle();
    EXPECT_FALSE(store->transferInProgress());
    EXPECT_EQ(store->accounts().size(), 1);
}

// From one computer to another: account 1 is on both, account 3 moves.
TEST_F(TransferMerge, ARoundTripAddsTheNewAccountAndRefreshesItAfterTheFlagDrops)
{
    auto source = storeWithSessions({1, 3});
    auto exporting = present(source.get(), TransferMode::export_);
    typePasswords(*exporting, password, password);
    exporting->primaryButton()->click();
    ASSERT_TRUE(waitForSaveQuestion());
    const QString moved = path(u"moved.nuvora"_s);
    answerSave(moved);
    ASSERT_EQ(source->message(), u"已加密导出 2 个账号，本机账号保持不变。"_s);

    // The other computer, with account 1 already there.
    const QString otherFolder = path(u"other/Nuvora"_s);
    ASSERT_TRUE(QDir().mkpath(otherFolder));
    writeAll(QDir(otherFolder).filePath(u"accounts.json"_s), Account::writeList({account(1)}));
    // The other computer has secrets of its own, so a session found there for account 3 can only
    // have come through the file.
    MemorySecretBackend otherSecrets;
    test::finish(Vault(otherSecrets).save(codexSession(account(1).identity), account(1).id));
    FakeProviderService otherProvider;
    // Made after the account file and the session of account 1 are in place, and declared after
    // its secrets and provider, so it is destroyed before them.
    Store target(StoreParts{.paths = {otherFolder, path(u"other/config"_s), path(u"other/home"_s)},
                            .secrets = otherSecrets,
                            .clock = clock,
                            .loginItem = loginItem,
                            .provider = otherProvider},
                 false, false);
    QList<bool> flagWhenRefreshed;
    // Notes the flag at the very moment of the refresh; asking after the merge would not show
    // which came first.
    otherProvider.onCodexUsage = [&](const Credential &) {
        flagWhenRefreshed.append(target.transferInProgress());
        return reading(clock.now());
    };

    auto sheet = present(&target, TransferMode::merge);
    choose(*sheet, moved);
    typePasswords(*sheet, password, {});
    sheet->primaryButton()->click();
    ASSERT_TRUE(waitUntilIdle(*sheet));
    ASSERT_TRUE(sheet->importForm()->showsPreview()) << sheet->error().value_or(QString()).toStdString();
    // Two entries in the file: account 3 is new here and account 1 is skipped.
    EXPECT_EQ(figures(*sheet), (QList<qint64>{2, 1, 1}));
    EXPECT_TRUE(sheet->primaryButton()->isEnabled());

    sheet->primaryButton()->click();
    EXPECT_EQ(target.message(), u"合并完成：新增 1 个，重复跳过 1 个；原有 1 个账号未改动。"_s);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(target.transferInProgress());
    ASSERT_EQ(target.accounts().size(), 2);
    const Account added = target.accounts()[1];
    EXPECT_EQ(added.identity, account(3).identity);
    // The added account gets an id of its own on this computer, and its session is stored under
    // that id, not under the one from the source.
    EXPECT_NE(added.id, account(3).id);
    // The account file was backed up before it changed; the session arrived read-only.
    EXPECT_EQ(QDir(QDir(otherFolder).filePath(u"Import Backups"_s)).entryList(QDir::Files).size(), 1);
    // A session without the read-only mark counts as false here and fails the check.
    EXPECT_TRUE(test::finish(Vault(otherSecrets).load(added.id)).transferReadOnly.value_or(false));

    // The refresh comes after the merge has returned, so the event loop must run until the
    // snapshot is there, for at most ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return target.accounts()[1].snapshot.has_value(); }, 10000));
    EXPECT_EQ(flagWhenRefreshed, QList<bool>{false});
    // Exactly one call: the added account is refreshed, and the one already there is left alone.
    EXPECT_EQ(otherProvider.calls, QStringList{u"codexUsage"_s});
}

} // namespace
} // namespace nuvora
