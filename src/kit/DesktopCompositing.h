#pragma once

#include "kit/WindowCompositing.h"

#include <xcb/xcb.h>

namespace nuvora {

// The desktop's own answer. On X11 a compositing manager owns the selection
// _NET_WM_CM_S<screen> of the screen it composites (EWMH): the X server is asked on
// every call, a round trip, so a manager started or stopped since is seen. A Wayland
// compositor always composites, and the offscreen platform's windows are pictures
// with an alpha channel, laid over others by whoever shows them. Other platforms
// answer no.
class DesktopCompositing final : public WindowCompositing {
public:
    bool isActive() const override;

    // Whether a compositing manager holds the display's screen on the X server of
    // `connection`.
    static bool managerRunning(xcb_connection_t *connection);
};

} // namespace nuvora
