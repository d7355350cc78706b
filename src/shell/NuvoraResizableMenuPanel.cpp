#include "shell/NuvoraResizableMenuPanel.h"

#include "kit/KitContext.h"
#include "shell/NuvoraMenuPanelSizing.h"
#include "shell/NuvoraPanelResizeView.h"
#include "shell/ShellViews.h"

#include <cmath>

namespace nuvora {

NuvoraResizableMenuPanel::NuvoraResizableMenuPanel(Store &store, NuvoraMenuPanelSizing &sizing, Actions actions,
                                                   ShellViews &views, SystemLook *look, QWidget *parent)
    : QWidget(parent), m_sizing(sizing), m_views(views)
{
    KitContext::installRoot(this, &store, look);
    m_panel = views.makePanel(store, std::move(actions.openSettings), sizing.height());
    m_panel->setParent(this);
    m_edge = new NuvoraPanelResizeView(this);
    m_edge->setActions(std::move(actions.currentHeight), std::move(actions.resize), std::move(actions.didResize));
    connect(&sizing, &NuvoraMenuPanelSizing::heightChanged, this, &NuvoraResizableMenuPanel::sizingChanged);
    resize(sizeHint());
    layOut();
}

QSize NuvoraResizableMenuPanel::sizeHint() const
{
    const int width = int(NuvoraMenuPanelSizing::panelWidth);
    if (const std::optional<double> height = m_sizing.height())
        return {width, int(std::lround(*height))};
    return {width, m_panel->sizeHint().height()};
}

void NuvoraResizableMenuPanel::resizeEvent(QResizeEvent *)
{
    layOut();
}

void NuvoraResizableMenuPanel::sizingChanged()
{
    m_views.setPanelHeight(m_panel, m_sizing.height());
    updateGeometry();
}

void NuvoraResizableMenuPanel::layOut()
{
    m_panel->setGeometry(rect());
    m_edge->setGeometry(0, height() - m_edge->height(), width(), m_edge->height());
    // Over the panel: the strip takes the presses along the bottom edge.
    m_edge->raise();
}

} // namespace nuvora
