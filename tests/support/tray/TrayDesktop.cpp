/*
 * Starts the processes of a private desktop, drives its tray over D-Bus, and stops them again.
 * start() has to succeed before anything else is used: it brings up the X server, then the bus,
 * then connects, and the display number and bus address it reads on the way feed environment(),
 * from which launched programs learn where to connect. With a notifier host, the watcher comes up
 * before the host registers with it. The item methods then speak to the watcher and the items over
 * m_bus with blocking calls. Processes are kept in two lists, the helpers and the test's programs,
 * so that teardown can end the programs while the bus and display still run.
 */
#include "support/tray/TrayDesktop.h"

#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace nuvora::test {

namespace {

// Serves as the watcher's bus name and also as the name of its interface, so it appears in both
// places in the calls below.
const QString watcherService = u"org.kde.StatusNotifierWatcher"_s;
const QString watcherPath = u"/StatusNotifierWatcher"_s;
const QString itemInterface = u"org.kde.StatusNotifierItem"_s;
// Used for an item that the watcher lists by bus name alone.
const QString defaultItemPath = u"/StatusNotifierItem"_s;

const QString xServer = u"Xvfb"_s;
const QString busDaemon = u"dbus-daemon"_s;
const QString watcherProgram = u"status-notifier-watcher"_s;

std::chrono::milliseconds remaining(const QDeadlineTimer &deadline)
{
    // Never negative, because QProcess takes a negative wait as no limit at all. A deadline with
    // 300 ms left gives 300, one that has passed gives 0.
    return std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

// QDBusConnection has no default constructor, so m_bus holds a placeholder until start() connects
// it.
TrayDesktop::TrayDesktop()
    : m_bus(QString())
{
}

TrayDesktop::~TrayDesktop()
{
    // Latest first, and before the helpers, so that each program can still reach its display and
    // bus while it shuts down.
    for (auto it = m_programs.rbegin(); it != m_programs.rend(); ++it)
        stop(it->get());
    m_programs.clear();
    // The name is set only once start() has the bus address; after an earlier failure there is
    // nothing to disconnect.
    if (!m_connectionName.isEmpty()) {
        // Qt closes a named connection only when its last QDBusConnection object is gone, so the
        // member lets go of it before the disconnect.
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    // Reverse start order: the watcher ends before the bus it sits on, and the X server goes last.
    for (auto it = m_helpers.rbegin(); it != m_helpers.rend(); ++it)
        stop(it->get());
}

QStringList TrayDesktop::missingPrograms()
{
    QStringList missing;
    for (const QString &program : {xServer, busDaemon, watcherProgram}) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing.append(program);
    }
    return missing;
}

bool TrayDesktop::start(std::chrono::milliseconds timeout, bool notifierHost)
{
    // One deadline covers the steps that wait. With 10 s in all, an X server that takes 3 s leaves
    // the bus at most 7 s.
    const QDeadlineTimer deadline(timeout);
    if (!m_folder.isValid()) {
        ADD_FAILURE() << "no temporary folder for the desktop";
        return false;
    }
    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    // The helpers must not find the display or session bus of the desktop the tests run in.
    base.remove(u"DISPLAY"_s);
    base.remove(u"WAYLAND_DISPLAY"_s);
    base.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);

    // The server picks a free display itself and writes its number once it accepts
    // clients.
    QProcess *server = startHelper(xServer,
                                   {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s,
                                    u"%1x%2x24"_s.arg(screenWidth).arg(screenHeight), u"-nolisten"_s, u"tcp"_s},
                                   base);
    QString number;
    if (!readFirstLine(server, number, remaining(deadline)))
        return false;
    // The server prints a bare number, so "99" becomes the display name ":99".
    m_display = u":"_s + number;

    QFile config(m_folder.filePath(u"bus.conf"_s));
    if (!config.open(QIODevice::WriteOnly) || config.write(PrivateBus::configuration(m_folder.path())) < 0) {
        ADD_FAILURE() << "cannot write the bus configuration";
        return false;
    }
    // Closing writes out what is still buffered, so the daemon started next reads the whole file.
    config.close();
    QProcess *daemon = startHelper(busDaemon,
                                   {u"--config-file="_s + config.fileName(), u"--nofork"_s, u"--nopidfile"_s,
                                    u"--print-address=1"_s},
                                   base);
    if (!readFirstLine(daemon, m_busAddress, remaining(deadline)))
        return false;

    // Connection names are shared across the process, and connecting under a name in use would
    // hand back the existing connection. The counter gives each desktop its own.
    static std::atomic<int> instances{0};
    m_connectionName = u"nuvora-tray-desktop-%1"_s.arg(++instances);
    m_bus = QDBusConnection::connectToBus(m_busAddress, m_connectionName);
    if (!m_bus.isConnected()) {
        ADD_FAILURE() << "cannot connect to the private bus: " << m_bus.lastError().message().toStdString();
        return false;
    }
    // The order matters: registerHost() calls the watcher, so it runs only after startWatcher()
    // has had an answer from it.
    return !notifierHost || (startWatcher(remaining(deadline)) && registerHost());
}

QProcess *TrayDesktop::startHelperProgram(const QString &program, const QStringList &arguments)
{
    // environment() carries the display and bus address, so start() has to come first.
    QProcess *helper = startHelper(program, arguments, environment());
    helper->setStandardOutputFile(QProcess::nullDevice());
    return helper;
}

QProcessEnvironment TrayDesktop::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Whatever desktop the tests run in, programs here see only this one.
    for (const QString &name : {u"WAYLAND_DISPLAY"_s, u"XDG_SESSION_TYPE"_s, u"XDG_CURRENT_DESKTOP"_s,
                                u"QT_QPA_PLATFORMTHEME"_s, u"QT_QPA_PLATFORM"_s})
        environment.remove(name);
    environment.insert(u"DISPLAY"_s, m_display);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_busAddress);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    return environment;
}

