/*
 * Carries one encrypted export or one merge of accounts from the user's input to its result. An
 * export takes the payload from the store, encrypts it on the worker, asks for a target and writes
 * the file; a merge reads a file, decrypts it on the worker, shows the payload and hands it to the
 * store. m_busy admits one such step at a time. Each asynchronous step remembers m_generation,
 * which end() raises, and drops its result if the number has changed or the session is gone.
 * Failures come back through fail(), which leaves the session ready for another try.
 */
#include "store/TransferSession.h"

#include "core/AccountArchive.h"
#include "core/CanonicalText.h"
#include "core/TransferFile.h"
#include "core/TransferMergePlan.h"
#include "store/Store.h"
#include "store/ThreadTransferWorker.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <type_traits>
#include <utility>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

// What a piece of work gave: its value, or what it threw.
template<typename T>
struct Outcome {
    // One of the two is set once the work has run: if work() throws, the emplace never happens and
    // `value` stays empty, so testing `value` is enough.
    std::optional<T> value;
    std::exception_ptr error;
};

// Runs `work` on `worker` and hands its outcome to `then` on this thread. Whatever the
// work throws comes back unchanged, so the failures are those of a direct call.
template<typename Work, typename Then>
void attempt(TransferWorker &worker, Work work, Then then)
{
    using T = std::invoke_result_t<Work &>;
    // Shared because the work writes it and the completion reads it afterwards; the pointer also
    // keeps both closures copyable, as std::function requires.
    auto outcome = std::make_shared<Outcome<T>>();
    worker.start(
        [outcome, work = std::move(work)]() mutable {
            // The worker's `done` takes no arguments, so an exception has to be caught here to
            // reach `then`.
            try {
                outcome->value.emplace(work());
            } catch (...) {
                outcome->error = std::current_exception();
            }
        },
        [outcome, then = std::move(then)]() mutable { then(std::move(*outcome)); });
}

} // namespace

// The store is held by reference and must outlive the session, whose destructor may still call it
// through end().
TransferSession::TransferSession(Store &store, std::unique_ptr<TransferWorker> worker, QObject *parent)
    : QObject(parent), m_store(store),
      m_worker(worker ? std::move(worker) : std::make_unique<ThreadTransferWorker>())
{
}

TransferSession::~TransferSession()
{
    end();
}

void TransferSession::setWorker(std::unique_ptr<TransferWorker> worker)
{
    // Null is ignored, so m_worker can be used without a check. Replace it only while no work
    // runs: a ThreadTransferWorker takes its waiting `done` with it, and m_busy would then stay
    // set.
    if (worker)
        m_worker = std::move(worker);
}

void TransferSession::setSelected(const QSet<QUuid> &selected)
{
    m_selected = selected;
    Q_EMIT changed();
}

void TransferSession::setBusy(bool busy)
{
    // Listeners hear only real changes, so clearing an idle session's flag emits nothing.
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT changed();
    Q_EMIT busyChanged(busy);
}

void TransferSession::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    Q_EMIT changed();
}

void TransferSession::fail(std::exception_ptr error)
{
    // Cleared before the text is set, so a listener that reacts to the error already finds the
    // session free.
    setBusy(false);
    setError(Store::safeError(std::move(error)));
}

// ---- Export ----

bool TransferSession::confirms(const QString &password, const QString &confirmation)
{
    return canonicallyEqual(password, confirmation);
}

bool TransferSession::canExport(const QString &password, const QString &confirmation) const
{
    // Only tells whether the export can be offered. exportArchive does not test the selection
    // again; an empty one comes back from transferPayload as a failure.
    return !m_busy && !m_store.ephemeral() && !m_selected.isEmpty() && AccountArchive::longEnough(password)
           && confirms(password, confirmation);
}

void TransferSession::exportArchive(const QString &password, const QString &confirmation)
{
    if (m_busy)
        return;
    if (!confirms(password, confirmation)) {
        setError(u"两次密码不一致。"_s);
        return;
    }
    // Checked before the session turns busy, so a refused password never reaches the keyring or
    // the worker.
    try {
        AccountArchive::checkPassword(password);
    } catch (...) {
        setError(Store::safeError(std::current_exception()));
        return;
    }
    // Must come before runExport, which can fail before its first wait; set afterwards, the flag
    // would never be cleared again.
    setBusy(true);
    setError(std::nullopt);
    // Runs until the keyring is first asked and goes on by itself.
    runExport(QPointer<TransferSession>(this), m_generation, m_selected, password);
}

