#pragma once

#include "shell/ShellViews.h"

namespace nuvora {

// The views the application hosts.
class NuvoraShellViews final : public ShellViews {
public:
    NuvoraShellViews();
    ~NuvoraShellViews() override;

    QWidget *makePanel(Store &store, std::function<void()> openSettings,
                       std::optional<double> panelHeight) override;
    void setPanelHeight(QWidget *panel, std::optional<double> panelHeight) override;
    QWidget *makeSettingsContent(Store &store) override;
    std::unique_ptr<QObject> makeFocusDismissal() override;
    void setAvailableVersion(const std::optional<QString> &version) override;
    void registerUpdateActions(UpdateActions &actions) override;
};

} // namespace nuvora
