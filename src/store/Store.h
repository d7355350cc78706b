#pragma once

#include "core/Account.h"
#include "core/Provider.h"
#include "core/TransferMergePlan.h"
#include "core/TransferPayload.h"
#include "login/LoginFlow.h"
#include "services/CancelToken.h"
#include "services/Vault.h"
#include "store/CredentialTurns.h"
#include "store/Preferences.h"
#include "store/SettingsPage.h"
#include "store/StoreParts.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace nuvora {

class TransferSession;

// The application's one state object, bound to the main thread: the account list,
// the preferences and the flags of work in progress, the two JSON files of the
// application folder, the one map from failures to user text, and the small account
// edits. Every assignment to a published member emits its change signal, also when
// the value does not change. Only the two transfer operations, transferPayload and
// mergeTransfer, throw to their caller (the transfer sheet shows the failure through
// safeError); every other operation turns its failures into `message` or the
// account's `error`.
class Store : public QObject {
    Q_OBJECT
public:
    using Preferences = nuvora::Preferences;

    // `demo` fills the list with sample accounts; a demo store is also ephemeral.
    // An ephemeral store reads and writes no file and runs no timer.
    Store(StoreParts parts, bool demo, bool ephemeral, QObject *parent = nullptr);
    ~Store() override;

    // Published members. The views assign settings, selection and message; the rest
    // are written by the store's own operations (and the developer render mode, which
    // assigns accounts).
    const QList<Account> &accounts() const { return m_accounts; }
    void setAccounts(QList<Account> accounts);
    // The accounts whose refresh is in flight.
    const QSet<QUuid> &refreshing() const { return m_refreshing; }
    void setRefreshing(QSet<QUuid> refreshing);
    // The provider whose sign-in runs.
    std::optional<Provider> loginProvider() const { return m_loginProvider; }
    void setLoginProvider(std::optional<Provider> provider);
    // The one-line notice of the settings window.
    const std::optional<QString> &message() const { return m_message; }
    void setMessage(std::optional<QString> message);
    // The settings page shown.
    SettingsPage selection() const { return m_selection; }
    void setSelection(SettingsPage selection);
    const Preferences &settings() const { return m_settings; }
    // Stores, saves "preferences.json" and re-arms the refresh timer, on every assignment.
    void setSettings(Preferences settings);
    // True from beginTransfer until its session ends or merges.
    bool transferInProgress() const { return m_transferInProgress; }
    // Set at creation when the account file exists but cannot be read; never cleared.
    const std::optional<QString> &storageError() const { return m_storageError; }
    // Whether the application starts at login; changed through setLaunchAtLogin.
    bool launchAtLogin() const { return m_launchAtLogin; }

    // Fixed at creation.
    bool demo() const { return m_demo; }
    bool ephemeral() const { return m_ephemeral; }
    // The application folder that holds the two files.
    const QString &directory() const { return m_directory; }
    // The store's one source of now; views compare times against it too.
    const Clock &clock() const { return m_parts.clock; }

    // The menu panel's header line.
    QString summary() const;
    // The one user text of any failure.
    static QString safeError(std::exception_ptr error);
    // The display form of an e-mail address: masked while settings.hideEmail is on.
    QString email(const QString &value) const;
    // The name an account goes by: its nickname, or without one its e-mail address
    // in its display form.
    QString displayName(const Account &account) const;
    // The three sample accounts of the demo store, built anew on each call.
    static QList<Account> demoAccounts(Timestamp now, const UuidGenerator &newId = randomUuid);

    // Keeps the first 60 user-perceived characters of `name`.
    void rename(const QUuid &id, const QString &name);
    // Swaps the account with the one `offset` places away, when that place exists.
    void move(const QUuid &id, qint64 offset);
    // Deletes the credential first; the account stays when that fails, and when the
    // list without it cannot be saved. Waits for a keyring write of the account that
    // runs (a refresh storing its renewal); a refresh in flight then records nothing.
    QCoro::Task<void> remove(QUuid id);
    // Registers or unregisters the login item, in every mode.
    void setLaunchAtLogin(bool enabled);

