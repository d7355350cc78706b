#pragma once

#include "kit/NuvoraSurfaceLayer.h"


namespace nuvora {

class NuvoraPlainButton;
class SettingsLoginRow;
class Store;

// The sign-in card at the top of the accounts page, on a raised card surface:
// the Codex and Claude sign-in rows, and under them the button that connects the
// Codex command-line login already on this computer. That button is enabled while
// the store could start a sign-in (Store::canStartLogin).
class SettingsSignInCard final : public NuvoraSurfaceLayer {
    Q_OBJECT
public:
    explicit SettingsSignInCard(Store &store, QWidget *parent = nullptr);

    SettingsLoginRow *codexRow() const { return m_codex; }
    SettingsLoginRow *claudeRow() const { return m_claude; }
    NuvoraPlainButton *connectButton() const { return m_connect; }

private:
    void follow();

    Store &m_store;
    SettingsLoginRow *m_codex;
    SettingsLoginRow *m_claude;
    NuvoraPlainButton *m_connect;
};

} // namespace nuvora
