#pragma once

#include <QList>
#include <QSet>
#include <QUuid>
#include <QWidget>

namespace nuvora {

class TextLabel;
class SymbolView;
class NuvoraButton;
class PasswordEntry;
class Store;
class TransferAccountSelectionStyle;
class TransferListView;

// The export side of the transfer sheet: the card of accounts to export (title,
// counter, select-all button and the list, one selectable row per account of the
// store, in its order), the card of the transfer password (two password fields and
// the hint under them), the notices on what a transfer file holds, and the reminder
// to select an account while none is. It shows the selection it is given and tells
// what the user asks for; the sheet keeps the state.
class TransferExportForm final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 59;
    static constexpr int listCap = 196;

    explicit TransferExportForm(Store &store, QWidget *parent = nullptr);

    // Shows `selected`: the counter, the select-all label, each row's mark and the
    // reminder. Without `animated` the marks change at once.
    void setSelection(const QSet<QUuid> &selected, bool animated = true);

    PasswordEntry *passwordEntry() const { return m_password; }
    PasswordEntry *confirmationEntry() const { return m_confirmation; }

    // Whether the hint under the fields says that the two passwords differ: only once
    // something is confirmed and it is not the password.
    static bool showsMismatch(const QString &password, const QString &confirmation);

    // For tests and pictures.
    TextLabel *counter() const { return m_counter; }
    NuvoraButton *selectAllButton() const { return m_selectAll; }
    TransferListView *accountList() const { return m_list; }
    QList<TransferAccountSelectionStyle *> rows() const;
    TextLabel *passwordHint() const { return m_hint; }
    SymbolView *passwordHintSymbol() const { return m_hintSymbol; }
    TextLabel *selectionReminder() const { return m_reminder; }

Q_SIGNALS:
    // The user turned the row of `id` on or off.
    void toggled(const QUuid &id, bool on);
    void selectAllPressed();

private:
    QWidget *makeSelectionCard();
    QWidget *makePasswordCard();
    QWidget *makeNotices();
    // Rows for the store's accounts as they are now.
    void rebuildRows();
    void updateHint();

    Store &m_store;
    QSet<QUuid> m_selected;
    TextLabel *m_counter = nullptr;
    NuvoraButton *m_selectAll = nullptr;
    TransferListView *m_list = nullptr;
    PasswordEntry *m_password = nullptr;
    PasswordEntry *m_confirmation = nullptr;
    SymbolView *m_hintSymbol = nullptr;
    TextLabel *m_hint = nullptr;
    TextLabel *m_reminder = nullptr;
};

} // namespace nuvora
