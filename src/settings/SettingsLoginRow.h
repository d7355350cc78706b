#pragma once

#include "core/Provider.h"

#include <QWidget>

namespace nuvora {

class TextLabel;
class NuvoraLoginButton;
class ProviderBadge;
class Store;

// One sign-in row of the accounts page: the provider's badge, its title over the
// sign-in hint, and "登录 <provider>" at the trailing end, padded all round. The
// button starts a sign-in of a new account through the store (Codex in the default
// browser, Claude in the web window); in the demo store it only says that sign-in is
// a preview there. It is enabled while the store could start one, and always in the
// demo store.
class SettingsLoginRow final : public QWidget {
    Q_OBJECT
public:
    SettingsLoginRow(Store &store, Provider provider, QWidget *parent = nullptr);

    Provider provider() const { return m_provider; }
    NuvoraLoginButton *button() const { return m_button; }

private:
    void follow();
    void press();

    Store &m_store;
    Provider m_provider;
    NuvoraLoginButton *m_button;
};

} // namespace nuvora
