// Exporting from the transfer sheet: the form, the checks before any work, and the
// file and message of an export, on a real temporary folder with the real key
// derivation (the save dialog is the test's).
#include "TransferSheetFixture.h"
#include "support/AsyncResult.h"

#include "core/TransferError.h"
#include "kit/NuvoraButton.h"
#include "kit/SymbolView.h"
#include "kit/TextLabel.h"
#include "settings/TransferAccountSelectionStyle.h"
#include "settings/TransferExportForm.h"
#include "settings/TransferListView.h"
#include "settings/TransferSelectionMark.h"
#include "support/CaseName.h"

#include <QAccessible>
#include <QDir>
#include <QFile>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using Field = AccountTransferSheet::PasswordField;
using test::CaseName;

// Drives the transfer sheet in export mode, from its account list to the finished archive on disk.
// A store is filled first and a sheet is presented on it; passwords are then typed, and the export
// starts from the primary button or by a direct call. The slow work runs in the background and
// ends in a save question, which a test must wait for before it answers. Success closes the sheet
// and leaves a message in the store, while a refusal, a cancelled save or a failed write leaves
// the sheet open with its input.
const QString password = test::transferPassword;

class TransferExport : public test::TransferSheetFixture {
protected:
    QStringList leftovers(const QString &folder) const
    {
        // The names begin with a dot, so on Unix they count as hidden, and without QDir::Hidden
        // the list would come back empty even with a file left behind.
        return QDir(folder).entryList({u".nuvora-write-*"_s}, QDir::Files | QDir::Hidden);
    }
};

// ---- The form ----

TEST_F(TransferExport, TheListHoldsUpToThreeRowsBeforeItScrolls)
{
    // Up to three accounts the height is 59 a row, so 3 give 177. From the fourth on it stays at
    // 196, which is 19 more than three rows, and six accounts are no taller than four though all
    // six rows exist.
    for (const auto &[count, height] : {std::pair{1, 59}, {2, 118}, {3, 177}, {4, 196}, {6, 196}}) {
        QList<Account> accounts;
        for (int n = 1; n <= count; ++n)
            accounts.append(account(n));
        auto store = makeStore(false, true);
        store->setAccounts(accounts);
        auto sheet = present(store.get(), TransferMode::export_);
        EXPECT_EQ(sheet->exportForm()->accountList()->height(), height) << count << " accounts";
        EXPECT_EQ(sheet->exportForm()->rows().size(), count);
    }
}

TEST_F(TransferExport, RowsNameTheAccountAsTheStoreShowsIt)
{
    Account named = account(1);
    named.nickname = u"工作账号"_s;
    const Account unnamed = account(2);
    // The file has to be there before the store is made, as the rows are expected to come from it.
    seed(u"accounts.json"_s, Account::writeList({named, unnamed}));
    auto store = makeStore();
    auto sheet = present(store.get(), TransferMode::export_);
    const QList<TransferAccountSelectionStyle *> rows = sheet->exportForm()->rows();
    ASSERT_EQ(rows.size(), 2);

    EXPECT_EQ(rows[0]->nameLabel()->text(), u"工作账号"_s);
    EXPECT_EQ(rows[0]->detailLabel()->text(), u"Codex · us•••@example.com"_s);
    // No nickname: the provider's title.
    EXPECT_EQ(rows[1]->nameLabel()->text(), u"Claude"_s);

    // Without masking the whole address shows.
    Preferences settings = store->settings();
    settings.hideEmail = false;
    store->setSettings(settings);
    // The rows are fetched again instead of reusing the list from above, so the check holds
    // whether the form updates its rows or builds new ones.
    EXPECT_EQ(sheet->exportForm()->rows()[1]->detailLabel()->text(), u"Claude · user2@example.com"_s);
}

