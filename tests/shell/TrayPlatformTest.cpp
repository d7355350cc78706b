// The tray on the desktop: the tray host asked of a StatusNotifierWatcher on a bus of
// the test's own, the status item given to a host as soon as one is there (also by a
// watcher that never announces its host, and after an XEmbed tray had it), and the
// item and its menu as a host reads and clicks them over the bus.
#include "shell/DBusMenuExporter.h"
#include "shell/NuvoraStatusMark.h"
#include "shell/QtShellPlatform.h"
#include "shell/StatusNotifierItem.h"
#include "shell/TrayHostWatch.h"
#include "shell/TrayStatusItem.h"
#include "support/CaseName.h"
#include "support/PanelWatcher.h"
#include "support/PrivateBus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

const QString itemInterface = u"org.kde.StatusNotifierItem"_s;

// A test of the tray on a private bus: the desktop's connection, on which a watcher
// answers from a thread of its own (as a panel process would while the application
// waits for an answer), and the application's. The test asks the item, which answers
// from the test's own thread, while it goes on handling events.
class Tray : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.isRunning())
            GTEST_SKIP() << "no dbus-daemon";
        desktop = bus.connect();
        application = bus.connect();
        thread.start();
        watcher.moveToThread(&thread);
    }

    void TearDown() override
    {
        if (thread.isRunning()) {
            QMetaObject::invokeMethod(
                &watcher,
                [this] {
                    watcher.stop();
                    watcher.moveToThread(qApp->thread());
                },
                Qt::BlockingQueuedConnection);
            thread.quit();
            thread.wait();
        }
    }

    // The watcher comes up on the desktop's connection (or another one, as a watcher
    // that restarts); `objectFirst` false takes its name a moment before it serves its
    // object, as panels do.
    void startWatcher(bool objectFirst = true, std::optional<QDBusConnection> on = std::nullopt)
    {
        bool served = false;
        const QDBusConnection connection = on.value_or(desktop);
        QMetaObject::invokeMethod(
            &watcher, [&] { served = watcher.serve(connection, objectFirst); }, Qt::BlockingQueuedConnection);
        ASSERT_TRUE(served);
        if (!objectFirst) {
            QTest::qWait(300);
            QMetaObject::invokeMethod(
                &watcher, [&] { served = watcher.serveObject(); }, Qt::BlockingQueuedConnection);
            ASSERT_TRUE(served);
        }
    }
    void stopWatcher()
    {
        QMetaObject::invokeMethod(&watcher, [this] { watcher.stop(); }, Qt::BlockingQueuedConnection);
    }

    // A property of the item as a host reads it.
    QVariant itemProperty(const TrayStatusItem &item, const QString &name) const
    {
        QDBusMessage get = QDBusMessage::createMethodCall(item.notifierItem()->serviceName(), u"/StatusNotifierItem"_s,
                                                          u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        get << itemInterface << name;
        const QDBusMessage reply = desktop.call(get, QDBus::BlockWithGui);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }

    bool callItem(const TrayStatusItem &item, const QString &method, const QVariantList &arguments) const
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(item.notifierItem()->serviceName(), u"/StatusNotifierItem"_s, itemInterface, method);
        call.setArguments(arguments);
        return desktop.call(call, QDBus::BlockWithGui).type() == QDBusMessage::ReplyMessage;
    }

    PrivateBus bus;
    QDBusConnection desktop{QString()};
    QDBusConnection application{QString()};
    QThread thread;
    PanelWatcher watcher;
};

TEST_F(Tray, AHostCountsOnlyWhileTheWatcherReportsOne)
{
    TrayHostWatch hosts(application);
    EXPECT_FALSE(hosts.watcherPresent());
    EXPECT_FALSE(hosts.hostRegistered());

    QSignalSpy appeared(&hosts, &TrayHostWatch::hostAppeared);
    startWatcher();
    EXPECT_TRUE(hosts.watcherPresent());
    EXPECT_TRUE(hosts.hostRegistered());
    ASSERT_TRUE(appeared.wait());
}

// Xfce's and LXQt's watchers never announce their built-in host: the item goes to
// them as soon as their name appears, also when they take the name before they serve
// their object.
class SilentWatcher : public Tray, public ::testing::WithParamInterface<bool> {};

