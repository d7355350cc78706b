#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QSize>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace nuvora {

// The browser window of one Claude sign-in: a web view on a private, non-persistent
// session inside a window of its own. The real one lives in the lazily loaded web
// module; tests use a fake. Deliberately not a QObject: the module and the
// application each carry their own copy of this header, and no meta-object may be
// shared between them.
class ClaudeWebSession {
public:
    // Whether a navigation to this address may go ahead; asked once per navigation.
    using NavigationPolicy = bool (*)(const QUrl &url);

    virtual ~ClaudeWebSession() = default;

    virtual void setNavigationPolicy(NavigationPolicy policy) = 0;
    // Called when the user closes the window. Never called from inside a call into
    // the session, so the handler may destroy the session.
    virtual void setClosedHandler(std::function<void()> handler) = 0;
    // Opens the window with this content size, centred, in front, and activates the
    // application.
    virtual void show(const QString &title, QSize size) = 0;
    // A second line of status text beside the title; empty hides it.
    virtual void setSubtitle(const QString &subtitle) = 0;
    // Loads a page; the load is abandoned when it has not finished within `timeout`.
    virtual void load(const QUrl &url, std::chrono::milliseconds timeout) = 0;
    // Every cookie the session holds now, in the order its cookie store reported them.
    virtual QList<QNetworkCookie> cookies() const = 0;
    // Closes the window without calling the closed handler.
    virtual void close() = 0;

protected:
    ClaudeWebSession() = default;
    ClaudeWebSession(const ClaudeWebSession &) = delete;
    ClaudeWebSession &operator=(const ClaudeWebSession &) = delete;
};

} // namespace nuvora
