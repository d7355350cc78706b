#pragma once

#include <QCoroSignal>
#include <QObject>

namespace nuvora::test {

// Lets a test hold asynchronous answers back and release them later, to act while a
// request is in flight.
class Gate : public QObject {
    Q_OBJECT
public:
    bool closed = false;
    void open()
    {
        closed = false;
        Q_EMIT opened();
    }
    // Returns at once while open; else once open() is called.
    QCoro::Task<void> pass()
    {
        if (closed)
            co_await qCoro(this, &Gate::opened);
    }
Q_SIGNALS:
    void opened();
};

} // namespace nuvora::test
