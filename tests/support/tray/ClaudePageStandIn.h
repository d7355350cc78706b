#pragma once

#include "support/ConnectProxy.h"
#include "support/LoopbackHttpsServer.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace nuvora::test {

// The Claude web application's pages served from this process to a browser engine
// started elsewhere (the sign-in helper): a loopback HTTPS server whose certificate also
// names the build's Claude host, the NSS database of a HOME trusting it (the engine
// trusts certificates only through NSS on Linux), and the environment that has the
// engine reach every host through a proxy that ends at this server. Nothing reaches the
// real host.
class ClaudePageStandIn {
public:
    // The login page a person meets: a heading, a labelled e-mail field and a button;
    // it sets no session cookie.
    static const QByteArray loginPage;

    ClaudePageStandIn();

    // The programs this needs that are not installed; tests skip when any is missing.
    static QStringList missingPrograms();

    LoopbackHttpsServer &server() { return m_server; }
    // Makes `home`/.pki/nssdb trust the server; false, with the failure recorded, when
    // it cannot.
    bool trustIn(const QString &home) const;
    // For the program that starts the engine: every host is reached through the proxy,
    // and, for root (the tests' user here), the engine runs without its sandbox, which it
    // refuses to run as root inside.
    QProcessEnvironment environment() const;
    // The build's Claude host.
    static QString claudeHost();

private:
    LoopbackHttpsServer m_server;
    ConnectProxy m_proxy;
};

} // namespace nuvora::test
