#include "support/tray/X11Windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace nuvora::test {

namespace {

template<typename Reply>
struct Freed {
    Reply *reply;
    ~Freed() { std::free(reply); }
};

} // namespace

X11Windows::X11Windows(const QString &display)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int skipped = 0; skipped < screenNumber && screens.rem; ++skipped)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    m_root = screens.data->root;
    m_connection = connection;
}

X11Windows::~X11Windows()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

quint32 X11Windows::atom(const char *name) const
{
    const Freed<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr)};
    return reply.reply ? reply.reply->atom : quint32(XCB_ATOM_NONE);
}

QString X11Windows::property(quint32 window, quint32 name, quint32 type) const
{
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
    xcb_warp_pointer(m_connection, XCB_NONE, m_root, 0, 0, 0, 0, int16_t(point.x()), int16_t(point.y()));
    xcb_flush(m_connection);
}

std::optional<X11Window> X11Windows::shown(const QString &title) const
{
    for (const X11Window &window : topLevel()) {
        if (window.viewable && window.title == title)
            return window;
    }
    return std::nullopt;
}

} // namespace nuvora::test
