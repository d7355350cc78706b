// How the event loop fares while every account waits for a slow keyring. A program
// of its own that runs alone (no other test beside it), since it measures time.
#include "KeyringStoreFixture.h"

#include "support/AsyncResult.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using SlowKeyring = KeyringStoreFixture;

// Every call of the keyring answers after 2 s; the event loop never waits for one. A
// call waited for would stop it for 2 s at least; the bound leaves room for a busy
// machine's scheduling, not for a single keyring answer.
// The gaps are measured for as long as any account waits for the keyring, that is
// until the first refresh is recorded: the answers come back all in one instant
// here, and the account file writes that follow them are the store's own work.
TEST_F(SlowKeyring, TheEventLoopKeepsTurningWhileEveryAccountWaitsForTheKeyring)
{
    service.setDelay(2s);
    makeKeyringStore();

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    QObject::connect(store.get(), &Store::accountsChanged, &ticker, [&] {
        if (ticker.isActive())
            longestGap = std::max(longestGap, sinceTick.elapsed());
        ticker.stop();
    });
    QElapsedTimer took;
    took.start();
    sinceTick.start();
    ticker.start(16);
    refreshAllAtOnce();

    EXPECT_EQ(refreshed(), accountCount);
    EXPECT_GE(took.elapsed(), 2 * 2000); // the keyring was slow: at least a search and a read
    EXPECT_LE(longestGap, 1000) << "the event loop stood still for " << longestGap << " ms";
    EXPECT_EQ(service.calls(u"OpenSession"_s), 2); // the encrypted kind refused, then the plain one
}

} // namespace
