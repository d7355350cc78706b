#include "services/UnlockGate.h"

#include "support/Gate.h"

#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <optional>

using namespace nuvora;
using namespace std::chrono_literals;

namespace {

// What the requests' asks did: how many ran at once at most, and in which order.
struct Asks {
    int running = 0;
    int most = 0;
    QList<int> order;
};

QCoro::Task<bool> asking(Asks *asks, int request, test::Gate *held, bool grant)
{
    asks->most = std::max(asks->most, ++asks->running);
    asks->order.append(request);
    co_await held->pass();
    --asks->running;
    co_return grant;
}

QCoro::Task<void> requesting(UnlockGate *gate, Asks *asks, int request, test::Gate *held, bool grant,
                             UnlockGate::Pause pause, std::optional<bool> *outcome)
{
    const std::function<QCoro::Task<bool>()> ask = [=] { return asking(asks, request, held, grant); };
    *outcome = co_await gate->pass(ask, pause);
}

class UnlockGateTest : public ::testing::Test {
protected:
    // Starts request `n` (1-based); its outcome arrives in outcomes[n - 1].
    void start(int n, bool grant, UnlockGate::Pause pause = UnlockGate::Pause::holds)
    {
        tasks.push_back(requesting(&gate, &asks, n, &held, grant, pause, &outcomes.at(n - 1)));
    }
    bool allAnswered(int count) const
    {
        return std::all_of(outcomes.cbegin(), outcomes.cbegin() + count, [](const auto &o) { return o.has_value(); });
    }

    UnlockGate gate{300ms};
    Asks asks;
    test::Gate held;
    std::array<std::optional<bool>, 5> outcomes;
    std::vector<QCoro::Task<void>> tasks;
};

// Requests that come while one asks wait, and ask one at a time in the order they came.
TEST_F(UnlockGateTest, OneRequestAsksAtATimeInTheOrderTheyCame)
{
    held.closed = true;
    for (int n = 1; n <= 3; ++n)
        start(n, true);
    QTest::qWait(50);
    EXPECT_EQ(asks.order, QList<int>{1});

    held.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return allAnswered(3); }, 5000));
    EXPECT_EQ(asks.order, (QList<int>{1, 2, 3}));
    EXPECT_EQ(asks.most, 1);
    EXPECT_EQ(outcomes[0], true);
    EXPECT_EQ(outcomes[2], true);
}

// A decline answers the requests waiting behind it without their asking, and none asks
// until the pause is over.
TEST_F(UnlockGateTest, ADeclineAnswersTheWaitingWithoutAskingAndPauses)
{
    held.closed = true;
    start(1, false);
    start(2, true);
    start(3, true);
    held.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return allAnswered(3); }, 5000));
    EXPECT_EQ(asks.order, QList<int>{1});
    EXPECT_EQ(outcomes[1], false);
    EXPECT_EQ(outcomes[2], false);

    start(4, true);
    EXPECT_EQ(outcomes[3], false); // at once
    QTest::qWait(350);
    start(5, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes[4].has_value(); }, 5000));
    EXPECT_EQ(outcomes[4], true);
    EXPECT_EQ(asks.order, (QList<int>{1, 5}));
}

// A decline during a run of requests for many accounts pauses the gate until the run
// ends, however long it outlasts the pause; a run begun after the decline holds
// nothing back. What its user asks for asks whatever the pause.
TEST_F(UnlockGateTest, ADeclineDuringARunPausesUntilTheRunEndsAndTheUserMayStillAsk)
{
    std::optional<UnlockGate::Hold> run(gate.hold());
    start(1, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return allAnswered(1); }, 5000));
    QTest::qWait(350); // longer than the pause alone
    EXPECT_TRUE(gate.isPaused());
    start(2, true);
    EXPECT_EQ(outcomes[1], false); // at once, unasked

    start(3, true, UnlockGate::Pause::passed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return allAnswered(3); }, 5000));
    EXPECT_EQ(outcomes[2], true);
    EXPECT_EQ(asks.order, (QList<int>{1, 3}));

    const UnlockGate::Hold later = gate.hold();
    run.reset();
    EXPECT_FALSE(gate.isPaused());
    start(4, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return allAnswered(4); }, 5000));
    EXPECT_EQ(asks.order, (QList<int>{1, 3, 4}));
}

} // namespace
