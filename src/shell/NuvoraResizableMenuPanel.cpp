#include "shell/NuvoraResizableMenuPanel.h"

#include "kit/AppFont.h"
#include "panel/MenuPanel.h"
#include "shell/NuvoraMenuPanelSizing.h"
#include "shell/NuvoraPanelResizeView.h"
#include "views/StoreSchemeSource.h"

#include <QEvent>

#include <cmath>

namespace nuvora {

NuvoraResizableMenuPanel::NuvoraResizableMenuPanel(ViewContext context, NuvoraMenuPanelSizing &sizing,
                                                   Actions actions, SystemLook *look, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_sizing(sizing)
    , m_openSettings(std::move(actions.openSettings))
{
    StoreSchemeSource::installRoot(this, context.store, look);
    // The panel's width, whatever the popover does with it before it first opens.
    setFixedWidth(MenuPanel::panelWidth);
    m_edge = new NuvoraPanelResizeView(this);
    m_edge->setActions(std::move(actions.currentHeight), std::move(actions.resize), std::move(actions.didResize));
    connect(&sizing, &NuvoraMenuPanelSizing::heightChanged, this, &NuvoraResizableMenuPanel::sizingChanged);
    if (sizing.height())
        resize(sizeHint());
    layOut();
}

MenuPanel *NuvoraResizableMenuPanel::panel()
{
    if (!m_panel) {
        m_panel = new MenuPanel(m_context, m_openSettings, m_sizing.height(), this);
        m_panel->show();
        layOut();
    }
    return m_panel;
}

bool NuvoraResizableMenuPanel::prepareStep()
{
    if (m_panel)
        return false;
    switch (m_preparedSteps++) {
    case 0:
        AppFont::loadFontList();
        return true;
    case 1:
        AppFont::loadFaces(AppFont::regular);
        return true;
    case 2:
        AppFont::loadFaces(AppFont::semibold);
        return true;
    default:
        panel();
        return true;
    }
}

QSize NuvoraResizableMenuPanel::sizeHint() const
{
    const int width = MenuPanel::panelWidth;
    if (const std::optional<double> height = m_sizing.height())
        return {width, int(std::lround(*height))};
    // Asking for the panel's own height is the first need of it.
    return {width, const_cast<NuvoraResizableMenuPanel *>(this)->panel()->sizeHint().height()};
}

void NuvoraResizableMenuPanel::resizeEvent(QResizeEvent *)
{
    layOut();
}

void NuvoraResizableMenuPanel::showEvent(QShowEvent *)
{
    panel();
}

bool NuvoraResizableMenuPanel::event(QEvent *event)
{
    // The panel's own height changed (its list grew while open): the popover follows.
    if (event->type() == QEvent::LayoutRequest && !m_sizing.height())
        updateGeometry();
    return QWidget::event(event);
}

void NuvoraResizableMenuPanel::sizingChanged()
{
    // A panel made later takes the height it finds then.
    if (m_panel)
        m_panel->setPanelHeight(m_sizing.height());
    updateGeometry();
}

void NuvoraResizableMenuPanel::layOut()
{
    if (m_panel)
        m_panel->setGeometry(rect());
    m_edge->setGeometry(0, height() - m_edge->height(), width(), m_edge->height());
    // Over the panel: the strip takes the presses along the bottom edge.
    m_edge->raise();
}

} // namespace nuvora
