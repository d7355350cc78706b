#include "shell/NuvoraShellViews.h"

#include "kit/InputFocusDismissal.h"
#include "panel/MenuPanel.h"
#include "panel/UpdateActions.h"
#include "settings/SettingsScreen.h"

namespace nuvora {

NuvoraShellViews::NuvoraShellViews() = default;
NuvoraShellViews::~NuvoraShellViews() = default;

QWidget *NuvoraShellViews::makePanel(Store &store, std::function<void()> openSettings,
                                     std::optional<double> panelHeight)
{
    return new MenuPanel(viewContext(store), std::move(openSettings), panelHeight);
}

void NuvoraShellViews::setPanelHeight(QWidget *panel, std::optional<double> panelHeight)
{
    if (auto *menu = qobject_cast<MenuPanel *>(panel))
        menu->setPanelHeight(panelHeight);
}

QWidget *NuvoraShellViews::makeSettingsContent(Store &store)
{
    return new SettingsScreen(viewContext(store));
}

std::unique_ptr<QObject> NuvoraShellViews::makeFocusDismissal()
{
    return std::make_unique<InputFocusDismissal>(m_bus);
}

void NuvoraShellViews::setAvailableVersion(const std::optional<QString> &version)
{
    m_updateStatus.setAvailableVersion(version);
}

ViewContext NuvoraShellViews::viewContext(Store &store)
{
    return {.store = store, .updateStatus = m_updateStatus, .updateActions = m_updateActions, .bus = m_bus};
}

void NuvoraShellViews::registerUpdateActions(UpdateActions &actions)
{
    m_updateActions = &actions;
}

} // namespace nuvora
