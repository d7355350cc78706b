/*
 * Fills its whole area with the theme's canvas colour and reports a preferred size whose height
 * can be overridden.
 */
#include "shell/PlaceholderView.h"

#include "kit/KitContext.h"
#include "kit/NuvoraTheme.h"

#include <QPainter>

#include <cmath>

namespace nuvora {

PlaceholderView::PlaceholderView(QSize preferred, QWidget *parent) : QWidget(parent), m_preferred(preferred)
{
    resize(sizeHint());
}

void PlaceholderView::setFixedPreferredHeight(std::optional<double> height)
{
    m_height = height;
    // Tells a surrounding layout that sizeHint() has changed; the widget does not resize itself
    // here.
    updateGeometry();
}

QSize PlaceholderView::sizeHint() const
{
    if (m_height)
        return {m_preferred.width(), int(std::lround(*m_height))};
    return m_preferred;
}

void PlaceholderView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), NuvoraTheme::canvas(KitContext::colorScheme(this)));
}

} // namespace nuvora
