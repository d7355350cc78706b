#include "platform/TerminationSignals.h"

#include <QPointer>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace nuvora {

namespace {

// The pipe's write end while an object is catching; -1 otherwise.
volatile sig_atomic_t writeFd = -1;
std::atomic<bool> catching = false;

extern "C" void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // Non-blocking: with the pipe full, enough of the same news is already waiting.
    [[maybe_unused]] const ssize_t written = ::write(writeFd, &byte, 1);
    errno = savedErrno;
}

[[noreturn]] void fail(int error, const char *what)
{
    throw std::system_error(error, std::generic_category(), what);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (catching.exchange(true))
        throw std::logic_error("termination signals are already being caught");

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        catching = false;
        fail(errno, "cannot make the signal pipe");
    }
    m_readFd = fds[0];
    writeFd = fds[1];
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < caught.size(); ++i) {
        if (::sigaction(caught[i], &action, &m_previous[i]) != 0) {
            const int error = errno;
            restore();
            fail(error, "cannot install a signal handler");
        }
        m_installed[i] = true;
    }
}

TerminationSignals::~TerminationSignals()
{
    restore();
}

void TerminationSignals::restore()
{
    // The handlers go first, so that none writes to a pipe that is closed.
    for (std::size_t i = 0; i < caught.size(); ++i) {
        if (m_installed[i])
            ::sigaction(caught[i], &m_previous[i], nullptr);
        m_installed[i] = false;
    }
    delete m_notifier;
    m_notifier = nullptr;
    if (writeFd >= 0)
        ::close(writeFd);
    writeFd = -1;
    if (m_readFd >= 0)
        ::close(m_readFd);
    m_readFd = -1;
    catching = false;
}

void TerminationSignals::drain()
{
    // A receiver may end this object (the application quitting); nothing is read after.
    const QPointer<TerminationSignals> self(this);
    unsigned char bytes[64];
    for (;;) {
        const ssize_t count = ::read(m_readFd, bytes, sizeof bytes);
        if (count <= 0) {
            if (count < 0 && errno == EINTR)
                continue;
            return;
        }
        for (ssize_t i = 0; i < count; ++i) {
            Q_EMIT received(bytes[i]);
            if (!self)
                return;
        }
    }
}

} // namespace nuvora

// Compiled here rather than with every other class of the library, so that a program
// linking only part of it does not pull in the rest.
#include "moc_TerminationSignals.cpp"