// Touches the session only through `self`, as it may be destroyed during a wait. The other
// arguments are taken by value so that they live as long as the coroutine.
QCoro::Task<void> TransferSession::runExport(QPointer<TransferSession> self, quint64 generation,
                                             QSet<QUuid> selected, QString password)
{
    std::optional<TransferPayload> payload;
    std::exception_ptr failure;
    try {
        // `self` needs no check yet: the coroutine starts running inside the caller's own call.
        payload = co_await self->m_store.transferPayload(std::move(selected));
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing is reset here: end() has already cleared the busy flag and the data.
    if (!self || self->m_generation != generation)
        co_return;
    if (!payload) {
        self->fail(failure);
        co_return;
    }
    // Both counts are taken now because the payload is moved into the work below. An entry lacks a
    // credential when, for instance, the keyring could not load it.
    const qsizetype entries = payload->entries.size();
    const qsizetype withoutSession = std::count_if(payload->entries.cbegin(), payload->entries.cend(),
                                                   [](const TransferEntry &entry) { return !entry.credential; });
    attempt(
        *self->m_worker,
        [payload = std::move(*payload), password] { return AccountArchive::encrypt(payload, password); },
        [self, generation, entries, withoutSession](Outcome<QByteArray> sealed) {
            if (!self || self->m_generation != generation)
                return;
            if (!sealed.value) {
                self->fail(sealed.error);
                return;
            }
            self->sealedExport(Sealed{std::move(*sealed.value), entries, withoutSession});
        });
}

void TransferSession::sealedExport(Sealed sealed)
{
    m_sealed = std::move(sealed);
    // Busy until the target is known.
    Q_EMIT saveTargetNeeded();
}

void TransferSession::saveExport(const std::optional<QString> &path)
{
    // An answer without an archive waiting, such as a second one or one after end(), does nothing.
    if (!m_sealed)
        return;
    // Taken out before writing, so one archive is written at most once. If the write fails the
    // archive is gone and the export starts over.
    const Sealed sealed = std::move(*m_sealed);
    m_sealed.reset();
    // No path means the user chose no target: the session goes idle without an error, a message or
    // finished().
    if (!path) {
        setBusy(false);
        return;
    }
    try {
        TransferFile::writePrivate(sealed.bytes, *path, std::nullopt, false);
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    // The message goes to the store, where it outlasts the session; finished() comes last because
    // a listener may then drop the session.
    m_store.setMessage(exportMessage(sealed.entries, sealed.withoutSession));
    setBusy(false);
    Q_EMIT finished();
}

// ---- Merge ----

void TransferSession::readFile(const std::optional<QString> &path)
{
    // A file that arrives while an unlock runs, or once one has succeeded, would
    // change what is being unlocked or shown: it is not taken.
    if (!path || m_busy || m_unlocked)
        return;
    try {
        m_fileData = TransferFile::read(*path);
        m_filename = QFileInfo(*path).fileName();
        setError(std::nullopt);
    } catch (...) {
        // The name of the last file read stays.
        m_fileData.reset();
        setError(Store::safeError(std::current_exception()));
    }
}

void TransferSession::unlock(const QString &password)
{
    if (m_busy || !m_fileData || m_unlocked)
        return;
    setBusy(true);
    setError(std::nullopt);
    // The work holds its own copy of the bytes, so wipe() can clear m_fileData while the
    // decryption still runs.
    attempt(
        *m_worker, [bytes = *m_fileData, password] { return AccountArchive::decrypt(bytes, password); },
        [self = QPointer<TransferSession>(this), generation = m_generation](Outcome<TransferPayload> opened) {
            if (!self || self->m_generation != generation)
                return;
            if (!opened.value) {
                // The file and the password stay for another try.
                self->fail(opened.error);
                return;
            }
            self->openedFile(std::move(*opened.value));
        });
}

void TransferSession::openedFile(TransferPayload payload)
{
    // opened() is emitted while the session is still busy, so a merge() called from a listener is
    // refused until setBusy(false) below.
    m_unlocked = std::move(payload);
    Q_EMIT opened();
    setBusy(false);
}

// Puts a payload on show directly, without a file or password; an empty one takes the preview
// away.
void TransferSession::showUnlocked(std::optional<TransferPayload> payload)
{
    m_unlocked = std::move(payload);
    Q_EMIT changed();
}

void TransferSession::merge()
{
    if (m_busy || !m_unlocked)
        return;
    setBusy(true);
    setError(std::nullopt);
    // Runs until the keyring is first asked and goes on by itself.
    runMerge(QPointer<TransferSession>(this), m_generation, *m_unlocked);
}

// Receives a copy of the preview, so m_unlocked is still there for another merge() if this one
// fails.
QCoro::Task<void> TransferSession::runMerge(QPointer<TransferSession> self, quint64 generation,
                                            TransferPayload payload)
{
    std::optional<TransferMergePlan> plan;
    std::exception_ptr failure;
    try {
        plan = co_await self->m_store.mergeTransfer(std::move(payload));
    } catch (...) {
        failure = std::current_exception();
    }
    // If the session ended meanwhile, a merge the store completed still stands; only its message
    // and the refreshes are left out.
    if (!self || self->m_generation != generation)
        co_return;
    if (!plan) {
        // The preview and the store's transfer flag stay.
        self->fail(failure);
        co_return;
    }
    // Kept apart from `self`, because a listener of finished() may delete the session while the
    // refreshes below still need the store.
    const QPointer<Store> store(&self->m_store);
    store->setMessage(mergeMessage(plan->additions().size(), plan->skipped(), plan->existing().size()));
    // When every entry was already known, the plan has no additions: the message reports 0 new
    // accounts and nothing is refreshed.
    QList<QUuid> added;
    for (const TransferEntry &addition : plan->additions())
        added.append(addition.account.id);
    self->setBusy(false);
    store->setTransferInProgress(false);
    Q_EMIT self->finished();
    // Outlives the session; the store refreshes nothing while a transfer is marked.
    refreshInTurn(store, added);
}

// Refreshes one account after another. Store::refresh records a provider failure on the account
// itself, so the next one still gets its turn.
QCoro::Task<void> TransferSession::refreshInTurn(QPointer<Store> store, QList<QUuid> ids)
{
    for (const QUuid &id : ids) {
        if (!store)
            co_return;
        co_await store->refresh(id);
    }
}

// ---- Ending ----

void TransferSession::wipe()
{
    // The selection and the error text stay; only the file, the decrypted payload and the unsaved
    // archive are dropped.
    m_fileData.reset();
    m_unlocked.reset();
    m_sealed.reset();
    Q_EMIT changed();
}

void TransferSession::end()
{
    // Set before ending() is emitted, so an end() called from a listener does not emit it again.
    // The generation and the wipe are repeated on every call, which does no harm.
    const bool first = !std::exchange(m_ended, true);
    // Whoever presents the session hears of the end before the mark drops, and may end
    // it again meanwhile.
    if (first)
        Q_EMIT ending();
    // Work still running is disowned: its result finds the generation changed.
    ++m_generation;
    // Cleared directly instead of through setBusy, since wipe() emits changed() right after.
    if (m_busy) {
        m_busy = false;
        Q_EMIT busyChanged(false);
    }
    wipe();
    // m_begun is set by Store::beginTransfer; a session made in another way leaves the mark alone.
    // A nested end() leaves this step to the outer one.
    if (first && m_begun)
        m_store.setTransferInProgress(false);
}

// ---- Messages ----

QString TransferSession::exportMessage(qsizetype entries, qsizetype withoutSession)
{
    // Three entries with one lacking a credential give both sentences, with 3 in the first and 1
    // in the second; with none lacking, the second is omitted.
    QString message = u"已加密导出 "_s + QString::number(entries) + u" 个账号，本机账号保持不变。"_s;
    if (withoutSession >= 1)
        message += u"其中 "_s + QString::number(withoutSession) + u" 个没有可用会话，导入后需重新登录。"_s;
    return message;
}

QString TransferSession::mergeMessage(qsizetype added, qint64 skipped, qsizetype existing)
{
    return u"合并完成：新增 "_s + QString::number(added) + u" 个，重复跳过 "_s + QString::number(skipped)
           + u" 个；原有 "_s + QString::number(existing) + u" 个账号未改动。"_s;
}

} // namespace nuvora
