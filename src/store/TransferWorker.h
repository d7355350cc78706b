#pragma once

#include <functional>

namespace nuvora {

// Where a transfer runs its slow work (the key derivation of a transfer file): away
// from the main thread, so that the interface keeps answering meanwhile.
//
// start() returns at once. `work` runs once, on another thread; `done` runs once
// afterwards, on the thread that called start(), from its event loop. A worker that
// is destroyed first never calls `done`.
class TransferWorker {
public:
    virtual ~TransferWorker() = default;

    virtual void start(std::function<void()> work, std::function<void()> done) = 0;
};

} // namespace nuvora
