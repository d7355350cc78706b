#include "platform/LogindSleepWatcher.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

// Counts a test signal that marks how far the bus has delivered.
class Marker : public QObject {
    Q_OBJECT
public:
    int seen = 0;

public Q_SLOTS:
    void mark() { ++seen; }
};

// A message bus of the test's own (a session bus stands in for the system bus), with
// a connection that owns logind's name and one for the watcher.
class SleepWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address"_s});
        ASSERT_TRUE(m_daemon.waitForStarted(30'000));
        while (!m_daemon.canReadLine())
            ASSERT_TRUE(m_daemon.waitForReadyRead(30'000));
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        ASSERT_FALSE(m_address.isEmpty());

        ASSERT_TRUE(connection(u"logind"_s).isConnected());
        ASSERT_TRUE(connection(u"logind"_s).registerService(QLatin1StringView(LogindSleepWatcher::service)));
        ASSERT_TRUE(connection(u"watcher"_s).isConnected());
        ASSERT_TRUE(connection(u"watcher"_s).connect(QString(), u"/marker"_s, u"org.example.Test"_s, u"Marker"_s,
                                                     &m_marker, SLOT(mark())));
    }

    void TearDown() override
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_daemon.terminate();
        m_daemon.waitForFinished(30'000);
    }

    QDBusConnection connection(const QString &name)
    {
        const QString unique = name + u'-' + QString::number(reinterpret_cast<quintptr>(this));
        if (!m_connections.contains(unique))
            m_connections.append(unique);
        return QDBusConnection::connectToBus(m_address, unique);
    }

    static void sendPrepareForSleep(QDBusConnection from, bool starting)
    {
        QDBusMessage message = QDBusMessage::createSignal(QLatin1StringView(LogindSleepWatcher::path),
                                                          QLatin1StringView(LogindSleepWatcher::interface),
                                                          u"PrepareForSleep"_s);
        message << starting;
        ASSERT_TRUE(from.send(message));
        // A round trip: the bus has routed the signal once it answers.
        from.interface()->isServiceRegistered(QLatin1StringView(LogindSleepWatcher::service));
    }

    // Lets everything the bus routed to the watcher before now reach the test.
    void deliverSoFar()
    {
        connection(u"watcher"_s).interface()->isServiceRegistered(u"org.example.Test"_s);
        const int before = m_marker.seen;
        ASSERT_TRUE(connection(u"logind"_s).send(
            QDBusMessage::createSignal(u"/marker"_s, u"org.example.Test"_s, u"Marker"_s)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_marker.seen > before; }, 30'000));
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
    Marker m_marker;
};

TEST_F(SleepWatcherTest, TellsAWakeAnnouncedByLogindOnly)
{
    LogindSleepWatcher watcher(connection(u"watcher"_s));
    ASSERT_TRUE(watcher.isWatching());
    QSignalSpy woke(&watcher, &SleepWatcher::woke);
    deliverSoFar(); // the watcher's subscription is in place

    sendPrepareForSleep(connection(u"logind"_s), true);
    deliverSoFar();
    EXPECT_EQ(woke.count(), 0); // going to sleep is no wake

    sendPrepareForSleep(connection(u"logind"_s), false);
    ASSERT_TRUE(woke.wait());
    EXPECT_EQ(woke.count(), 1);

    // Anyone else on the bus sending the same signal is not logind.
    sendPrepareForSleep(connection(u"intruder"_s), false);
    deliverSoFar();
    EXPECT_EQ(woke.count(), 1);
}

TEST(LogindSleepWatcher, WithoutABusNothingIsWatchedAndNothingFails)
{
    const QDBusConnection absent =
        QDBusConnection::connectToBus(u"unix:path=/nonexistent/nuvora-test-bus"_s, u"absent"_s);
    {
        LogindSleepWatcher watcher(absent);
        EXPECT_FALSE(watcher.isWatching());
    }
    QDBusConnection::disconnectFromBus(u"absent"_s);
    // Whatever this machine has for a system bus.
    LogindSleepWatcher onSystemBus;
    EXPECT_EQ(onSystemBus.isWatching(), QDBusConnection::systemBus().isConnected());
}

} // namespace

#include "LogindSleepWatcherTest.moc"