TEST_F(TransferExport, AClickAnywhereOnARowTogglesItsSelection)
{
    auto store = storeWithSessions({1, 3});
    auto sheet = present(store.get(), TransferMode::export_);
    TransferAccountSelectionStyle *row = sheet->exportForm()->rows().first();
    auto *accessible = QAccessible::queryAccessibleInterface(row);
    // Every account starts selected, so the first click takes account 1 out and leaves 3.
    ASSERT_TRUE(row->mark()->isOn());
    EXPECT_EQ(accessible->text(QAccessible::Value), u"已选择"_s);

    // On the badge, and on the empty middle of the row.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    EXPECT_EQ(sheet->selected(), QSet<QUuid>{account(3).id});
    EXPECT_FALSE(row->mark()->isOn());
    EXPECT_EQ(accessible->text(QAccessible::Value), u"未选择"_s);
    EXPECT_EQ(sheet->exportForm()->counter()->text(), u"1 / 2"_s);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
    // The second click lands on another part of the same row and must bring account 1 back, which
    // shows that the spot makes no difference.
    EXPECT_EQ(sheet->selected().size(), 2);
    EXPECT_TRUE(row->mark()->isOn());
}

TEST_F(TransferExport, TheHintWarnsOnlyOnceAConfirmationDiffers)
{
    auto store = storeWithSessions({1});
    auto sheet = present(store.get(), TransferMode::export_);
    TransferExportForm *form = sheet->exportForm();
    const QString calm = u"密码不会保存，丢失后无法恢复文件。"_s;
    const QString warning = u"两次密码尚不一致"_s;
    // All four steps run on one form, so the hint must also go back to calm. An empty confirmation
    // is not yet a difference; a single wrong letter is, and a full match clears the warning.
    for (const auto &[typed, confirmed, expected] :
         {std::tuple{password, u""_s, calm}, std::tuple{password, u"c"_s, warning},
          std::tuple{password, u"d"_s, warning}, std::tuple{password, password, calm}}) {
        typePasswords(*sheet, typed, confirmed);
        EXPECT_EQ(form->passwordHint()->text(), expected) << confirmed.toStdString();
        EXPECT_EQ(form->passwordHintSymbol()->isVisible(), expected == warning);
    }
}

// ---- Checks before any work ----

using RefusalCase = test::ExportRefusalCase;

// Each case carries the two passwords, the way the sheet is opened and the error expected.
class ExportRefusal : public TransferExport, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ExportRefusal, ShowsTheReasonAndKeepsTheInput)
{
    const RefusalCase &c = GetParam();
    auto store = storeWithSessions({1});
    auto sheet = c.flagSet ? begin(store.get(), TransferMode::export_) : makeSheet(store.get(), TransferMode::export_);
    // Shown in both branches, because a child widget such as the error label reports itself
    // visible only while its window is.
    sheet->show();
    typePasswords(*sheet, c.password, c.confirmation);

