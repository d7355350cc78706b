/*
 * Answers questions about a display by sending X requests over one xcb connection and waiting for
 * a reply before using it. connectToScreen opens the connection, the X11Windows constructor takes
 * it over and the destructor closes it. Window searches go two ways: shown filters the list from
 * topLevel, while findShown walks down the tree through findShownBelow and describe. Public
 * methods check for a missing connection, directly or through the method they call; the private
 * helpers need a live one. Windows can vanish between two requests, so a missing reply skips the
 * window or gives an empty result.
 */
#include "support/tray/X11Windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace nuvora::test {

namespace {

// Owns a reply or error that xcb allocated with malloc. Null is fine, since free ignores it. A
// copy would free the same pointer twice, so keep instances local.
template<typename Reply>
struct Freed {
    Reply *reply;
    ~Freed() { std::free(reply); }
};

} // namespace

std::optional<X11Screen> connectToScreen(const QString &display)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    // xcb_connect returns an object even on failure, and that object still has to be released with
    // xcb_disconnect.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return std::nullopt;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The screen number comes from the display name: ":5.1" gives 1, so one screen is skipped. A
    // number past the last screen leaves rem at 0 and is refused below.
    for (int skipped = 0; skipped < screenNumber && screens.rem; ++skipped)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return std::nullopt;
    }
    return X11Screen{connection, screens.data->root};
}

// On failure m_connection stays null, which is what isConnected reports.
X11Windows::X11Windows(const QString &display)
{
    if (const std::optional<X11Screen> screen = connectToScreen(display)) {
        m_connection = screen->connection;
        m_root = screen->root;
    }
}

X11Windows::~X11Windows()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Passing 0 for only_if_exists makes the server create an unknown atom, so XCB_ATOM_NONE here
// means that the request failed. Each call waits for the server.
quint32 X11Windows::atom(const char *name) const
{
    const Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr)};
    return reply.reply ? reply.reply->atom : quint32(XCB_ATOM_NONE);
}

QString X11Windows::property(quint32 window, quint32 name, quint32 type) const
{
    // The length counts 4-byte units, so at most 4096 bytes of a value are read. A property of
    // another type comes back with no bytes and so gives an empty string.
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 1024), nullptr)};
    if (!reply.reply || reply.reply->type == XCB_ATOM_NONE)
        return {};
    const auto *bytes = static_cast<const char *>(xcb_get_property_value(reply.reply));
    return QString::fromUtf8(bytes, xcb_get_property_value_length(reply.reply));
}

QList<X11Window> X11Windows::topLevel() const
{
    QList<X11Window> windows;
    if (!m_connection)
        return windows;
    const Freed<xcb_query_tree_reply_t> tree{
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr)};
    if (!tree.reply)
        return windows;
    // Looked up once before the loop, to spare two round trips per window.
    const quint32 netName = atom("_NET_WM_NAME");
    const quint32 utf8 = atom("UTF8_STRING");
    const xcb_window_t *children = xcb_query_tree_children(tree.reply);
    for (int i = 0; i < xcb_query_tree_children_length(tree.reply); ++i) {
        X11Window window;
        window.id = children[i];
        const Freed<xcb_get_window_attributes_reply_t> attributes{xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr)};
        const Freed<xcb_get_geometry_reply_t> geometry{
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr)};
        if (!attributes.reply || !geometry.reply)
            continue; // gone meanwhile
        window.viewable = attributes.reply->map_state == XCB_MAP_STATE_VIEWABLE;
        window.geometry = QRect(geometry.reply->x, geometry.reply->y, geometry.reply->width, geometry.reply->height);
        window.title = property(children[i], netName, utf8);
        if (window.title.isEmpty())
            window.title = property(children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        windows.append(window);
    }
    return windows;
}

QByteArray X11Windows::screenPixels(const QRect &area) const
{
    if (!m_connection || area.isEmpty())
        return {};
    // The server refuses an area that reaches outside the screen; there is then no reply and the
    // result is empty.
    const Freed<xcb_get_image_reply_t> image{xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(area.x()), int16_t(area.y()),
                      uint16_t(area.width()), uint16_t(area.height()), ~0u),
        nullptr)};
    if (!image.reply)
        return {};
    return QByteArray(reinterpret_cast<const char *>(xcb_get_image_data(image.reply)),
                      xcb_get_image_data_length(image.reply));
}

void X11Windows::movePointer(QPoint point) const
{
    if (!m_connection)
        return;
    // With no source window the pointer moves wherever it is now, and the root as destination
    // makes the point a screen position.
    xcb_warp_pointer(m_connection, XCB_NONE, m_root, 0, 0, 0, 0, int16_t(point.x()), int16_t(point.y()));
    // No reply is awaited, so without the flush the request could stay in xcb's buffer.
    xcb_flush(m_connection);
}

bool X11Windows::requestClose(quint32 window) const
{
    if (!m_connection)
        return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // An empty event mask sends the message to the client that created the window. The checked
    // form lets the next call wait for the server's verdict: true means it accepted the event, not
    // that the window has closed.
    const xcb_void_cookie_t sent = xcb_send_event_checked(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char *>(&message));
    const Freed<xcb_generic_error_t> error{xcb_request_check(m_connection, sent)};
    return error.reply == nullptr;
}