TEST_P(SilentWatcher, GetsTheItemWithinASecondOfAppearing)
{
    QtShellPlatform platform(nullptr, application);
    const std::unique_ptr<StatusItem> made = platform.createStatusItem();
    auto *item = static_cast<TrayStatusItem *>(made.get());
    item->showMark();
    std::optional<bool> answer;
    platform.waitForTrayHost(std::chrono::seconds(30), [&](bool found) { answer = found; });
    int placed = 0;
    item->whenInTray([&] { ++placed; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(item->isInstalled());

    startWatcher(GetParam());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.registeredItems().isEmpty(); }, 1000));
    EXPECT_EQ(watcher.registeredItems(), QStringList{item->notifierItem()->serviceName() + u"/StatusNotifierItem"_s});
    EXPECT_EQ(answer, true);
    EXPECT_EQ(item->trayIcon(), nullptr);
    // The watcher's answer to the registration tells that the tray has the item.
    ASSERT_TRUE(QTest::qWaitFor([&] { return placed > 0; }, 1000));
    EXPECT_EQ(placed, 1);
}

INSTANTIATE_TEST_SUITE_P(Panels, SilentWatcher, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &row) {
                             return std::string(row.param ? "ServingAtOnce" : "TakingItsNameFirst");
                         });

// With a host there, the item goes to it the moment it has its mark, its tooltip and
// its menu, within the launch rather than after it.
TEST_F(Tray, WithAHostThereTheItemGoesToItOnceDressed)
{
    startWatcher();
    QtShellPlatform platform(nullptr, application);
    const std::unique_ptr<StatusItem> made = platform.createStatusItem();
    auto *item = static_cast<TrayStatusItem *>(made.get());
    item->showMark();
    item->setToolTip(u"Nuvora · Codex 与 Claude 用量"_s);
    EXPECT_FALSE(item->isInstalled());
    item->setMenu({{u"设置…"_s, {}}});
    EXPECT_TRUE(item->isInstalled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.registeredItems().size() == 1; }));
}

// No tray host within the wait and no watcher at all: the XEmbed icon shows the item,
// and a watcher that comes later takes it over; one that restarts gets it again.
TEST_F(Tray, AWatcherThatComesAfterTheWaitTakesTheItemOverFromTheXEmbedIcon)
{
    QtShellPlatform platform(nullptr, application);
    const std::unique_ptr<StatusItem> made = platform.createStatusItem();
    auto *item = static_cast<TrayStatusItem *>(made.get());
    item->showMark();
    item->setToolTip(u"Nuvora · Codex 与 Claude 用量"_s);
    std::optional<bool> answer;
    platform.waitForTrayHost(std::chrono::milliseconds(50), [&](bool found) { answer = found; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    ASSERT_NE(item->trayIcon(), nullptr);
    EXPECT_EQ(item->trayIcon()->toolTip(), u"Nuvora · Codex 与 Claude 用量"_s);
    EXPECT_TRUE(item->showsMark());

    startWatcher();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.registeredItems().size() == 1; }));
    EXPECT_EQ(item->trayIcon(), nullptr);
    ASSERT_NE(item->notifierItem(), nullptr);
    EXPECT_TRUE(item->showsMark());
    EXPECT_EQ(itemProperty(*item, u"Status"_s).toString(), u"Active"_s);

    stopWatcher();
    startWatcher(true, bus.connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.registeredItems().size() == 1; }));
    QTest::qWait(200); // nothing more comes: the item registers once with each watcher
    EXPECT_EQ(watcher.registeredItems().size(), 1);
}

// A watcher without a host when the wait ends: the item waits, and goes to the first
// watcher that has a host.
TEST_F(Tray, AWatcherWithoutAHostKeepsTheItemBackUntilOneWithAHostComes)
{
    QtShellPlatform platform(nullptr, application);
    // A watcher that has no host: asked, it answers false.
    QDBusConnection emptyDesktop = bus.connect();
    class Empty : public QObject {
    } emptyWatcher;
    ASSERT_TRUE(emptyDesktop.registerObject(u"/StatusNotifierWatcher"_s, &emptyWatcher));
    ASSERT_TRUE(emptyDesktop.registerService(u"org.kde.StatusNotifierWatcher"_s));
    const std::unique_ptr<StatusItem> made = platform.createStatusItem();
    auto *item = static_cast<TrayStatusItem *>(made.get());
    std::optional<bool> answer;
    platform.waitForTrayHost(std::chrono::milliseconds(50), [&](bool found) { answer = found; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_FALSE(item->isInstalled());
    emptyDesktop.unregisterService(u"org.kde.StatusNotifierWatcher"_s);
    emptyDesktop.unregisterObject(u"/StatusNotifierWatcher"_s);

    startWatcher();
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.registeredItems().size() == 1; }));
}

