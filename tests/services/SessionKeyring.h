#pragma once

// What the tests of the keyring client against the session's GNOME Keyring share: the
// credentials they store, how they read an operation's outcome, and direct questions
// to the service.
#include "core/Credential.h"
#include "core/Json.h"
#include "core/JsonError.h"
#include "core/NuvoraError.h"
#include "services/SecretServiceBackend.h"
#include "services/SecretServiceTypes.h"
#include "services/Vault.h"
#include "support/AsyncResult.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QUuid>

namespace nuvora::test {

inline const QString unreachable = QStringLiteral("无法访问系统密钥环，稍后自动重试。");
inline const QString signedOut = QStringLiteral("登录已过期，请重新登录。");

inline Credential claudeCredential(const QString &cookie)
{
    return Credential{.accessToken = {},
                      .sessionCookie = cookie,
                      .organizationID = QStringLiteral("0c5e1a2b-0000-4000-8000-000000000001"),
                      .linkedCodex = false};
}

// The stored credential's JSON, or the user text of why none could be loaded.
inline QString loaded(const Vault &vault, const QUuid &id)
{
    const AsyncResult<Credential> result = runTask(vault.load(id));
    if (result.value)
        return QString::fromUtf8(result.value->write());
    if (const auto error = result.errorAs<NuvoraError>())
        return error->errorDescription();
    return result.errorAs<JsonReadError>() ? QStringLiteral("not a credential") : QStringLiteral("something else");
}

inline QString jsonOf(const Credential &credential) { return QString::fromUtf8(credential.write()); }

// Runs secret-tool with `arguments`, feeding `input`; returns its exit code and output.
inline std::pair<int, QByteArray> secretTool(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(QStringLiteral("secret-tool"), arguments);
    if (!process.waitForStarted())
        return {-1, {}};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished();
    return {process.exitCode(), process.readAllStandardOutput()};
}

// Asks the session's Secret Service directly.
inline QDBusMessage ask(const QString &path, const char *interface, const QString &method,
                        const QVariantList &arguments)
{
    SecretServiceTypes::registerTypes();
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(SecretServiceTypes::serviceName), path,
                                                          QString::fromLatin1(interface), method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message);
}

// Every item the session's keyring holds for the account, unlocked or not.
inline QList<QDBusObjectPath> itemsOf(const QUuid &id)
{
    const SecretServiceTypes::Attributes attributes{{QStringLiteral("service"), SecretServiceBackend::service()},
                                                    {QStringLiteral("account"), json::uuidText(id)}};
    const QDBusMessage found = ask(QString::fromLatin1(SecretServiceTypes::servicePath),
                                   SecretServiceTypes::serviceInterface, QStringLiteral("SearchItems"),
                                   {QVariant::fromValue(attributes)});
    return qdbus_cast<QList<QDBusObjectPath>>(found.arguments().value(0))
        + qdbus_cast<QList<QDBusObjectPath>>(found.arguments().value(1));
}

} // namespace nuvora::test
