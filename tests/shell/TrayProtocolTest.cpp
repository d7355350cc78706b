// The status item and its menu as any host meets them over the bus: what the objects
// say of themselves, read by GLib's own client, is each protocol's interface with its
// exact signatures, and every method answers a call made with those signatures.
#include "shell/DBusMenuExporter.h"
#include "shell/StatusNotifierItem.h"
#include "support/PrivateBus.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

const QString menuInterface = u"com.canonical.dbusmenu"_s;
const QString itemInterface = u"org.kde.StatusNotifierItem"_s;

// An interface's members as signatures: a method as "in -> out", a signal as its
// arguments, a property as its type.
struct Members {
    std::map<std::string, std::string> methods;
    std::map<std::string, std::string> signalTypes;
    std::map<std::string, std::string> properties;
};

// The members of `interface` in introspection data; empty when it is not there.
Members membersOf(const QString &xml, const QString &interface)
{
    Members found;
    QXmlStreamReader reader(xml);
    bool inside = false;
    QString member;
    QString in;
    QString out;
    while (!reader.atEnd()) {
        reader.readNext();
        const QString name = reader.name().toString();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.isStartElement() && name == u"interface"_s) {
            inside = attributes.value(u"name"_s) == interface;
        } else if (!inside) {
            continue;
        } else if (reader.isStartElement() && (name == u"method"_s || name == u"signal"_s)) {
            member = attributes.value(u"name"_s).toString();
            in.clear();
            out.clear();
        } else if (reader.isStartElement() && name == u"arg"_s) {
            (attributes.value(u"direction"_s) == u"out"_s ? out : in) += attributes.value(u"type"_s);
        } else if (reader.isEndElement() && name == u"method"_s) {
            found.methods[member.toStdString()] = (in + u" -> "_s + out).toStdString();
        } else if (reader.isEndElement() && name == u"signal"_s) {
            // Whichever direction a signal's arguments are said to have.
            found.signalTypes[member.toStdString()] = (in + out).toStdString();
        } else if (reader.isStartElement() && name == u"property"_s) {
            found.properties[attributes.value(u"name"_s).toString().toStdString()] =
                attributes.value(u"type"_s).toString().toStdString();
        } else if (reader.isEndElement() && name == u"interface"_s) {
            inside = false;
        }
    }
    return found;
}

// Each protocol as hosts speak it.
const Members menuProtocol{
    {{"GetLayout", "iias -> u(ia{sv}av)"},
     {"GetGroupProperties", "aias -> a(ia{sv})"},
     {"GetProperty", "is -> v"},
     {"Event", "isvu -> "},
     {"EventGroup", "a(isvu) -> ai"},
     {"AboutToShow", "i -> b"},
     {"AboutToShowGroup", "ai -> aiai"}},
    {{"ItemsPropertiesUpdated", "a(ia{sv})a(ias)"},
     {"LayoutUpdated", "ui"},
     {"ItemActivationRequested", "iu"}},
    {{"Version", "u"}, {"TextDirection", "s"}, {"Status", "s"}, {"IconThemePath", "as"}},
};

const Members itemProtocol{
    {{"ContextMenu", "ii -> "},
     {"Activate", "ii -> "},
     {"SecondaryActivate", "ii -> "},
     {"Scroll", "is -> "}},
    {{"NewTitle", ""},
     {"NewIcon", ""},
     {"NewAttentionIcon", ""},
     {"NewOverlayIcon", ""},
     {"NewToolTip", ""},
     {"NewStatus", "s"}},
    {{"Category", "s"},
     {"Id", "s"},
     {"Title", "s"},
     {"Status", "s"},
     {"WindowId", "i"},
     {"IconThemePath", "s"},
     {"IconName", "s"},
     {"IconPixmap", "a(iiay)"},
     {"OverlayIconName", "s"},
     {"OverlayIconPixmap", "a(iiay)"},
     {"AttentionIconName", "s"},
     {"AttentionIconPixmap", "a(iiay)"},
     {"AttentionMovieName", "s"},
     {"ToolTip", "(sa(iiay)ss)"},
     {"ItemIsMenu", "b"},
     {"Menu", "o"}},
};

// A call in GVariant text with every value's type spelled out, so that it goes out
// with the protocol's signature whatever the object says of itself; and the answer
// expected, when it matters.
struct Call {
    QString path;
    QString method; // interface.member
    QStringList arguments;
    QString answer; // empty: any answer without an error
};

const QString menuPath = QString::fromLatin1(DBusMenuExporter::objectPath);
const QString itemPath = QString::fromLatin1(StatusNotifierItem::objectPath);

