#pragma once

#include "store/TransferWorker.h"

#include <QObject>
#include <QThreadPool>

namespace nuvora {

// Runs a transfer's work on threads of its own, apart from Qt's global pool, which
// painting uses too. Destroyed, it waits for the work still running (at most one key
// derivation): nothing outlives the transfer that started it.
class ThreadTransferWorker final : public TransferWorker {
public:
    ThreadTransferWorker();
    ~ThreadTransferWorker() override;

    void start(std::function<void()> work, std::function<void()> done) override;

private:
    // Receives the finished work on the starting thread; its going takes every
    // `done` still waiting with it.
    QObject m_context;
    QThreadPool m_pool;
};

} // namespace nuvora
