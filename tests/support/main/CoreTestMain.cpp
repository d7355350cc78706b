// The main of every test executable: gtest inside a Qt application object, so that
// tests can run event loops, sockets and coroutines.
#include "ChildrenRunUnsharded.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Whether a network access manager's thread of this process has not ended yet.
bool networkThreadsRunning()
{
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("QNetworkAccessM"))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    nuvora::test::ChildrenRunUnsharded::install();
    int status = 0;
    {
        QCoreApplication app(argc, argv);
        status = RUN_ALL_TESTS();
    }
    // A network access manager's thread runs its TLS library's thread clean-up only
    // after the manager has let it go; leak checking at exit must not race it.
    for (int i = 0; i < 500 && networkThreadsRunning(); ++i)
        QThread::msleep(10);
    return status;
}
