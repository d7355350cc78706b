#pragma once

#include "core/Account.h"
#include "kit/KeyedRows.h"
#include "views/ViewContext.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace nuvora {

class AccountCard;
class EmptyState;
class TextLabel;
class NuvoraFooterButton;
class NuvoraMenuScrollView;
class NuvoraPanelRefresh;
class NuvoraPlainButton;
class Store;

// What fills the tray popup, `panelWidth` wide, top to bottom: the header (the logo as the
// update button, the name with the version capsule, the store's summary, the settings
// button), a banner in the demo store, the status line (refresh interval, last
// success), the scrolling list of account cards or the first-run placeholder, the
// account file's error when there is one, and the footer (add account, refresh all,
// quit). It keeps no accounts: everything comes from the store, and every change
// the store announces is shown at once. Its colours follow the root of the window
// holding it (StoreSchemeSource::installRoot).
//
// Height: with a panel height (the user dragged the popup's edge) the panel is
// exactly that high and the list takes what the other sections leave. Without one
// the panel takes its content's height, the list as high as its measured content
// (an estimate per account until measured), at most `listCap`.
//
// The sections and cards enter staggered when first shown and on every
// "NuvoraPanelOpened".
class MenuPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 390;
    static constexpr qreal listCap = 540;

    // `openSettings` opens (or raises) the settings window; `panelHeight` is the
    // height the user chose, none for the panel's own.
    MenuPanel(const ViewContext &context, std::function<void()> openSettings, std::optional<double> panelHeight,
              QWidget *parent = nullptr);

    std::optional<double> panelHeight() const { return m_panelHeight; }
    // The host changes it while the user drags the popup's edge.
    void setPanelHeight(std::optional<double> panelHeight);
    // The list content's height as last measured; 0 until the first measurement.
    qreal measuredContentHeight() const { return m_measuredContentHeight; }

    // The list's height without a panel height: the measured content height once
    // there is one, else an estimate from the number of accounts; `listCap` at most.
    static qreal listHeight(qsizetype accounts, qreal measured);
    // The entrance index of the card at `position` (from 0): after the header, the
    // cards share the indices that follow it, up to a last one.
    static int cardEntranceIndex(qsizetype position);
    // "每 5 分钟自动刷新"
    static QString intervalText(qint64 minutes);
    // The latest reading among the accounts, if any account has one.
    static std::optional<Timestamp> lastSuccess(const QList<Account> &accounts);
    // The status line's right-hand text: refreshing, the last success, or never read.
    static QString statusText(const Store &store);
    // Refresh all is held back without accounts, while a refresh runs, and in an
    // ephemeral store other than the demo (whose press only plays the animation).
    static bool refreshAllDisabled(const Store &store);

    QSize sizeHint() const override;

    // Parts, for the host's and the tests' use.
    NuvoraPlainButton *settingsButton() const { return m_settings; }
    TextLabel *summaryLabel() const { return m_summary; }
    QWidget *demoBanner() const { return m_banner; }
    TextLabel *intervalLabel() const { return m_interval; }
    TextLabel *statusLabel() const { return m_status; }
    NuvoraMenuScrollView *list() const { return m_list; }
    EmptyState *emptyState() const { return m_empty; }
    TextLabel *storageErrorLabel() const { return m_storageError; }
    NuvoraFooterButton *addButton() const { return m_add; }
    NuvoraPanelRefresh *refreshAllButton() const { return m_refreshAll; }
    NuvoraFooterButton *quitButton() const { return m_quit; }
    // The cards in list order.
    QList<AccountCard *> cards() const;
    AccountCard *card(const QUuid &id) const { return m_cards->row(id); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Footer;
    class FooterShadow;

    QWidget *makeHeader();
    QWidget *makeBanner();
    QWidget *makeStatusLine();
    QWidget *makeFooter();

    // Cards by account id: kept, reordered, added and removed as the list changes.
    void reconcile();
    void followAccounts();
    void followStatus();
    void followStorageError();
    // The list's or the empty state's share of the height.
    void followHeight();
    void refreshEntrances();
    void prepareLogin();
    void openSettings();

    ViewContext m_context;
    Store &m_store;
    std::function<void()> m_openSettings;
    std::optional<double> m_panelHeight;
    qreal m_measuredContentHeight = 0;

    QVBoxLayout *m_column;
    NuvoraPlainButton *m_settings = nullptr;
    TextLabel *m_summary = nullptr;
    QWidget *m_banner = nullptr;
    TextLabel *m_interval = nullptr;
    TextLabel *m_status = nullptr;
    NuvoraMenuScrollView *m_list = nullptr;
    QWidget *m_listContent = nullptr;
    QVBoxLayout *m_cardColumn = nullptr;
    QWidget *m_emptyHolder = nullptr;
    EmptyState *m_empty = nullptr;
    QWidget *m_storageErrorLine = nullptr;
    TextLabel *m_storageError = nullptr;
    Footer *m_footer = nullptr;
    FooterShadow *m_footerShadow = nullptr;
    NuvoraFooterButton *m_add = nullptr;
    NuvoraPanelRefresh *m_refreshAll = nullptr;
    NuvoraFooterButton *m_quit = nullptr;
    std::optional<KeyedRows<AccountCard, QUuid>> m_cards;
};

} // namespace nuvora
