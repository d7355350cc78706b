#pragma once

#include <QWidget>

namespace nuvora {

class NuvoraButton;
class OpenSourceNoticesView;
class SettingsHeading;
class Store;
class UpdateActions;
class UpdateLogoButton;

// The about page of the settings window: the heading with the version label and the
// "检查更新…" button, the product card with the large logo, the notes on where the
// numbers come from, and the open-source notices, closed.
//
// "检查更新…" and the logo run the one check-for-updates action. The button is
// disabled where no update check can happen: in an ephemeral store, and when the
// shell gave no update actions (a build without an update feed). The logo stays
// enabled and then does nothing.
class SettingsAboutPage final : public QWidget {
    Q_OBJECT
public:
    SettingsAboutPage(Store &store, UpdateActions *updateActions, QWidget *parent = nullptr);

    SettingsHeading *heading() const { return m_heading; }
    NuvoraButton *updateButton() const { return m_update; }
    UpdateLogoButton *logo() const { return m_logo; }
    OpenSourceNoticesView *notices() const { return m_notices; }

    // Whether an update check can start now.
    static bool canCheckForUpdates(const Store &store, const UpdateActions *updateActions);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    Store &m_store;
    UpdateActions *m_updateActions;
    SettingsHeading *m_heading;
    NuvoraButton *m_update;
    UpdateLogoButton *m_logo;
    OpenSourceNoticesView *m_notices;
};

} // namespace nuvora
