#include "shell/ApplicationMain.h"

#include "kit/SystemLook.h"
#include "nuvora/BuildConfig.h"
#include "platform/FeedUpdater.h"
#include "platform/LogindSleepWatcher.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "shell/AppContext.h"
#include "shell/AppDelegate.h"
#include "shell/DeveloperRender.h"
#include "shell/DeveloperSelfCheck.h"
#include "shell/DisplayPlatform.h"
#include "shell/LaunchArguments.h"
#include "shell/QtShellPlatform.h"
#include "shell/QtTranslations.h"
#include "views/ViewAccessibility.h"

#include <QApplication>
#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QTimer>

#include <qcorotask.h>

#include <chrono>
#include <exception>
#include <malloc.h>
#include <memory>

namespace nuvora::ApplicationMain {

namespace {

constexpr std::chrono::milliseconds launchSettleTime{500};

#ifdef QT_NO_DEBUG
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}
#endif

std::shared_ptr<Store> productionStore(bool demo, bool ephemeral)
{
    // The store keeps the wiring it is built on alive.
    auto context = std::make_shared<AppContext>(demo, ephemeral);
    return std::shared_ptr<Store>(context, &context->store());
}

} // namespace

int run(int argc, char **argv)
{
#ifdef QT_NO_DEBUG
    qInstallMessageHandler(dropMessage);
#endif
    // Chosen before the application object exists, which reads it once.
    const QString platform = DisplayPlatform::preferred(QProcessEnvironment::systemEnvironment());
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform.toUtf8());
    // No Qt::AA_ShareOpenGLContexts: it would load the GL driver into every run. Only
    // the Claude sign-in helper, a process of its own, needs it.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nuvora"));
    QApplication::setApplicationVersion(build::text(build::version));
    QGuiApplication::setDesktopFileName(build::text(build::appId));
    const QtTranslations translations(QtTranslations::trayCatalogues);

    // One application per user; the developer modes run beside it.
    const LaunchArguments launch = LaunchArguments::read(QCoreApplication::arguments());
    std::unique_ptr<SingleInstance> instance;
    if (!launch.ephemeral) {
        instance = std::make_unique<SingleInstance>();
        switch (QCoro::waitFor(instance->claim())) {
        case SingleInstance::Claim::reopened:
            return 0;
        case SingleInstance::Claim::noAnswer:
            return 1;
        case SingleInstance::Claim::primary:
        case SingleInstance::Claim::unguarded:
            break;
        }
    }

    // A session ending, Ctrl+C or `kill` leave through the normal quit, which saves.
    std::unique_ptr<TerminationSignals> termination;
    try {
        termination = std::make_unique<TerminationSignals>();
        QObject::connect(termination.get(), &TerminationSignals::received, &application, &QCoreApplication::quit);
    } catch (const std::exception &) {
        // Without them the default actions end the process, as for any program.
    }

    // Screen readers hear the painted controls as they describe themselves.
    ViewAccessibility::install();

    // The desktop's look, one for the process: the tray and every window follow it.
    SystemLook look(QDBusConnection::sessionBus());
    QtShellPlatform shell(&look);
    auto delegate = std::make_unique<AppDelegate>(AppDelegateParts{
        .platform = shell,
        .makeStore = productionStore,
        .makeUpdater = [] { return FeedUpdater::forBuild(); },
        .makeSleepWatcher = []() -> std::unique_ptr<SleepWatcher> { return std::make_unique<LogindSleepWatcher>(); },
        .look = &look,
        .selfCheck = DeveloperSelfCheck::run,
        .render = DeveloperRender::start,
    });
    if (instance)
        QObject::connect(instance.get(), &SingleInstance::reopenRequested, delegate.get(),
                         [&delegate] { delegate->applicationShouldHandleReopen(false); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, delegate.get(),
                     &AppDelegate::applicationWillTerminate);
    QTimer::singleShot(0, delegate.get(), &AppDelegate::applicationDidFinishLaunching);
    // Once the launch has settled, the memory its short-lived work freed goes back to
    // the system: a tray application stays resident for the whole session.
    QTimer::singleShot(launchSettleTime, [] { ::malloc_trim(0); });
    const int status = QApplication::exec();

    // The windows and the tray item go while the application object exists.
    delegate.reset();
    return status;
}

} // namespace nuvora::ApplicationMain
