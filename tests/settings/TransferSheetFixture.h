#pragma once

#include "core/AccountArchive.h"
#include "support/AsyncResult.h"
#include "core/Json.h"
#include "kit/NuvoraButton.h"
#include "settings/AccountTransferSheet.h"
#include "settings/OffMainThread.h"
#include "settings/PasswordEntry.h"
#include "settings/TransferFileDialogs.h"
#include "settings/TransferImportForm.h"
#include "store/StoreFixture.h"
#include "support/widgets/ViewParts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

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

// Holds the work the sheet starts off the main thread until the test lets it go: the
// work pool's one thread waits meanwhile, so a piece of work that would finish at once
// (a file that is no transfer file) cannot end before the test looks.
class PoolHold {
public:
    PoolHold() : m_saved(offMainThreadPool().maxThreadCount())
    {
        offMainThreadPool().setMaxThreadCount(1);
        offMainThreadPool().start([this] { m_gate.acquire(); });
    }
    ~PoolHold()
    {
        release();
        offMainThreadPool().waitForDone();
        offMainThreadPool().setMaxThreadCount(m_saved);
    }
    PoolHold(const PoolHold &) = delete;
    PoolHold &operator=(const PoolHold &) = delete;

    void release()
    {
        if (!m_released) {
            m_released = true;
            m_gate.release();
        }
    }

private:
    int m_saved;
    QSemaphore m_gate;
    bool m_released = false;
};

// An unsigned, made-up access token that expires at `exp` (seconds since 1970).
inline QString madeUpToken(double exp, const QString &subject)
{
    const QJsonObject claims{{QStringLiteral("exp"), exp}, {QStringLiteral("sub"), subject}};
    return QStringLiteral("eyJhbGciOiJub25lIn0.")
           + QString::fromLatin1(QJsonDocument(claims).toJson(QJsonDocument::Compact)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
           + QStringLiteral(".c2ln");
}

// A Codex session of `identity`, valid until 2030.
inline Credential codexSession(const QString &identity)
{
    return Credential{.accessToken = madeUpToken(1900000000, identity),
                      .refreshToken = QStringLiteral("refresh-") + identity,
                      .accountID = identity};
}

// A store on the test fakes, and transfer sheets on it whose file dialogs the test
// answers.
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

    std::unique_ptr<AccountTransferSheet> makeSheet(Store *store, TransferMode mode,
                                                    std::optional<TransferPayload> preview = std::nullopt,
                                                    QWidget *parent = nullptr)
    {
        auto sheet = std::make_unique<AccountTransferSheet>(*store, views.bus, mode, std::move(preview), parent);
        sheet->setFileDialogs(std::make_unique<FakeTransferFileDialogs>(questions));
        return sheet;
    }

    // Shows the sheet as the settings window presents it, with the transfer flag set.
    std::unique_ptr<AccountTransferSheet> present(Store *store, TransferMode mode)
    {
        if (!store->ephemeral())
            store->setTransferInProgress(true);
        auto sheet = makeSheet(store, mode);
        sheet->show();
        return sheet;
    }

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
    // "typed" as the password. The unlock it starts fails once the pool lets it run.
    void readUnlockableFile(AccountTransferSheet &sheet)
    {
        writeAll(path(QStringLiteral("any.nuvora")), "no transfer file at all");
        sheet.importForm()->chooseFileButton()->click();
        answerOpen(path(QStringLiteral("any.nuvora")));
        typePasswords(sheet, QStringLiteral("typed"), {});
    }

    // A merge sheet on `store` that has started to unlock such a file: busy until the
    // caller's PoolHold lets the work run.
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
    // Every piece of work still on another thread has delivered its result.
    static void settle()
    {
        offMainThreadPool().waitForDone();
        // The result's arrival is posted; what it sets off may post once more.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void answerSave(const std::optional<QString> &path) { questions->saves.takeFirst()(path); }
    void answerOpen(const std::optional<QString> &path) { questions->opens.takeFirst()(path); }

    std::shared_ptr<FileQuestions> questions = std::make_shared<FileQuestions>();
};

} // namespace nuvora::test
