/*
 * Runs a program under dbus-run-session, through a shell that first unlocks a keyring daemon and
 * then becomes the program. The two temporary folders are removed on return, so the function waits
 * for the child before it leaves.
 */
#include "support/PrivateKeyring.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace nuvora::test {

int runWithPrivateKeyring(const QString &program, const QStringList &arguments, const QString &marker, int timeoutMs)
{
    // Its own bus, keyring files and control socket.
    QTemporaryDir data;
    QTemporaryDir runtime;
    if (!data.isValid() || !runtime.isValid())
        return -1;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(marker, u"1"_s);
    environment.insert(u"XDG_DATA_HOME"_s, data.path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    // Inherited addresses would lead the child to the outer session's daemons.
    for (const QString &name : {u"DBUS_SESSION_BUS_ADDRESS"_s, u"GNOME_KEYRING_CONTROL"_s, u"SSH_AUTH_SOCK"_s})
        environment.remove(name);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // After its script, `sh -c` takes the next word as $0 and the rest as $@, so exec passes the
    // arguments on unchanged, spaces included.
    const QString script =
        uR"sh(eval "$(printf 'private\n' | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null && exec "$0" "$@")sh"_s;
    child.start(u"dbus-run-session"_s, QStringList{u"--"_s, u"sh"_s, u"-c"_s, script, program} + arguments);
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
        return -1;
    }
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

} // namespace nuvora::test
