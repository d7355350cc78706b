// The application itself on a desktop of its own: its tray item, clicked the way a
// panel clicks it; the one instance per user; the normal end on SIGTERM; and wake
// from sleep as logind announces it.
#include "ApplicationOnADesktop.h"
#include "core/Account.h"
#include "services/Clock.h"
#include "support/tray/X11Windows.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

const QString executable = QStringLiteral(NUVORA_EXECUTABLE);
const QString popupTitle = u"Nuvora"_s;
const QString settingsTitle = u"Nuvora 设置"_s;
constexpr int windowPatienceMs = 20'000;

QString describe(const QList<X11Window> &windows)
{
    QStringList lines;
    for (const X11Window &window : windows)
        lines.append(u"\"%1\" %2x%3+%4+%5%6"_s.arg(window.title)
                         .arg(window.geometry.width())
                         .arg(window.geometry.height())
                         .arg(window.geometry.x())
                         .arg(window.geometry.y())
                         .arg(window.viewable ? u" viewable"_s : QString()));
    return lines.join(u'\n');
}

class RunningApplication : public ApplicationOnADesktop {
protected:
    void SetUp() override
    {
        ApplicationOnADesktop::SetUp();
        if (!isSetUp())
            return;
        m_windows = std::make_unique<X11Windows>(m_desktop.display());
        ASSERT_TRUE(m_windows->isConnected());
    }

    QProcessEnvironment user() const { return m_user.environment(); }

    QProcess *launch(const QStringList &arguments = {}, QProcessEnvironment environment = {})
    {
        if (environment.isEmpty())
            environment = user();
        return m_desktop.launch(executable, arguments, environment);
    }

    QString accountFile() const { return m_user.filePath(u"data/Nuvora/accounts.json"_s); }

