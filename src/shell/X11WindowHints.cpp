#include "shell/X11WindowHints.h"

#include "kit/X11Display.h"

#include <QList>
#include <QWidget>

namespace nuvora::X11WindowHints {

void skipTaskbarAndPager(QWidget *window)
{
    using namespace X11Display;
    xcb_connection_t *display = connection();
    if (!display || !window)
        return;
    // The window is not mapped yet: its _NET_WM_STATE is ours to write, and Qt keeps
    // what it finds there when it adds its own states on showing it.
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t state = atom(display, "_NET_WM_STATE");
    QList<xcb_atom_t> states;
    const Reply<xcb_get_property_reply_t> current(
        xcb_get_property_reply(display, xcb_get_property(display, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (current && current->format == 32 && current->type == XCB_ATOM_ATOM) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(current.get()));
        states = QList<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(current.get()) / 4);
    }
    for (const char *name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t wanted = atom(display, name);
        if (wanted != XCB_ATOM_NONE && !states.contains(wanted))
            states.append(wanted);
    }
    xcb_change_property(display, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.constData());
    xcb_flush(display);
}

} // namespace nuvora::X11WindowHints
