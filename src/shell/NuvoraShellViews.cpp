/*
 * Creates the widgets the shell hosts and passes later updates on to them or to process-wide
 * objects. The launch switches are copied at construction and applied as each panel or settings
 * screen is made, so a view already handed out is not affected by them again. The widgets get no
 * parent here; the caller takes them over.
 */
#include "shell/NuvoraShellViews.h"

#include "kit/InputFocusDismissal.h"
#include "kit/KitContext.h"
#include "panel/MenuPanel.h"
#include "panel/NuvoraUpdateStatus.h"
#include "panel/UpdateActions.h"
// The screen keeps the store in a QPointer, which needs the whole type.
#include "store/Store.h"
#include "settings/SettingsGeneralPage.h"
#include "settings/SettingsScreen.h"
#include "shell/LaunchArguments.h"

namespace nuvora {

NuvoraShellViews::NuvoraShellViews() = default;

NuvoraShellViews::NuvoraShellViews(const LaunchArguments &launch)
    : m_hoverAll(launch.hoverAll), m_openRefreshList(launch.openRefreshList),
      m_openAppearanceList(launch.openAppearanceList)
{
}
NuvoraShellViews::~NuvoraShellViews() = default;

QWidget *NuvoraShellViews::makePanel(Store &store, std::function<void()> openSettings,
                                     std::optional<double> panelHeight)
{
    auto *panel = new MenuPanel(&store, std::move(openSettings), panelHeight);
    if (m_hoverAll)
        KitContext::of(panel)->setHoverAll(true);
    return panel;
}

void NuvoraShellViews::setPanelHeight(QWidget *panel, std::optional<double> panelHeight)
{
    // The cast gives null for a null pointer or any widget that is not a MenuPanel, and the height
    // is then dropped silently.
    if (auto *menu = qobject_cast<MenuPanel *>(panel))
        menu->setPanelHeight(panelHeight);
}

QWidget *NuvoraShellViews::makeSettingsContent(Store &store)
{
    auto *screen = new SettingsScreen(&store);
    if (m_hoverAll)
        KitContext::of(screen)->setHoverAll(true);
    screen->generalPage()->openListsWhenShown(m_openRefreshList, m_openAppearanceList);
    return screen;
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
    // Hands on the address of the caller's object, not a copy made here.
    UpdateActions::setRegistered(&actions);
}

} // namespace nuvora
