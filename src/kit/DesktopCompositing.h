#pragma once

#include <xcb/xcb.h>

namespace nuvora {

// Whether the desktop composites windows: only then can a top-level window be
// see-through, show a soft shadow around its content and round its corners with
// partial pixels. Without it a window is an opaque rectangle of whole pixels.
//
// On X11 a compositing manager owns the selection _NET_WM_CM_S<screen> of the
// screen it composites (EWMH): the X server is asked on every call, a round trip,
// so a manager started or stopped since is seen. A Wayland compositor always
// composites, and the offscreen platform's windows are pictures with an alpha
// channel, laid over others by whoever shows them. Other platforms answer no.
// Views ask through ControlContext::windowsComposited(), where a test sets its own.
class DesktopCompositing final {
public:
    static bool isActive();

    // Whether a compositing manager holds the display's screen on the X server of
    // `connection`.
    static bool managerRunning(xcb_connection_t *connection);
};

} // namespace nuvora