QImage X11Windows::screenImage(const QRect &area) const
{
    const QByteArray pixels = screenPixels(area);
    // A 10 by 5 area needs 200 bytes. Fewer would let QImage read past the buffer, which it only
    // borrows; hence also the copy before pixels goes away.
    if (pixels.size() < qsizetype(area.width()) * area.height() * 4)
        return {};
    // 32 bits a pixel, blue first: RGB32 on this little-endian machine.
    return QImage(reinterpret_cast<const uchar *>(pixels.constData()), area.width(), area.height(),
                  area.width() * 4, QImage::Format_RGB32)
        .copy();
}

std::optional<X11Window> X11Windows::describe(quint32 id) const
{
    const Freed<xcb_get_window_attributes_reply_t> attributes{
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, id), nullptr)};
    const Freed<xcb_get_geometry_reply_t> geometry{
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, id), nullptr)};
    if (!attributes.reply || !geometry.reply)
        return std::nullopt;
    X11Window window;
    window.id = id;
    window.viewable = attributes.reply->map_state == XCB_MAP_STATE_VIEWABLE;
    // Where it lies on the root window, whatever frames hold it.
    const Freed<xcb_translate_coordinates_reply_t> onRoot{xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, id, m_root, 0, 0), nullptr)};
    // Geometry alone is relative to the parent: a borderless client at (4, 24) in a frame at (100,
    // 50) is reported at (104, 74). The relative position is used only if the translation fails.
    window.geometry = QRect(onRoot.reply ? onRoot.reply->dst_x : geometry.reply->x,
                            onRoot.reply ? onRoot.reply->dst_y : geometry.reply->y, geometry.reply->width,
                            geometry.reply->height);
    window.title = property(id, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
    if (window.title.isEmpty())
        window.title = property(id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    return window;
}

// Searches depth first and returns the first match; a window is compared before its children.
std::optional<X11Window> X11Windows::findShownBelow(quint32 parent, const QString &title) const
{
    const Freed<xcb_query_tree_reply_t> tree{
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr)};
    if (!tree.reply)
        return std::nullopt;
    const xcb_window_t *children = xcb_query_tree_children(tree.reply);
    for (int i = 0; i < xcb_query_tree_children_length(tree.reply); ++i) {
        const std::optional<X11Window> window = describe(children[i]);
        // Skipping the whole subtree loses nothing, because no window is viewable below an
        // unmapped ancestor.
        if (!window || !window->viewable)
            continue;
        if (window->title == title)
            return window;
        if (std::optional<X11Window> below = findShownBelow(children[i], title))
            return below;
    }
    return std::nullopt;
}

std::optional<X11Window> X11Windows::findShown(const QString &title) const
{
    return m_connection ? findShownBelow(m_root, title) : std::nullopt;
}

QStringList X11Windows::atomNames(quint32 window, const char *name) const
{
    QStringList names;
    if (!m_connection)
        return names;
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom(name), XCB_ATOM_ATOM, 0, 1024), nullptr)};
    // An absent property has format 0.
    if (!reply.reply || reply.reply->format != 32)
        return names;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply.reply));
    // The value length is in bytes, so 12 bytes hold 3 atoms.
    for (int i = 0; i < xcb_get_property_value_length(reply.reply) / 4; ++i) {
        const Freed<xcb_get_atom_name_reply_t> atomName{
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atoms[i]), nullptr)};
        if (atomName.reply)
            names.append(QString::fromLatin1(xcb_get_atom_name_name(atomName.reply),
                                             xcb_get_atom_name_name_length(atomName.reply)));
    }
    return names;
}

quint32 X11Windows::activeWindow() const
{
    if (!m_connection)
        return 0;
    const Freed<xcb_get_property_reply_t> reply{xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1),
        nullptr)};
    // A property of another type can have format 32 yet carry no bytes, so the length is checked
    // before the value is read.
    if (!reply.reply || reply.reply->format != 32 || xcb_get_property_value_length(reply.reply) < 4)
        return 0;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.reply));
}

quint32 X11Windows::selectionOwner(const char *name) const
{
    if (!m_connection)
        return 0;
    const Freed<xcb_get_selection_owner_reply_t> reply{
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom(name)), nullptr)};
    // The server also reports 0 for a selection nobody owns, so callers can't tell that from a
    // failed request.
    return reply.reply ? reply.reply->owner : 0;
}

void X11Windows::setCardinals(quint32 window, const char *name, const QList<quint32> &values) const
{
    if (!m_connection)
        return;
    // The count is in 32-bit values, not bytes, and the old value is replaced whole. Errors, such
    // as a window that is gone, are not reported to the caller.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(name), XCB_ATOM_CARDINAL, 32,
                        uint32_t(values.size()), values.constData());
    xcb_flush(m_connection);
}

// Looks only at the root's direct children; once a window manager has put a client into a frame,
// findShown is needed to reach it.
std::optional<X11Window> X11Windows::shown(const QString &title) const
{
    for (const X11Window &window : topLevel()) {
        if (window.viewable && window.title == title)
            return window;
    }
    return std::nullopt;
}

} // namespace nuvora::test
