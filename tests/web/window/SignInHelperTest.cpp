// The real sign-in helper, started the way the tray starts it, on a desktop of its own (X
// server and bus) against loopback HTTPS pages. The pages' certificate is trusted the
// way the browser engine trusts any certificate on Linux: through the user's NSS
// database, here in a private HOME; never by accepting certificate errors in code.
#include "core/NuvoraError.h"
#include "login/ClaudeLogin.h"
#include "support/FakeProviderService.h"
#include "support/LoginOutcome.h"
#include "support/ProcessTree.h"
#include "support/tray/AccessibilityBus.h"
#include "support/tray/ClaudePageStandIn.h"
#include "support/tray/TrayDesktop.h"
#include "support/tray/X11Windows.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString windowTitle = u"连接 Claude · Nuvora"_s;
// The limit for a window or a process to appear or go, in milliseconds; the wait for a login
// result has its own, longer one.
constexpr int patienceMs = 60'000;

// The kernel keeps at most 15 characters of a name here and ends the line with a newline, hence
// the trim. A process that has already gone yields an empty string.
QString commandName(qint64 pid)
{
    QFile comm(u"/proc/%1/comm"_s.arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
}

// The environment of this process, which the helper inherits, set for the test and put
// back afterwards.
class EnvironmentOverride {
public:
    void set(const char *name, const QByteArray &value)
    {
        // Only the first set() of a name saves its value. If HOME is set twice, the second call
        // finds the entry and leaves it alone, so the value from before the test is what comes
        // back. An empty optional records that the variable was not set at all.
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    ~EnvironmentOverride()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            // A variable that was unset is removed again rather than set to an empty value, which
            // programs can tell apart.
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};

} // namespace

// Gives each test its own desktop, home directory, pages and login. SetUp() must finish the
// environment before startSignIn(), because the helper inherits it when it is started; TearDown()
// then drops the login and insists that no process is left.
class SignInHelperOnADesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QStringList missing = TrayDesktop::missingPrograms() + ClaudePageStandIn::missingPrograms();
        // A skip in SetUp() also skips the test body, but TearDown() still runs, so it has to cope
        // with a login that was never made.
        if (!missing.isEmpty())
            GTEST_SKIP() << "not installed (scripts/bootstrap installs them): " << missing.join(u", "_s).toStdString();
        ASSERT_TRUE(m_desktop.start());
        // Taken after the desktop is up and before any sign-in, because signInProcesses()
        // subtracts this list: a process started later counts as part of the sign-in.
        m_desktopProcesses = ProcessTree::descendants(QCoreApplication::applicationPid());
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_pages.trustIn(m_home.path()));
        m_environment.set("HOME", QFile::encodeName(m_home.path()));
        const QProcessEnvironment engine = m_pages.environment();
        for (const QString &name : engine.keys())
            m_environment.set(name.toUtf8().constData(), engine.value(name).toUtf8());
        m_environment.set("DISPLAY", m_desktop.display().toUtf8());
        m_environment.set("DBUS_SESSION_BUS_ADDRESS", m_desktop.busAddress().toUtf8());
        // Makes the helper open an X11 window, which is what m_windows can find and close.
        m_environment.set("QT_QPA_PLATFORM", "xcb");
        m_windows = std::make_unique<X11Windows>(m_desktop.display());
        ASSERT_TRUE(m_windows->isConnected());
    }

    void TearDown() override
    {
        m_login.reset();
        // Waits instead of checking once, since processes need a moment to exit after the login is
        // dropped; qWaitFor() keeps events running meanwhile.
        EXPECT_TRUE(QTest::qWaitFor([&] { return signInProcesses().isEmpty(); }, 30'000))
            << "a process was left behind";
    }

    // What runs below this process besides the desktop: the helper and the engine's
    // processes, the helper first.
    QList<qint64> signInProcesses() const
    {
        QList<qint64> processes = ProcessTree::descendants(QCoreApplication::applicationPid());
        processes.removeIf([&](qint64 pid) { return m_desktopProcesses.contains(pid); });
        return processes;
    }

    void startSignIn()
    {
        ClaudeLoginOptions options;
        options.webApplication = m_server.url();
        options.pollInterval = 100ms;
        options.timeout = 120s; // a broken engine ends the test with a failure, not a hang
        // The helper's session is made by a factory handed to the login, where the smoke test of
        // the module hands over one that loads the engine into its own process.
        m_login = std::make_unique<ClaudeLogin>(m_provider, [] { return ClaudeSignInProcess::start(); }, options);
        m_login->start([this](LoginResult result) { m_results.append(std::move(result)); });
    }

    // The 150 s exceed the 120 s timeout set in startSignIn(), so a login that times out still
    // delivers its result within this wait.
    bool waitForResult() { return QTest::qWaitFor([&] { return !m_results.isEmpty(); }, 150'000); }

    // The window as the X server shows it, once the page has been asked for.
    std::optional<X11Window> waitForLoadedWindow()
    {
        // Both conditions are needed: the window can be up before the page has been requested.
        // After the wait the window is looked up afresh, so the caller gets its current state, or
        // nothing if it has closed since.
        if (!QTest::qWaitFor([&] { return m_windows->shown(windowTitle) && !m_server.requests(u"/login"_s).isEmpty(); },
                             patienceMs))
            return std::nullopt;
        return m_windows->shown(windowTitle);
    }

    TrayDesktop m_desktop;
    QList<qint64> m_desktopProcesses; // its X server, buses and watcher
    QTemporaryDir m_home;
    ClaudePageStandIn m_pages;
    // Refers into m_pages, so it must be declared after it. Members are destroyed in reverse
    // order, which also puts the environment back before the pages, the home directory and the
    // desktop go.
    LoopbackHttpsServer &m_server = m_pages.server();
    EnvironmentOverride m_environment;
    std::unique_ptr<X11Windows> m_windows;
    FakeProviderService m_provider;
    std::unique_ptr<ClaudeLogin> m_login;
    QList<LoginResult> m_results;
};

TEST_F(SignInHelperOnADesktop, PicksUpTheSessionCookieOfAnHttpsPage)
{
    // The unrelated "theme" cookie comes first, to check that the sign-in goes by the cookie's
    // name and does not take whichever arrives first.
    m_server.setResponse(u"/login"_s,
                         {.status = 200,
                          .headers = {{"Content-Type", "text/html; charset=utf-8"},
                                      {"Set-Cookie", "theme=dark; Path=/; Secure"},
                                      {"Set-Cookie", "sessionKey=helper-session; Path=/; Secure; HttpOnly; SameSite=Lax"}},
                          .body = "<!doctype html><title>Sign in</title><p>Signed in.</p>"});
    QStringList cookiesSeen;
    const QString organization = u"0b6c3a52-1f4e-4d2a-9c77-5e1f0a2b3c4d"_s;
    m_provider.onClaudeOrganizations = [&](const QString &cookie) {
        cookiesSeen.append(cookie);
        return QList<QJsonObject>{QJsonObject{{u"uuid"_s, organization}}};
    };
    m_provider.onClaudeAccount = [&](const QString &cookie) {
        cookiesSeen.append(cookie);
        return ClaudeAccountInfo{u"user-1"_s, u"person@example.com"_s};
    };

    startSignIn();
    ASSERT_TRUE(waitForResult());
    // Checked before the std::get below, so that a failed login is reported with its outcome text
    // instead of an exception about the variant.
    ASSERT_TRUE(std::holds_alternative<ConnectedAccount>(m_results.first())) << loginOutcome(m_results.first()).toStdString();
    EXPECT_EQ(m_server.requests(u"/login"_s).size(), 1);
    const auto &[account, credential] = std::get<ConnectedAccount>(m_results.first());
    EXPECT_EQ(credential.sessionCookie, std::optional(u"helper-session"_s));
    EXPECT_EQ(credential.organizationID, std::optional(organization));
    EXPECT_EQ(account.identity, u"user-1:"_s + organization);
    EXPECT_EQ(cookiesSeen, QStringList({u"helper-session"_s, u"helper-session"_s}));

    // The window goes with the sign-in, and with it every process of the engine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_windows->shown(windowTitle); }, patienceMs));
    // The login object still exists here, as it is dropped only in TearDown(). The helper must
    // therefore have ended because the sign-in was complete, not because its owner went away.
    EXPECT_TRUE(QTest::qWaitFor([&] { return signInProcesses().isEmpty(); }, patienceMs));
}

TEST_F(SignInHelperOnADesktop, TheEngineRunsInTheHelperOnlyAndClosingTheWindowCancelsOnce)
{
    startSignIn();
    const std::optional<X11Window> window = waitForLoadedWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->geometry.size(), QSize(540, 720));

    // The browser engine and its processes live below the helper; this process, the
    // tray's stand-in, never maps it.
    QStringList names;
    for (const qint64 pid : signInProcesses())
        names.append(commandName(pid));
    // "QtWebEngineProcess" has 18 characters, and commandName() sees only the first 15 of them.
    EXPECT_TRUE(names.contains(u"QtWebEngineProc"_s)) << names.join(u", "_s).toStdString();
    // Checked while the sign-in window is open and the engine is running, which is when a mapping
    // in this process would show.
    QFile maps(u"/proc/self/maps"_s);
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("libQt6WebEngine")) << "the browser engine was loaded by the tray";

    ASSERT_TRUE(m_windows->requestClose(window->id)); // as the user's close button does
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(loginOutcome(m_results.first()), u"Claude 登录已取消。"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return signInProcesses().isEmpty(); }, patienceMs));
    EXPECT_FALSE(m_windows->shown(windowTitle));
    EXPECT_EQ(m_results.size(), 1);
}