    // Called directly, since a click on a disabled button does nothing and the check behind it
    // would not be reached. The refusal is there when the call returns, so nothing is waited for.
    sheet->exportArchive();
    EXPECT_EQ(sheet->error(), c.error);
    EXPECT_TRUE(sheet->errorLabel()->isVisible());
    EXPECT_EQ(sheet->errorLabel()->text(), c.error);
    EXPECT_FALSE(sheet->isBusy());
    // No save question may have been asked: a refused export must not get as far as a file name.
    EXPECT_TRUE(questions->saves.isEmpty());
    EXPECT_EQ(sheet->password(), c.password);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(store->message(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Export, ExportRefusal, ::testing::ValuesIn(test::exportRefusals()), CaseName());

TEST_F(TransferExport, AnOverLongPasswordPassesTheButton)
{
    auto store = storeWithSessions({1});
    auto sheet = present(store.get(), TransferMode::export_);
    // The character takes three bytes in UTF-8, so 342 of them make 1026 bytes. The button does
    // not judge this length; it stays enabled.
    typePasswords(*sheet, u"密"_s.repeated(342), u"密"_s.repeated(342));
    EXPECT_TRUE(sheet->primaryButton()->isEnabled());
}

// ---- The file and the message ----

using WriteCase = test::ExportWriteCase;

// Each case says whether a session is missing, whether a file is already at the target, and which
// message must follow.
class ExportWrite : public TransferExport, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ExportWrite, WritesAPrivateFileSaysHowManyTravelAndCloses)
{
    const WriteCase &c = GetParam();
    auto store = storeWithSessions({1, 3, 5});
    // Only the secret goes; the account itself stays in the store, so the export has three
    // accounts but two sessions.
    if (c.oneWithoutSession)
        test::finish(Vault(secrets).remove(account(5).id));
    const QString target = path(u"out/Nuvora-账号迁移.nuvora"_s);
    ASSERT_TRUE(QDir().mkpath(path(u"out"_s)));
    if (c.fileThere) {
        writeAll(target, "an older export");
        // This is mode 0644. The export must end at 0600, so a file that merely kept the old
        // permissions would fail the check below.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    auto sheet = present(store.get(), TransferMode::export_);
    typePasswords(*sheet, password, password);

    {
        // While held, the work cannot finish, so the busy state can be checked without a race. The
        // end of the block lets it go on, and the save question can come.
        auto hold = holdWork();
        sheet->primaryButton()->click();
        ASSERT_TRUE(sheet->isBusy());
        EXPECT_EQ(sheet->error(), std::nullopt);
    }
    ASSERT_TRUE(waitForSaveQuestion());
    // Still busy while the question is open: the export ends with the answer, not with the
    // encryption.
    EXPECT_TRUE(sheet->isBusy());
    answerSave(target);

    EXPECT_EQ(store->message(), c.message);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_TRUE(sheet->password().isEmpty());
    EXPECT_TRUE(sheet->confirmation().isEmpty());
    EXPECT_FALSE(store->transferInProgress());
    // The file replaced whatever was there, owner-only, with no temporary file left.
    EXPECT_EQ(mode(target), 0600);
    EXPECT_EQ(leftovers(path(u"out"_s)), QStringList());
    // The envelope is read without the password, so its format and iteration count can be checked
    // from the bytes alone.
    const AccountArchive::Envelope envelope = AccountArchive::Envelope::fromJson(readAll(target));
    EXPECT_EQ(envelope.format, u"nuvora-encrypted-accounts"_s);
    EXPECT_EQ(envelope.iterations, 600000u);
}

INSTANTIATE_TEST_SUITE_P(Export, ExportWrite, ::testing::ValuesIn(test::exportWrites()), CaseName());

TEST_F(TransferExport, ACancelledSaveKeepsTheInputAndSaysNothing)
{
    auto store = storeWithSessions({1, 3});
    auto sheet = present(store.get(), TransferMode::export_);
    // Takes account 1 out of the selection, so that the check for {3} below tells a kept selection
    // from one reset to all accounts.
    sheet->exportForm()->rows().first()->click();
    typePasswords(*sheet, password, password);

    sheet->primaryButton()->click();
    ASSERT_TRUE(waitForSaveQuestion());
    answerSave(std::nullopt);

    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_TRUE(sheet->exportForm()->isEnabled());
    EXPECT_TRUE(sheet->primaryButton()->isEnabled());
    EXPECT_EQ(sheet->error(), std::nullopt);
    EXPECT_EQ(store->message(), std::nullopt);
    EXPECT_EQ(sheet->password(), password);
    EXPECT_EQ(sheet->confirmation(), password);
    EXPECT_EQ(sheet->selected(), QSet<QUuid>{account(3).id});
    // The sheet is still open, so the transfer counts as running; it is closing that drops the
    // flag.
    EXPECT_TRUE(store->transferInProgress());
}

TEST_F(TransferExport, AFolderAtTheTargetFailsTheSaveAndKeepsTheSheetOpen)
{
    auto store = storeWithSessions({1});
    const QString target = path(u"taken.nuvora"_s);
    // A file cannot take the place of a folder, so the write fails at its very end, after the
    // password and the answer were accepted.
    ASSERT_TRUE(QDir().mkpath(target));
    auto sheet = present(store.get(), TransferMode::export_);
    typePasswords(*sheet, password, password);

    sheet->primaryButton()->click();
    ASSERT_TRUE(waitForSaveQuestion());
    answerSave(target);

    EXPECT_EQ(sheet->error(), TransferError(TransferError::Kind::saveFailed).errorDescription());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_EQ(sheet->password(), password);
    EXPECT_EQ(store->message(), std::nullopt);
    EXPECT_TRUE(QFileInfo(target).isDir());
    // Looks in the folder that holds the target, where a temporary file of the failed write would
    // have stayed.
    EXPECT_EQ(leftovers(path()), QStringList());
}

} // namespace
} // namespace nuvora
