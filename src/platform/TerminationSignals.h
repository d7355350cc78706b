#pragma once

#include <QObject>

#include <array>

#include <signal.h>

class QSocketNotifier;

namespace nuvora {

// SIGTERM, SIGINT and SIGHUP as a Qt signal on the thread that made this object, so
// that a session ending, Ctrl+C or `kill` leave through the application's normal
// quit path (connect `received` to QCoreApplication::quit; aboutToQuit then saves).
// The handler only writes the signal's number into a pipe, which is all a signal
// handler may safely do. All three are caught even when the process started with
// them ignored (as a background job starts with SIGINT ignored): each one ends the
// application the same way. One object per process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<int, 3> caught = {SIGTERM, SIGINT, SIGHUP};

    // Throws std::system_error when the pipe or a handler cannot be set up, and
    // std::logic_error when another object is already catching.
    explicit TerminationSignals(QObject *parent = nullptr);
    // Puts back what was installed before.
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

Q_SIGNALS:
    // Once for every signal caught, in the order they arrived.
    void received(int signalNumber);

private:
    void drain();
    void restore();

    int m_readFd = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::array<struct sigaction, caught.size()> m_previous{};
    std::array<bool, caught.size()> m_installed{};
};

} // namespace nuvora
