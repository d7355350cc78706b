/*
 * Joins two pipe descriptors to the sign-in window: lines read from one become calls on the
 * window, and the window's signals become lines written to the other. Every ending, whether end of
 * file, a read or write error, a bad command or the user closing the window, goes through
 * finish(), which acts once and reports the first status it is given.
 */
#include "web/TrayConnection.h"

#include "web/SignInWindow.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

namespace nuvora {

namespace {

enum Status { done = 0, brokenChannel = 1, malformedCommand = 2 };

} // namespace

TrayConnection::TrayConnection(Pipes pipes, SignInWindow &window) : m_pipes(pipes), m_window(window)
{
    m_notifier = new QSocketNotifier(m_pipes.commands, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TrayConnection::readCommands);
    connect(&m_window, &SignInWindow::cookiesChanged, this,
            [this] { send(ClaudeSignInChannel::Cookies{m_window.cookies()}); });
    connect(&m_window, &SignInWindow::closedByUser, this, [this] {
        // Sent before finish(), after which send() writes nothing. If this write fails,
        // brokenChannel has already been reported and the done below has no effect.
        send(ClaudeSignInChannel::Closed{});
        finish(done);
    });
}

TrayConnection::~TrayConnection()
{
    ::close(m_pipes.commands);
    ::close(m_pipes.events);
}

void TrayConnection::readCommands()
{
    char buffer[16 * 1024];
    const ssize_t count = ::read(m_pipes.commands, buffer, sizeof buffer);
    // Nothing was read, but the channel is intact; the notifier fires again when there is data.
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (count <= 0) {
        // The tray has closed the channel (or is gone): the sign-in is over.
        finish(count == 0 ? done : brokenChannel);
        return;
    }
    // Reads do not follow line boundaries: a backlog of 20000 bytes takes at least two reads of
    // 16384, and one read may hold several commands.
    m_reader.append(QByteArray(buffer, count));
    while (const std::optional<QByteArray> line = m_reader.next()) {
        const std::optional<ClaudeSignInChannel::Command> command = ClaudeSignInChannel::decodeCommand(*line);
        if (!command) {
            finish(malformedCommand);
            return;
        }
        apply(*command);
    }
    if (m_reader.malformed())
        finish(malformedCommand);
}

void TrayConnection::apply(const ClaudeSignInChannel::Command &command)
{
    if (const auto *show = std::get_if<ClaudeSignInChannel::Show>(&command))
        m_window.show(show->title, show->size);
    else if (const auto *load = std::get_if<ClaudeSignInChannel::Load>(&command))
        m_window.load(load->url, load->timeout);
    else
        m_window.setSubtitle(std::get<ClaudeSignInChannel::Subtitle>(command).text);
}

void TrayConnection::send(const ClaudeSignInChannel::Event &event)
{
    if (m_finished)
        return;
    const QByteArray line = ClaudeSignInChannel::encode(event);
    qsizetype written = 0;
    while (written < line.size()) {
        // write() may accept only part: if it takes 100 of 300 bytes, the next turn starts at 100
        // with 200 left.
        const ssize_t count = ::write(m_pipes.events, line.constData() + written, size_t(line.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            finish(brokenChannel);
            return;
        }
        written += count;
    }
}

void TrayConnection::finish(int status)
{
    if (m_finished)
        return;
    // Set before the window closes, so anything that closing triggers can neither write an event
    // nor finish again.
    m_finished = true;
    // A descriptor at end of file stays readable and would keep waking the notifier.
    m_notifier->setEnabled(false);
    m_window.close();
    Q_EMIT finished(status);
}

} // namespace nuvora
