// The Claude sign-in helper: shows the sign-in window for the tray that started it, for
// one sign-in, and ends with it. Its standard input and output are the channel to the
// tray (login/ClaudeSignInChannel); it reads no arguments.
#include "nuvora/BuildConfig.h"
#include "shell/QtTranslations.h"
#include "web/SignInWindow.h"
#include "web/TrayConnection.h"

#include <QApplication>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: the browser engine's own code trips these two checks. Set here, for
// this program only, because it is started by the application rather than by a test.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0:detect_leaks=0";
}
#endif

namespace {

#ifdef QT_NO_DEBUG
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}
#endif

// The channel moves off descriptors 0 and 1, which the browser engine's processes
// inherit; /dev/null and standard error take their places, so nothing else the engine
// prints can reach the tray.
std::optional<nuvora::TrayConnection::Pipes> takeChannel()
{
    const int commands = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    const int events = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const bool moved = commands >= 0 && events >= 0 && null >= 0 && ::dup2(null, STDIN_FILENO) >= 0
                       && ::dup2(STDERR_FILENO, STDOUT_FILENO) >= 0;
    if (null >= 0)
        ::close(null);
    if (!moved)
        return std::nullopt;
    return nuvora::TrayConnection::Pipes{commands, events};
}

} // namespace

int main(int argc, char **argv)
{
    // Ends with the tray, however the tray ends; a tray gone before this line closes the
    // channel, which ends the helper too.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A tray that stops listening shows as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    const std::optional<nuvora::TrayConnection::Pipes> channel = takeChannel();
    if (!channel)
        return 1;
#ifdef QT_NO_DEBUG
    qInstallMessageHandler(dropMessage);
#endif

    // The page's own accessibility tree, so that screen readers can read and fill in
    // the sign-in form: the engine leaves it off on Linux unless asked before it starts.
    qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nuvora"));
    QGuiApplication::setDesktopFileName(nuvora::build::text(nuvora::build::appId));
    // The page's context menu in Chinese, like every other text of the application.
    const nuvora::QtTranslations translations(nuvora::QtTranslations::signInCatalogues);

    nuvora::SignInWindow window;
    nuvora::TrayConnection connection(*channel, window);
    QObject::connect(&connection, &nuvora::TrayConnection::finished, &application, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    return QApplication::exec();
}
