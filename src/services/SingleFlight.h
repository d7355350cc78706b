#pragma once

#include <QObject>

#include <qcorotask.h>

#include <functional>

namespace nuvora {

// One piece of work that several requests may need at the same moment, such as
// opening the keyring's session or unlocking it: the first to ask does it, and those
// that ask while it runs await its outcome instead of starting it again. Main thread
// only.
class SingleFlight final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isRunning() const { return m_running; }
    // Runs `work` unless it is already running, and gives its outcome either way. A
    // failure that `work` throws is an outcome of false.
    QCoro::Task<bool> run(std::function<QCoro::Task<bool>()> work);

Q_SIGNALS:
    void finished(bool outcome);

private:
    bool m_running = false;
};

} // namespace nuvora