QString TrayDesktop::outputOf(QProcess *program)
{
    if (!program)
        return {};
    // Reading consumes the output, so a second call returns only what came later. This is standard
    // output alone; launch() does not merge standard error into it.
    const QString output = QString::fromLocal8Bit(program->readAll());
    if (program->state() != QProcess::NotRunning)
        return output;
    return u"%1 ended (exit %2): "_s.arg(program->program()).arg(program->exitCode()) + output;
}

QProcess *TrayDesktop::launch(const QString &program, const QStringList &arguments,
                              const QProcessEnvironment &overrides)
{
    QProcessEnvironment environment = this->environment();
    // Applied last, so an override wins over the desktop's own value, for example another
    // QT_QPA_PLATFORM in place of xcb.
    for (const QString &name : overrides.keys())
        environment.insert(name, overrides.value(name));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    // Returns without waiting for the program to be up; waitForItem() notices if it has ended.
    process->start(program, arguments);
    m_programs.push_back(std::move(process));
    // The pointer stays valid as the list grows, since the vector moves the owning pointers and
    // not the processes.
    return m_programs.back().get();
}

QList<TrayItem> TrayDesktop::registeredItems() const
{
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << watcherService << u"RegisteredStatusNotifierItems"_s;
    const QDBusReply<QDBusVariant> reply = m_bus.call(get);
    QList<TrayItem> items;
    // A failed call looks the same to the caller as a watcher with no items.
    if (!reply.isValid())
        return items;
    // Watchers list an item as its bus name alone, or followed by its object path.
    for (const QString &entry : reply.value().variant().toStringList()) {
        // ":1.5/Menu/Item" splits at index 4 into service ":1.5" and path "/Menu/Item"; the slash
        // stays with the path, as an object path needs it.
        const qsizetype slash = entry.indexOf(u'/');
        if (slash < 0)
            items.append({entry, defaultItemPath});
        else
            items.append({entry.left(slash), entry.mid(slash)});
    }
    return items;
}

