// The real sign-in window, loaded from the web module the way the application loads
// it, against a loopback HTTPS page that sets the session cookie. The page's
// certificate is trusted the way the browser engine trusts any certificate on Linux:
// through the user's NSS database, here in a private HOME; never by accepting
// certificate errors in code.
#include "core/NuvoraError.h"
#include "login/ClaudeLogin.h"
#include "login/ClaudeWebModule.h"
#include "support/FakeProviderService.h"
#include "support/LoopbackHttpsServer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// At file scope because a Qt message handler is a plain function pointer and cannot capture a
// local list.
QStringList warnings;

// While installed, this replaces Qt's own handler, so messages are collected here instead of
// printed. Debug and info messages are dropped; warnings and anything graver are kept.
void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.append(message);
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // waitForFinished() also returns false when the program could not be started. The exit status
    // is checked before the code because the code means nothing after a crash.
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                    && process.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << program.toStdString() << ": " << process.readAll().toStdString();
    return ok;
}

// A HOME whose NSS database trusts `caPem` for servers, made before the browser
// engine starts (it reads the database once).
bool trustInPrivateHome(const QTemporaryDir &home, const QByteArray &caPem)
{
    const QString database = home.filePath(u".pki/nssdb"_s);
    if (!QDir().mkpath(database))
        return false;
    QFile ca(home.filePath(u"ca.pem"_s));
    if (!ca.open(QIODevice::WriteOnly) || ca.write(caPem) != caPem.size())
        return false;
    // certutil opens this file by name from another process, so the buffered bytes must reach the
    // disk first.
    ca.close();
    const QString target = u"sql:"_s + database;
    // The order matters: -N creates the database that -A then adds to, and a failed first step
    // skips the second. The trust flags "C,," have three fields, for TLS, e-mail and code signing;
    // only the first is filled, which trusts the CA for server certificates alone.
    if (!run(u"certutil"_s, {u"-N"_s, u"-d"_s, target, u"--empty-password"_s})
        || !run(u"certutil"_s, {u"-A"_s, u"-d"_s, target, u"-n"_s, u"test-ca"_s, u"-t"_s, u"C,,"_s, u"-i"_s,
                                 ca.fileName()}))
        return false;
    return qputenv("HOME", QFile::encodeName(home.path()));
}

} // namespace

TEST(WebModuleSmoke, TheRealWindowPicksUpTheSessionCookieOfAnHttpsPage)
{
    LoopbackHttpsServer server;
    server.setResponse(u"/login"_s,
                       {.status = 200,
                        .headers = {{"Content-Type", "text/html; charset=utf-8"},
                                    {"Set-Cookie", "sessionKey=smoke-session; Path=/; Secure; HttpOnly; SameSite=Lax"}},
                        .body = "<!doctype html><title>Sign in</title><p>Signed in.</p>"});
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(trustInPrivateHome(home, server.caCertificatePem()));

    FakeProviderService provider;
    // Both provider callbacks append here, so the list shows how often, and with which value, the
    // provider was asked.
    QStringList cookiesSeen;
    const QString organization = u"0b6c3a52-1f4e-4d2a-9c77-5e1f0a2b3c4d"_s;
    provider.onClaudeOrganizations = [&](const QString &cookie) {
        cookiesSeen.append(cookie);
        return QList<QJsonObject>{QJsonObject{{u"uuid"_s, organization}}};
    };
    provider.onClaudeAccount = [&](const QString &cookie) {
        cookiesSeen.append(cookie);
        return ClaudeAccountInfo{u"user-1"_s, u"person@example.com"_s};
    };

    ClaudeLoginOptions options;
    options.webApplication = server.url();
    options.pollInterval = 100ms;
    options.timeout = 120s; // a broken engine ends the test with a failure, not a hang
    auto login = std::make_unique<ClaudeLogin>(provider, [] { return ClaudeWebModule::createSession(); }, options);

    warnings.clear();
    // The handler stays installed until the login is gone and its deferred deletions have run,
    // because the warning looked for below comes up during teardown.
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    std::optional<LoginResult> result;
    login->start([&](LoginResult r) { result = std::move(r); });
    // Waits 150 s, longer than the 120 s the login is given, so a stuck sign-in reports its own
    // timeout before this wait gives up.
    const bool ended = QTest::qWaitFor([&] { return result.has_value(); }, 150000);
    login.reset();
    // Runs the pending deleteLater() calls now, while warnings are still being collected.
    // Processing ordinary events here would not be certain to deliver them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Restored before the first ASSERT below, since a failing ASSERT leaves the function at once
    // and would keep the handler installed for later tests.
    qInstallMessageHandler(previous);

    ASSERT_TRUE(ended);
    ASSERT_EQ(server.requests(u"/login"_s).size(), 1);
    // A login ends in either an account or an exception. FAIL() returns from the test, so the
    // std::get further down is reached only with an account.
    if (auto *failure = std::get_if<std::exception_ptr>(&*result)) {
        try {
            std::rethrow_exception(*failure);
        } catch (const NuvoraError &error) {
            FAIL() << error.errorDescription().toStdString();
        } catch (...) {
            FAIL() << "sign-in failed";
        }
    }
    const auto &[account, credential] = std::get<ConnectedAccount>(*result);
    EXPECT_EQ(credential.sessionCookie, std::optional(u"smoke-session"_s));
    EXPECT_EQ(credential.organizationID, std::optional(organization));
    // The identity joins the user and the organization with a colon, here "user-1:" followed by
    // the UUID served above.
    EXPECT_EQ(account.identity, u"user-1:"_s + organization);
    // Two calls, each given the bare cookie value, without the "sessionKey=" in front.
    EXPECT_EQ(cookiesSeen, QStringList({u"smoke-session"_s, u"smoke-session"_s}));
    // Qt WebEngine prints these words when a profile is destroyed while a page still uses it, so
    // this checks the order in which the window is taken down.
    for (const QString &warning : warnings)
        EXPECT_FALSE(warning.contains(u"Release of profile"_s)) << warning.toStdString();
}

