#pragma once

#include "support/tray/X11Windows.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

struct xcb_connection_t;
class QSocketNotifier;

namespace nuvora::test {

// Counts the dialogs that programs bring up on an X display, as the X server sees
// them mapped: each time a top-level window of the dialog type is shown counts once,
// a dialog shown again after it was closed included. With `dismissAfter` set, every
// dialog is declined that long after it appeared, as a user does: it is given the
// keyboard and Escape is pressed on the X server's own keyboard. Counting runs while
// the event loop does.
class DialogWatcher : public QObject {
    Q_OBJECT
public:
    explicit DialogWatcher(const QString &display, QObject *parent = nullptr);
    ~DialogWatcher() override;

    // Connected to the display, whose server can be sent key presses.
    bool isConnected() const { return m_events != nullptr && m_windows.isConnected(); }

    // The titles of the dialogs shown so far, in the order they appeared.
    const QStringList &shown() const { return m_shown; }
    qsizetype count() const { return m_shown.size(); }

    // Answers every dialog that appears from now on `delay` after it appeared, as
    // `answer` does with the dialog's window and title.
    using Answer = std::function<void(quint32 window, const QString &title)>;
    void answerAfter(std::chrono::milliseconds delay, Answer answer);
    // Closes every dialog that appears from now on, `delay` after it appeared.
    void dismissAfter(std::chrono::milliseconds delay);

    // Gives the window the keyboard and types on the X server's keyboard: `text`
    // (digits and lower-case letters), then Return.
    void typeAndEnter(quint32 window, const QString &text);
    // Gives the window the keyboard and presses Escape, which closes a dialog.
    void pressEscape(quint32 window);
    // Gives the window the keyboard and presses the keys of these keysyms in turn.
    void pressKeys(quint32 window, const QList<quint32> &keysyms);

private:
    void readEvents();
    void windowMapped(quint32 window);

    xcb_connection_t *m_events = nullptr;
    quint32 m_root = 0;
    QSocketNotifier *m_notifier = nullptr;
    X11Windows m_windows;
    QStringList m_shown;
    std::optional<std::chrono::milliseconds> m_answerDelay;
    Answer m_answer;
};

} // namespace nuvora::test
