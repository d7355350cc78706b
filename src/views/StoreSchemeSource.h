#pragma once

#include "kit/SchemeSource.h"
#include "store/Preferences.h"

#include <QPointer>
#include <QString>

class QWidget;

namespace nuvora {

class ControlContext;
class Store;
class SystemLook;

// The store's appearance preference as the kit's scheme source: dark and light force
// that scheme, the system appearance follows the desktop.
class StoreSchemeSource final : public SchemeSource {
    Q_OBJECT
public:
    StoreSchemeSource(const Store &store, QObject *parent);

    std::optional<ColorScheme> chosenScheme() const override;

    static std::optional<ColorScheme> schemeForAppearance(Appearance appearance);

    // Makes `window` a root of the kit whose scheme follows `store`'s preference and
    // the desktop through `look` (null: the window's ancestors decide what the desktop
    // would). Whoever makes a window installs its root, once: the shell for the
    // popover's panel and the settings window, the transfer sheet for itself; the
    // views inside take what their window's root resolves.
    static ControlContext *installRoot(QWidget *window, const Store &store, SystemLook *look);

private:
    QPointer<const Store> m_store;
};

} // namespace nuvora
