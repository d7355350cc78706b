#pragma once

#include "core/Account.h"
#include "kit/NuvoraPlainButton.h"


#include <functional>

namespace nuvora {

class Store;

// The button of an account whose login expired: an orange key, "登录已过期",
// "重新登录" in semibold and a chevron, in the plain button style (inset ink). A
// press first runs the owner's window preparation (a card opens the settings
// window on its accounts page), then starts the re-login of exactly this account;
// the demo store only says that its accounts open no real sign-in.
//
// The owner hands in a new account value whenever the store publishes one; the
// button follows the store's own state by itself.
class NuvoraReauthorizeButton final : public NuvoraPlainButton {
    Q_OBJECT
public:
    NuvoraReauthorizeButton(Store &store, const Account &account, std::function<void()> prepareWindow = {},
                            QWidget *parent = nullptr);

    // Enabled in the demo store, else while the store may start this re-login now.
    static bool isEnabledFor(const Store &store, const Account &account);
    // "重新登录此 Codex 账号"
    static QString helpText(Provider provider);
    // "重新登录 <name> 的 Claude 账号", the name as the card shows it (masked e-mail).
    static QString accessibleNameFor(const Store &store, const Account &account);

    const Account &account() const { return m_account; }
    void setAccount(const Account &account);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void press();
    void follow();
    qreal labelWidth() const;

    Store &m_store;
    Account m_account;
    std::function<void()> m_prepareWindow;
};

} // namespace nuvora
