#pragma once

#include "core/AccountArchive.h"
#include "core/Json.h"
#include "kit/NuvoraButton.h"
#include "settings/AccountTransferSheet.h"
#include "settings/PasswordEntry.h"
#include "settings/TransferFileDialogs.h"
#include "settings/TransferImportForm.h"
#include "store/StoreFixture.h"
#include "store/TransferSamples.h"
#include "store/TransferSession.h"
#include "support/AsyncResult.h"
#include "support/FakeTransferWorker.h"
#include "support/widgets/ViewParts.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <memory>

namespace nuvora::test {

// The questions the sheet asked for files, answered when the test says so.
struct FileQuestions {
    QList<TransferFileDialogs::Done> saves;
    QList<TransferFileDialogs::Done> opens;
};

// File dialogs that only record the question; the sheet owns them, the test keeps
// the record.
class FakeTransferFileDialogs final : public TransferFileDialogs {
public:
    explicit FakeTransferFileDialogs(std::shared_ptr<FileQuestions> questions) : m_questions(std::move(questions)) {}

    void chooseSaveTarget(QWidget *, Done done) override { m_questions->saves.append(std::move(done)); }
    void chooseFileToOpen(QWidget *, Done done) override { m_questions->opens.append(std::move(done)); }

private:
    std::shared_ptr<FileQuestions> m_questions;
};

// A store on the test fakes, and transfer sheets on it whose file dialogs the test
// answers and whose slow work runs from the test's event loop.
class TransferSheetFixture : public StoreFixture {
protected:
    // What the shell would give the views.
    ViewParts views;

    // Codex accounts (odd n) with their sessions in the keyring, on disk.
    std::unique_ptr<Store> storeWithSessions(std::initializer_list<int> numbers, bool withSessions = true)
    {
        QList<Account> accounts;
        for (const int n : numbers) {
            accounts.append(account(n));
            if (withSessions)
                finish(Vault(secrets).save(codexSession(account(n).identity), account(n).id));
        }
        seed(QStringLiteral("accounts.json"), Account::writeList(accounts));
        return makeStore();
    }

    // A sheet over a session that holds no transfer mark, as the developer render
    // makes it: the store refuses its work unless a transfer was begun.
    std::unique_ptr<AccountTransferSheet> makeSheet(Store *store, TransferMode mode,
                                                    std::optional<TransferPayload> preview = std::nullopt,
                                                    QWidget *parent = nullptr)
    {
        return sheetOver(std::make_unique<TransferSession>(*store), mode, std::move(preview), parent);
    }

    // A sheet over the transfer the store begins, as the settings window presents it
    // (the store marks it in progress), or over a session of its own where the store
    // begins none.
    std::unique_ptr<AccountTransferSheet> begin(Store *store, TransferMode mode, QWidget *parent = nullptr)
    {
        std::unique_ptr<TransferSession> session = store->beginTransfer();
        if (!session)
            session = std::make_unique<TransferSession>(*store);
        return sheetOver(std::move(session), mode, std::nullopt, parent);
    }

    // Shows the sheet as the settings window presents it, the transfer begun.
    std::unique_ptr<AccountTransferSheet> present(Store *store, TransferMode mode)
    {
        auto sheet = begin(store, mode);
        sheet->show();
        return sheet;
    }

    // The sheet keeps the session as its child here; the settings window keeps it
    // itself.
    std::unique_ptr<AccountTransferSheet> sheetOver(std::unique_ptr<TransferSession> session, TransferMode mode,
                                                    std::optional<TransferPayload> preview, QWidget *parent)
    {
        auto sheet = std::make_unique<AccountTransferSheet>(*session, views.bus, mode, std::move(preview), parent);
        session.release()->setParent(sheet.get());
        useFakes(*sheet);
        return sheet;
    }

    // Gives a sheet made elsewhere the test's file dialogs and work queue.
    void useFakes(AccountTransferSheet &sheet)
    {
        sheet.setFileDialogs(std::make_unique<FakeTransferFileDialogs>(questions));
        sheet.setWorker(std::make_unique<FakeTransferWorker>(work));
    }

    // Holds the work sheets start until the hold goes or is released, so that work that
    // would finish at once (a file that is no transfer file) cannot end before the test
    // looks.
    WorkHold holdWork() { return WorkHold(*work); }

    static void type(PasswordEntry *entry, const QString &text)
    {
        entry->field()->setText(text);
    }
    static void typePasswords(AccountTransferSheet &sheet, const QString &password, const QString &confirmation)
    {
        type(sheet.passwordEntry(AccountTransferSheet::PasswordField::password), password);
        if (PasswordEntry *entry = sheet.passwordEntry(AccountTransferSheet::PasswordField::confirmation))
            type(entry, confirmation);
    }

    // A merge sheet ready to unlock: a file read that is no transfer file, and
    // "typed" as the password. The unlock it starts fails once its work runs.
    void readUnlockableFile(AccountTransferSheet &sheet)
    {
        writeAll(path(QStringLiteral("any.nuvora")), "no transfer file at all");
        sheet.importForm()->chooseFileButton()->click();
        answerOpen(path(QStringLiteral("any.nuvora")));
        typePasswords(sheet, QStringLiteral("typed"), {});
    }

    // A merge sheet on `store` that has started to unlock such a file: busy until the
    // caller's WorkHold lets the work run.
    std::unique_ptr<AccountTransferSheet> presentUnlocking(Store *store)
    {
        auto sheet = present(store, TransferMode::merge);
        readUnlockableFile(*sheet);
        sheet->primaryButton()->click();
        return sheet;
    }

    // Runs the event loop until the sheet's work is done (the key derivation takes a
    // moment).
    static bool waitUntilIdle(const AccountTransferSheet &sheet)
    {
        return QTest::qWaitFor([&] { return !sheet.isBusy(); }, 120000);
    }
    bool waitForSaveQuestion()
    {
        return QTest::qWaitFor([&] { return !questions->saves.isEmpty(); }, 120000);
    }
    // Every piece of work let go has run and delivered its result.
    static void settle()
    {
        // The work's run is posted; what its result sets off may post once more.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void answerSave(const std::optional<QString> &path) { questions->saves.takeFirst()(path); }
    void answerOpen(const std::optional<QString> &path) { questions->opens.takeFirst()(path); }

    std::shared_ptr<FileQuestions> questions = std::make_shared<FileQuestions>();
    std::shared_ptr<TransferWorkQueue> work = std::make_shared<TransferWorkQueue>();
};

} // namespace nuvora::test