    // Saves the list to "accounts.json", never over an unreadable account file. False
    // when the list should have been written and was not (the message says why).
    bool persist();
    // Saves the preferences to "preferences.json".
    void persistPreferences();

    // Refresh engine (StoreRefresh.cpp).
    // (Re)arms the repeating refresh timer; none in an ephemeral store.
    void schedule();
    // Refreshes every account, one after another, until `cancel` fires.
    QCoro::Task<void> refreshAll(CancelToken cancel = {});
    // Brings one account up to date; every outcome is recorded in the account.
    QCoro::Task<void> refresh(QUuid id, bool manual = false);
    // refresh and refreshAll for whoever does not wait for them: they start now and
    // go on by themselves, and touch nothing once the store is gone.
    void refreshLater(const QUuid &id, bool manual = false);
    void refreshAllLater();
    // The armed refresh timer; none in an ephemeral store.
    const QTimer *timer() const { return m_timer.get(); }
    // Whether a renewed credential is held in memory because the keyring could not
    // store it yet.
    bool hasUnsaved() const { return !m_unsaved.isEmpty(); }
    // At quit: stores every renewed credential that is not stored yet, kept in memory
    // or on its way to the keyring, each account on its own, trying again what the
    // keyring refuses while `limit` allows. Ends once all are stored, or when `limit`
    // is up; the accounts whose credential is lost then are named in a warning. The
    // keyring is told to bring up no dialog from now on, since nobody would answer it.
    QCoro::Task<void> flushUnsaved(std::chrono::milliseconds limit);

    // ---- Sign-in (StoreLogin.cpp) ----
    // Starts a sign-in: of a new account when `target` is absent (an account already
    // listed is merged), else a re-login that must sign in that very account.
    // Refused silently during a transfer, in an ephemeral store, while a sign-in runs,
    // while the account file is unreadable and, for a new account, while any refresh
    // runs.
    void startLogin(Provider provider, std::optional<QUuid> target = std::nullopt);
    // A re-login of the listed account, when canReauthorize allows it.
    void reauthorize(const QUuid &id);
    // Whether a re-login of this account value may start now.
    bool canReauthorize(const Account &account) const;
    // Adopts the local Codex command-line login as an account; refused like a new
    // sign-in.
    void connectCurrentCodex();
    // Whether a new sign-in, or adopting the local login, may be offered now: the
    // store keeps files, no sign-in runs, no refresh is in flight and the account
    // file is readable. The transfer mark is not asked (its sheet covers the window
    // while it is set); startLogin refuses a transfer all the same.
    bool canStartLogin() const;
    // Ends the running sign-in at once with its cancellation message; completion has
    // run when this returns.
    void cancelLogin();

    // ---- Account transfer (StoreTransfer.cpp) ----
    // Whether an export or a merge may start now.
    bool canTransfer() const;
    // Begins a transfer and returns its session: when canTransfer allows it, marked as
    // in progress until the session ends; in the demo store without the mark, so that
    // the store refuses its export and merge. None when a transfer may not begin now.
    std::unique_ptr<TransferSession> beginTransfer();
    // The export payload of the selected accounts, in list order. Throws
    // TransferError (busy, invalidAccounts). Changes nothing.
    QCoro::Task<TransferPayload> transferPayload(QSet<QUuid> selected) const;
    // Merges a decrypted payload into the vault, the account file and the list, after
    // a backup of the account file; undone on any failure. Returns the applied plan.
    // Throws TransferError, or std::system_error when a folder cannot be made.
    QCoro::Task<TransferMergePlan> mergeTransfer(TransferPayload payload);

Q_SIGNALS:
    void accountsChanged();
    void refreshingChanged();
    void loginProviderChanged();
    void messageChanged();
    void selectionChanged();
    void settingsChanged();
    void transferInProgressChanged();
    void storageErrorChanged();
    void launchAtLoginChanged();

private:
    // The transfer mark is the session's to drop (when it ends or has merged).
    friend class TransferSession;
    void setTransferInProgress(bool inProgress);

