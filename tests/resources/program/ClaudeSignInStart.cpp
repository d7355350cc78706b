// Starts a Claude sign-in as the tray does and prints how it ended, seen from wherever
// this program is placed: a test copies it into an installed tree beside the installed
// executable. No account request is ever answered; a window that does open is given
// up after a while, so that the run always ends.
#include "login/ClaudeLogin.h"
#include "support/FakeProviderService.h"
#include "support/LoginOutcome.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

using namespace std::chrono_literals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    nuvora::test::FakeProviderService provider;
    nuvora::ClaudeLogin login(provider);
    login.start([](const nuvora::LoginResult &result) {
        std::printf("%s\n", nuvora::test::loginOutcome(result).toUtf8().constData());
        QCoreApplication::exit(0);
    });
    QTimer::singleShot(30s, &app, [] {
        std::printf("<still signing in>\n");
        QCoreApplication::exit(1);
    });
    return app.exec();
}
