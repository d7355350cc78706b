#include "shell/NuvoraShellViews.h"

#include "kit/InputFocusDismissal.h"
#include "panel/MenuPanel.h"
#include "panel/NuvoraUpdateStatus.h"
// The screen keeps the store in a QPointer, which needs the whole type.
#include "store/Store.h"
#include "settings/SettingsScreen.h"
#include "views/UpdateActions.h"


namespace nuvora {

NuvoraShellViews::NuvoraShellViews() = default;
NuvoraShellViews::~NuvoraShellViews() = default;

QWidget *NuvoraShellViews::makePanel(Store &store, std::function<void()> openSettings,
                                     std::optional<double> panelHeight)
{
    return new MenuPanel(&store, std::move(openSettings), panelHeight);
}

void NuvoraShellViews::setPanelHeight(QWidget *panel, std::optional<double> panelHeight)
{
    if (auto *menu = qobject_cast<MenuPanel *>(panel))
        menu->setPanelHeight(panelHeight);
}

QWidget *NuvoraShellViews::makeSettingsContent(Store &store)
{
    return new SettingsScreen(&store);
}

std::unique_ptr<QObject> NuvoraShellViews::makeFocusDismissal()
{
    return std::make_unique<InputFocusDismissal>();
}

void NuvoraShellViews::setAvailableVersion(const std::optional<QString> &version)
{
    NuvoraUpdateStatus::shared().setAvailableVersion(version);
}

void NuvoraShellViews::registerUpdateActions(UpdateActions &actions)
{
    UpdateActions::setRegistered(&actions);
}

} // namespace nuvora