std::optional<TrayItem> TrayDesktop::findItem(const QProcess &program) const
{
    for (const TrayItem &item : registeredItems()) {
        // The bus daemon knows the process behind each connection. An item registered by a child
        // of the program has another process id and does not match.
        const QDBusReply<uint> pid = m_bus.interface()->servicePid(item.service);
        if (pid.isValid() && qint64(pid.value()) == program.processId())
            return item;
    }
    return std::nullopt;
}

std::optional<TrayItem> TrayDesktop::waitForItem(const QProcess &program, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    while (true) {
        if (std::optional<TrayItem> item = findItem(program))
            return item;
        if (program.state() == QProcess::NotRunning) {
            ADD_FAILURE() << "the program ended before its tray item appeared";
            return std::nullopt;
        }
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "no tray item of the program within the time allowed";
            return std::nullopt;
        }
        // Woken by the watcher's announcement, the program's end or the deadline.
        QEventLoop loop;
        // The signal comes for an item of any program, so waking up only means going round and
        // checking again.
        m_bus.connect(watcherService, watcherPath, watcherService, u"StatusNotifierItemRegistered"_s, &loop,
                      SLOT(quit()));
        QObject::connect(&program, &QProcess::finished, &loop, &QEventLoop::quit);
        // Tied to the loop object, so the timer goes with it at the end of the round. If another
        // item wakes the loop after 5 of 20 s, the next round waits at most 15 s.
        QTimer::singleShot(remaining(deadline), &loop, &QEventLoop::quit);
        // Looked at again once connected: the item may have come in between.
        if (!findItem(program) && program.state() != QProcess::NotRunning)
            loop.exec();
        m_bus.disconnect(watcherService, watcherPath, watcherService, u"StatusNotifierItemRegistered"_s, &loop,
                         SLOT(quit()));
    }
}

QVariant TrayDesktop::itemProperty(const TrayItem &item, const QString &name) const
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(item.service, item.path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << itemInterface << name;
    const QDBusMessage reply = m_bus.call(get);
    // An error reply, such as for an item that has gone, ends here as an invalid QVariant.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Properties.Get wraps the value in a D-Bus variant; the caller gets the value inside.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QStringList TrayDesktop::menuLabels(const TrayItem &item) const
{
    const QString menu = itemProperty(item, u"Menu"_s).value<QDBusObjectPath>().path();
    // An unreadable property also gives an empty path. "/NO_DBUSMENU" is the path some items give
    // to say they have no such menu.
    if (menu.isEmpty() || menu == u"/NO_DBUSMENU"_s)
        return {};
    // The whole layout from the root: (revision, (id, properties, children)).
    QDBusMessage get = QDBusMessage::createMethodCall(item.service, menu, u"com.canonical.dbusmenu"_s, u"GetLayout"_s);
    // Parent 0 is the root, depth -1 asks for all levels, and the list limits the properties sent
    // to the label.
    get << 0 << -1 << QStringList{u"label"_s};
    const QDBusMessage reply = m_bus.call(get);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return {};
    const QDBusArgument root = reply.arguments().at(1).value<QDBusArgument>();
    int id = 0;
    QVariantMap properties;
    QStringList labels;
    root.beginStructure();
    root >> id >> properties;
    root.beginArray();
    while (!root.atEnd()) {
        QDBusVariant child;
        // Children travel as an array of variants, each holding its own (id, properties, children)
        // structure, so each one is unwrapped before it is read.
        root >> child;
        const QDBusArgument entry = child.variant().value<QDBusArgument>();
        entry.beginStructure();
        // The entry's own children are left unread, so labels inside submenus are not in the
        // result. Reading into the map clears it first, so a separator does not keep the label of
        // the entry before it.
        entry >> id >> properties;
        entry.endStructure();
        labels.append(properties.value(u"label"_s).toString());
    }
    root.endArray();
    root.endStructure();
    return labels;
}

bool TrayDesktop::activate(const TrayItem &item, int x, int y) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(item.service, item.path, itemInterface, u"Activate"_s);
    call << x << y;
    // True means that the item answered the call, not that a window has appeared.
    return m_bus.call(call).type() == QDBusMessage::ReplyMessage;
}

