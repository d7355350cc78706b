#include "login/ClaudeSignInProcess.h"

#include "services/ModuleLocation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <utility>

namespace nuvora {

namespace {

// How long an ended helper may take to close its window and exit.
constexpr std::chrono::seconds exitGrace{3};

// The helper's process. One still running when the application itself ends is given
// the rest of its grace time to exit before it is killed.
class HelperProcess final : public QProcess {
public:
    using QProcess::QProcess;
    ~HelperProcess() override
    {
        if (state() != NotRunning && !waitForFinished(int(std::chrono::milliseconds(exitGrace).count())))
            kill();
    }
};

} // namespace

QString ClaudeSignInProcess::defaultProgram()
{
    return ModuleLocation::find(NUVORA_CLAUDE_SIGNIN_FILE_NAME, NUVORA_CLAUDE_SIGNIN_INSTALL_DIR,
                                NUVORA_CLAUDE_SIGNIN_PATH);
}

std::unique_ptr<ClaudeSignInProcess> ClaudeSignInProcess::start(const QString &program)
{
    const QFileInfo file(program);
    if (program.isEmpty() || !file.isAbsolute() || !file.isFile() || !file.isExecutable())
        return nullptr;
    return std::unique_ptr<ClaudeSignInProcess>(new ClaudeSignInProcess(file.absoluteFilePath()));
}

ClaudeSignInProcess::ClaudeSignInProcess(const QString &program) : m_helper(new HelperProcess(this))
{
    m_helper->setProgram(program);
    // The helper's own messages (the browser engine's among them) go where ours go.
    m_helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_helper, &QProcess::readyReadStandardOutput, this, &ClaudeSignInProcess::readEvents);
    connect(m_helper, &QProcess::finished, this, &ClaudeSignInProcess::exited);
    connect(m_helper, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(Closing::notOpened);
    });
    // Commands written before it runs wait in the pipe.
    m_helper->start(QIODevice::ReadWrite);
}

ClaudeSignInProcess::~ClaudeSignInProcess()
{
    releaseHelper();
}

void ClaudeSignInProcess::setClosedHandler(std::function<void(Closing)> handler)
{
    m_closedHandler = std::move(handler);
}

void ClaudeSignInProcess::show(const QString &title, QSize size)
{
    send(ClaudeSignInChannel::Show{title, size});
}

void ClaudeSignInProcess::setSubtitle(const QString &subtitle)
{
    send(ClaudeSignInChannel::Subtitle{subtitle});
}

void ClaudeSignInProcess::load(const QUrl &url, std::chrono::milliseconds timeout)
{
    send(ClaudeSignInChannel::Load{url, timeout});
}

QList<QNetworkCookie> ClaudeSignInProcess::cookies() const
{
    return m_cookies;
}

void ClaudeSignInProcess::close()
{
    m_closedHandler = nullptr;
    releaseHelper();
}

void ClaudeSignInProcess::send(const ClaudeSignInChannel::Command &command)
{
    if (m_helper)
        m_helper->write(ClaudeSignInChannel::encode(command));
}

void ClaudeSignInProcess::readEvents()
{
    if (!m_helper)
        return;
    m_reader.append(m_helper->readAllStandardOutput());
    while (const std::optional<QByteArray> line = m_reader.next()) {
        const std::optional<ClaudeSignInChannel::Event> event = ClaudeSignInChannel::decodeEvent(*line);
        if (!event) {
            end(Closing::failed);
            return;
        }
        if (const auto *cookies = std::get_if<ClaudeSignInChannel::Cookies>(&*event)) {
            m_cookies = cookies->cookies;
        } else {
            end(Closing::byUser);
            return;
        }
    }
    if (m_reader.malformed())
        end(Closing::failed);
}

void ClaudeSignInProcess::exited()
{
    // What it wrote before it went counts; an exit the user did not ask for, or a line
    // it did not finish, is a failure.
    readEvents();
    end(Closing::failed);
}

void ClaudeSignInProcess::end(Closing closing)
{
    if (!m_helper)
        return;
    if (closing == Closing::failed)
        m_helper->kill();
    m_cookies.clear();
    releaseHelper();
    // Reported from the event loop: the handler may destroy this session, which may
    // not happen inside the helper's own signal.
    QMetaObject::invokeMethod(
        this,
        [this, closing] {
            if (const std::function<void(Closing)> handler = std::exchange(m_closedHandler, nullptr))
                handler(closing);
        },
        Qt::QueuedConnection);
}

void ClaudeSignInProcess::releaseHelper()
{
    QProcess *helper = std::exchange(m_helper, nullptr);
    if (!helper)
        return;
    disconnect(helper, nullptr, this, nullptr);
    if (helper->state() == QProcess::NotRunning) {
        helper->deleteLater();
        return;
    }
    // The helper outlives this session while it ends: closing its input tells it to
    // close the window and exit, which also ends the browser engine's own processes.
    if (QCoreApplication *application = QCoreApplication::instance())
        helper->setParent(application);
    QObject::connect(helper, &QProcess::readyReadStandardOutput, helper, [helper] { helper->readAllStandardOutput(); });
    QObject::connect(helper, &QProcess::finished, helper, &QObject::deleteLater);
    QTimer::singleShot(exitGrace, helper, &QProcess::kill);
    helper->closeWriteChannel();
}

} // namespace nuvora
