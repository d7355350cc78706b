#include "shell/NuvoraShellViews.h"

#include "kit/InputFocusDismissal.h"
#include "panel/NuvoraUpdateStatus.h"
#include "panel/UpdateActions.h"
// The screen keeps the store in a QPointer, which needs the whole type.
#include "store/Store.h"
#include "settings/SettingsScreen.h"

#include "shell/NuvoraMenuPanelSizing.h"
#include "shell/PlaceholderView.h"

namespace nuvora {

namespace {

// The panel's height while it has no content of its own to measure.
constexpr int placeholderPanelHeight = 520;

} // namespace

NuvoraShellViews::NuvoraShellViews() = default;
NuvoraShellViews::~NuvoraShellViews() = default;

QWidget *NuvoraShellViews::makePanel(Store &, std::function<void()>, std::optional<double> panelHeight)
{
    auto *panel = new PlaceholderView(QSize(int(NuvoraMenuPanelSizing::panelWidth), placeholderPanelHeight));
    panel->setFixedPreferredHeight(panelHeight);
    return panel;
}

void NuvoraShellViews::setPanelHeight(QWidget *panel, std::optional<double> panelHeight)
{
    if (auto *placeholder = qobject_cast<PlaceholderView *>(panel))
        placeholder->setFixedPreferredHeight(panelHeight);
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