TEST(WebModuleSmoke, ClosingTheRealWindowCancelsTheSignInOnce)
{
    LoopbackHttpsServer server;
    // No cookie is set here, so the page cannot complete the sign-in and closing the window is
    // what ends it.
    server.setResponse(u"/login"_s, {.status = 200, .body = "<!doctype html><title>Sign in</title>"});
    FakeProviderService provider;
    ClaudeLoginOptions options;
    options.webApplication = server.url();
    auto login = std::make_unique<ClaudeLogin>(provider, [] { return ClaudeWebModule::createSession(); }, options);
    QList<LoginResult> results;
    login->start([&](LoginResult r) { results.append(std::move(r)); });

    // Used twice: to find the window after the start, and at the end to show that none is left
    // visible. The title must match exactly.
    const auto signInWindow = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle() == u"连接 Claude · Nuvora"_s)
                return widget;
        return static_cast<QWidget *>(nullptr);
    };
    // Looked up without waiting, so start() must have shown the window by the time it returns.
    QWidget *window = signInWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(540, 720));

    window->close(); // as the user's close button does
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty(); }, 30000));
    // If the result were an account, std::get would throw std::bad_variant_access, which is not
    // caught here and fails the test.
    try {
        std::rethrow_exception(std::get<std::exception_ptr>(results.first()));
    } catch (const NuvoraError &error) {
        EXPECT_EQ(error.errorDescription(), u"Claude 登录已取消。"_s);
    }
    // Keeps the event loop running a little longer, so that a second result, if one were queued,
    // would arrive before the count.
    QTest::qWait(50);
    EXPECT_EQ(results.size(), 1);
    EXPECT_EQ(signInWindow(), nullptr);
    login.reset();
}

TEST(WebModuleSmoke, TheLoaderTakesOnlyAnExistingAbsoluteModulePath)
{
    const QString module = ClaudeWebModule::defaultPath();
    ASSERT_TRUE(QFileInfo(module).isAbsolute());
    ASSERT_TRUE(QFile::exists(module));
    // Without its directory the name is relative, and a bare library name is something the dynamic
    // loader would look up along its search path. The next two cases are an absolute path to no
    // file and a null string.
    EXPECT_EQ(ClaudeWebModule::createSession(QFileInfo(module).fileName()), nullptr);
    EXPECT_EQ(ClaudeWebModule::createSession(module + u".missing"_s), nullptr);
    EXPECT_EQ(ClaudeWebModule::createSession(QString()), nullptr);
}
