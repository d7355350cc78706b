/*
 * Starts a dbus-daemon from a configuration written to a temporary folder and hands out
 * connections to it. The address stays empty when the file cannot be written or the daemon does
 * not start, and isRunning() goes by that. The destructor drops the connections made here before
 * it ends the daemon.
 */
#include "support/PrivateBus.h"

#include <QFile>

namespace nuvora::test {

QByteArray PrivateBus::configuration(const QString &folder)
{
    return R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" + folder.toUtf8() + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
}

PrivateBus::PrivateBus()
{
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(configuration(m_folder.path())) < 0)
        return;
    // Closing flushes the buffered text; the daemon would otherwise read a cut-off file.
    file.close();
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000))
        return;
    // The address comes as one line on standard output. The wait ends with a whole line, or once
    // 10 seconds bring no output or the daemon ends.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(10000);
    }
}

QDBusConnection PrivateBus::connect()
{
    // Qt keeps connection names per process, so the counter is shared by all buses.
    static int made = 0;
    const QString name = QStringLiteral("nuvora-test-bus-%1").arg(++made);
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

} // namespace nuvora::test
