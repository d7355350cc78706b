#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>

#include <qcorotask.h>

#include <optional>

class QDBusServiceWatcher;

namespace nuvora {

// One prompt of the Secret Service (the keyring's unlock dialog, a confirmation):
// shown through its Prompt method, then awaited until its Completed signal says how
// the user answered, or until the service leaves the bus. No time limit: the user
// may take as long as they like, and nothing else waits on the event loop for it.
class SecretPrompt final : public QObject {
    Q_OBJECT
public:
    // True when the prompt completed; false when it was dismissed, could not be
    // shown, or `watcher` saw the service's owner change.
    static QCoro::Task<bool> run(QDBusConnection bus, QDBusObjectPath path, QDBusServiceWatcher *watcher);

private Q_SLOTS:
    void completed(bool dismissed, const QDBusVariant &result);

Q_SIGNALS:
    void answered();

private:
    explicit SecretPrompt(QObject *parent = nullptr) : QObject(parent) {}
    void answer(bool dismissed);

    std::optional<bool> m_dismissed;
};

} // namespace nuvora
