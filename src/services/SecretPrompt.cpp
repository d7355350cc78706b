#include "services/SecretPrompt.h"

#include "services/SecretServiceTypes.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QPointer>

namespace nuvora {

namespace types = SecretServiceTypes;

QCoro::Task<bool> SecretPrompt::run(QDBusConnection bus, QDBusObjectPath path, QDBusServiceWatcher *watcher)
{
    SecretPrompt prompt;
    const QString service = QString::fromLatin1(types::serviceName);
    const QString interface = QString::fromLatin1(types::promptInterface);
    // Listening before the prompt shows, so that no answer can come unheard.
    bus.connect(service, path.path(), interface, QStringLiteral("Completed"), &prompt,
                SLOT(completed(bool,QDBusVariant)));
    if (watcher)
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, &prompt, [&prompt] { prompt.answer(true); });

    QDBusMessage show = QDBusMessage::createMethodCall(service, path.path(), interface, QStringLiteral("Prompt"));
    // No window of ours to stand over: the service places the dialog itself.
    show.setArguments({QString()});
    const QDBusMessage shown = co_await bus.asyncCall(show);
    if (shown.type() != QDBusMessage::ReplyMessage)
        prompt.answer(true);
    if (!prompt.m_dismissed)
        co_await qCoro(&prompt, &SecretPrompt::answered);
    bus.disconnect(service, path.path(), interface, QStringLiteral("Completed"), &prompt,
                   SLOT(completed(bool,QDBusVariant)));
    co_return !prompt.m_dismissed.value_or(true);
}

void SecretPrompt::completed(bool dismissed, const QDBusVariant &)
{
    answer(dismissed);
}

void SecretPrompt::answer(bool dismissed)
{
    if (m_dismissed)
        return;
    m_dismissed = dismissed;
    Q_EMIT answered();
}

} // namespace nuvora
