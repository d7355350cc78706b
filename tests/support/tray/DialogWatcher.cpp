/*
 * Notices dialogs through the root window's map events and answers them with key presses faked
 * through the XTEST extension. A socket notifier calls readEvents() from the Qt event loop; it
 * passes managed windows to windowMapped(), which records the dialog's title and schedules the
 * answer, if one is set. Events and key presses share the connection m_events, while window types
 * and titles are read through m_windows.
 */
#include "support/tray/DialogWatcher.h"

#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace nuvora::test {

// m_events is set only once every check has passed. Each earlier exit closes what it opened and
// leaves m_events null, which is how isConnected() reports the failure.
DialogWatcher::DialogWatcher(const QString &display, QObject *parent)
    : QObject(parent), m_windows(display)
{
    const std::optional<X11Screen> screen = connectToScreen(display);
    if (!screen)
        return;
    xcb_connection_t *connection = screen->connection;
    // Top-level windows are the root window's children: their mapping is reported to
    // whoever watches the root window's substructure.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    const xcb_void_cookie_t selected =
        xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    // The check waits for the server's answer, so the event selection is in force before the
    // constructor returns.
    if (xcb_generic_error_t *error = xcb_request_check(connection, selected)) {
        std::free(error);
        xcb_disconnect(connection);
        return;
    }
    const xcb_query_extension_reply_t *test = xcb_get_extension_data(connection, &xcb_test_id);
    if (!test || !test->present) {
        xcb_disconnect(connection);
        return;
    }
    m_events = connection;
    m_root = screen->root;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DialogWatcher::readEvents);
}

DialogWatcher::~DialogWatcher()
{
    // As a child the notifier would be deleted only after this body, when the descriptor it
    // watches is already closed.
    delete m_notifier;
    if (m_events)
        xcb_disconnect(m_events);
}

void DialogWatcher::readEvents()
{
    // Drains the whole queue: one read of the socket can bring in several events, and the notifier
    // does not fire again for those already read. The mask removes the bit that marks events sent
    // by a client, so 147 (128 + 19) still counts as map notify, 19.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_events)) {
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *mapped = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            // Menus and tooltips bypass window management; they are no dialogs.
            if (!mapped->override_redirect)
                windowMapped(mapped->window);
        }
        std::free(event);
    }
}

void DialogWatcher::windowMapped(quint32 window)
{
    if (!m_windows.atomNames(window, "_NET_WM_WINDOW_TYPE").contains(u"_NET_WM_WINDOW_TYPE_DIALOG"_s))
        return;
    // Stays empty when the window is no longer listed, yet the dialog is still counted.
    QString title;
    for (const X11Window &topLevel : m_windows.topLevel()) {
        if (topLevel.id == window)
            title = topLevel.title;
    }
    m_shown.append(title);
    // answerAfter() sets delay and answer together, so the delay is present here. Passing `this`
    // as context cancels the timer if the watcher is destroyed first.
    if (m_answer)
        QTimer::singleShot(*m_answerDelay, this, [this, window, title] { m_answer(window, title); });
}

void DialogWatcher::answerAfter(std::chrono::milliseconds delay, Answer answer)
{
    // There is one slot for an answer, so this call and dismissAfter() replace each other's.
    m_answerDelay = delay;
    m_answer = std::move(answer);
}

void DialogWatcher::dismissAfter(std::chrono::milliseconds delay)
{
    answerAfter(delay, [this](quint32 window, const QString &) { pressEscape(window); });
}

void DialogWatcher::pressEscape(quint32 window) { pressKeys(window, {0xff1b}); }

void DialogWatcher::typeAndEnter(quint32 window, const QString &text)
{
    // Digits and Latin letters are their own keysyms.
    QList<quint32> keysyms;
    for (const QChar character : text)
        keysyms.append(character.unicode());
    keysyms.append(0xff0d);
    pressKeys(window, keysyms);
}

// Call only while isConnected(), since m_events is used unchecked. Either every keysym is found
// and typed or nothing is sent.
void DialogWatcher::pressKeys(quint32 window, const QList<quint32> &keysyms)
{
    // Which key sends each keysym on this server's keymap, unshifted.
    const xcb_setup_t *setup = xcb_get_setup(m_events);
    // Both ends of the keycode range count: 8 to 255 gives 248.
    const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        m_events, xcb_get_keyboard_mapping(m_events, setup->min_keycode, count), nullptr);
    if (!mapping)
        return;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perKey = mapping->keysyms_per_keycode;
    QList<xcb_keycode_t> keys;
    for (const quint32 keysym : keysyms) {
        // Each keycode owns perKey entries, the first being the unshifted one, so only that is
        // compared. With a lowest keycode of 8 and 7 entries per key, a match at index 70 is
        // keycode 18. The test on perKey prevents a loop with step zero.
        for (int i = 0; perKey > 0 && i < xcb_get_keyboard_mapping_keysyms_length(mapping); i += perKey) {
            if (symbols[i] == keysym) {
                keys.append(xcb_keycode_t(setup->min_keycode + i / perKey));
                break;
            }
        }
    }
    std::free(mapping);
    if (keys.size() != keysyms.size())
        return;
    // Without a window manager nobody hands the dialog the keyboard; a click would.
    xcb_set_input_focus(m_events, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    // Each key is released before the next is pressed, so a repeated character arrives as two
    // strokes.
    for (const xcb_keycode_t key : keys) {
        xcb_test_fake_input(m_events, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, m_root, 0, 0, 0);
        xcb_test_fake_input(m_events, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, m_root, 0, 0, 0);
    }
    // Requests are buffered on the client side; without the flush the keys could stay unsent.
    xcb_flush(m_events);
    // Waiting for the keymap may have queued events that the socket no longer shows.
    readEvents();
}

} // namespace nuvora::test
