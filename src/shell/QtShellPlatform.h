#pragma once

#include "shell/ShellPlatform.h"
#include "shell/TrayHostWatch.h"

#include <QObject>
#include <QPointer>

namespace nuvora {

class PopupWindow;
class SystemLook;
class TrayStatusItem;

// The shell on a Linux desktop: Qt Widgets windows, the tray item (a
// StatusNotifierItem of our own, else Qt's XEmbed icon), the tray host asked of the
// StatusNotifierWatcher on the session bus.
class QtShellPlatform final : public QObject, public ShellPlatform {
    Q_OBJECT
public:
    // `look` (may be null) gives the windows' and the mark's colours.
    explicit QtShellPlatform(SystemLook *look, QDBusConnection sessionBus = QDBusConnection::sessionBus(),
                             QObject *parent = nullptr);
    ~QtShellPlatform() override;

    QStringList arguments() const override;
    void useAccessoryPolicy() override;
    void installMainMenu(MainMenu menu) override;
    bool trayHostAvailable() override;
    void waitForTrayHost(std::chrono::milliseconds limit, std::function<void(bool found)> done) override;
    std::unique_ptr<StatusItem> createStatusItem() override;
    std::unique_ptr<Popover> createPopover() override;
    std::unique_ptr<SettingsWindowHost> createSettingsWindow(QWidget *content, Store &store) override;
    std::optional<int> screenVisibleHeight(const StatusItem *item) const override;
    void terminate() override;

private:
    void nameTheLabelledPopup();

    SystemLook *m_look;
    MainMenu m_mainMenu;
    TrayHostWatch m_hosts;
    QPointer<TrayStatusItem> m_item;
    QPointer<PopupWindow> m_popup;
};

} // namespace nuvora
