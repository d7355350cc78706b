#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// The application's X11 display, reached through Qt's own xcb connection: what the
// desktop's programs publish there (settings, tray colours) and the hints Qt gives no
// call for.
namespace nuvora::X11Display {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
// An xcb reply, freed when it goes.
template<typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// Qt's connection when the application runs on X11, else null.
xcb_connection_t *connection();

// The atom named `name`; XCB_ATOM_NONE when `onlyIfExists` and nobody has made it.
xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name, bool onlyIfExists = false);

// The owner of the manager selection `prefix` + the display's screen number
// ("_NET_SYSTEM_TRAY_S0"); XCB_WINDOW_NONE when nobody holds it.
xcb_window_t screenSelectionOwner(xcb_connection_t *connection, const QByteArray &prefix);

} // namespace nuvora::X11Display
