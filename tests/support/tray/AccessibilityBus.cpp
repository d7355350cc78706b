/*
 * Starts at-spi-bus-launcher on the desktop's session bus, connects to the accessibility bus it
 * opens and reads programs' trees there. start() has to succeed before anything is asked, because
 * it makes the connection that the other methods share. waitFor() polls applications(), searches
 * each with find(), which descends through children(), and node() fills in name and role. A node
 * is a snapshot, but its bus name and path still address the live object, which is how press()
 * reaches it.
 */
#include "support/tray/AccessibilityBus.h"

#include "support/tray/TrayDesktop.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace nuvora::test {

namespace {

const QString accessibleInterface = u"org.a11y.atspi.Accessible"_s;
const QString registry = u"org.a11y.atspi.Registry"_s;
const QString rootPath = u"/org/a11y/atspi/accessible/root"_s;

QString launcherProgram()
{
    // Given folders, findExecutable() searches only those and not PATH; the launcher is usually
    // installed outside PATH.
    return QStandardPaths::findExecutable(u"at-spi-bus-launcher"_s,
                                          {u"/usr/libexec"_s, u"/usr/lib/at-spi2-core"_s, u"/usr/lib/at-spi2"_s});
}

// Calls kept short: a program that hangs must not hang the test.
constexpr int callTimeoutMs = 5000;

} // namespace

// An empty name gives an unconnected placeholder until start() replaces it.
AccessibilityBus::AccessibilityBus(const TrayDesktop &desktop) : m_desktop(desktop), m_bus(QString()) {}

AccessibilityBus::~AccessibilityBus()
{
    if (!m_connectionName.isEmpty()) {
        // Qt closes a connection only when no QDBusConnection object refers to it any more, so the
        // member lets go before the disconnect.
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
    if (m_launcher.state() != QProcess::NotRunning) {
        // The launcher takes its bus down with it.
        m_launcher.terminate();
        if (!m_launcher.waitForFinished(10'000))
            m_launcher.kill();
    }
}

QStringList AccessibilityBus::missingPrograms()
{
    return launcherProgram().isEmpty() ? QStringList{u"at-spi-bus-launcher"_s} : QStringList{};
}

QProcessEnvironment AccessibilityBus::programEnvironment()
{
    // Holds this one variable and nothing inherited. It makes Qt programs turn their accessibility
    // bridge on without a screen reader present.
    QProcessEnvironment environment;
    environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    return environment;
}

bool AccessibilityBus::start(std::chrono::milliseconds timeout)
{
    // One deadline covers all three waits, so a slow launcher leaves less time for the registry. A
    // call already under way can overrun it by up to callTimeoutMs.
    const QDeadlineTimer deadline(timeout);
    QProcessEnvironment environment = m_desktop.environment();
    // An inherited address would point to the accessibility bus of another session.
    environment.remove(u"AT_SPI_BUS_ADDRESS"_s);
    m_launcher.setProcessEnvironment(environment);
    m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_launcher.start(launcherProgram(), {u"--launch-immediately"_s});
    if (!m_launcher.waitForStarted(int(deadline.remainingTime()))) {
        ADD_FAILURE() << "at-spi-bus-launcher did not start: " << m_launcher.errorString().toStdString();
        return false;
    }

    // The launcher serves the address of the bus it started on the session bus.
    QString address;
    const QDBusMessage get = QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s,
                                                            u"GetAddress"_s);
    // Polls, since the launcher may have started without serving its name yet. The wait also ends
    // when the launcher exits, so "answered" alone does not mean that there is an address.
    const bool answered = QTest::qWaitFor(
        [&] {
            const QDBusReply<QString> reply = m_desktop.bus().call(get, QDBus::Block, callTimeoutMs);
            address = reply.isValid() ? reply.value() : QString();
            return !address.isEmpty() || m_launcher.state() == QProcess::NotRunning;
        },
        int(deadline.remainingTime()));
    if (!answered || address.isEmpty()) {
        ADD_FAILURE() << "the accessibility bus did not come up";
        return false;
    }
    // Connection names are shared across the process, so each instance takes a number of its own,
    // from whichever thread it starts.
    static std::atomic<int> instances{0};
    m_connectionName = u"nuvora-accessibility-%1"_s.arg(++instances);
    m_bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!m_bus.isConnected()) {
        ADD_FAILURE() << "cannot connect to the accessibility bus: " << m_bus.lastError().message().toStdString();
        return false;
    }
    // The registry is started on its first call.
    const bool registryUp = QTest::qWaitFor(
        [&] {
            const QDBusMessage call =
                QDBusMessage::createMethodCall(registry, rootPath, accessibleInterface, u"GetChildren"_s);
            return m_bus.call(call, QDBus::Block, callTimeoutMs).type() == QDBusMessage::ReplyMessage;
        },
        int(deadline.remainingTime()));
    if (!registryUp)
        ADD_FAILURE() << "the accessibility registry did not answer";
    return registryUp;
}

// The registry's root object has the running accessible programs as its children.
QList<AccessibleNode> AccessibilityBus::applications() const
{
    return children(AccessibleNode{registry, rootPath, {}, 0});
}

// Gives an empty list on an error or timeout too, so a program that has just ended looks like one
// without children.
QList<AccessibleNode> AccessibilityBus::children(const AccessibleNode &parent) const
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(parent.service, parent.path, accessibleInterface, u"GetChildren"_s);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    QList<AccessibleNode> nodes;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return nodes;
    // An array of (bus name, object path).
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    // Only the references are read out of the reply here; node() then makes two more calls for
    // each of them.
    QList<std::pair<QString, QString>> references;
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath path;
        list.beginStructure();
        list >> service >> path;
        list.endStructure();
        references.append({service, path.path()});
    }
    list.endArray();
    for (const auto &[service, path] : references)
        nodes.append(node(service, path));
    return nodes;
}

