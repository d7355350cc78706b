#pragma once

#include <QObject>

namespace nuvora {

// Tells when the computer has woken from sleep, so that stale readings are refreshed.
class SleepWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The system has just resumed.
    void woke();
};

} // namespace nuvora
