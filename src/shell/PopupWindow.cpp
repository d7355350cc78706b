#include "shell/PopupWindow.h"

#include "panel/MenuPanel.h"
#include "shell/NuvoraMenuPanelSizing.h"
#include "shell/PopupPlacement.h"
#include "shell/StatusItem.h"
#include "shell/X11WindowHints.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGraphicsEffect>
#include <QImage>

#include <cmath>

namespace nuvora {

namespace {

qint64 monotonicNow()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}

} // namespace

PopupWindow::PopupWindow(std::function<qint64()> now)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_now(now ? std::move(now) : std::function<qint64()>(monotonicNow))
{
    setWindowTitle(QStringLiteral("Nuvora"));
}

PopupWindow::~PopupWindow() = default;

void PopupWindow::setContent(QWidget *content)
{
    delete m_content;
    m_content = content;
    if (!m_content)
        return;
    m_content->setParent(this);
    m_content->setGeometry(rect());
    m_content->show();
}

std::optional<double> PopupWindow::contentHeight() const
{
    if (!m_content)
        return std::nullopt;
    return m_content->height();
}

void PopupWindow::setContentSize(QSize size)
{
    m_contentSize = size;
    // Grows or shrinks from the top edge, which stays at the tray.
    resize(size);
}

QSize PopupWindow::preferredSize() const
{
    if (m_contentSize)
        return *m_contentSize;
    if (m_content)
        return m_content->sizeHint();
    return {MenuPanel::panelWidth, int(NuvoraMenuPanelSizing::fallbackHeight)};
}

bool PopupWindow::isShown() const
{
    if (isVisible())
        return true;
    return m_hiddenByDeactivationAt && m_now() - *m_hiddenByDeactivationAt < toggleDebounce.count();
}

void PopupWindow::present(const StatusItem *anchor)
{
    m_hiddenByDeactivationAt.reset();
    m_activeSinceOpened = false;
    m_presentedOnce = true;
    const QSize size = preferredSize();
    resize(size);
    move(PopupPlacement::topLeft(anchor ? anchor->geometry() : std::nullopt, QCursor::pos(), PopupPlacement::desktopScreens(), size));
    // Out of taskbars and pagers under every window manager, as a popover is.
    X11WindowHints::skipTaskbarAndPager(this);
    show();
    raise();
}

void PopupWindow::makeKey()
{
    activateWindow();
}

void PopupWindow::dismiss()
{
    // The click that hid the popup has now been answered; and hiding it takes its
    // activation, which is no loss to react to.
    m_hiddenByDeactivationAt.reset();
    m_activeSinceOpened = false;
    hide();
}

bool PopupWindow::prepareStep()
{
    if (m_presentedOnce)
        return false;
    switch (m_preparedSteps++) {
    case 0:
        resize(preferredSize());
        ensurePolished();
        return true;
    case 1: {
        // Drawn once off screen as the opening draws it: every view inside is laid
        // out at its final geometry, and the pictures its first frame paints
        // (shadows) are made and cached.
        QImage frame(size() * devicePixelRatio(), QImage::Format_RGB32);
        frame.setDevicePixelRatio(devicePixelRatio());
        render(&frame);
        // What an effect hides at first (a section that enters) is drawn at rest in
        // the steps after, one at a time, so that its text is shaped and its glyphs
        // are drawn before its entrance needs them.
        const QList<QWidget *> views = findChildren<QWidget *>();
        for (QWidget *view : views) {
            if (view->graphicsEffect() && view->graphicsEffect()->isEnabled())
                m_hiddenViews.append(view);
        }
        return true;
    }
    default:
        break;
    }
    while (!m_hiddenViews.isEmpty()) {
        const QPointer<QWidget> view = m_hiddenViews.takeFirst();
        QGraphicsEffect *effect = view ? view->graphicsEffect() : nullptr;
        if (!effect || !effect->isEnabled() || view->size().isEmpty())
            continue;
        // Entrance pictures are taken with an alpha channel: drawn the same way here.
        QImage picture(view->size() * devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(devicePixelRatio());
        picture.fill(Qt::transparent);
        effect->setEnabled(false);
        view->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        effect->setEnabled(true);
        return true;
    }
    if (testAttribute(Qt::WA_WState_Created))
        return false;
    // The window itself, unmapped, with its hints for taskbars and pagers.
    winId();
    X11WindowHints::skipTaskbarAndPager(this);
    return true;
}

void PopupWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        m_activeSinceOpened = true;
    } else if (isVisible() && m_activeSinceOpened) {
        hide();
        m_hiddenByDeactivationAt = m_now();
    }
}

void PopupWindow::resizeEvent(QResizeEvent *)
{
    if (m_content)
        m_content->setGeometry(rect());
}

bool PopupWindow::event(QEvent *event)
{
    // The content's own height changed while no height is chosen: follow it.
    if (event->type() == QEvent::LayoutRequest && m_content && !m_contentSize)
        resize(m_content->sizeHint());
    return QWidget::event(event);
}

} // namespace nuvora
