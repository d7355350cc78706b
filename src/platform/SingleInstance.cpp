#include "platform/SingleInstance.h"

#include "nuvora/BuildConfig.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QTimer>

#include <qcorosignal.h>
#include <qcorotimer.h>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace nuvora {

namespace {

// How soon a later launch looks again when nobody listens yet (the owner is between
// taking the lock and listening) or any more (it is ending).
constexpr auto retryInterval = 50ms;

enum class Answer { acknowledged, noListener, refused };

// One reopen request to the running instance: connect, send the line, read the
// answer. It starts from the event loop, so that its end is never announced before
// anyone waits for it, and it always ends, at the latest when its patience runs out.
class ReopenRequest : public QObject {
    Q_OBJECT
public:
    ReopenRequest(const QString &path, std::chrono::milliseconds patience)
    {
        m_socket.setReadBufferSize(SingleInstance::acknowledgement.size() + 1);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { end(Answer::refused); });
        connect(&m_socket, &QLocalSocket::connected, this, [this] {
            m_connected = true;
            m_socket.write(SingleInstance::request.data(), SingleInstance::request.size());
        });
        connect(&m_socket, &QLocalSocket::readyRead, this, &ReopenRequest::read);
        connect(&m_socket, &QLocalSocket::disconnected, this, [this] {
            read();
            end(Answer::refused);
        });
        // Before a connection stands, an error means that nobody listens at the name.
        connect(&m_socket, &QLocalSocket::errorOccurred, this, [this] {
            if (!m_connected)
                end(Answer::noListener);
        });
        QTimer::singleShot(0, this, [this, path, patience] {
            m_timer.start(patience);
            m_socket.connectToServer(path);
        });
    }

Q_SIGNALS:
    void finished(int answer);

private:
    void read()
    {
        const QByteArrayView expected = SingleInstance::acknowledgement;
        m_answer += m_socket.read(expected.size() + 1 - m_answer.size());
        if (m_answer == expected)
            end(Answer::acknowledged);
        else if (!expected.startsWith(m_answer))
            end(Answer::refused);
    }

    void end(Answer answer)
    {
        if (m_ended)
            return;
        m_ended = true;
        m_timer.stop();
        m_socket.disconnect(this);
        m_socket.abort();
        Q_EMIT finished(static_cast<int>(answer));
    }

    QLocalSocket m_socket;
    QTimer m_timer;
    QByteArray m_answer;
    bool m_connected = false;
    bool m_ended = false;
};

QCoro::Task<Answer> ask(QString path, std::chrono::milliseconds patience)
{
    ReopenRequest request(path, patience);
    const std::optional<int> answer = co_await qCoro(&request, &ReopenRequest::finished);
    co_return answer ? static_cast<Answer>(*answer) : Answer::refused;
}

// Whether the peer of a local connection runs as this process's user.
bool fromThisUser(qintptr descriptor)
{
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && peer.uid == ::geteuid();
}

// Makes `path` a folder of this user's alone: created 0700, or an existing one of
// the user's own narrowed to 0700. A link, another user's folder or anything else
// in its place is refused (the temporary folder is shared with everyone).
bool ownPrivateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool own = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
        && ((st.st_mode & 077) == 0 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return own;
}

} // namespace

SingleInstance::SingleInstance(QString folder, std::chrono::milliseconds patience, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_patience(patience)
{
    if (!m_folder.isEmpty())
        m_lock = std::make_unique<QLockFile>(lockPath());
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: once the lock is free, a new owner's socket
    // may take the same name, and closing the server removes the file at that name.
    delete m_server;
    m_server = nullptr;
    m_lock.reset();
}

QString SingleInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir::cleanPath(runtime);
    const QString own = QDir::tempPath() + u"/nuvora-"_s + QString::number(::geteuid());
    return ownPrivateFolder(own) ? own : QString();
}

QString SingleInstance::lockPath() const
{
    return m_folder + u'/' + build::text(build::appId) + u".lock"_s;
}

QString SingleInstance::socketPath() const
{
    return m_folder + u'/' + build::text(build::appId) + u".socket"_s;
}

QCoro::Task<SingleInstance::Claim> SingleInstance::claim()
{
    if (!m_lock)
        co_return Claim::unguarded;
    const QPointer<SingleInstance> self(this);
    const QDeadlineTimer deadline(m_patience);
    for (;;) {
        // A lock whose owner is gone counts as free. A live owner keeps its lock file
        // locked, so the lock's age alone never hands it over.
        if (m_lock->tryLock(0)) {
            listen();
            co_return Claim::primary;
        }
        if (m_lock->error() != QLockFile::LockFailedError)
            co_return Claim::unguarded;

        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
        const Answer answer = co_await ask(socketPath(), std::max(left, 1ms));
        if (!self)
            co_return Claim::noAnswer;
        if (answer == Answer::acknowledged)
            co_return Claim::reopened;
        if (answer == Answer::refused || deadline.hasExpired())
            co_return Claim::noAnswer;
        co_await QCoro::sleepFor(retryInterval);
        if (!self)
            co_return Claim::noAnswer;
    }
}

void SingleInstance::listen()
{
    // With the lock held, a socket file at the name is a dead owner's.
    QLocalServer::removeServer(socketPath());
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        // Still the one instance; later launches just get no answer.
        delete server;
        return;
    }
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection())
            serve(socket);
    });
    m_server = server;
}

void SingleInstance::serve(QLocalSocket *socket)
{
    // Connections are children of the server and go with it.
    const auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    if (!fromThisUser(socket->socketDescriptor())) {
        drop();
        return;
    }
    socket->setReadBufferSize(request.size() + 1);
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, drop);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);

    struct Exchange {
        QByteArray received;
        bool answered = false;
    };
    auto exchange = std::make_shared<Exchange>();
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, timer, exchange, drop] {
        if (exchange->answered)
            return;
        // Never more than one byte past the request is read.
        exchange->received += socket->read(request.size() + 1 - exchange->received.size());
        if (!request.startsWith(exchange->received)) {
            drop();
            return;
        }
        if (exchange->received.size() < request.size())
            return;
        exchange->answered = true;
        timer->stop();
        // The answer leaves now: acting on the request (building a window) may take a
        // while, and the launch that asked waits only so long.
        socket->write(acknowledgement.data(), acknowledgement.size());
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT reopenRequested();
    });
    timer->start(m_patience);
}

} // namespace nuvora

#include "SingleInstance.moc"
// Compiled here rather than with every other class of the library, so that a program
// linking only part of it does not pull in the rest.
#include "moc_SingleInstance.cpp"
