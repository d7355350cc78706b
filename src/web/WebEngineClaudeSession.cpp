/*
 * Runs the sign-in browser inside the application's own process and lets its owner read the
 * cookies on request. Cookie store reports keep m_cookies current without announcing changes, so
 * the owner calls cookies() whenever it wants the present state. A close event travels from the
 * event filter through the event loop to reportClosed() and the stored handler, unless close() has
 * marked the closing as the owner's.
 */
#include "web/WebEngineClaudeSession.h"

#include "web/NavigationGuardPage.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

namespace nuvora {

WebEngineClaudeSession::WebEngineClaudeSession()
    // A profile without a storage name is off the record: cookies, cache and site
    // data live in memory only and die with it.
    : m_profile(std::make_unique<QWebEngineProfile>())
    , m_window(std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                      | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint))
{
    // Closing the sign-in must never end the application.
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    // The window is a plain QWidget, so its close event can only be seen by filtering it here.
    m_window->installEventFilter(this);

    m_subtitle = new QLabel(m_window.get());
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setContentsMargins(8, 6, 8, 6);
    m_subtitle->hide();

    m_view = new QWebEngineView(m_window.get());
    // The view owns the page, while the profile belongs to the session, which is why the
    // destructor has to order the two.
    m_page = new NavigationGuardPage(m_profile.get(), m_view);
    m_view->setPage(m_page);

    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_subtitle);
    layout->addWidget(m_view, 1);

    m_loadTimer = new QTimer(this);
    m_loadTimer->setSingleShot(true);
    // Only the load is given up at the timeout; the window and the cookies gathered so far remain.
    connect(m_loadTimer, &QTimer::timeout, m_view, &QWebEngineView::stop);
    connect(m_page, &QWebEnginePage::loadFinished, m_loadTimer, &QTimer::stop);

    QWebEngineCookieStore *store = m_profile->cookieStore();
    // Unlike the name-filtered list in SignInWindow, this one takes in every cookie the store
    // reports.
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [this](const QNetworkCookie &cookie) { cookieAdded(cookie); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [this](const QNetworkCookie &cookie) { cookieRemoved(cookie); });
}

WebEngineClaudeSession::~WebEngineClaudeSession()
{
    // Dropped first, so that nothing during the teardown can call back into the owner.
    m_closedHandler = nullptr;
    // The label, view and page go with the window, leaving their raw pointers dangling until the
    // session itself is gone.
    m_window.reset(); // the view and its page first
    m_profile.reset();
}

void WebEngineClaudeSession::setNavigationPolicy(NavigationPolicy policy)
{
    m_page->setPolicy(policy);
}

void WebEngineClaudeSession::setClosedHandler(std::function<void()> handler)
{
    // Replaces any earlier handler; an empty one means a closing goes unreported.
    m_closedHandler = std::move(handler);
}

void WebEngineClaudeSession::show(const QString &title, QSize size)
{
    m_window->setWindowTitle(title);
    // Sized before it is centred, because the position below is worked out from the resulting
    // frame.
    m_window->resize(size);
    if (const QScreen *screen = m_window->screen()) {
        QRect frame = m_window->frameGeometry();
        // With 1080 available from y = 0, a frame 700 high gets its top at 190. Without a screen
        // the position is left as it is.
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void WebEngineClaudeSession::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    // A hidden label takes no room in the layout, so an empty subtitle gives its height to the
    // page.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void WebEngineClaudeSession::load(const QUrl &url, std::chrono::milliseconds timeout)
{
    // The time counts from the request, and a new load restarts it in full.
    m_loadTimer->start(timeout);
    m_view->load(url);
}

QList<QNetworkCookie> WebEngineClaudeSession::cookies() const
{
    return m_cookies;
}

void WebEngineClaudeSession::close()
{
    // Has to precede the window's close(), whose close event would otherwise be taken for the
    // user's.
    m_closingByOwner = true;
    m_loadTimer->stop();
    m_window->close();
}

bool WebEngineClaudeSession::eventFilter(QObject *watched, QEvent *event)
{
    // Reported from the event loop, after the window has finished closing, so that the
    // handler may destroy this session.
    if (watched == m_window.get() && event->type() == QEvent::Close && !m_closingByOwner)
        QMetaObject::invokeMethod(this, [this] { reportClosed(); }, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

// Queued on this session, so a report still waiting when the session is destroyed is discarded by
// Qt.
void WebEngineClaudeSession::reportClosed()
{
    // Covers the owner calling close() after the user's close event but before this queued call
    // runs.
    if (m_closingByOwner)
        return;
    // A copy: the handler may destroy this session, and with it the stored handler.
    if (const std::function<void()> handler = m_closedHandler)
        handler();
}

void WebEngineClaudeSession::cookieAdded(const QNetworkCookie &cookie)
{
    // Keeps one entry per name, domain and path: cookies A and B followed by a renewed A leave B,
    // A.
    cookieRemoved(cookie);
    m_cookies.append(cookie);
}

void WebEngineClaudeSession::cookieRemoved(const QNetworkCookie &cookie)
{
    // Matches by identifier and not by value, so a cookie is found even if its value has changed;
    // no match leaves the list alone.
    m_cookies.removeIf([&](const QNetworkCookie &held) { return held.hasSameIdentifier(cookie); });
}

} // namespace nuvora