TEST_F(SignInHelperOnADesktop, AHelperKilledMidSignInTakesTheEnginesProcessesWithIt)
{
    startSignIn();
    ASSERT_TRUE(waitForLoadedWindow());
    // Kept from before the kill: once the helper is dead, its children get another parent and
    // signInProcesses() would no longer find them. The saved process IDs are what the last check
    // waits for.
    const QList<qint64> running = signInProcesses();
    // More than one means the helper and at least one engine process; without the latter the test
    // would prove nothing.
    ASSERT_GT(running.size(), 1) << "the engine's processes";
    ::kill(pid_t(running.first()), SIGKILL); // the helper itself

    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(loginOutcome(m_results.first()), u"Claude 登录窗口意外关闭，请重试。"_s);
    // The helper died before any cookie was handed on, so the provider must not have been asked.
    EXPECT_TRUE(m_provider.calls.isEmpty());
    EXPECT_TRUE(ProcessTree::waitUntilGone(running)) << "an engine process outlived its helper";
}

TEST_F(SignInHelperOnADesktop, ScreenReadersReadThePagesForm)
{
    if (const QStringList missing = AccessibilityBus::missingPrograms(); !missing.isEmpty())
        GTEST_SKIP() << "not installed (scripts/bootstrap installs them): " << missing.join(u", "_s).toStdString();
    AccessibilityBus accessibility(m_desktop);
    ASSERT_TRUE(accessibility.start());
    // Taken again because the accessibility programs now run below this process too. With the list
    // from SetUp() they would count as sign-in processes, and TearDown() would report them as left
    // behind.
    m_desktopProcesses = ProcessTree::descendants(QCoreApplication::applicationPid());
    const QProcessEnvironment reader = AccessibilityBus::programEnvironment();
    // Must come before startSignIn(): a helper that is already running does not see later changes
    // to these variables.
    for (const QString &name : reader.keys())
        m_environment.set(name.toUtf8().constData(), reader.value(name).toUtf8());

    startSignIn(); // on the stand-in's login page
    ASSERT_TRUE(waitForLoadedWindow());

    // The name must match exactly, while any of three text roles will do for the field.
    const auto field = accessibility.waitFor([](const AccessibleNode &node) {
        return node.name == u"电子邮件地址"_s
               && (node.role == AccessibilityBus::roleEntry || node.role == AccessibilityBus::roleText
                   || node.role == AccessibilityBus::rolePasswordText);
    });
    ASSERT_TRUE(field) << "the e-mail field is not in the accessibility tree";
    EXPECT_TRUE(accessibility.waitFor([](const AccessibleNode &node) {
        return node.name == u"使用电子邮件继续"_s && node.role == AccessibilityBus::rolePushButton;
    }));
    // Ends the sign-in while the accessibility bus still exists, as that local object is destroyed
    // when the test body returns. The text is arbitrary; nothing checks it.
    m_login->finish(std::make_exception_ptr(NuvoraError::message(u"done"_s)));
}
