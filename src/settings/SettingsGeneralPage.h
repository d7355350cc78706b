#pragma once

#include <QVariant>
#include <QWidget>

#include <functional>

namespace nuvora {

class NuvoraDropdown;
class NuvoraSwitchStyle;
struct Preferences;
class SettingsHeading;
class SettingsNotice;
class Store;

// The general page of the settings window: the heading, a card of four rows (refresh
// interval and appearance dropdowns, the hide-full-e-mail and launch-at-login
// switches) and the notice on where sign-ins are kept. It holds nothing of its own:
// each control shows the store's value and writes it back at once.
//
// A dropdown or the e-mail switch copies the store's preferences, changes its one
// field and assigns the whole value back (which saves it and re-arms the refresh
// timer), so the fields it has no control for are kept. The launch switch asks the
// store to change the login item and then shows what the store reports, so a change
// the system refuses flips back. It is the only control disabled in an ephemeral
// store.
class SettingsGeneralPage final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGeneralPage(Store &store, QWidget *parent = nullptr);

    NuvoraDropdown *refreshDropdown() const { return m_refresh; }
    NuvoraDropdown *appearanceDropdown() const { return m_appearance; }
    NuvoraSwitchStyle *hideEmailSwitch() const { return m_hideEmail; }
    NuvoraSwitchStyle *launchSwitch() const { return m_launch; }
    SettingsHeading *heading() const { return m_heading; }
    SettingsNotice *notice() const { return m_notice; }

    // The developer switches that open the refresh interval's or the appearance's
    // option list whenever the page shows it.
    void openListsWhenShown(bool refresh, bool appearance);

private:
    void showSettings();
    void showLaunchAtLogin();
    // Copies the preferences, lets `change` set one field and assigns the whole value.
    void writeSettings(const std::function<void(Preferences &)> &change);

    Store &m_store;
    SettingsHeading *m_heading;
    NuvoraDropdown *m_refresh;
    NuvoraDropdown *m_appearance;
    NuvoraSwitchStyle *m_hideEmail;
    NuvoraSwitchStyle *m_launch;
    SettingsNotice *m_notice;
};

} // namespace nuvora