// Each property is asked for separately. One that cannot be read keeps its default, an empty name
// or role 0, so the node is still listed.
AccessibleNode AccessibilityBus::node(const QString &service, const QString &path) const
{
    AccessibleNode node{service, path, {}, 0};
    QDBusMessage name =
        QDBusMessage::createMethodCall(service, path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    name << accessibleInterface << u"Name"_s;
    const QDBusReply<QDBusVariant> named = m_bus.call(name, QDBus::Block, callTimeoutMs);
    if (named.isValid())
        node.name = named.value().variant().toString();
    const QDBusReply<uint> role =
        m_bus.call(QDBusMessage::createMethodCall(service, path, accessibleInterface, u"GetRole"_s), QDBus::Block,
                   callTimeoutMs);
    if (role.isValid())
        node.role = role.value();
    return node;
}

// Walks the tree depth first, parents before children, and returns the first match. The limit
// counts the nodes tested, root included.
std::optional<AccessibleNode> AccessibilityBus::find(const AccessibleNode &root,
                                                     const std::function<bool(const AccessibleNode &)> &matches) const
{
    // Bounded, in case a tree is deeper or wider than any real window.
    constexpr int maxNodes = 5000;
    QList<AccessibleNode> next{root};
    for (int seen = 0; !next.isEmpty() && seen < maxNodes; ++seen) {
        const AccessibleNode node = next.takeFirst();
        if (matches(node))
            return node;
        // Children go in front of the nodes still waiting. With root R, children A and B, and A1
        // below A, the order is R, A, A1, B.
        next = children(node) + next;
    }
    return std::nullopt;
}

std::optional<AccessibleNode> AccessibilityBus::waitFor(const std::function<bool(const AccessibleNode &)> &matches,
                                                        std::chrono::milliseconds timeout) const
{
    // Each round starts again from the list of applications, so windows and programs that appear
    // during the wait are found.
    std::optional<AccessibleNode> found;
    // The result is not needed: `found` is empty unless the last search matched.
    [[maybe_unused]] const bool seen = QTest::qWaitFor(
        [&] {
            for (const AccessibleNode &application : applications()) {
                if ((found = find(application, matches)))
                    return true;
            }
            return false;
        },
        int(timeout.count()));
    return found;
}

bool AccessibilityBus::press(const AccessibleNode &node) const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(node.service, node.path, u"org.a11y.atspi.Action"_s, u"DoAction"_s);
    // Actions are addressed by index; 0 is the object's first.
    call << 0;
    const QDBusReply<bool> reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    // True means that the program accepted the action; its effect may still be to come.
    return reply.isValid() && reply.value();
}

bool AccessibilityBus::pressButton(const QString &name, std::chrono::milliseconds timeout) const
{
    // The name must match in full, and the role keeps a label with the same text from being taken
    // for the button.
    const std::optional<AccessibleNode> button = waitFor(
        [&](const AccessibleNode &node) { return node.role == rolePushButton && node.name == name; }, timeout);
    if (!button) {
        ADD_FAILURE() << "no button \"" << name.toStdString() << "\" in the accessibility tree";
        return false;
    }
    return press(*button);
}

} // namespace nuvora::test
