/*
 * Asks the X server for atoms and selection owners, waiting for each reply before going on. A
 * request that fails yields no reply and is reported as the matching "none" value.
 */
#include "kit/X11Display.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

namespace nuvora::X11Display {

xcb_connection_t *connection()
{
    // Null without an application object, and also when Qt runs on another platform than X11.
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name, bool onlyIfExists)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, onlyIfExists, uint16_t(name.size()), name.constData()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t screenSelectionOwner(xcb_connection_t *connection, const QByteArray &prefix)
{
    // The screen $DISPLAY names, as Qt's connection uses it.
    char *host = nullptr;
    int display = 0;
    int screen = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    // Still null if parsing failed, which free() accepts.
    std::free(host);
    // For display ":0.1" the number 1 is appended. An atom that does not exist can have no owner,
    // so it is not created just to ask.
    const xcb_atom_t selection = atom(connection, prefix + QByteArray::number(screen), true);
    if (selection == XCB_ATOM_NONE)
        return XCB_WINDOW_NONE;
    const Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace nuvora::X11Display
