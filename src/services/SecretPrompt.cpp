#include "services/SecretPrompt.h"

#include "services/SecretServiceTypes.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusServiceWatcher>
#include <QTimer>

namespace nuvora {

namespace types = SecretServiceTypes;

QCoro::Task<bool> SecretPrompt::run(QDBusConnection bus, QDBusObjectPath path, QDBusServiceWatcher *watcher,
                                    std::chrono::milliseconds patience)
{
    SecretPrompt prompt;
    const QString service = QString::fromLatin1(types::serviceName);
    const QString interface = QString::fromLatin1(types::promptInterface);
    const QString completedSignal = QStringLiteral("Completed");
    // Listening before the prompt shows, so that no answer can come unheard. The slot
    // takes the whole message, so that an answer of any shape arrives and one of the
    // wrong shape ends the prompt as a failure instead of going unheard.
    bus.connect(service, path.path(), interface, completedSignal, &prompt, SLOT(completed(QDBusMessage)));
    if (watcher)
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, &prompt, [&prompt] { prompt.answer(true); });
    bool gaveUp = false;
    QTimer patienceTimer;
    patienceTimer.setSingleShot(true);
    connect(&patienceTimer, &QTimer::timeout, &prompt, [&] {
        gaveUp = !prompt.m_dismissed.has_value();
        prompt.answer(true);
    });
    patienceTimer.start(patience);

    QDBusMessage show = QDBusMessage::createMethodCall(service, path.path(), interface, QStringLiteral("Prompt"));
    // No window of ours to stand over: the service places the dialog itself.
    show.setArguments({QString()});
    const QDBusMessage shown = co_await bus.asyncCall(show);
    // Prompt answers with nothing; anything else is not the protocol's prompt.
    if (shown.type() != QDBusMessage::ReplyMessage || !shown.signature().isEmpty())
        prompt.answer(true);
    if (!prompt.m_dismissed)
        co_await qCoro(&prompt, &SecretPrompt::answered);
    patienceTimer.stop();
    bus.disconnect(service, path.path(), interface, completedSignal, &prompt, SLOT(completed(QDBusMessage)));
    // A prompt given up on would stay on screen for nothing.
    if (gaveUp)
        bus.send(QDBusMessage::createMethodCall(service, path.path(), interface, QStringLiteral("Dismiss")));
    co_return !prompt.m_dismissed.value_or(true);
}

void SecretPrompt::completed(const QDBusMessage &signal)
{
    // (bv): whether it was dismissed, and a result this client does not need.
    const bool wellFormed = signal.signature() == QLatin1StringView("bv");
    answer(!wellFormed || signal.arguments().value(0).toBool());
}

void SecretPrompt::answer(bool dismissed)
{
    if (m_dismissed)
        return;
    m_dismissed = dismissed;
    Q_EMIT answered();
}

} // namespace nuvora
