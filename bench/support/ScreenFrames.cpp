/*
 * Records when and where an X screen changes and turns that into frame start times. The
 * constructor subscribes to damage on the root window and starts a thread that appends each
 * notification to a list, which clear() empties and frames() groups for one area. A lock guards
 * the list, as callers read it while the thread writes.
 */
#include "support/ScreenFrames.h"

#include <QMutexLocker>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <optional>

namespace nuvora::bench {

ScreenFrames::ScreenFrames(const QString &display)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(connection, &xcb_damage_id);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int skipped = 0; skipped < screenNumber && screens.rem; ++skipped)
        xcb_screen_next(&screens);
    if (!damage || !damage->present || !screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    // The extension expects the version to be negotiated before other damage requests; the reply
    // itself is not needed.
    std::free(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    m_firstEvent = damage->first_event;
    m_damage = xcb_generate_id(connection);
    xcb_damage_create(connection, m_damage, screens.data->root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(connection);
    // Set only once everything has succeeded, so null tells the destructor that there is no thread
    // to join. The thread starts last because it reads these members.
    m_connection = connection;
    m_listener = std::thread([this] { listen(); });
}

ScreenFrames::~ScreenFrames()
{
    if (!m_connection)
        return;
    m_stopping = true;
    m_listener.join();
    xcb_damage_destroy(m_connection, m_damage);
    xcb_disconnect(m_connection);
}

void ScreenFrames::listen()
{
    pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    while (!m_stopping && !xcb_connection_has_error(m_connection)) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            const Clock::time_point at = Clock::now();
            // The mask drops the top bit, which marks events sent by another client.
            if ((event->response_type & 0x7f) == m_firstEvent + XCB_DAMAGE_NOTIFY) {
                const auto *notify = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
                const QRect area(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
                const QMutexLocker locked(&m_lock);
                m_changes.append({at, area});
            }
            std::free(event);
        }
        // Sleeps only after the queue is drained; the 20 ms limit lets a quiet screen still notice
        // m_stopping.
        poll(&descriptor, 1, 20);
    }
}

void ScreenFrames::clear()
{
    const QMutexLocker locked(&m_lock);
    m_changes.clear();
}

QList<ScreenFrames::Change> ScreenFrames::changes() const
{
    const QMutexLocker locked(&m_lock);
    return m_changes;
}

QList<ScreenFrames::Clock::time_point> ScreenFrames::frames(const QRect &area) const
{
    QList<Clock::time_point> starts;
    std::optional<Clock::time_point> last;
    for (const Change &change : changes()) {
        if (!change.area.intersects(area))
            continue;
        if (!last || change.at - *last > burstGap)
            starts.append(change.at);
        // Moves on with every matching change, so the gap is measured from the previous change and
        // an unbroken burst counts once, however long.
        last = change.at;
    }
    return starts;
}

} // namespace nuvora::bench
