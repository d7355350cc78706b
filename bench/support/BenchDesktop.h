#pragma once

#include "support/tray/TrayDesktop.h"
#include "support/tray/X11Windows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace nuvora::bench {

// The private desktop a benchmark runs its programs on (X server, bus,
// StatusNotifierItem watcher and host), as a user of its own, so that nothing of
// the person running it is read.
struct BenchDesktop {
    test::TrayDesktop tray;
    QTemporaryDir user;
    std::unique_ptr<test::X11Windows> windows;
    // Set in every program's environment besides the user's folders.
    QProcessEnvironment extra;

    // Makes the user's folders and brings the desktop up; false when its programs are
    // missing or it does not come up.
    bool start()
    {
        for (const char *folder : {"home", "config", "data", "cache", "runtime"})
            QDir().mkpath(user.filePath(QLatin1StringView(folder)));
        QFile::setPermissions(user.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!test::TrayDesktop::missingPrograms().isEmpty() || !tray.start())
            return false;
        windows = std::make_unique<test::X11Windows>(tray.display());
        return true;
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = extra;
        for (const char *folder : {"config", "data", "cache"})
            environment.insert(QStringLiteral("XDG_%1_HOME").arg(QLatin1StringView(folder).toString().toUpper()),
                               user.filePath(QLatin1StringView(folder)));
        environment.insert(QStringLiteral("HOME"), user.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), user.filePath(QStringLiteral("runtime")));
        return environment;
    }
};

// Runs the event loop for `time`.
inline void wait(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `condition` holds; false when `time` passed first.
inline bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds time = std::chrono::seconds(10))
{
    const QDeadlineTimer deadline(time);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline void stop(QProcess *process)
{
    process->terminate();
    if (!process->waitForFinished(10'000))
        process->kill();
}

} // namespace nuvora::bench
