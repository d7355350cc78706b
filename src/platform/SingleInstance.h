#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

#include <qcorotask.h>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace nuvora {

// One running application per user. The first launch holds a lock file in the user's
// runtime folder and listens on an owner-only local socket beside it; a later launch
// finds the lock taken, asks the running instance to act as if the application had
// been opened again, and ends. The request is exactly one line, "reopen\n", answered
// by "ok\n"; anything else, anything longer and anything slower than the patience is
// closed without effect. A lock whose owner died is taken over, together with the
// socket file it left behind. The probe and the developer modes never make this
// object: they may run beside the application.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        primary,   // this process holds the lock and answers later launches
        reopened,  // the running instance acknowledged: end this launch with status 0
        noAnswer,  // another instance holds the lock but did not acknowledge: do not run twice
        unguarded, // no private folder, or the lock cannot be made at all: run unguarded
    };

    static constexpr QByteArrayView request = "reopen\n";
    static constexpr QByteArrayView acknowledgement = "ok\n";

    // `folder` holds the lock and the socket and must be private to the user (empty:
    // there is none). `patience` bounds how long a later launch waits for the running
    // instance's answer, and how long the running instance waits for a request.
    explicit SingleInstance(QString folder = runtimeFolder(),
                            std::chrono::milliseconds patience = std::chrono::seconds(5),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR; without it a folder of the user's own in the temporary folder,
    // made 0700 and refused unless it is a real folder owned by the user. Empty when
    // neither can be had.
    static QString runtimeFolder();

    QString lockPath() const;
    QString socketPath() const;

    // Call once, before the application shows anything.
    QCoro::Task<Claim> claim();

Q_SIGNALS:
    // A later launch asked this instance to act as reopened.
    void reopenRequested();

private:
    void listen();
    void serve(QLocalSocket *socket);

    QString m_folder;
    std::chrono::milliseconds m_patience;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace nuvora
