#pragma once

#include "login/ClaudeWebSession.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QLabel;
class QTimer;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace nuvora {

class NavigationGuardPage;

// The sign-in window on Qt WebEngine: a web view on an off-the-record profile of its
// own, so nothing is shared with any other session or written to disk. Cookies are
// tracked from the profile's cookie store as it reports them.
class WebEngineClaudeSession final : public QObject, public ClaudeWebSession {
public:
    WebEngineClaudeSession();
    ~WebEngineClaudeSession() override;

    void setNavigationPolicy(NavigationPolicy policy) override;
    void setClosedHandler(std::function<void()> handler) override;
    void show(const QString &title, QSize size) override;
    void setSubtitle(const QString &subtitle) override;
    void load(const QUrl &url, std::chrono::milliseconds timeout) override;
    QList<QNetworkCookie> cookies() const override;
    void close() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cookieAdded(const QNetworkCookie &cookie);
    void cookieRemoved(const QNetworkCookie &cookie);
    void reportClosed();

    // Declared first so that it is destroyed last: a page must go before its profile.
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWidget> m_window;
    QWebEngineView *m_view = nullptr;
    NavigationGuardPage *m_page = nullptr;
    QLabel *m_subtitle = nullptr;
    QTimer *m_loadTimer = nullptr;
    QList<QNetworkCookie> m_cookies;
    std::function<void()> m_closedHandler;
    bool m_closingByOwner = false;
};

} // namespace nuvora
