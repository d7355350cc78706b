#pragma once

#include "core/TransferPayload.h"
#include "store/Preferences.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace nuvora {

class AccountTransferSheet;
class TransferSession;
class AppDelegate;
class MenuPanel;

// The developer render: walks the settings window through its pages, shows the
// transfer sheet in both modes with demonstration data and the menu panel in light
// and dark, and saves each as a PNG in a folder, then ends the application. It runs
// only over an ephemeral store and writes only below a "/_local_artifacts/" folder.
// A picture that cannot be made or written is left out; the walk goes on. Everything
// runs on the main thread, one step after another on timers; the render belongs to
// the delegate, so the application's end stops what remains.
class DeveloperRender final : public QObject {
    Q_OBJECT
public:
    // With the render: also the panel's four entrance frames.
    static constexpr char motionSwitch[] = "--qa-motion";

    static constexpr QSize settingsContentSize{900, 880};
    static constexpr QSize transferContentSize{602, 650};
    static constexpr int panelHeight = 740;      // with accounts
    static constexpr int emptyPanelHeight = 360; // without any
    static constexpr char transferWindowTitle[] = "迁移界面预览 · 演示数据";

    static constexpr char dropdownFile[] = "dropdown-expanded.png";
    static constexpr char panelFile[] = "menubar-panel.png";
    static constexpr char darkPanelFile[] = "menubar-panel-dark.png";
    // "panel-entry-<frame>.png", frames 0 to 3.
    static QString entranceFile(int frame);

    // The render hook of the application's wiring: a render owned by `delegate`,
    // told the process's arguments, started on `directory` as given.
    static void start(AppDelegate &delegate, const QString &directory);

    DeveloperRender(AppDelegate &delegate, QStringList arguments);
    ~DeveloperRender() override;

    // The render as a whole. Ends the application at once, writing nothing, unless
    // the store is ephemeral and the folder lies below "/_local_artifacts/".
    void renderQA(const QString &directory);
    // The four transfer-sheet pictures, then `completion`.
    void renderTransfers(const QString &directory, std::function<void()> completion);
    // The panel in light and dark (and its entrance frames with the motion switch);
    // then the application ends.
    void renderMenu(const QString &directory);

private:
    // One row of the settings table, captured 0.6 s after it is set; then the next.
    void step(int index, const QString &directory);
    // One row of the transfer table in a window of its own for 0.6 s; then the next.
    void step(int index, const QString &directory, const TransferPayload &payload,
              const std::function<void()> &completion);
    void setAppearance(Appearance appearance);
    // The settings page's open option list, when there is one.
    QWidget *openDropdownList() const;

    AppDelegate &m_delegate;
    const QStringList m_arguments;
    // "--qa-hover-all": the windows the render makes itself draw every control hovered.
    const bool m_hoverAll;
    // The sheet's session, made before the sheet and gone after it.
    std::unique_ptr<TransferSession> m_transferSession;
    std::unique_ptr<AccountTransferSheet> m_transferWindow;
    std::unique_ptr<QWidget> m_panelWindow;
    MenuPanel *m_panel = nullptr; // in m_panelWindow
};

} // namespace nuvora
