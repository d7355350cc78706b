#pragma once

#include "shell/SettingsWindowHost.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

namespace nuvora {

struct MainMenu;
class Store;
class SystemLook;

// The settings window on the desktop: `initialSize` at first, at least `minimumContentSize`,
// centred where it first opens. Closing it only hides it, so the same window with
// its page and size comes back. The main menu's commands are its shortcuts: Ctrl+,
// settings, Ctrl+Q quit, Ctrl+W close; the edit commands are the text fields' own.
class SettingsWindow final : public QWidget, public SettingsWindowHost {
    Q_OBJECT
public:
    static constexpr QSize initialSize{800, 660};
    static constexpr QSize minimumContentSize{740, 600};

    // Takes `content` over. Its colours follow `store`'s appearance, else `look`
    // (may be null).
    SettingsWindow(QWidget *content, Store &store, SystemLook *look, const MainMenu &menu);
    ~SettingsWindow() override;

    QWidget *content() const override { return m_content; }
    void setContentSize(QSize size) override;
    void makeKeyAndOrderFront() override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void performClose() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_content;
};

} // namespace nuvora
