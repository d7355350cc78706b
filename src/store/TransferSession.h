#pragma once

#include "core/TransferPayload.h"
#include "store/TransferWorker.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <qcorotask.h>

#include <memory>
#include <optional>

namespace nuvora {

class Store;
class TransferWorker;

// One opening of the transfer sheet: the accounts chosen for an export, the transfer
// file read for a merge and its unlocked payload, whether work runs and the last
// failure, together with the work itself. An export checks the passwords, has the store
// build the payload, encrypts it off the main thread, then asks (saveTargetNeeded) where
// to write it; a merge reads the file, decrypts it off the main thread, has the store
// merge it and then refreshes the added accounts one after another. Failures become
// the store's safe user text in error().
//
// Store::beginTransfer makes the session and marks the transfer in progress; the
// session drops the mark when it ends (end(), or its going, whichever comes first) and
// after a merge. Whoever presents it ends it when the sheet goes: work still running
// is disowned and its result touches nothing. Passwords are never kept: each
// operation takes the typed one.
class TransferSession final : public QObject {
    Q_OBJECT
public:
    // Slow work runs on threads of the session's own unless `worker` is given. A
    // session made here rather than by Store::beginTransfer neither holds nor drops
    // the store's mark: the store refuses its export and merge unless a transfer was
    // begun.
    explicit TransferSession(Store &store, std::unique_ptr<TransferWorker> worker = nullptr,
                             QObject *parent = nullptr);
    // Ends the session if it has not ended.
    ~TransferSession() override;

    // Replaces what runs the slow work; for tests.
    void setWorker(std::unique_ptr<TransferWorker> worker);

    Store &store() const { return m_store; }

    const QSet<QUuid> &selected() const { return m_selected; }
    void setSelected(const QSet<QUuid> &selected);
    const std::optional<QByteArray> &fileData() const { return m_fileData; }
    const QString &filename() const { return m_filename; }
    const std::optional<TransferPayload> &unlocked() const { return m_unlocked; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    // Counts the endings: an answer that was asked for before the last one finds it
    // changed and is dropped.
    quint64 generation() const { return m_generation; }

    // Whether the confirmation repeats the password: canonically equivalent texts are
    // equal.
    static bool confirms(const QString &password, const QString &confirmation);
    // Whether an export may start with these passwords: no work runs, the store keeps
    // files, an account is selected, the password is long enough for a transfer file
    // and the confirmation repeats it. A password too long for one passes here and
    // fails in exportArchive, with its message.
    bool canExport(const QString &password, const QString &confirmation) const;
    // Export: checks the passwords, then builds and encrypts the selected accounts'
    // payload; returns at once and asks for a target once the file is sealed.
    void exportArchive(const QString &password, const QString &confirmation);
    // Export: writes the sealed file to `path`, or, without one, goes back to the
    // form as it was, without a word.
    void saveExport(const std::optional<QString> &path);
    // Merge: reads the chosen transfer file. Ignored while work runs or once a file
    // is unlocked.
    void readFile(const std::optional<QString> &path);
    // Merge: decrypts the read file; returns at once.
    void unlock(const QString &password);
    // Merge: merges the unlocked payload through the store; returns at once.
    void merge();
    // Shows `payload` as unlocked without any work (the demonstration's preview).
    void showUnlocked(std::optional<TransferPayload> payload);

    // Drops the file's bytes, the unlocked payload and a sealed file not yet saved.
    void wipe();
    // The sheet went: disowns running work and wipes; the first time, also announces
    // the end (ending()) and then, for a session the store began, drops the store's
    // transfer mark (the demo store's, which never set it, is assigned false too).
    void end();
    bool hasEnded() const { return m_ended; }

    // The message an export leaves in the store.
    static QString exportMessage(qsizetype entries, qsizetype withoutSession);
    // The message a merge leaves in the store.
    static QString mergeMessage(qsizetype added, qint64 skipped, qsizetype existing);

Q_SIGNALS:
    // Any of the state above changed.
    void changed();
    void busyChanged(bool busy);
    // An export is sealed and waits for saveExport(); the session stays busy.
    void saveTargetNeeded();
    // The read file is unlocked: the typed password has done its work.
    void opened();
    // An export was saved or a merge done: the sheet closes.
    void finished();
    // The session ends, just before the store's transfer mark drops.
    void ending();

private:
    friend class Store;

    struct Sealed {
        QByteArray bytes;
        qsizetype entries = 0;
        qsizetype withoutSession = 0;
    };

    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void fail(std::exception_ptr error);
    void sealedExport(Sealed sealed);
    void openedFile(TransferPayload payload);

    static QCoro::Task<void> runExport(QPointer<TransferSession> self, quint64 generation, QSet<QUuid> selected,
                                       QString password);
    static QCoro::Task<void> runMerge(QPointer<TransferSession> self, quint64 generation, TransferPayload payload);
    static QCoro::Task<void> refreshInTurn(QPointer<Store> store, QList<QUuid> ids);

    Store &m_store;
    std::unique_ptr<TransferWorker> m_worker;

    QSet<QUuid> m_selected;
    std::optional<QByteArray> m_fileData;
    QString m_filename;
    std::optional<TransferPayload> m_unlocked;
    std::optional<Sealed> m_sealed;
    bool m_busy = false;
    std::optional<QString> m_error;
    quint64 m_generation = 0;
    bool m_ended = false;
    // Begun by the store: the end drops its transfer mark.
    bool m_begun = false;
};

} // namespace nuvora
