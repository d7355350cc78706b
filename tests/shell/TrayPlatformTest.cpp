// The tray on the desktop: the tray host asked of a StatusNotifierWatcher on a bus of
// the test's own, and the status item put into the tray only once a host is there.
#include "shell/QtShellPlatform.h"
#include "shell/TrayHostWatch.h"
#include "shell/TrayStatusItem.h"
#include "support/CaseName.h"
#include "support/PrivateBus.h"

#include <QDBusConnection>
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

// A StatusNotifierWatcher as panels run it, reduced to what a client asks. It answers
// from a thread of its own, as a watcher process would while the application waits.
class FakeWatcher final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
public:
    bool hostRegistered() const { return m_host; }
    // A panel registers its host.
    void registerHost()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_host = true;
                Q_EMIT StatusNotifierHostRegistered();
            },
            Qt::BlockingQueuedConnection);
    }

Q_SIGNALS:
    void StatusNotifierHostRegistered();

private:
    bool m_host = false;
};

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
                    desktop.unregisterObject(u"/StatusNotifierWatcher"_s);
                    watcher.moveToThread(qApp->thread());
                },
                Qt::BlockingQueuedConnection);
            thread.quit();
            thread.wait();
        }
    }

    // The watcher comes up on the desktop's connection, in its own thread.
    void startWatcher()
    {
        bool registered = false;
        QMetaObject::invokeMethod(
            &watcher,
            [&] {
                registered = desktop.registerObject(u"/StatusNotifierWatcher"_s, &watcher,
                                                    QDBusConnection::ExportAllProperties
                                                        | QDBusConnection::ExportAllSignals)
                    && desktop.registerService(u"org.kde.StatusNotifierWatcher"_s);
            },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(registered);
    }

    PrivateBus bus;
    QDBusConnection desktop{QString()};
    QDBusConnection application{QString()};
    QThread thread;
    FakeWatcher watcher;
};

TEST_F(Tray, AHostCountsOnlyOnceTheWatcherReportsOne)
{
    TrayHostWatch hosts(application);
    EXPECT_FALSE(hosts.watcherPresent());
    EXPECT_FALSE(hosts.hostRegistered());

    startWatcher();
    EXPECT_TRUE(hosts.watcherPresent());
    EXPECT_FALSE(hosts.hostRegistered());

    QSignalSpy appeared(&hosts, &TrayHostWatch::hostAppeared);
    watcher.registerHost();
    ASSERT_TRUE(appeared.wait());
    EXPECT_TRUE(hosts.hostRegistered());
}

TEST_F(Tray, TheItemGoesIntoTheTrayWhenAHostComes)
{
    startWatcher();
    QtShellPlatform platform(nullptr, application);
    EXPECT_FALSE(platform.trayHostAvailable());
    const std::unique_ptr<StatusItem> made = platform.createStatusItem();
    auto *item = static_cast<TrayStatusItem *>(made.get());
    item->showMark();
    item->setToolTip(u"Nuvora · Codex 与 Claude 用量"_s);

    std::optional<bool> answer;
    platform.waitForTrayHost(std::chrono::seconds(30), [&](bool found) { answer = found; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(item->isInstalled());

    watcher.registerHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_TRUE(item->isInstalled());
    EXPECT_EQ(item->trayIcon()->toolTip(), u"Nuvora · Codex 与 Claude 用量"_s);
    EXPECT_FALSE(item->trayIcon()->icon().isNull());
}

// The wait runs out without a host. With a watcher the item still waits for one and
// goes into the tray when it comes; without any watcher only an XEmbed tray can show
// it, and Qt's own tray icon waits for one of those by itself.
struct UnansweredCase {
    std::string name;
    bool watcher = false;
    bool installedWhenTheWaitEnds = false;
};

class UnansweredWait : public Tray, public ::testing::WithParamInterface<UnansweredCase> {};

TEST_P(UnansweredWait, EndsWithoutAHost)
{
    if (GetParam().watcher)
        startWatcher();
    QtShellPlatform platform(nullptr, application);
    const std::unique_ptr<StatusItem> made = platform.createStatusItem();
    auto *item = static_cast<TrayStatusItem *>(made.get());
    std::optional<bool> answer;
    platform.waitForTrayHost(std::chrono::milliseconds(50), [&](bool found) { answer = found; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_EQ(item->isInstalled(), GetParam().installedWhenTheWaitEnds);
    if (GetParam().watcher) {
        watcher.registerHost();
        EXPECT_TRUE(QTest::qWaitFor([&] { return item->isInstalled(); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, UnansweredWait,
                         ::testing::Values(UnansweredCase{.name = "WatcherWithoutHost", .watcher = true},
                                           UnansweredCase{.name = "NoWatcher", .installedWhenTheWaitEnds = true}),
                         CaseName());

TEST(TrayStatusItem, TheMenuRunsItsEntriesAndTheLabelIsKept)
{
    TrayStatusItem item(nullptr);
    int settings = 0;
    int quits = 0;
    item.setMenu({{u"设置…"_s, [&] { ++settings; }}, {}, {u"退出 Nuvora"_s, [&] { ++quits; }}});
    const QList<QAction *> actions = item.menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), u"设置…"_s);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), u"退出 Nuvora"_s);
    actions[0]->trigger();
    actions[2]->trigger();
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(quits, 1);

    QSignalSpy labelled(&item, &TrayStatusItem::accessibilityLabelChanged);
    item.setAccessibilityLabel(u"Nuvora，2 个账号"_s);
    EXPECT_EQ(item.accessibilityLabel(), u"Nuvora，2 个账号"_s);
    EXPECT_EQ(labelled.count(), 1);

    // Everything set before goes into the tray with it.
    int clicks = 0;
    item.setAction([&] { ++clicks; });
    item.install();
    EXPECT_EQ(item.trayIcon()->contextMenu(), item.menu());
    Q_EMIT item.trayIcon()->activated(QSystemTrayIcon::Trigger);
    Q_EMIT item.trayIcon()->activated(QSystemTrayIcon::Context); // the host's own menu
    Q_EMIT item.trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(clicks, 1);
}

// The self-check clicks the item as the program: the same action as a left click,
// and only once the item is in the tray.
TEST(TrayStatusItem, AProgramClickRunsTheLeftClickActionOnceTheItemIsInTheTray)
{
    TrayStatusItem item(nullptr);
    int clicks = 0;
    item.setAction([&] { ++clicks; });
    item.showMark();
    item.performClick();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(item.hasButton());
    EXPECT_FALSE(item.showsMark());

    item.install();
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

TEST(TrayStatusItem, WithoutTheMarkShownTheIconIsNotTheMark)
{
    TrayStatusItem item(nullptr);
    item.install();
    EXPECT_FALSE(item.showsMark());
}

} // namespace

#include "TrayPlatformTest.moc"
