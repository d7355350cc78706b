/*
 * Turns a left-button drag into calls of three supplied functions: one gives the height at the
 * press, one receives each new height, one hears of the end. The recorded start is the only drag
 * state; moves and releases without it change nothing. The strip applies no limits of its own, so
 * the receiver of a height must bound it.
 */
#include "shell/NuvoraPanelResizeView.h"

#include "kit/ControlContext.h"
#include "kit/NuvoraTheme.h"
#include "kit/PlainText.h"
#include "shell/NuvoraMenuPanelSizing.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

namespace nuvora {

NuvoraPanelResizeView::NuvoraPanelResizeView(QWidget *parent)
    : QWidget(parent)
    , m_currentHeight([] { return NuvoraMenuPanelSizing::fallbackHeight; })
    , m_resize([](double) {})
    , m_didResize([] {})
{
    setFixedHeight(int(NuvoraMenuPanelSizing::stripHeight));
    setCursor(Qt::SizeVerCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    const QString help = QString::fromUtf8(helpText);
    PlainText::setToolTip(this, help);
    setAccessibleName(help);
}

// Pass callable functions for all three: an empty std::function throws when a handler calls it.
void NuvoraPanelResizeView::setActions(std::function<double()> currentHeight, std::function<void(double)> resize,
                                       std::function<void()> didResize)
{
    m_currentHeight = std::move(currentHeight);
    m_resize = std::move(resize);
    m_didResize = std::move(didResize);
}

QRectF NuvoraPanelResizeView::grabberRect() const
{
    const QSizeF grabber = NuvoraMenuPanelSizing::grabberSize;
    // In a strip 400 wide and 8 high, the 25 by 2 capsule starts at x 187.5 and y 4.
    return {(width() - grabber.width()) / 2.0,
            height() - NuvoraMenuPanelSizing::grabberBottomInset - grabber.height(), grabber.width(),
            grabber.height()};
}

void NuvoraPanelResizeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = grabberRect();
    const qreal radius = capsule.height() / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    painter.fillPath(path, NuvoraTheme::ink(ControlContext::colorScheme(this), NuvoraMenuPanelSizing::grabberInkOpacity));
}

bool NuvoraPanelResizeView::hasWindow() const
{
    // The native handle is null until the top-level window has been created.
    const QWindow *handle = window()->windowHandle();
    return handle && handle->isVisible();
}

void NuvoraPanelResizeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The height is asked for once per drag; later moves build on this value, not on the current
    // height.
    if (hasWindow())
        m_start = Start{event->globalPosition(), m_currentHeight()};
}

void NuvoraPanelResizeView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_start && hasWindow())
        resizeTo(event);
}

void NuvoraPanelResizeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (!m_start)
        return;
    // The release position is applied first, so the end is reported after the last height has been
    // handed over.
    if (hasWindow())
        resizeTo(event);
    // Cleared before the report: whatever the report does, this drag is over.
    m_start.reset();
    m_didResize();
}

// Needs a recorded start. The height is measured from the start, not from the previous move, so
// rounding or limits in the receiver do not add up: from 600 at y 500, the pointer at y 530 asks
// for 630. Global coordinates are needed because the strip itself moves as the panel grows.
void NuvoraPanelResizeView::resizeTo(const QMouseEvent *event)
{
    // Screen y grows downwards here: dragging down makes the panel taller.
    m_resize(m_start->height + (event->globalPosition().y() - m_start->point.y()));
}

} // namespace nuvora
