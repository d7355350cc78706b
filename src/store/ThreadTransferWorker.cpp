#include "store/ThreadTransferWorker.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace nuvora {

ThreadTransferWorker::ThreadTransferWorker()
{
    // A thread ends with its work: none idles in an idle application, and the crypto
    // library's per-thread state goes with it while the library is up.
    m_pool.setExpiryTimeout(0);
}

ThreadTransferWorker::~ThreadTransferWorker()
{
    // The pool's own destructor would wait too, but only after the watchers went;
    // waiting first keeps the order plain.
    m_pool.waitForDone();
}

void ThreadTransferWorker::start(std::function<void()> work, std::function<void()> done)
{
    auto *watcher = new QFutureWatcher<void>(&m_context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, &m_context, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done();
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, std::move(work)));
}

} // namespace nuvora
