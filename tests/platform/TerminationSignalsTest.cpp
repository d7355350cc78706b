/*
 * Sends termination signals to this process and to a helper, and checks that TerminationSignals
 * passes them on through the Qt event loop, where they can start a normal quit. The handlers
 * belong to the whole process, so a second object is refused while one exists, and its end has to
 * bring the earlier handler back.
 */
#include "HelperProcess.h"
#include "platform/TerminationSignals.h"
#include "support/CaseName.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <signal.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

struct SignalCase {
    const char *name;
    int number;
};

void PrintTo(const SignalCase &c, std::ostream *os) { *os << c.name; }

class Caught : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Caught, ArriveOnTheEventLoopAndTheHandlerBeforeComesBack)
{
    const int number = GetParam().number;
    struct sigaction before {};
    // With no new action, sigaction only reports the handler in place.
    ASSERT_EQ(::sigaction(number, nullptr, &before), 0);
    {
        TerminationSignals termination;
        EXPECT_THROW(TerminationSignals another, std::logic_error);
        QSignalSpy received(&termination, &TerminationSignals::received);
        ASSERT_EQ(::raise(number), 0);
        // The spy's wait() succeeds only for a signal that arrives while it runs, so one emitted
        // straight from raise() would fail here.
        ASSERT_TRUE(received.wait());
        EXPECT_EQ(received.takeFirst().value(0).toInt(), number);
    }
    struct sigaction after {};
    ASSERT_EQ(::sigaction(number, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_P(Caught, InAnApplicationEndItThroughItsNormalQuit)
{
    HelperProcess application({u"signals"_s});
    ASSERT_TRUE(application.waitForLine("ready"));
    application.send(GetParam().number);
    EXPECT_EQ(application.waitForExit(), 0);
    EXPECT_EQ(application.lines(), (QList<QByteArray>{"ready", "persisted"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, Caught, ::testing::Values(
    SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT}, SignalCase{"Hup", SIGHUP}),
    CaseName{});

TEST(TerminationSignals, AreCaughtEvenWhenTheProcessStartedWithThemIgnored)
{
    // A background job of a shell starts with SIGINT ignored, nohup with SIGHUP.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGINT, &ignore, &before), 0);
    {
        TerminationSignals termination;
        QSignalSpy received(&termination, &TerminationSignals::received);
        ASSERT_EQ(::raise(SIGINT), 0);
        ASSERT_TRUE(received.wait());
        EXPECT_EQ(received.takeFirst().value(0).toInt(), SIGINT);
    }
    struct sigaction after {};
    // Reads what the object left behind and restores the runner's own handler in one call, so that
    // SIGINT does not stay ignored for later tests.
    ASSERT_EQ(::sigaction(SIGINT, &before, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_IGN);
}

} // namespace
