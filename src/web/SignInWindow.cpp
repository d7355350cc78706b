/*
 * Runs a browser window for signing in and keeps a current list of its session cookies. The
 * constructor wires the view, the load timer and the cookie store together; after that, cookie
 * reports update m_cookies and come out as cookiesChanged(). The event filter turns a close event
 * into closedByUser(), unless close() has set m_closingByOwner first.
 */
#include "web/SignInWindow.h"

#include "login/ClaudeWebSession.h"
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

SignInWindow::SignInWindow()
    // A profile without a storage name is off the record: cookies, cache and site
    // data live in memory only and die with it.
    : m_profile(std::make_unique<QWebEngineProfile>())
    , m_window(std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                      | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint))
{
    // The helper ends once the tray has been told of the closing, not before.
    m_window->setAttribute(Qt::WA_QuitOnClose, false);
    m_window->installEventFilter(this);

    m_subtitle = new QLabel(m_window.get());
    // Markup in a status text is shown literally instead of being interpreted.
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setAlignment(Qt::AlignCenter);
    m_subtitle->setContentsMargins(8, 6, 8, 6);
    m_subtitle->hide();

    m_view = new QWebEngineView(m_window.get());
    m_page = new NavigationGuardPage(m_profile.get(), m_view);
    m_view->setPage(m_page);

    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_subtitle);
    layout->addWidget(m_view, 1);

    m_loadTimer = new QTimer(this);
    m_loadTimer->setSingleShot(true);
    // A timeout stops the load but leaves the window open; a load that finishes in time, well or
    // badly, disarms the timer.
    connect(m_loadTimer, &QTimer::timeout, m_view, &QWebEngineView::stop);
    connect(m_page, &QWebEnginePage::loadFinished, m_loadTimer, &QTimer::stop);

    QWebEngineCookieStore *store = m_profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [this](const QNetworkCookie &cookie) { cookieAdded(cookie); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [this](const QNetworkCookie &cookie) { cookieRemoved(cookie); });
}

SignInWindow::~SignInWindow()
{
    // Deleting the window deletes the view and, through it, the page, so m_view, m_page and
    // m_subtitle dangle from here on.
    m_window.reset(); // the view and its page first
    m_profile.reset();
}

void SignInWindow::show(const QString &title, QSize size)
{
    m_window->setWindowTitle(title);
    m_window->resize(size);
    if (const QScreen *screen = m_window->screen()) {
        // The frame is centred, title bar included, because move() places the frame's corner. On a
        // 1920 wide area starting at 0, a frame 480 wide lands at x = 720.
        QRect frame = m_window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void SignInWindow::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void SignInWindow::load(const QUrl &url, std::chrono::milliseconds timeout)
{
    // Starting a running timer begins it anew, so a second load is not cut short by what was left
    // of the first timeout.
    m_loadTimer->start(timeout);
    m_view->load(url);
}

void SignInWindow::close()
{
    // Set before the window closes, since the event filter reads it during the close event. It is
    // not cleared again.
    m_closingByOwner = true;
    m_loadTimer->stop();
    m_window->close();
}

bool SignInWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Reported from the event loop, after the window has finished closing.
    if (watched == m_window.get() && event->type() == QEvent::Close && !m_closingByOwner)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked a second time because close() may have been called while this report was
                // waiting in the event loop.
                if (!m_closingByOwner)
                    Q_EMIT closedByUser();
            },
            Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void SignInWindow::cookieAdded(const QNetworkCookie &cookie)
{
    if (cookie.name() != ClaudeWebSession::sessionCookieName)
        return;
    // A renewed cookie replaces the held one with the same name, domain and path and moves to the
    // end; the same name on another path is kept beside it.
    m_cookies.removeIf([&](const QNetworkCookie &held) { return held.hasSameIdentifier(cookie); });
    m_cookies.append(cookie);
    Q_EMIT cookiesChanged();
}

void SignInWindow::cookieRemoved(const QNetworkCookie &cookie)
{
    // Removals of cookies that were not held, such as those with other names, raise no signal.
    if (m_cookies.removeIf([&](const QNetworkCookie &held) { return held.hasSameIdentifier(cookie); }) > 0)
        Q_EMIT cookiesChanged();
}

} // namespace nuvora
