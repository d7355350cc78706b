// The application's tray menu chosen through the dbusmenu client library that panels
// are built on, rather than through messages of our own: the library reads the menu
// and reports a choice as those panels do, and the entries do what they say.
#include "ApplicationOnADesktop.h"
#include "support/tray/X11Windows.h"

#include <QDBusObjectPath>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

const QString executable = QStringLiteral(NUVORA_EXECUTABLE);
const QString settingsTitle = u"Nuvora 设置"_s;
constexpr int patienceMs = 30'000;

class TrayMenuClient : public ApplicationOnADesktop {
protected:
    // Chooses the entry labelled `label` of the item's menu through the library; the
    // chooser's exit status (see the script), or -1 when it did not end.
    int choose(const TrayItem &item, const QString &label)
    {
        const QString menu = m_desktop.itemProperty(item, u"Menu"_s).value<QDBusObjectPath>().path();
        QProcess chooser;
        chooser.setProcessEnvironment(m_desktop.environment());
        chooser.start(u"/usr/bin/python3"_s, {QStringLiteral(NUVORA_MENU_CHOOSER), item.service, menu, label});
        if (!chooser.waitForFinished(patienceMs) || chooser.exitStatus() != QProcess::NormalExit)
            return -1;
        return chooser.exitCode();
    }
};

TEST_F(TrayMenuClient, SettingsOpensTheSettingsWindowAndQuitEndsTheApplication)
{
    X11Windows windows(m_desktop.display());
    ASSERT_TRUE(windows.isConnected());
    QProcess *application = m_desktop.launch(executable, {u"--qa-demo"_s}, m_user.environment());
    const std::optional<TrayItem> item = m_desktop.waitForItem(*application);
    ASSERT_TRUE(item);
    EXPECT_FALSE(windows.shown(settingsTitle)); // the demo store has accounts

    const int settings = choose(*item, u"设置…"_s);
    ASSERT_NE(settings, 3) << "the dbusmenu client library for python3 is missing: scripts/bootstrap installs it";
    ASSERT_EQ(settings, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return windows.shown(settingsTitle).has_value(); }, patienceMs));
    EXPECT_EQ(application->state(), QProcess::Running);

    ASSERT_EQ(choose(*item, u"退出 Nuvora"_s), 0);
    ASSERT_TRUE(application->waitForFinished(patienceMs));
    EXPECT_EQ(application->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application->exitCode(), 0) << application->readAllStandardError().toStdString();
}

} // namespace