    void loadFiles();
    // Writes `file` in the application folder through a private temporary file
    // (nothing at all when ephemeral). Throws.
    void write(const std::function<QByteArray()> &encode, const QString &file) const;
    void assignLaunchAtLogin(bool enabled);
    // Awaits one keyring operation of an account edit or a sign-in: its failure
    // becomes `message`. True when it succeeded and the store still exists.
    QCoro::Task<bool> awaitVault(QCoro::Task<void> operation);
    qsizetype indexOf(const QUuid &id) const;

    // Refresh engine (StoreRefresh.cpp).
    bool mayRefresh(const QUuid &id) const;
    void markRefreshing(const QUuid &id, bool inFlight);
    // Whether the account's credential was replaced or removed since `epoch`, or a
    // sign-in or removal of it is under way: a refresh begun before then records nothing.
    bool superseded(const QUuid &id, quint64 epoch) const;
    // Stores a credential renewed from the one of `epoch`, in the account's turn. When
    // the keyring fails it is kept in memory for the next refresh and the failure is
    // rethrown; superseded meanwhile, it is dropped and the refresh ends.
    QCoro::Task<void> storeRenewed(QUuid id, quint64 epoch, Credential renewed);
    // flushUnsaved's part for one account: ends once its credential is stored or
    // dropped, once the keyring has refused it and `deadline` leaves no time for
    // another try, or once the store is gone.
    QCoro::Task<void> storeAtQuit(QUuid id, QDeadlineTimer deadline);
    // A sign-in stored the account's credential, or a removal deleted it: what a
    // refresh kept or began from is outdated.
    void credentialReplaced(const QUuid &id);
    void recordSuccess(const QUuid &id, UsageSnapshot reading);
    void recordFailure(const QUuid &id, std::exception_ptr error);

    // ---- Sign-in (StoreLogin.cpp) ----
    // Takes the one result of the running sign-in; only through its completion. A
    // failure is shown before this returns; a success goes on once the keyring has
    // stored the credential.
    QCoro::Task<void> completeLogin(LoginResult result, std::optional<QUuid> target);
    // Folds a signed-in or adopted account into the list: vault, list, file, refresh.
    QCoro::Task<void> addConnectedAccount(Account account, Credential credential);
    // Hands the finished sign-in objects to the event loop for deletion: the result may
    // arrive while the object is still on the stack.
    void releaseLogins();
    // Starts the refresh of a signed-in account without waiting for it; once the
    // refresh of the account in flight has ended, when there is one.
    void refreshSignedIn(const QUuid &id);
    void startSignedInRefresh(const QUuid &id);

    StoreParts m_parts;
    Vault m_vault;

    QList<Account> m_accounts;
    QSet<QUuid> m_refreshing;
    std::optional<Provider> m_loginProvider;
    std::optional<QString> m_message;
    SettingsPage m_selection = SettingsPage::accounts;
    Preferences m_settings;
    bool m_transferInProgress = false;
    std::optional<QString> m_storageError;
    bool m_launchAtLogin = false;

    const bool m_demo;
    const bool m_ephemeral;
    const QString m_directory;

    // The refresh timer; none in an ephemeral store.
    std::unique_ptr<QTimer> m_timer;
    // The running Codex and Claude sign-ins; at most one, and only while
    // loginProvider is set.
    std::unique_ptr<LoginFlow> m_login;
    std::unique_ptr<LoginFlow> m_claudeLogin;
    // The session of the last transfer begun.
    QPointer<TransferSession> m_transfer;

    // Each account's keyring writes, one at a time in the order asked for.
    CredentialTurns m_turns;
    // Per account, how often its credential was replaced or removed by the user's act.
    QHash<QUuid, quint64> m_epochs;
    // Renewed credentials the keyring could not store yet; the newest of each account.
    QHash<QUuid, Credential> m_unsaved;
    // Accounts whose refresh is storing its renewed credential right now.
    QSet<QUuid> m_renewing;
    // Signed-in accounts whose refresh waits for the one in flight to end.
    QSet<QUuid> m_refreshAfter;
};

} // namespace nuvora
