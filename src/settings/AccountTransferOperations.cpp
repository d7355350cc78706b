// The export and merge operations of the transfer sheet.
#include "settings/AccountTransferSheet.h"

#include "core/AccountArchive.h"
#include "core/CanonicalText.h"
#include "core/TransferFile.h"
#include "core/TransferMergePlan.h"
#include "settings/OffMainThread.h"
#include "settings/PasswordEntry.h"
#include "settings/TransferFileDialogs.h"
#include "store/Store.h"

#include <QFileInfo>

#include <qcorofuture.h>

#include <algorithm>

namespace nuvora {

using namespace Qt::StringLiterals;

// ---- Export ----

void AccountTransferSheet::exportArchive()
{
    if (m_mode != TransferMode::export_ || m_busy)
        return;
    const QString typed = password();
    // Compared before the password rules are checked, so two differing entries report the mismatch
    // even when the password would be refused as well.
    if (!canonicallyEqual(typed, confirmation())) {
        setError(u"两次密码不一致。"_s);
        return;
    }
    try {
        AccountArchive::checkPassword(typed);
    } catch (...) {
        setError(Store::safeError(std::current_exception()));
        return;
    }
    // Set before the coroutine starts, since that runs inside this call up to its first wait; a
    // second press then meets m_busy and returns.
    setBusy(true);
    setError(std::nullopt);
    // Runs until the keyring is first asked and goes on by itself.
    runExport(QPointer<AccountTransferSheet>(this), m_session, m_selected, typed);
}

// The sheet can close while this waits, so everything needed later is held in the coroutine's own
// parameters. After each co_await it goes on only if the sheet still exists and its session number
// is the one the work began with.
QCoro::Task<void> AccountTransferSheet::runExport(QPointer<AccountTransferSheet> sheet, quint64 session,
                                                  QSet<QUuid> selected, QString password)
{
    std::optional<TransferPayload> payload;
    // The exception is kept instead of shown from the catch, so that the session check comes
    // before anything touches the sheet.
    std::exception_ptr failure;
    try {
        payload = co_await sheet->m_store.transferPayload(std::move(selected));
    } catch (...) {
        failure = std::current_exception();
    }
    // The busy state is left as it is here: by now it may belong to another session.
    if (!sheet || sheet->m_session != session)
        co_return;
    if (!payload) {
        sheet->setBusy(false);
        sheet->setError(Store::safeError(failure));
        co_return;
    }
    // Both counts are taken before the payload is moved into the worker's lambda, which leaves
    // nothing to count. Five entries of which two carry no credential give 5 and 2 for the closing
    // message.
    const qsizetype entries = payload->entries.size();
    const qsizetype withoutSession = std::count_if(payload->entries.cbegin(), payload->entries.cend(),
                                                   [](const TransferEntry &entry) { return !entry.credential; });
    // The lambda owns the payload and a copy of the password, so the worker thread never reads the
    // sheet. A failure comes back as a result without a value, its exception in error.
    QFuture<WorkResult<QByteArray>> encrypting =
        offMainThread([payload = std::move(*payload), password] { return AccountArchive::encrypt(payload, password); });
    WorkResult<QByteArray> sealed = co_await encrypting;
    if (!sheet || sheet->m_session != session)
        co_return;
    if (!sealed.value) {
        sheet->setBusy(false);
        sheet->setError(Store::safeError(sealed.error));
        co_return;
    }
    // The sheet stays busy while the dialog is open.
    sheet->m_dialogs->chooseSaveTarget(
        sheet, [sheet, session, bytes = std::move(*sealed.value), entries, withoutSession](const std::optional<QString> &path) {
            // The dialog answers at some later time, so the session is checked once more; the
            // callback owns the encrypted bytes until then.
            if (sheet && sheet->m_session == session)
                sheet->saveExport(bytes, path, entries, withoutSession);
        });
}

void AccountTransferSheet::saveExport(const QByteArray &bytes, const std::optional<QString> &path, qsizetype entries,
                                      qsizetype withoutSession)
{
    if (!path) {
        // Cancelled: back to the form as it was, without a word.
        setBusy(false);
        return;
    }
    try {
        // When the write fails the sheet stays open and the bytes go with the callback; another
        // try reads the credentials and encrypts afresh.
        TransferFile::writePrivate(bytes, *path, std::nullopt, false);
    } catch (...) {
        setBusy(false);
        setError(Store::safeError(std::current_exception()));
        return;
    }
    // The message goes to the store because the sheet, closed just below, could no longer show it.
    m_store.setMessage(exportMessage(entries, withoutSession));
    setBusy(false);
    clearAndClose();
}

// ---- Merge ----

void AccountTransferSheet::chooseFile()
{
    if (m_mode != TransferMode::merge || m_busy || m_unlocked)
        return;
    const QPointer<AccountTransferSheet> sheet(this);
    // Unlike the save dialog, this one does not mark the sheet busy, so fileChosen() has to check
    // the state again when the answer comes.
    const quint64 session = m_session;
    m_dialogs->chooseFileToOpen(this, [sheet, session](const std::optional<QString> &path) {
        if (sheet && sheet->m_session == session)
            sheet->fileChosen(path);
    });
}

void AccountTransferSheet::fileChosen(const std::optional<QString> &path)
{
    // A file that arrives while an unlock runs, or once one has succeeded, would
    // change what is being unlocked or shown: it is not taken.
    if (!path || m_busy || m_unlocked)
        return;
    try {
        // The name changes only after a successful read. A failed one drops the data, and unlock()
        // then does nothing until another file has been read.
        m_fileData = TransferFile::read(*path);
        m_filename = QFileInfo(*path).fileName();
        setError(std::nullopt);
    } catch (...) {
        // The name of the last file read stays.
        m_fileData.reset();
        setError(Store::safeError(std::current_exception()));
    }
}

void AccountTransferSheet::unlock()
{
    if (m_mode != TransferMode::merge || m_busy || !m_fileData || m_unlocked)
        return;
    const QString typed = password();
    setBusy(true);
    setError(std::nullopt);
    // The bytes are passed by value, so m_fileData remains for another try with a different
    // password.
    runUnlock(QPointer<AccountTransferSheet>(this), m_session, *m_fileData, typed);
}

QCoro::Task<void> AccountTransferSheet::runUnlock(QPointer<AccountTransferSheet> sheet, quint64 session,
                                                  QByteArray bytes, QString password)
{
    QFuture<WorkResult<TransferPayload>> decrypting =
        offMainThread([bytes = std::move(bytes), password] { return AccountArchive::decrypt(bytes, password); });
    WorkResult<TransferPayload> opened = co_await decrypting;
    if (!sheet || sheet->m_session != session)
        co_return;
    if (!opened.value) {
        // The file and the password stay for another try.
        sheet->setBusy(false);
        sheet->setError(Store::safeError(opened.error));
        co_return;
    }
    // Stored before the busy state ends: from then on its presence keeps out another file or
    // unlock and lets merge() run.
    sheet->m_unlocked = std::move(opened.value);
    sheet->passwordEntry(PasswordField::password)->clear();
    sheet->setBusy(false);
}

void AccountTransferSheet::merge()
{
    if (m_mode != TransferMode::merge || m_busy || !m_unlocked)
        return;
    setBusy(true);
    // The payload below is passed as a copy, so a failed merge can be started again from
    // m_unlocked.
    setError(std::nullopt);
    // Runs until the keyring is first asked and goes on by itself.
    runMerge(QPointer<AccountTransferSheet>(this), m_session, *m_unlocked);
}

QCoro::Task<void> AccountTransferSheet::runMerge(QPointer<AccountTransferSheet> sheet, quint64 session,
                                                 TransferPayload payload)
{
    std::optional<TransferMergePlan> plan;
    std::exception_ptr failure;
    try {
        plan = co_await sheet->m_store.mergeTransfer(std::move(payload));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!sheet || sheet->m_session != session)
        co_return;
    if (!plan) {
        // The preview and the store's transfer flag stay.
        sheet->setBusy(false);
        sheet->setError(Store::safeError(failure));
        co_return;
    }
    // Taken while the sheet is known to exist, as the store is still needed after the sheet has
    // closed.
    Store &store = sheet->m_store;
    store.setMessage(mergeMessage(plan->additions().size(), plan->skipped(), plan->existing().size()));
    // Only additions are refreshed: a plan with three additions and two existing accounts yields
    // three identifiers.
    QList<QUuid> added;
    for (const TransferEntry &addition : plan->additions())
        added.append(addition.account.id);
    sheet->setBusy(false);
    // Cleared before refreshInTurn(), whose first refresh begins within the call and would
    // otherwise be ignored.
    store.setTransferInProgress(false);
    sheet->clearAndClose();
    // Outlives the sheet; the store refreshes nothing while a transfer is marked.
    refreshInTurn(&store, added);
}

QCoro::Task<void> AccountTransferSheet::refreshInTurn(QPointer<Store> store, QList<QUuid> ids)
{
    // Each refresh ends before the next begins. The store may go during a wait, so it is checked
    // ahead of each one; the list is the coroutine's own copy.
    for (const QUuid &id : ids) {
        if (!store)
            co_return;
        co_await store->refresh(id);
    }
}

} // namespace nuvora
