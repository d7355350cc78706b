#pragma once

#include <QList>
#include <QRect>
#include <QString>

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
    // What the screen shows in `area` (the root window's pixels, windows included),
    // raw; empty when it cannot be read.
    QByteArray screenPixels(const QRect &area) const;
    // Puts the pointer at `point` on the screen, as the user's mouse would.
    void movePointer(QPoint point) const;

private:
    quint32 atom(const char *name) const;
    QString property(quint32 window, quint32 name, quint32 type) const;

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
};

} // namespace nuvora::test
