#pragma once

#include "core/Account.h"
#include "views/NuvoraCardElevation.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace nuvora {

class ClockAlarm;
class TextLabel;
class NuvoraPanelEntry;
class NuvoraPanelRefresh;
class NuvoraReauthorizeButton;
class ProviderBadge;
class QuotaResetHeader;
class QuotaRow;
class Store;
class UiBus;

// One watched account in the menu panel, on a hover-lifted card with rounded corners: the
// provider tile, the account's name and a sub-line (provider, plan, time of the last
// reading) with its own refresh button; then the reset lines and the quota rows of
// the last good reading, or "等待获取用量" before the first one; and at the bottom
// either the re-login button (login expired) or the last error in orange with the
// time of the next attempt.
//
// The card is kept while its account stays listed: the panel hands in each new value
// of the account and the card updates its parts in place (the rows move to new
// figures instead of being rebuilt). It follows the store's refreshing set and e-mail
// masking by itself, and looks at the clock again by itself when a next attempt that
// holds its refresh button back comes due.
class AccountCard final : public NuvoraCardElevation {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 20;

    // `prepareLogin` runs before the re-login button starts a sign-in: the panel opens
    // the settings window on its accounts page. `bus` announces the panel's openings.
    AccountCard(Store &store, UiBus &bus, const Account &account, std::function<void()> prepareLogin,
                QWidget *parent = nullptr);
    // The texts of the sub-line, separators included: the provider, then the plan
    // (capitalised) when the last reading names one, then that reading's time of day.
    static QStringList subLine(const Account &account);
    // Every whitespace-delimited word with an upper-case first letter and the rest in
    // lower case: "plus" reads "Plus".
    static QString capitalized(const QString &text);
    // Whether the account's own refresh is held back now: an ephemeral store that is
    // not the demo, an expired login, a next attempt still ahead, or a refresh of this
    // account in flight.
    static bool refreshDisabled(const Store &store, const Account &account, Timestamp now);

    enum class Body { quota, waiting, none };
    enum class Footer { none, reauthorize, error };
    static Body bodyFor(const Account &account);
    // An expired login wins over an error.
    static Footer footerFor(const Account &account);

    const Account &account() const { return m_account; }
    // A new value of the same account (same id).
    void setAccount(const Account &account);

    // The section entrance of the panel's list; the card's place in it sets the index.
    void setEntranceIndex(int index);
    NuvoraPanelEntry *panelEntry() const { return m_entry; }

    // Parts, for the panel's tests and pictures.
    TextLabel *titleLabel() const { return m_title; }
    QList<TextLabel *> subLineLabels() const { return m_subLine; }
    NuvoraPanelRefresh *refreshButton() const { return m_refresh; }
    QuotaResetHeader *resetHeader() const { return m_resetHeader; }
    QList<QuotaRow *> rows() const { return m_rows; }
    QWidget *waitingLabel() const { return m_waiting; }
    NuvoraReauthorizeButton *reauthorizeButton() const { return m_reauthorize; }
    TextLabel *errorLabel() const { return m_error; }
    TextLabel *nextAttemptLabel() const { return m_nextAttempt; }
    // When the card will look at the clock again by itself, if it waits for a moment.
    std::optional<Timestamp> recheckAt() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();
    void followNames();
    void followRefresh();
    void followBody();
    void followFooter();
    // The parts that depend on now: the refresh button and the next-attempt line.
    void followTimes();
    void armRecheck();
    void clearBody();
    void clearFooter();
    Timestamp now() const;

    Store &m_store;
    UiBus &m_bus;
    Account m_account;
    std::function<void()> m_prepareLogin;

    QVBoxLayout *m_column;
    ProviderBadge *m_badge;
    TextLabel *m_title;
    QHBoxLayout *m_subLineRow;
    QList<TextLabel *> m_subLine;
    NuvoraPanelRefresh *m_refresh;

    QWidget *m_body = nullptr;
    Body m_bodyKind = Body::none;
    QList<QString> m_windowIds;
    QuotaResetHeader *m_resetHeader = nullptr;
    QList<QuotaRow *> m_rows;
    QWidget *m_waiting = nullptr;

    QWidget *m_footer = nullptr;
    Footer m_footerKind = Footer::none;
    NuvoraReauthorizeButton *m_reauthorize = nullptr;
    TextLabel *m_error = nullptr;
    TextLabel *m_nextAttempt = nullptr;

    NuvoraPanelEntry *m_entry = nullptr;
    ClockAlarm *m_recheck = nullptr;
};

} // namespace nuvora
