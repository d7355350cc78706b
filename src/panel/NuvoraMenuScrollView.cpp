/*
 * Sets up a frameless, transparent scroll area and hands its content to a height measurer, whose
 * value sizeHint() prefers to the content's own hint.
 */
#include "panel/NuvoraMenuScrollView.h"

#include "kit/NuvoraMenuScrollChrome.h"
#include "kit/NuvoraScrollEdgeFade.h"
#include "panel/NuvoraMenuContentHeight.h"

#include <cmath>

namespace nuvora {

namespace {

// How deep the list fades out under the header and above the footer.
constexpr qreal topFade = 12;
constexpr qreal bottomFade = 24;

} // namespace

NuvoraMenuScrollView::NuvoraMenuScrollView(QWidget *parent)
    : QScrollArea(parent), m_contentHeight(new NuvoraMenuContentHeight(this)),
      m_chrome(NuvoraMenuScrollChrome::apply(this)), m_fade(new NuvoraScrollEdgeFade(viewport(), topFade, bottomFade))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The panel's canvas shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
}

void NuvoraMenuScrollView::setContent(QWidget *content)
{
    setWidget(content);
    // setWidget() switches the content's background filling on, so it is switched off only
    // afterwards; in the other order the list would cover the panel's canvas.
    if (content)
        content->setAutoFillBackground(false);
    m_contentHeight->setContent(content);
}

QSize NuvoraMenuScrollView::sizeHint() const
{
    const QWidget *list = widget();
    if (!list)
        return QScrollArea::sizeHint();
    // Any measured height above 0 wins and is rounded up, so 240.2 gives 241 and no fraction is
    // cut off.
    const int height = m_contentHeight->value() > 0 ? int(std::ceil(m_contentHeight->value())) : list->sizeHint().height();
    return QSize(list->sizeHint().width(), height);
}

} // namespace nuvora

#include "moc_NuvoraMenuScrollView.cpp"
