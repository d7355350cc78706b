#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>

#include <qcorotask.h>

#include <chrono>
#include <optional>

class QDBusServiceWatcher;

namespace nuvora {

// One prompt of the Secret Service (the keyring's unlock dialog, a confirmation):
// shown through its Prompt method, then awaited until its Completed signal says how
// the user answered, until the service leaves the bus, or until `patience` has
// passed. Nothing waits on the event loop for it meanwhile; a prompt still open when
// the patience ends is dismissed, where the service allows it.
class SecretPrompt final : public QObject {
    Q_OBJECT
public:
    // True when the prompt completed; false when it was dismissed, could not be
    // shown, answered in another shape than the protocol's, was left unanswered for
    // `patience`, or `watcher` saw the service's owner change.
    static QCoro::Task<bool> run(QDBusConnection bus, QDBusObjectPath path, QDBusServiceWatcher *watcher,
                                 std::chrono::milliseconds patience);

private Q_SLOTS:
    // Any Completed signal of the prompt, whatever its arguments.
    void completed(const QDBusMessage &signal);

Q_SIGNALS:
    void answered();

private:
    explicit SecretPrompt(QObject *parent = nullptr) : QObject(parent) {}
    void answer(bool dismissed);

    std::optional<bool> m_dismissed;
};

} // namespace nuvora
