#pragma once

#include "kit/UiBus.h"
#include "panel/NuvoraUpdateStatus.h"
#include "shell/ShellViews.h"

namespace nuvora {

// The views the application hosts, and the one update status, update actions and
// notification bus their context carries.
class NuvoraShellViews final : public ShellViews {
public:
    NuvoraShellViews();
    ~NuvoraShellViews() override;

    QWidget *makePanel(Store &store, std::function<void()> openSettings,
                       std::optional<double> panelHeight) override;
    void setPanelHeight(QWidget *panel, std::optional<double> panelHeight) override;
    QWidget *makeSettingsContent(Store &store) override;
    std::unique_ptr<QObject> makeFocusDismissal() override;
    ViewContext viewContext(Store &store) override;
    void setAvailableVersion(const std::optional<QString> &version) override;
    void registerUpdateActions(UpdateActions &actions) override;

private:
    UiBus m_bus;
    NuvoraUpdateStatus m_updateStatus;
    UpdateActions *m_updateActions = nullptr;
};

} // namespace nuvora
