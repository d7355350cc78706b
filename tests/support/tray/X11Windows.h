#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

struct xcb_connection_t;

namespace nuvora::test {

// A top-level window on an X display, as the server sees it.
struct X11Window {
    quint32 id = 0;
    QString title;   // _NET_WM_NAME, else WM_NAME
    QRect geometry;  // on the root window
    bool viewable = false; // mapped, and so is every ancestor
};

// A connection to an X display and the root window of its screen.
struct X11Screen {
    xcb_connection_t *connection = nullptr;
    quint32 root = 0;
};

// Connects to `display` and finds its screen; the caller closes the connection. None
// when the display cannot be reached.
std::optional<X11Screen> connectToScreen(const QString &display);

// Reads the windows of a display directly from the X server, so that a test can see
// what a program shows without the program telling it. Tests on TrayDesktop run
// without a window manager: top-level windows are the root window's children.
class X11Windows {
public:
    explicit X11Windows(const QString &display);
    ~X11Windows();

    X11Windows(const X11Windows &) = delete;
    X11Windows &operator=(const X11Windows &) = delete;

    bool isConnected() const { return m_connection != nullptr; }

    QList<X11Window> topLevel() const;
    // The viewable top-level window titled `title`, if there is one.
    std::optional<X11Window> shown(const QString &title) const;
    // Asks the window to close, as a window manager does when the user clicks its
    // close button (WM_DELETE_WINDOW); false when the request cannot be sent.
    bool requestClose(quint32 window) const;
    // What the screen shows in `area` (the root window's pixels, windows included),
    // raw; empty when it cannot be read.
    QByteArray screenPixels(const QRect &area) const;
    // Puts the pointer at `point` on the screen, as the user's mouse would.
    void movePointer(QPoint point) const;
    // The same as a picture (a 24-bit screen's pixels); null when it cannot be read.
    QImage screenImage(const QRect &area) const;

    // The viewable window titled `title` at any depth, as under a window manager that
    // puts clients into frames of its own.
    std::optional<X11Window> findShown(const QString &title) const;
    // The names of the atoms in an ATOM[] property of `window` ("_NET_WM_STATE").
    QStringList atomNames(quint32 window, const char *property) const;
    // The window the window manager reports as active (_NET_ACTIVE_WINDOW); 0 when none.
    quint32 activeWindow() const;
    // The owner of the selection `name` ("WM_S0", "_NET_SYSTEM_TRAY_S0"); 0 when none.
    quint32 selectionOwner(const char *name) const;
    // Sets a CARDINAL[] property of `window`.
    void setCardinals(quint32 window, const char *property, const QList<quint32> &values) const;

private:
    quint32 atom(const char *name) const;
    std::optional<X11Window> describe(quint32 window) const;
    std::optional<X11Window> findShownBelow(quint32 parent, const QString &title) const;
    QString property(quint32 window, quint32 name, quint32 type) const;

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
};

} // namespace nuvora::test
