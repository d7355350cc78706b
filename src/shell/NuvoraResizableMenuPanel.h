#pragma once

#include <QWidget>

#include <functional>

namespace nuvora {

class NuvoraMenuPanelSizing;
class NuvoraPanelResizeView;
class ShellViews;
class Store;
class SystemLook;

// The popover's root view: the menu panel with the resize strip along its bottom
// edge. The panel is exactly as high as the sizing holds, else as high as its
// content; every change of the sizing reaches the panel at once.
class NuvoraResizableMenuPanel final : public QWidget {
    Q_OBJECT
public:
    // What the host does for the panel and the strip; each reaches the application
    // delegate weakly.
    struct Actions {
        std::function<void()> openSettings;
        std::function<double()> currentHeight;
        std::function<void(double)> resize;
        std::function<void()> didResize;
    };

    // `look` (may be null) is the desktop's look the colours follow where the store's
    // appearance does not force one.
    NuvoraResizableMenuPanel(Store &store, NuvoraMenuPanelSizing &sizing, Actions actions, ShellViews &views,
                             SystemLook *look, QWidget *parent = nullptr);

    QWidget *panel() const { return m_panel; }
    NuvoraPanelResizeView *resizeEdge() const { return m_edge; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void sizingChanged();
    void layOut();

    NuvoraMenuPanelSizing &m_sizing;
    ShellViews &m_views;
    QWidget *m_panel = nullptr;
    NuvoraPanelResizeView *m_edge = nullptr;
};

} // namespace nuvora
