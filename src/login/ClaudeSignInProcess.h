#pragma once

#include "login/ClaudeSignInChannel.h"
#include "login/ClaudeWebSession.h"

#include <QObject>

#include <memory>

class QProcess;

namespace nuvora {

// The sign-in window in a short-lived process of its own, the sign-in helper program:
// only that process loads the browser engine, so the tray's memory is the same before
// and after a Claude sign-in. The helper is started with no arguments and an inherited
// environment; the window's commands go to its standard input and its events come
// from its standard output (ClaudeSignInChannel), so the session cookie crosses only
// that pipe. A helper that cannot start, crashes, exits without the user closing the
// window, or writes anything malformed ends the session as failed, with nothing
// taken from it. Ending the session closes the helper's input, which ends it; one
// that has not gone within a few seconds is killed.
class ClaudeSignInProcess final : public QObject, public ClaudeWebSession {
public:
    // The helper where ModuleLocation says: where the build put it for the build
    // tree's own executable, else beside the running executable or in the module
    // folder of its installation. Empty when it is not there; never a search of the
    // PATH.
    static QString defaultProgram();

    // A session on a new run of `program` (an absolute path to an executable file),
    // or null when there is no such file.
    static std::unique_ptr<ClaudeSignInProcess> start(const QString &program = defaultProgram());
    ~ClaudeSignInProcess() override;

    void setClosedHandler(std::function<void(Closing)> handler) override;
    void show(const QString &title, QSize size) override;
    void setSubtitle(const QString &subtitle) override;
    void load(const QUrl &url, std::chrono::milliseconds timeout) override;
    QList<QNetworkCookie> cookies() const override;
    void close() override;

private:
    explicit ClaudeSignInProcess(const QString &program);

    void send(const ClaudeSignInChannel::Command &command);
    void readEvents();
    void exited();
    // Ends the helper and reports `closing` from the event loop.
    void end(Closing closing);
    void releaseHelper();

    QProcess *m_helper = nullptr; // present until the session ends
    ClaudeSignInChannel::LineReader m_reader;
    QList<QNetworkCookie> m_cookies;
    std::function<void(Closing)> m_closedHandler;
};

} // namespace nuvora
