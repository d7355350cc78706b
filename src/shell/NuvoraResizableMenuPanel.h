#pragma once

#include "views/ViewContext.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace nuvora {

class MenuPanel;
class NuvoraMenuPanelSizing;
class NuvoraPanelResizeView;
class Store;
class SystemLook;

// The popover's root view: the menu panel with the resize strip along its bottom
// edge. The panel is exactly as high as the sizing holds, else as high as its
// content; every change of the sizing reaches the panel at once.
//
// The panel itself is made when it is first needed (its size asked for, or the view
// shown), or readied ahead a step at a time (prepareStep) once the application has
// its tray item: nothing of it holds the item's start back.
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
    NuvoraResizableMenuPanel(ViewContext context, NuvoraMenuPanelSizing &sizing, Actions actions,
                             SystemLook *look, QWidget *parent = nullptr);

    // The menu panel, made now if it was not yet.
    MenuPanel *panel();
    // Takes the next step of readying the panel's first making, each short enough
    // for one turn of the event loop: the font list, the faces of each weight, the
    // panel itself. False when nothing was left to do.
    bool prepareStep();
    // Whether the panel has been made.
    bool hasPanel() const { return m_panel != nullptr; }
    NuvoraPanelResizeView *resizeEdge() const { return m_edge; }

    // The chosen height needs no panel; the panel's own height does.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    void sizingChanged();
    void layOut();

    const ViewContext m_context;
    NuvoraMenuPanelSizing &m_sizing;
    std::function<void()> m_openSettings;
    MenuPanel *m_panel = nullptr;
    int m_preparedSteps = 0;
    NuvoraPanelResizeView *m_edge = nullptr;
};

} // namespace nuvora
