/*
 * Gives a browser engine in another process what it needs to load a canned login page over HTTPS.
 * The constructor registers the page, trustIn() prepares the certificate database in the HOME the
 * engine will use, and environment() supplies the proxy setting that leads it here. Both must be
 * applied before the engine starts, and this object must outlive its requests, since it owns the
 * server and the proxy.
 */
#include "support/tray/ClaudePageStandIn.h"

#include "nuvora/BuildConfig.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace nuvora::test {

namespace {

// Succeeds only on a normal exit with code 0 within 60 seconds. A program that cannot be started
// fails waitForFinished() too, and merging the channels puts its error output into the recorded
// failure.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit
                    && process.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << program.toStdString() << ": " << process.readAll().toStdString();
    return ok;
}

} // namespace

const QByteArray ClaudePageStandIn::loginPage =
    "<!doctype html><html lang=zh><meta charset=utf-8><title>登录</title>"
    "<h1>登录 Claude</h1>"
    "<form><label for=email>电子邮件地址</label> <input id=email type=email autocomplete=email>"
    " <button type=button>使用电子邮件继续</button></form></html>";

// The proxy is built from the server's port, so m_server has to stay declared before m_proxy.
ClaudePageStandIn::ClaudePageStandIn() : m_server(nullptr, {claudeHost()}), m_proxy(m_server.port())
{
    m_server.setResponse(u"/login"_s,
                         {.status = 200, .headers = {{"Content-Type", "text/html; charset=utf-8"}}, .body = loginPage});
}

QStringList ClaudePageStandIn::missingPrograms()
{
    return QStandardPaths::findExecutable(u"certutil"_s).isEmpty() ? QStringList{u"certutil"_s} : QStringList{};
}

QString ClaudePageStandIn::claudeHost()
{
    return build::text(build::claudeHost);
}

bool ClaudePageStandIn::trustIn(const QString &home) const
{
    const QString database = QDir(home).filePath(u".pki/nssdb"_s);
    const QString caFile = QDir(home).filePath(u"stand-in-ca.pem"_s);
    QFile ca(caFile);
    const QByteArray pem = m_server.caCertificatePem();
    if (!QDir().mkpath(database) || !ca.open(QIODevice::WriteOnly) || ca.write(pem) != pem.size()) {
        ADD_FAILURE() << "cannot write the NSS database's certificate in " << home.toStdString();
        return false;
    }
    // Closing flushes the certificate to disk before certutil, a separate process, reads it.
    ca.close();
    const QString target = u"sql:"_s + database;
    // The database has to exist before a certificate can be added, hence the order. The trust
    // flags "C,," accept the certificate as an authority for TLS servers and grant nothing for
    // e-mail or code signing.
    return run(u"certutil"_s, {u"-N"_s, u"-d"_s, target, u"--empty-password"_s})
           && run(u"certutil"_s, {u"-A"_s, u"-d"_s, target, u"-n"_s, u"stand-in-ca"_s, u"-t"_s, u"C,,"_s, u"-i"_s,
                                   caFile});
}

QProcessEnvironment ClaudePageStandIn::environment() const
{
    // Starts empty rather than from the system environment, so the caller merges these variables
    // into the program's own.
    QProcessEnvironment environment;
    // The engine takes its proxy from the environment where the desktop's own settings
    // are not there to read, as on this private desktop.
    environment.insert(u"https_proxy"_s, u"http://127.0.0.1:%1"_s.arg(m_proxy.port()));
    if (::geteuid() == 0)
        environment.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    return environment;
}

} // namespace nuvora::test