const QList<Call> calls{
    {menuPath, u"com.canonical.dbusmenu.GetLayout"_s, {u"int32 0"_s, u"int32 -1"_s, u"@as ['label']"_s}, {}},
    {menuPath, u"com.canonical.dbusmenu.GetGroupProperties"_s, {u"@ai [1, 3]"_s, u"@as ['label']"_s},
     u"([(1, {'label': <'设置…'>}), (3, {'label': <'退出 Nuvora'>})],)"_s},
    {menuPath, u"com.canonical.dbusmenu.GetProperty"_s, {u"int32 1"_s, u"'label'"_s}, u"(<'设置…'>,)"_s},
    {menuPath, u"com.canonical.dbusmenu.Event"_s, {u"int32 3"_s, u"'clicked'"_s, u"<int32 0>"_s, u"uint32 0"_s},
     u"()"_s},
    // An entry the menu does not have, or an event other than a click, runs nothing;
    // the unknown ids come back.
    {menuPath, u"com.canonical.dbusmenu.EventGroup"_s,
     {u"[(int32 1, 'clicked', <int32 0>, uint32 0), (int32 7, 'clicked', <int32 0>, uint32 0),"
      u" (int32 3, 'hovered', <int32 0>, uint32 0)]"_s},
     u"([7],)"_s},
    {menuPath, u"com.canonical.dbusmenu.AboutToShow"_s, {u"int32 0"_s}, u"(false,)"_s},
    {menuPath, u"com.canonical.dbusmenu.AboutToShowGroup"_s, {u"@ai [0, 1, 9]"_s}, u"(@ai [], [9])"_s},
    {menuPath, u"org.freedesktop.DBus.Properties.GetAll"_s, {u"'com.canonical.dbusmenu'"_s}, {}},
    {itemPath, u"org.kde.StatusNotifierItem.ContextMenu"_s, {u"int32 10"_s, u"int32 20"_s}, u"()"_s},
    {itemPath, u"org.kde.StatusNotifierItem.Activate"_s, {u"int32 10"_s, u"int32 20"_s}, u"()"_s},
    {itemPath, u"org.kde.StatusNotifierItem.SecondaryActivate"_s, {u"int32 10"_s, u"int32 20"_s}, u"()"_s},
    {itemPath, u"org.kde.StatusNotifierItem.Scroll"_s, {u"int32 1"_s, u"'vertical'"_s}, u"()"_s},
    {itemPath, u"org.freedesktop.DBus.Properties.GetAll"_s, {u"'org.kde.StatusNotifierItem'"_s}, {}},
};

class TrayProtocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning())
            GTEST_SKIP() << "no dbus-daemon";
        if (QStandardPaths::findExecutable(u"gdbus"_s).isEmpty())
            GTEST_SKIP() << "gdbus is not installed (scripts/bootstrap installs it)";
    }

    // Runs gdbus against the bus while this thread goes on answering for the objects;
    // its output, or its error output after "error: ".
    QString gdbus(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
        process.setProcessEnvironment(environment);
        process.start(u"gdbus"_s, QStringList{arguments.constFirst(), u"--session"_s} + arguments.mid(1));
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20'000)) {
            process.kill();
            process.waitForFinished();
            return u"error: no answer"_s;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return u"error: "_s + QString::fromUtf8(process.readAllStandardError()).trimmed();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    PrivateBus bus;
};

TEST_F(TrayProtocol, HostsFindEveryMemberWithItsSignatureAndEveryMethodAnswers)
{
    const QDBusConnection application = bus.connect();
    DBusMenuExporter menu(application);
    StatusNotifierItem item(application, menuPath);
    ASSERT_TRUE(menu.isExported());
    ASSERT_TRUE(item.isExported());
    int settings = 0;
    int quits = 0;
    menu.setItems({{u"设置…"_s, [&] { ++settings; }}, {}, {u"退出 Nuvora"_s, [&] { ++quits; }}});
    QSignalSpy activated(&item, &StatusNotifierItem::activated);
    QSignalSpy menuAsked(&item, &StatusNotifierItem::contextMenuRequested);
    const QString service = item.serviceName();

    for (const auto &[path, interface, protocol] :
         {std::tuple{menuPath, menuInterface, menuProtocol}, std::tuple{itemPath, itemInterface, itemProtocol}}) {
        SCOPED_TRACE(interface.toStdString());
        const QString xml = gdbus({u"introspect"_s, u"--dest"_s, service, u"--object-path"_s, path, u"--xml"_s});
        ASSERT_FALSE(xml.startsWith(u"error: "_s)) << xml.toStdString();
        const Members exported = membersOf(xml, interface);
        EXPECT_EQ(exported.methods, protocol.methods);
        EXPECT_EQ(exported.signalTypes, protocol.signalTypes);
        EXPECT_EQ(exported.properties, protocol.properties);
    }

    for (const Call &call : calls) {
        SCOPED_TRACE((call.method + u' ' + call.arguments.join(u' ')).toStdString());
        const QString answer = gdbus(QStringList{u"call"_s, u"--dest"_s, service, u"--object-path"_s, call.path,
                                                 u"--method"_s, call.method}
                                     + call.arguments);
        EXPECT_FALSE(answer.startsWith(u"error: "_s)) << answer.toStdString();
        if (!call.answer.isEmpty()) {
            EXPECT_EQ(answer.toStdString(), call.answer.toStdString());
        }
    }

    // The actions run after their answers: the click by Event on the quit entry and
    // the one by EventGroup on the settings entry, nothing else.
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings == 1 && quits == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(menuAsked.count(), 1);
}

} // namespace