// What a host reads of the item: the symbolic icon by name in the folder beside the
// program, pictures of the mark, the tooltip, and the menu it shows on a right click,
// whose entries run their actions when the host reports a click.
TEST_F(Tray, AHostReadsTheIconTheTooltipAndTheMenuAndClicksTheItem)
{
    TrayStatusItem item(nullptr, application);
    int settings = 0;
    int quits = 0;
    int clicks = 0;
    item.setMenu({{u"设置…"_s, [&] { ++settings; }}, {}, {u"退出 Nuvora"_s, [&] { ++quits; }}});
    item.setAction([&] { ++clicks; });
    item.setToolTip(u"Nuvora · Codex 与 Claude 用量"_s);
    item.showMark();
    item.showInNotifierHost();
    ASSERT_NE(item.notifierItem(), nullptr);
    EXPECT_TRUE(item.hasButton());

    EXPECT_EQ(itemProperty(item, u"IconName"_s).toString(), u"app.nuvora.Nuvora-symbolic"_s);
    const QString folder = itemProperty(item, u"IconThemePath"_s).toString();
    EXPECT_TRUE(QFileInfo::exists(folder + u"/hicolor/symbolic/apps/app.nuvora.Nuvora-symbolic.svg"_s)) << folder.toStdString();
    EXPECT_EQ(itemProperty(item, u"ItemIsMenu"_s).toBool(), false);
    const QDBusArgument tip = itemProperty(item, u"ToolTip"_s).value<QDBusArgument>();
    SniToolTip toolTip;
    tip >> toolTip;
    EXPECT_EQ(toolTip.title, u"Nuvora · Codex 与 Claude 用量"_s);
    SniPixmaps pictures;
    itemProperty(item, u"IconPixmap"_s).value<QDBusArgument>() >> pictures;
    ASSERT_FALSE(pictures.isEmpty());
    for (const SniPixmap &picture : pictures)
        EXPECT_EQ(picture.bytes.size(), qsizetype(picture.width) * picture.height * 4);

    const QString menu = itemProperty(item, u"Menu"_s).value<QDBusObjectPath>().path();
    QDBusMessage layout = QDBusMessage::createMethodCall(item.notifierItem()->serviceName(), menu,
                                                         u"com.canonical.dbusmenu"_s, u"GetLayout"_s);
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = desktop.call(layout, QDBus::BlockWithGui);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    DBusMenuLayoutItem root;
    reply.arguments().at(1).value<QDBusArgument>() >> root;
    ASSERT_EQ(root.children.size(), 3);
    EXPECT_EQ(root.children[0].properties.value(u"label"_s).toString(), u"设置…"_s);
    EXPECT_EQ(root.children[1].properties.value(u"type"_s).toString(), u"separator"_s);
    EXPECT_EQ(root.children[2].properties.value(u"label"_s).toString(), u"退出 Nuvora"_s);

    QDBusMessage event = QDBusMessage::createMethodCall(item.notifierItem()->serviceName(), menu,
                                                        u"com.canonical.dbusmenu"_s, u"Event"_s);
    event << root.children[2].id << u"clicked"_s << QVariant::fromValue(QDBusVariant(QString())) << 0u;
    ASSERT_EQ(desktop.call(event, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }));
    EXPECT_EQ(settings, 0);

    // A left click where the host says, which is where the popup opens; a host that
    // does not know says the origin.
    ASSERT_TRUE(callItem(item, u"Activate"_s, {1200, 12}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(item.geometry(), QRect(1200, 12, 1, 1));
    ASSERT_TRUE(callItem(item, u"Activate"_s, {0, 0}));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(item.geometry(), std::nullopt);
    // A middle click means nothing.
    ASSERT_TRUE(callItem(item, u"SecondaryActivate"_s, {10, 10}));
    EXPECT_EQ(clicks, 2);
}

TEST(TrayStatusItem, TheXEmbedIconCarriesTheMenuAndOnlyALeftClickRunsTheAction)
{
    TrayStatusItem item(nullptr, QDBusConnection(u"not-connected"_s), [] { return std::optional<QColor>(); });
    int settings = 0;
    item.setMenu({{u"设置…"_s, [&] { ++settings; }}, {}, {u"退出 Nuvora"_s, [] {}}});
    const QList<QAction *> actions = item.menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), u"设置…"_s);
    EXPECT_TRUE(actions[1]->isSeparator());
    actions[0]->trigger();
    EXPECT_EQ(settings, 1);

    QSignalSpy labelled(&item, &TrayStatusItem::accessibilityLabelChanged);
    item.setAccessibilityLabel(u"Nuvora，2 个账号"_s);
    EXPECT_EQ(item.accessibilityLabel(), u"Nuvora，2 个账号"_s);
    EXPECT_EQ(labelled.count(), 1);

    int clicks = 0;
    item.setAction([&] { ++clicks; });
    item.showInEmbeddedTray();
    EXPECT_EQ(item.trayIcon()->contextMenu(), item.menu());
    Q_EMIT item.trayIcon()->activated(QSystemTrayIcon::Trigger);
    Q_EMIT item.trayIcon()->activated(QSystemTrayIcon::Context); // Qt's own menu
    Q_EMIT item.trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(clicks, 1);
}

