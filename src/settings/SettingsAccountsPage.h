#pragma once

#include "kit/KeyedRows.h"
#include "settings/TransferMode.h"

#include <QUuid>
#include <QWidget>

class QVBoxLayout;

namespace nuvora {

class TextLabel;
class SettingsAccountRow;
class SettingsListHeader;
class SettingsPendingSignIn;
class SettingsSignInCard;
class SettingsTransferRow;
class Store;
class UiBus;

// The accounts page of the settings window: the heading, the sign-in card (Codex,
// Claude, the local Codex login), the transfer row, the running sign-in with its
// cancel button, the list of accounts with their count (or a placeholder while there
// is none) and a footnote, evenly spaced.
//
// It holds no accounts: it shows the store's and changes them only through the
// store's operations. Each account keeps its row for as long as it is listed; rows
// are reordered with the list, never made again, so a nickname being edited keeps
// its focus and caret through every update and every move. Tab and screen readers go
// through the page in the order it reads, the rows in the list's order.
//
// The raised parts cast shadows past their edges, which only the page can paint: it
// keeps shadowRoom() free inside its left and right edges. Place it that much further
// out than its content should stand.
class SettingsAccountsPage final : public QWidget {
    Q_OBJECT
public:
    // `bus` tells the nickname fields when editing ends.
    SettingsAccountsPage(Store &store, UiBus &bus, QWidget *parent = nullptr);

    // The room on each side for the shadows of the cards and surfaces.
    static int shadowRoom();

    SettingsSignInCard *signInCard() const { return m_signIn; }
    SettingsTransferRow *transferRow() const { return m_transfer; }
    SettingsPendingSignIn *pendingSignIn() const { return m_pending; }
    SettingsListHeader *listHeader() const { return m_header; }
    QWidget *emptyState() const { return m_empty; }
    // The rows in list order.
    QList<SettingsAccountRow *> rows() const { return m_rows.rows(); }
    SettingsAccountRow *row(const QUuid &id) const { return m_rows.row(id); }

Q_SIGNALS:
    // A row's remove button: the window asks before the store removes it.
    void removeRequested(QUuid id);
    // The transfer row's buttons: the window opens the transfer sheet when it may.
    void transferRequested(TransferMode mode);

private:
    // Brings the list and every row up to the store's state.
    void follow();

    Store &m_store;
    UiBus &m_bus;
    SettingsSignInCard *m_signIn;
    SettingsTransferRow *m_transfer;
    SettingsPendingSignIn *m_pending;
    SettingsListHeader *m_header;
    QVBoxLayout *m_list;
    QWidget *m_empty;
    KeyedRows<SettingsAccountRow, QUuid> m_rows;
};

} // namespace nuvora
