#pragma once

#include "core/Account.h"
#include "core/TransferPayload.h"
#include "settings/TransferMode.h"
#include "store/SettingsPage.h"
#include "views/ViewContext.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QScrollArea;

namespace nuvora {

class Alert;
class SettingsAboutPage;
class SettingsAccountsPage;
class SettingsGeneralPage;
class SettingsNotice;
class SettingsSidebar;
class Store;
class TransferSession;

// The content of the settings window: the sidebar beside a scrolling detail column
// that shows the page the store's selection names, under it the warning for an unreadable account file and then
// the store's message. Whenever a notice appears or the store sets its text again, the
// column scrolls it into view (once the window is shown, if it is not): under a long
// page it would otherwise stand below the fold. Only the demo store shows the
// "界面演示 · 示例账号" line above the page. Its colour scheme is its window's, whose root
// follows the store's appearance preference live (StoreSchemeSource::installRoot).
//
// It also presents the window's two modal surfaces: the confirmation before an
// account is removed, and the account-transfer sheet, each window-modal. The window
// closing takes a shown sheet with it.
class SettingsScreen final : public QWidget {
    Q_OBJECT
public:
    // Builds the transfer sheet that presents the session, for a mode, with the demo
    // preview as its payload. The session outlives the sheet.
    using TransferSheetFactory =
        std::function<QDialog *(TransferSession &, TransferMode, std::optional<TransferPayload>, QWidget *parent)>;

    static constexpr QSize minimumContentSize{720, 580};

    explicit SettingsScreen(const ViewContext &context, QWidget *parent = nullptr);
    ~SettingsScreen() override;

    Store &store() const { return m_store; }

    // ---- Removal ----
    // Asks whether to remove the account; "移除" removes it through the store, "取消",
    // Escape or closing the alert removes nothing. Ignored for an unknown account or
    // while the alert is already shown.
    void requestRemoval(QUuid id);
    // The account awaiting the answer.
    const std::optional<Account> &removing() const { return m_removing; }
    Alert *removalAlert() const;

    // ---- Account transfer ----
    // Begins a transfer through the store (nothing happens when it refuses one now)
    // and presents the sheet over its session, window-modal. However the sheet goes
    // away, the mode becomes none first and then the session ends, which drops the
    // store's transfer mark. Ignored while a sheet is shown.
    void openTransfer(TransferMode mode);
    // Closes a shown sheet, as its Cancel would.
    void closeTransfer();
    // The mode of the shown sheet.
    std::optional<TransferMode> transferMode() const { return m_transferMode; }
    QDialog *transferSheet() const;
    void setTransferSheetFactory(TransferSheetFactory factory);
    // The sample merge the demo store's sheet shows instead of an opened file
    // (DemoTransferPayload: the store's first account, already present, and one
    // made-up new account). None outside the demo store and in a demo store without
    // accounts.
    std::optional<TransferPayload> previewPayload() const;

    // ---- Parts, for tests and the developer render mode ----
    SettingsSidebar *sidebar() const { return m_sidebar; }
    QScrollArea *detail() const { return m_detail; }
    // The page widget shown now, and the three pages.
    QWidget *currentPage() const;
    SettingsAccountsPage *accountsPage() const { return m_accountsPage; }
    SettingsGeneralPage *generalPage() const { return m_generalPage; }
    SettingsAboutPage *aboutPage() const { return m_aboutPage; }
    QWidget *demoLabel() const { return m_demoLabel; }
    SettingsNotice *storageNotice() const { return m_storageNotice; }
    SettingsNotice *messageNotice() const { return m_messageNotice; }
    // The page identifier of the sidebar button under the pointer.
    std::optional<SettingsPage> hoveredSidebar() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showPage();
    void showNotices();
    // Scrolls `notice` into view once the column has been laid out with it.
    void reveal(SettingsNotice *notice);
    void queueReveal();
    void revealNow();
    void removalAnswered(bool confirmed);
    void transferClosed(quint64 sheet);

    Store &m_store;
    SettingsSidebar *m_sidebar;
    QScrollArea *m_detail;
    QWidget *m_demoLabel;
    SettingsAccountsPage *m_accountsPage;
    SettingsGeneralPage *m_generalPage;
    SettingsAboutPage *m_aboutPage;
    SettingsNotice *m_storageNotice;
    SettingsNotice *m_messageNotice;
    // The notices waiting to be scrolled into view, and whether that is queued.
    QList<SettingsNotice *> m_revealing;
    bool m_revealQueued = false;

    std::optional<Account> m_removing;
    QPointer<Alert> m_alert;

    UiBus &m_bus;
    TransferSheetFactory m_sheetFactory;
    std::optional<TransferMode> m_transferMode;
    QPointer<QDialog> m_sheet;
    // The shown sheet's session; deleted after the sheet.
    QPointer<TransferSession> m_session;
    // Which presentation is current: a sheet's closing counts only once, and only
    // for its own presentation.
    quint64 m_sheetSerial = 0;
    bool m_sheetShown = false;
};

} // namespace nuvora
