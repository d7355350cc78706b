#pragma once

#include "store/SettingsPage.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace nuvora {

class TextLabel;
class SettingsSideButton;
class Store;
class UpdateActions;
class UpdateLogoButton;

// The settings window's sidebar, `fixedWidth` wide on the surface colour: the logo (the
// check-for-updates button) and "Nuvora", the three page buttons, and at the foot the
// note "本机保存 · 平台直连" and the version label. A page button sets the store's
// selection; the button of the selected page shows selected, and none does for a
// selection that names no page.
class SettingsSidebar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 178;

    // The logo runs the check for updates through `updateActions` (none: nothing).
    SettingsSidebar(Store &store, UpdateActions *updateActions, QWidget *parent = nullptr);

    const QList<SettingsSideButton *> &buttons() const { return m_buttons; }
    // The button of `page`, or null.
    SettingsSideButton *button(SettingsPage page) const;
    UpdateLogoButton *logo() const { return m_logo; }
    TextLabel *versionLabel() const { return m_version; }
    // The page whose button the pointer is over.
    std::optional<SettingsPage> hoveredPage() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showSelection();

    Store &m_store;
    UpdateLogoButton *m_logo;
    QList<SettingsSideButton *> m_buttons;
    TextLabel *m_version;
    std::optional<SettingsPage> m_hovered;
};

} // namespace nuvora
