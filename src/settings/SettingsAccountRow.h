#pragma once

#include "core/Account.h"
#include "views/NuvoraCardElevation.h"


class QLineEdit;

namespace nuvora {

class ClockAlarm;
class TextLabel;
class NuvoraFieldFeedback;
class NuvoraIconButton;
class NuvoraReauthorizeButton;
class ProviderBadge;
class Store;
class UiBus;

// One account on the accounts page, on a hover-lifted card: the
// provider's badge, the nickname field over the identity line, the buttons that move
// the account up and down, refresh it and remove it, then a line with how it was
// added and its status, and the last refresh's error, when there is one and the login
// has not expired.
//
// The nickname field renames the account on every edit by the user, keystroke by
// keystroke, and then shows what the store kept (cut to its length; nothing changes
// during a transfer). Updates from the store reach the field only where its text
// differs, so a field being edited keeps its focus and caret.
//
// The page keeps one row per account and hands it every new value of its account.
class SettingsAccountRow final : public NuvoraCardElevation {
    Q_OBJECT
public:
    // What the status line says, first match wins.
    enum class Status {
        reauthorize, // the login expired: the re-login button
        error,       // "暂时无法查询"
        waiting,     // no reading yet: "等待查询"
        connected,   // "已连接"
    };
    static Status statusOf(const Account &account);
    static QString statusText(Status status);

    // The enabling of the row's four buttons.
    struct Actions {
        bool moveUp = false;
        bool moveDown = false;
        bool refresh = false;
        bool remove = false;
        bool operator==(const Actions &other) const = default;
    };
    // `first` and `last`: the account is the first or the last of the list.
    static Actions actionsFor(const Store &store, const Account &account, bool first, bool last, Timestamp now);

    SettingsAccountRow(Store &store, UiBus &bus, const Account &account, QWidget *parent = nullptr);
    ~SettingsAccountRow() override;

    const Account &account() const { return m_account; }
    QUuid id() const { return m_account.id; }
    // A new value of the account and its place in the list.
    void setAccount(const Account &account, bool first, bool last);
    // Takes the store's state again (refreshes in flight, sign-ins, preferences).
    void follow();

    QLineEdit *nicknameField() const;
    TextLabel *identityLine() const { return m_identity; }
    NuvoraIconButton *moveUpButton() const { return m_up; }
    NuvoraIconButton *moveDownButton() const { return m_down; }
    NuvoraIconButton *refreshButton() const { return m_refresh; }
    NuvoraIconButton *removeButton() const { return m_remove; }
    TextLabel *sourceLine() const { return m_source; }
    TextLabel *statusLabel() const { return m_status; }
    NuvoraReauthorizeButton *reauthorizeButton() const { return m_reauthorize; }
    TextLabel *errorLine() const { return m_error; }
    // Wakes the refresh button when the back-off ends; armed only while the row is
    // shown.
    ClockAlarm *backoffAlarm() const { return m_backoff; }

Q_SIGNALS:
    // The remove button: the settings window asks before it removes.
    void removeRequested(QUuid id);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void edited(const QString &text);
    // The nickname of this account in the store's list; empty once it is gone.
    QString storedNickname() const;
    // Shows the nickname the store holds, keeping the caret where it was.
    void showStoredNickname();
    void showNickname(const QString &nickname, int caret);
    void startRefresh();

    Store &m_store;
    Account m_account;
    bool m_first = false;
    bool m_last = false;
    // The nickname the field showed after the last edit or update.
    QString m_shown;

    ProviderBadge *m_badge;
    NuvoraFieldFeedback *m_nickname;
    TextLabel *m_identity;
    NuvoraIconButton *m_up;
    NuvoraIconButton *m_down;
    NuvoraIconButton *m_refresh;
    NuvoraIconButton *m_remove;
    TextLabel *m_source;
    TextLabel *m_status;
    NuvoraReauthorizeButton *m_reauthorize;
    TextLabel *m_error;
    ClockAlarm *m_backoff;
};

} // namespace nuvora
