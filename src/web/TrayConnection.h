#pragma once

#include "login/ClaudeSignInChannel.h"

#include <QObject>

class QSocketNotifier;

namespace nuvora {

class SignInWindow;

// The helper's end of the channel to the tray that started it: the tray's commands
// drive the window; the window's session cookies and its closing by the user go back.
// The tray closing the channel, or anything malformed on it, ends the helper.
class TrayConnection final : public QObject {
    Q_OBJECT
public:
    // The channel's two descriptors, owned from here on.
    struct Pipes {
        int commands = -1; // read
        int events = -1;   // written
    };

    TrayConnection(Pipes pipes, SignInWindow &window);
    ~TrayConnection() override;

Q_SIGNALS:
    // The helper's work is over; `status` is its exit status.
    void finished(int status);

private:
    void readCommands();
    void apply(const ClaudeSignInChannel::Command &command);
    void send(const ClaudeSignInChannel::Event &event);
    void finish(int status);

    Pipes m_pipes;
    SignInWindow &m_window;
    QSocketNotifier *m_notifier = nullptr;
    ClaudeSignInChannel::LineReader m_reader;
    bool m_finished = false;
};

} // namespace nuvora
