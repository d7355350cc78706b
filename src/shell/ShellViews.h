#pragma once

#include "views/ViewContext.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace nuvora {

class Store;
class UpdateActions;

// The views the shell hosts and the pieces of the interface it keeps for the whole
// process: the menu panel, the settings window's content, the end-editing monitor,
// the update status and actions and the in-window notifications, which reach the
// views through their context. The application gets the real ones; tests get light
// ones.
class ShellViews {
public:
    virtual ~ShellViews() = default;

    // The popover's panel, 390 wide: exactly `panelHeight` high when given, else as
    // high as its content. `openSettings` is what its settings buttons do.
    virtual QWidget *makePanel(Store &store, std::function<void()> openSettings,
                               std::optional<double> panelHeight) = 0;
    // The height the user chose changed while the panel exists.
    virtual void setPanelHeight(QWidget *panel, std::optional<double> panelHeight) = 0;
    // The root view of the settings window.
    virtual QWidget *makeSettingsContent(Store &store) = 0;

    // The end-editing monitor, kept from launch to termination.
    virtual std::unique_ptr<QObject> makeFocusDismissal() = 0;
    // The context the root views over `store` are given.
    virtual ViewContext viewContext(Store &store) = 0;
    // Writes the update status: the version last offered, or none.
    virtual void setAvailableVersion(const std::optional<QString> &version) = 0;
    // Makes the update controls of the views made from now on act through `actions`
    // (kept by the caller); called only when there is an update controller, before
    // any view is made, so that without one they do nothing.
    virtual void registerUpdateActions(UpdateActions &actions) = 0;
};

} // namespace nuvora
