#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class QLabel;
class QTimer;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace nuvora {

class NavigationGuardPage;

// The Claude sign-in window on Qt WebEngine: a web view on an off-the-record profile of
// its own, so nothing is shared with any other session or written to disk. Only pages
// that ClaudeLogin::allowsNavigation allows are shown. The session cookies are tracked
// from the profile's cookie store as it reports them; other cookies are not kept.
class SignInWindow final : public QObject {
    Q_OBJECT
public:
    SignInWindow();
    ~SignInWindow() override;

    // Opens the window with this content size, centred, in front.
    void show(const QString &title, QSize size);
    // A second line of status text above the page; empty hides it.
    void setSubtitle(const QString &subtitle);
    // Loads a page; the load is stopped when it has not finished within `timeout`.
    void load(const QUrl &url, std::chrono::milliseconds timeout);
    // The session cookies the profile holds now, in the order it reported them.
    QList<QNetworkCookie> cookies() const { return m_cookies; }
    // Closes the window without reporting it.
    void close();

Q_SIGNALS:
    void cookiesChanged();
    // The user closed the window; reported from the event loop, after it has closed.
    void closedByUser();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cookieAdded(const QNetworkCookie &cookie);
    void cookieRemoved(const QNetworkCookie &cookie);

    // Declared first so that it is destroyed last: a page must go before its profile.
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWidget> m_window;
    QWebEngineView *m_view = nullptr;
    NavigationGuardPage *m_page = nullptr;
    QLabel *m_subtitle = nullptr;
    QTimer *m_loadTimer = nullptr;
    QList<QNetworkCookie> m_cookies;
    bool m_closingByOwner = false;
};

} // namespace nuvora