// The self-check clicks the item as the program: the same action as a left click,
// and only once the item is in the tray.
TEST(TrayStatusItem, AProgramClickRunsTheLeftClickActionOnceTheItemIsInTheTray)
{
    TrayStatusItem item(nullptr, QDBusConnection(u"not-connected"_s), [] { return std::optional<QColor>(); });
    int clicks = 0;
    item.setAction([&] { ++clicks; });
    item.showMark();
    int placed = 0;
    item.whenInTray([&] { ++placed; });
    item.performClick();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(item.hasButton());
    EXPECT_FALSE(item.showsMark());

    item.showInEmbeddedTray();
    EXPECT_EQ(placed, 1);
    item.whenInTray([&] { placed += 10; }); // already there: at once
    EXPECT_EQ(placed, 11);
    EXPECT_TRUE(item.hasButton());
    EXPECT_TRUE(item.showsMark());
    EXPECT_TRUE(item.title().isEmpty());
    item.performClick();
    EXPECT_EQ(clicks, 1);

    QPixmap other(18, 18);
    other.fill(Qt::red);
    item.trayIcon()->setIcon(QIcon(other));
    EXPECT_FALSE(item.showsMark());
    item.trayIcon()->hide();
    EXPECT_FALSE(item.hasButton());
}

// On an XEmbed tray the mark is painted in the colour the tray announces; without one
// it carries the contrasting edge.
TEST(TrayStatusItem, TheXEmbedMarkTakesTheTraysAnnouncedColour)
{
    for (const std::optional<QColor> announced : {std::optional<QColor>(QColor(0xe0, 0x40, 0x20)), std::optional<QColor>()}) {
        TrayStatusItem item(nullptr, QDBusConnection(u"not-connected"_s), [announced] { return announced; });
        item.showMark();
        item.showInEmbeddedTray();
        const QImage picture = item.trayIcon()->icon().pixmap(QSize(36, 36)).toImage().convertToFormat(QImage::Format_ARGB32);
        if (announced) {
            EXPECT_EQ(QColor(picture.pixel(18, 4)), *announced);
            EXPECT_EQ(qAlpha(picture.pixel(9, 18)), 0); // the line cut out
        } else {
            EXPECT_EQ(qAlpha(picture.pixel(9, 18)), 255); // the line drawn in the edge colour
        }
    }
}

TEST(TrayStatusItem, WithoutTheMarkShownTheIconIsNotTheMark)
{
    TrayStatusItem item(nullptr, QDBusConnection(u"not-connected"_s), [] { return std::optional<QColor>(); });
    item.showInEmbeddedTray();
    EXPECT_FALSE(item.showsMark());
}

} // namespace
