#pragma once

#include "shell/ShellViews.h"

namespace nuvora {

struct LaunchArguments;

// The views the application hosts, made with the developer switches the application
// was launched with: every control drawn hovered, an option list open by itself.
class NuvoraShellViews final : public ShellViews {
public:
    NuvoraShellViews();
    explicit NuvoraShellViews(const LaunchArguments &launch);
    ~NuvoraShellViews() override;

    QWidget *makePanel(Store &store, std::function<void()> openSettings,
                       std::optional<double> panelHeight) override;
    void setPanelHeight(QWidget *panel, std::optional<double> panelHeight) override;
    QWidget *makeSettingsContent(Store &store) override;
    std::unique_ptr<QObject> makeFocusDismissal() override;
    void setAvailableVersion(const std::optional<QString> &version) override;
    void registerUpdateActions(UpdateActions &actions) override;

private:
    bool m_hoverAll = false;
    bool m_openRefreshList = false;
    bool m_openAppearanceList = false;
};

} // namespace nuvora
