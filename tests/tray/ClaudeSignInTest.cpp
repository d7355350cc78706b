// A Claude sign-in in the application itself, started as a screen reader user starts it
// (the settings window's button, pressed over the accessibility bus) against a stand-in
// for the Claude pages: the tray never maps the browser engine; however the application
// ends during the sign-in, the sign-in window and every process of the engine end with
// it; and under a real window manager the window, though another process's, comes to
// the front with the keyboard.
#include "ApplicationOnADesktop.h"
#include "support/CaseName.h"
#include "support/ProcessTree.h"
#include "support/tray/AccessibilityBus.h"
#include "support/tray/ClaudePageStandIn.h"
#include "support/tray/X11Windows.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

const QString settingsTitle = u"Nuvora 设置"_s;
const QString signInTitle = u"连接 Claude · Nuvora"_s;
constexpr int patienceMs = 60'000;

struct Ending {
    const char *name;
    int signal;
};

void PrintTo(const Ending &ending, std::ostream *os)
{
    *os << ending.name;
}

} // namespace

class ClaudeSignInInTheApplication : public ApplicationOnADesktop {
protected:
    void SetUp() override
    {
        const QStringList missing = AccessibilityBus::missingPrograms() + ClaudePageStandIn::missingPrograms();
        if (!missing.isEmpty())
            GTEST_SKIP() << "not installed (scripts/bootstrap installs them): " << missing.join(u", "_s).toStdString();
        ApplicationOnADesktop::SetUp();
        if (!isSetUp())
            return;
        ASSERT_TRUE(m_accessibility.start());
        ASSERT_TRUE(m_pages.trustIn(m_user.filePath(u"home"_s)));
        m_windows = std::make_unique<X11Windows>(m_desktop.display());
        ASSERT_TRUE(m_windows->isConnected());
    }

    // Starts the application and, once its settings window shows, a Claude sign-in;
    // null when the sign-in window does not come with the stand-in's page.
    QProcess *startSignIn()
    {
        QProcessEnvironment environment = m_user.environment();
        for (const QProcessEnvironment &more : {AccessibilityBus::programEnvironment(), m_pages.environment()}) {
            for (const QString &name : more.keys())
                environment.insert(name, more.value(name));
        }
        // The slow unwinder the application's leak check needs (see ApplicationUser)
        // would slow the browser engine in the helper, which inherits it, to a crawl;
        // that check has its tests elsewhere.
        environment.insert(u"ASAN_OPTIONS"_s, u"detect_leaks=0"_s);
        // No account yet: the settings window opens at launch.
        QProcess *application = m_desktop.launch(QStringLiteral(NUVORA_EXECUTABLE), {}, environment);
        const bool started =
            QTest::qWaitFor([&] { return m_windows->findShown(settingsTitle).has_value(); }, patienceMs)
            && m_accessibility.pressButton(u"登录 Claude"_s)
            && QTest::qWaitFor(
                [&] { return m_windows->findShown(signInTitle) && !m_pages.server().requests(u"/login"_s).isEmpty(); },
                patienceMs);
        return started ? application : nullptr;
    }

    AccessibilityBus m_accessibility{m_desktop};
    ClaudePageStandIn m_pages;
    std::unique_ptr<X11Windows> m_windows;
};

class ClaudeSignInEnding : public ClaudeSignInInTheApplication, public ::testing::WithParamInterface<Ending> {};

TEST_P(ClaudeSignInEnding, EndsWithTheApplicationAndTheTrayNeverMapsTheEngine)
{
    QProcess *application = startSignIn();
    ASSERT_TRUE(application);

    const qint64 tray = application->processId();
    QFile maps(u"/proc/%1/maps"_s.arg(tray));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("libQt6WebEngine")) << "the tray mapped the browser engine";
    const QList<qint64> signIn = ProcessTree::descendants(tray);
    ASSERT_GT(signIn.size(), 1) << "the sign-in helper and the engine's processes";

    ::kill(pid_t(tray), GetParam().signal);
    ASSERT_TRUE(application->waitForFinished(patienceMs));
    if (GetParam().signal == SIGTERM) {
        EXPECT_EQ(application->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(application->exitCode(), 0);
    }
    EXPECT_TRUE(ProcessTree::waitUntilGone(signIn)) << "a process of the sign-in outlived the application";
    EXPECT_FALSE(m_windows->findShown(signInTitle));
}

INSTANTIATE_TEST_SUITE_P(Endings, ClaudeSignInEnding,
                         ::testing::Values(Ending{"Quit", SIGTERM}, Ending{"Killed", SIGKILL}), CaseName());

TEST_F(ClaudeSignInInTheApplication, UnderOpenboxTheWindowComesToTheFrontWithTheKeyboard)
{
    if (QStandardPaths::findExecutable(u"openbox"_s).isEmpty())
        GTEST_SKIP() << "openbox is not installed (scripts/bootstrap installs it)";
    m_desktop.startHelperProgram(u"openbox"_s, {u"--sm-disable"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_windows->selectionOwner("WM_S0") != 0; }, patienceMs));

    ASSERT_TRUE(startSignIn());
    const X11Window window = *m_windows->findShown(signInTitle);
    EXPECT_EQ(window.geometry.size(), QSize(540, 720));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_windows->activeWindow() == window.id; }, patienceMs))
        << "the settings window kept the keyboard";
}
