#pragma once

#include <QObject>

#include <memory>

namespace nuvora {

// Emits once when its token is cancelled; lives as long as any token copy.
class CancelNotifier : public QObject {
    Q_OBJECT
public:
    bool isCancelled() const { return m_cancelled; }
    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        Q_EMIT cancelled();
    }

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

// A cheap, copyable handle through which the owner of an asynchronous operation
// cancels it. Operations connect to notifier()->cancelled to abort their work (a
// URL load then fails as NetworkError::Kind::cancelled).
class CancelToken {
public:
    CancelToken() : m_notifier(std::make_shared<CancelNotifier>()) {}

    void cancel() const { m_notifier->cancel(); }
    bool isCancelled() const { return m_notifier->isCancelled(); }
    CancelNotifier *notifier() const { return m_notifier.get(); }

private:
    std::shared_ptr<CancelNotifier> m_notifier;
};

} // namespace nuvora