    // One Codex account in the account file; no credential anywhere, so a refresh
    // that gets going fails at the keyring and says so in the file.
    void seedAccount(std::optional<Timestamp> nextAttemptAt = std::nullopt)
    {
        Account account{.id = QUuid::fromString(u"6E1B7A2C-0D4F-4C3A-9B5E-2F8D1C7A4B90"_s),
                        .identity = u"acct-e2e"_s,
                        .email = u"e2e@example.com"_s,
                        .source = u"test"_s};
        account.nextAttemptAt = nextAttemptAt;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(accountFile()).path()));
        QFile file(accountFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Account::writeList({account}));
    }

    QByteArray accountBytes() const
    {
        QFile file(accountFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool waitShown(const QString &title) const
    {
        return QTest::qWaitFor([&] { return m_windows->shown(title).has_value(); }, windowPatienceMs);
    }
    bool waitHidden(const QString &title) const
    {
        return QTest::qWaitFor([&] { return !m_windows->shown(title).has_value(); }, windowPatienceMs);
    }

    std::unique_ptr<X11Windows> m_windows;
};

TEST_F(RunningApplication, ActivatingTheDemoItemOpensThePanelAt390AndActivatingAgainClosesIt)
{
    QProcess *application = launch({u"--qa-demo"_s});
    const std::optional<TrayItem> item = m_desktop.waitForItem(*application);
    ASSERT_TRUE(item);
    EXPECT_EQ(m_desktop.itemProperty(*item, u"Status"_s).toString(), u"Active"_s);
    // The panel finds the menu it shows on a right click as soon as the item is there.
    EXPECT_EQ(m_desktop.menuLabels(*item), (QStringList{u"设置…"_s, QString(), u"退出 Nuvora"_s}));
    EXPECT_FALSE(m_windows->shown(popupTitle));
    EXPECT_FALSE(m_windows->shown(settingsTitle)); // the demo store has accounts

    ASSERT_TRUE(m_desktop.activate(*item, 1200, 12));
    ASSERT_TRUE(waitShown(popupTitle)) << describe(m_windows->topLevel()).toStdString();
    const QRect popup = m_windows->shown(popupTitle)->geometry;
    EXPECT_EQ(popup.width(), 390);
    const QRect screen(0, 0, TrayDesktop::screenWidth, TrayDesktop::screenHeight);
    EXPECT_TRUE(screen.adjusted(4, 4, -4, -4).contains(popup)) << popup.x() << "," << popup.y() << " " << popup.height();

    ASSERT_TRUE(m_desktop.activate(*item, 1200, 12));
    EXPECT_TRUE(waitHidden(popupTitle));
    ASSERT_TRUE(m_desktop.activate(*item, 1200, 12));
    EXPECT_TRUE(waitShown(popupTitle));
    EXPECT_EQ(application->state(), QProcess::Running);
}

// The panel is laid out before the popup takes its size: the first opening after
// launch is as high as every later one, and stays so while the entrance plays.
TEST_F(RunningApplication, TheFirstOpeningIsAsHighAsTheNext)
{
    QProcess *application = launch({u"--qa-demo"_s});
    const std::optional<TrayItem> item = m_desktop.waitForItem(*application);
    ASSERT_TRUE(item);

    ASSERT_TRUE(m_desktop.activate(*item, 1200, 12));
    ASSERT_TRUE(waitShown(popupTitle));
    const int first = m_windows->shown(popupTitle)->geometry.height();
    QTest::qWait(800); // the entrance and anything the opening queued
    ASSERT_TRUE(m_windows->shown(popupTitle));
    EXPECT_EQ(m_windows->shown(popupTitle)->geometry.height(), first);

    ASSERT_TRUE(m_desktop.activate(*item, 1200, 12));
    ASSERT_TRUE(waitHidden(popupTitle));
    ASSERT_TRUE(m_desktop.activate(*item, 1200, 12));
    ASSERT_TRUE(waitShown(popupTitle));
    EXPECT_EQ(m_windows->shown(popupTitle)->geometry.height(), first);
}

// The developer runs are exempt from the one instance per user.
TEST_F(RunningApplication, TheDemoRunsBesideAnotherDemo)
{
    QProcess *first = launch({u"--qa-demo"_s});
    QProcess *second = launch({u"--qa-demo"_s});
    EXPECT_TRUE(m_desktop.waitForItem(*first));
    EXPECT_TRUE(m_desktop.waitForItem(*second));
}

TEST_F(RunningApplication, ASecondLaunchShowsTheFirstOnesSettingsWindowAndEnds)
{
    seedAccount(SystemClock().now() + 86'400); // no settings window at launch, no refresh
    QProcess *first = launch();
    ASSERT_TRUE(m_desktop.waitForItem(*first));
    EXPECT_FALSE(m_windows->shown(settingsTitle));

    QProcess *second = launch();
    ASSERT_TRUE(second->waitForFinished(60'000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(waitShown(settingsTitle));
    const QRect settings = m_windows->shown(settingsTitle)->geometry;
    EXPECT_EQ(settings.size(), QSize(800, 660));
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(RunningApplication, SigtermEndsThroughTheNormalQuitWhichWritesTheAccountFile)
{
    seedAccount(SystemClock().now() + 86'400);
    QProcess *application = launch();
    ASSERT_TRUE(m_desktop.waitForItem(*application));
    ASSERT_TRUE(QFile::remove(accountFile()));

    application->terminate(); // SIGTERM
    ASSERT_TRUE(application->waitForFinished(60'000));
    EXPECT_EQ(application->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application->exitCode(), 0) << application->readAllStandardError().toStdString();
    const QList<Account> saved = Account::readList(accountBytes());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().identity, u"acct-e2e"_s);
}

// The account waits out a short back-off at launch, so the launch refresh leaves it
// alone and nothing else refreshes it for minutes; only a wake gets it going once
// the back-off is over. The refresh then fails at the keyring this desktop lacks and
// writes that into the account file.
TEST_F(RunningApplication, WakeFromSleepOnTheSystemBusRefreshes)
{
    // The desktop's bus stands in for the system bus, where this test is logind.
    QDBusConnection logind = QDBusConnection::connectToBus(m_desktop.busAddress(), u"nuvora-test-logind"_s);
    ASSERT_TRUE(logind.registerService(u"org.freedesktop.login1"_s));

    constexpr double backOff = 6;
    QElapsedTimer sinceSeeding;
    sinceSeeding.start();
    seedAccount(SystemClock().now() + backOff);
    const QByteArray seeded = accountBytes();
    QProcessEnvironment environment = user();
    environment.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, m_desktop.busAddress());
    QProcess *application = launch({}, environment);
    ASSERT_TRUE(m_desktop.waitForItem(*application));
    if (sinceSeeding.elapsed() >= backOff * 1000)
        GTEST_SKIP() << "the launch took longer than the back-off this test relies on";
    ASSERT_EQ(accountBytes(), seeded);

    // The back-off runs out; no timer refreshes in the meantime.
    QTest::qWait(int(backOff * 1000 - sinceSeeding.elapsed()) + 200);
    EXPECT_EQ(accountBytes(), seeded);

    QDBusMessage wake = QDBusMessage::createSignal(u"/org/freedesktop/login1"_s, u"org.freedesktop.login1.Manager"_s,
                                                   u"PrepareForSleep"_s);
    wake << false;
    ASSERT_TRUE(logind.send(wake));
    ASSERT_TRUE(QTest::qWaitFor([&] { return accountBytes() != seeded; }, windowPatienceMs));
    const QList<Account> refreshed = Account::readList(accountBytes());
    ASSERT_EQ(refreshed.size(), 1);
    EXPECT_EQ(refreshed.first().failureCount, 1);
    EXPECT_EQ(refreshed.first().error, u"无法访问系统密钥环，稍后自动重试。"_s);
    QDBusConnection::disconnectFromBus(u"nuvora-test-logind"_s);
}

} // namespace