QProcess *TrayDesktop::startHelper(const QString &program, const QStringList &arguments,
                                   const QProcessEnvironment &environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    // readFirstLine() builds the same path from the program's name to quote the log on failure, so
    // the two must stay in step. The name becomes a file name, so it should be a bare one without
    // a path.
    process->setStandardErrorFile(m_folder.filePath(program + u".log"_s));
    process->start(program, arguments);
    m_helpers.push_back(std::move(process));
    return m_helpers.back().get();
}

bool TrayDesktop::readFirstLine(QProcess *process, QString &line, std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    if (!process->waitForStarted(int(remaining(deadline).count()))) {
        ADD_FAILURE() << process->program().toStdString() << " did not start: " << process->errorString().toStdString();
        return false;
    }
    // Output may arrive in pieces, so the wait repeats until a whole line is there. It blocks on
    // the process itself and needs no event loop.
    while (!process->canReadLine()) {
        if (process->state() == QProcess::NotRunning || deadline.hasExpired()
            || !process->waitForReadyRead(int(remaining(deadline).count()))) {
            // The line may have come in just as the process ended or the time ran out; it still
            // counts.
            if (process->canReadLine())
                break;
            QFile log(m_folder.filePath(process->program() + u".log"_s));
            log.open(QIODevice::ReadOnly);
            ADD_FAILURE() << process->program().toStdString() << " did not come up: " << log.readAll().toStdString();
            return false;
        }
    }
    line = QString::fromUtf8(process->readLine()).trimmed();
    return !line.isEmpty();
}

bool TrayDesktop::startWatcher(std::chrono::milliseconds timeout)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_busAddress);
    environment.insert(u"DISPLAY"_s, m_display);
    QProcess *watcher = startHelper(watcherProgram, {}, environment);
    watcher->setStandardOutputFile(QProcess::nullDevice());
    // The watcher takes its name before it serves its object, and nothing announces
    // the second, so the object is asked until it answers.
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    // The value does not matter; any normal reply shows that the object is being served.
    get << watcherService << u"ProtocolVersion"_s;
    // An error reply counts as "not yet" and the call is made again until the time is up.
    if (!QTest::qWaitFor([&] { return m_bus.call(get).type() == QDBusMessage::ReplyMessage; }, int(timeout.count()))) {
        ADD_FAILURE() << "the StatusNotifierItem watcher did not come up";
        return false;
    }
    return true;
}

bool TrayDesktop::registerHost()
{
    // A panel owns a host name of its own and announces it to the watcher; only then
    // do applications see that a tray is there.
    m_hostName = u"org.kde.StatusNotifierHost-%1"_s.arg(QCoreApplication::applicationPid());
    // The name holds the test's own process id. Two desktops in one test process can use the same
    // name, as each has its own bus.
    if (!m_bus.registerService(m_hostName)) {
        ADD_FAILURE() << "cannot own " << m_hostName.toStdString();
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherService,
                                                       u"RegisterStatusNotifierHost"_s);
    call << m_hostName;
    const QDBusMessage reply = m_bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        ADD_FAILURE() << "the watcher refused the host: " << reply.errorName().toStdString();
        return false;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    // Read back because applications go by this property, and the reply to the registration alone
    // does not show that it is set.
    get << watcherService << u"IsStatusNotifierHostRegistered"_s;
    const QDBusReply<QDBusVariant> registered = m_bus.call(get);
    if (!registered.isValid() || !registered.value().variant().toBool()) {
        ADD_FAILURE() << "the watcher does not report the host";
        return false;
    }
    return true;
}

void TrayDesktop::stop(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    // Asks first so that the process can clean up, then kills it after 5 s. The second wait
    // collects the killed process, so one that does not react takes at most about 10 s.
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

} // namespace nuvora::test
