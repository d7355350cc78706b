// The threads a transfer's slow work runs on: away from the caller's thread, the
// result back on it, and nothing left behind by a worker that goes first.
#include "store/ThreadTransferWorker.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace nuvora {
namespace {

TEST(ThreadTransferWorker, RunsTheWorkElsewhereAndReportsBackOnTheCallersThread)
{
    ThreadTransferWorker worker;
    QThread *workThread = nullptr;
    QThread *doneThread = nullptr;
    int done = 0;
    worker.start([&] { workThread = QThread::currentThread(); },
                 [&] {
                     doneThread = QThread::currentThread();
                     ++done;
                 });
    // Never before the caller's event loop runs.
    EXPECT_EQ(done, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return done > 0; }, 60000));
    EXPECT_EQ(done, 1);
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(doneThread, QThread::currentThread());
}

TEST(ThreadTransferWorker, GoingFirstWaitsForTheWorkAndDropsItsResult)
{
    QSemaphore started;
    QSemaphore gate;
    std::atomic<bool> finished = false;
    bool done = false;
    auto worker = std::make_unique<ThreadTransferWorker>();
    worker->start(
        [&] {
            started.release();
            gate.acquire();
            finished = true;
        },
        [&] { done = true; });
    started.acquire();
    gate.release();
    worker.reset();
    EXPECT_TRUE(finished);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
}

} // namespace
} // namespace nuvora
