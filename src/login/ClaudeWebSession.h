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
// session inside a window of its own. The real one runs in a process of its own
// (ClaudeSignInProcess); tests use a fake. The window lets only the pages through that
// ClaudeLogin::allowsNavigation allows.
class ClaudeWebSession {
public:
    // The one cookie a sign-in looks for; no other cookie leaves the window.
    static constexpr char sessionCookieName[] = "sessionKey";

    // How a window ended without being closed by its owner.
    enum class Closing {
        byUser,    // the user closed it
        notOpened, // it could not be opened at all
        failed,    // it broke down, or said something it may not
    };

    virtual ~ClaudeWebSession() = default;

    // Called once when the window ends without close(). Never called from inside a
    // call into the session, so the handler may destroy the session.
    virtual void setClosedHandler(std::function<void(Closing)> handler) = 0;
    // Opens the window with this content size, centred, in front, and activates it.
    virtual void show(const QString &title, QSize size) = 0;
    // A second line of status text beside the title; empty hides it.
    virtual void setSubtitle(const QString &subtitle) = 0;
    // Loads a page; the load is abandoned when it has not finished within `timeout`.
    virtual void load(const QUrl &url, std::chrono::milliseconds timeout) = 0;
    // Every session cookie the window holds now, in the order its cookie store
    // reported them.
    virtual QList<QNetworkCookie> cookies() const = 0;
    // Closes the window without calling the closed handler.
    virtual void close() = 0;

protected:
    ClaudeWebSession() = default;
    ClaudeWebSession(const ClaudeWebSession &) = delete;
    ClaudeWebSession &operator=(const ClaudeWebSession &) = delete;
};

} // namespace nuvora
