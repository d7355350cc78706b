/*
 * Finds the window that owns the tray selection, reads the colour property from it and turns the
 * raw values into a colour. Each step that finds nothing ends in an empty optional.
 */
#include "shell/SystemTrayColors.h"

#include "kit/X11Display.h"

#include <cstring>

namespace nuvora::SystemTrayColors {

std::optional<QColor> foreground(const QList<quint32> &property)
{
    if (property.size() < 3)
        return std::nullopt;
    // A channel is 16 bits wide and QColor takes 8, so the high byte is kept: 0xffff gives 255,
    // 0x8000 gives 128.
    const auto channel = [&](int i) { return int(property.at(i) & 0xffff) >> 8; };
    return QColor(channel(0), channel(1), channel(2));
}

std::optional<QColor> announcedForeground()
{
    using namespace X11Display;
    xcb_connection_t *display = connection();
    if (!display)
        return std::nullopt;
    const xcb_window_t tray = screenSelectionOwner(display, "_NET_SYSTEM_TRAY_S");
    const xcb_atom_t colours = atom(display, "_NET_SYSTEM_TRAY_COLORS", true);
    if (tray == XCB_WINDOW_NONE || colours == XCB_ATOM_NONE)
        return std::nullopt;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        display, xcb_get_property(display, 0, tray, colours, XCB_ATOM_CARDINAL, 0, 12), nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_CARDINAL)
        return std::nullopt;
    // The length is in bytes, and the format checked above makes each value four of them: 48 bytes
    // give 12 values.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    QList<quint32> values(count);
    std::memcpy(values.data(), xcb_get_property_value(reply.get()), size_t(count) * 4);
    return foreground(values);
}

} // namespace nuvora::SystemTrayColors
