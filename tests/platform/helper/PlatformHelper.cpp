// A second process for the platform tests: a launch of the application cut down to
// its single-instance claim and its quit path. It says what happens on standard
// output, one word a line:
//   instance <folder>  claims the instance ("primary", "reopened", "noAnswer",
//                      "unguarded"); the primary then says "reopen" for each
//                      request and runs until a termination signal
//   signals            says "ready" and runs until a termination signal
// Leaving through the normal quit path says "persisted" last.
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>

#include <qcorotask.h>

#include <cstdio>

using namespace nuvora;
using namespace std::chrono_literals;

namespace {

void say(const char *word)
{
    std::fputs(word, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const char *name(SingleInstance::Claim claim)
{
    switch (claim) {
    case SingleInstance::Claim::primary: return "primary";
    case SingleInstance::Claim::reopened: return "reopened";
    case SingleInstance::Claim::noAnswer: return "noAnswer";
    case SingleInstance::Claim::unguarded: return "unguarded";
    }
    return "?";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);

    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, &QCoreApplication::quit);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { say("persisted"); });

    if (mode == QLatin1StringView("instance")) {
        SingleInstance instance(arguments.value(2), 10s);
        const SingleInstance::Claim claim = QCoro::waitFor(instance.claim());
        say(name(claim));
        if (claim == SingleInstance::Claim::reopened)
            return 0;
        if (claim != SingleInstance::Claim::primary)
            return 3;
        QObject::connect(&instance, &SingleInstance::reopenRequested, [] { say("reopen"); });
        return QCoreApplication::exec();
    }
    if (mode == QLatin1StringView("signals")) {
        say("ready");
        return QCoreApplication::exec();
    }
    return 64;
}
