/*
 * Checks the encrypted transfer of secrets against a running Secret Service, in both directions.
 * It opens an encrypted session, stores a sealed item, then fetches that item through a plain
 * session and through the encrypted one. Comparing each result with the original value tells which
 * side failed to decrypt. The order matters: the item must exist before either fetch, and the
 * sessions stay open until both are done.
 */
#include "support/SessionAgreement.h"

#include "services/SecretServiceTypes.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace nuvora::test {

namespace {

namespace types = SecretServiceTypes;

// Blocks for at most 30 seconds. A timeout comes back as an error message, so callers check the
// reply's type before its arguments.
QDBusMessage ask(QDBusConnection &bus, const QString &path, const char *interface, const QString &method,
                 const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(types::serviceName), path,
                                                          QString::fromLatin1(interface), method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 30'000);
}

QString failure(const char *step, const QDBusMessage &reply)
{
    return QString::fromLatin1(step) + u": "_s + reply.errorName() + u" "_s + reply.errorMessage();
}

// The secret the reply to GetSecrets holds for `item`.
std::optional<types::Secret> secretOf(const QDBusMessage &reply, const QDBusObjectPath &item)
{
    // The signature is a map from item path to (session, parameters, value, content type).
    // Checking it first keeps the cast from making an empty map out of some other reply.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != u"a{o(oayays)}"_s)
        return std::nullopt;
    const auto secrets = qdbus_cast<types::SecretsByItem>(reply.arguments().value(0));
    // A service may leave an item out of the map, and value() would then give an empty secret that
    // looks like an answer.
    if (!secrets.contains(item))
        return std::nullopt;
    return secrets.value(item);
}

} // namespace

QString encryptedTransferProblem(QDBusConnection bus, const SecretSession::Offer &offer)
{
    // Qt D-Bus can carry the secret structures only once their types are registered.
    types::registerTypes();
    const QString service = QString::fromLatin1(types::servicePath);
    const QDBusMessage opened = ask(bus, service, types::serviceInterface, u"OpenSession"_s,
                                    {QString::fromLatin1(SecretSession::encryptedAlgorithm),
                                     QVariant::fromValue(QDBusVariant(offer.publicKey()))});
    // The reply holds the service's public key in a variant, then the session's path; "vo" ensures
    // that both are there.
    if (opened.type() != QDBusMessage::ReplyMessage || opened.signature() != u"vo"_s)
        return failure("OpenSession", opened);
    const auto sessionPath = qdbus_cast<QDBusObjectPath>(opened.arguments().value(1));
    // Combines the service's key with the offer's own pair; the result is either a session or the
    // reason for refusal.
    auto agreed =
        offer.accept(sessionPath, qdbus_cast<QDBusVariant>(opened.arguments().value(0)).variant().toByteArray());
    const auto closeSession = [&](const QDBusObjectPath &path) {
        ask(bus, path.path(), types::sessionInterface, u"Close"_s, {});
    };
    const auto *session = std::get_if<SecretSession>(&agreed);
    // The service has opened its session even though this side refuses the key, so it is closed
    // before returning.
    if (!session) {
        closeSession(sessionPath);
        return std::get<SecretSession::Offer::Refusal>(agreed) == SecretSession::Offer::Refusal::ambiguous
            ? u"ambiguous"_s
            : u"the service's key was refused"_s;
    }

    const QByteArray value = "sealed here, opened there";
    const std::optional<types::Secret> sealed = session->seal(value, u"text/plain"_s);
    if (!sealed)
        return u"nothing sealed"_s;
    // The random account keeps this item apart from those of other runs, since the attributes
    // identify an item to the service.
    const QVariantMap properties{
        {QString::fromLatin1(types::labelProperty), u"key agreement"_s},
        {QString::fromLatin1(types::attributesProperty),
         QVariant::fromValue(types::Attributes{{u"service"_s, u"nuvora-tests.key-agreement"_s},
                                               {u"account"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)}})}};
    // The last argument lets the service replace an item with the same attributes.
    const QDBusMessage created = ask(bus, QString::fromLatin1(types::defaultCollectionPath), types::collectionInterface,
                                     u"CreateItem"_s, {properties, QVariant::fromValue(*sealed), true});
    if (created.type() != QDBusMessage::ReplyMessage || created.signature() != u"oo"_s)
        return failure("CreateItem", created);
    const auto item = qdbus_cast<QDBusObjectPath>(created.arguments().value(0));
    // "/" in place of an item path means that the service wants a prompt first. Nobody would
    // answer it in a test, so the attempt ends here.
    if (item.path() == u"/"_s) {
        closeSession(sessionPath);
        return u"the item needs a prompt"_s;
    }

    // From here on problems are noted instead of returned, so that the item and both sessions are
    // still cleaned up below.
    QString problem;
    // What the service decrypted, as a plain session carries it.
    const QDBusMessage plain = ask(bus, service, types::serviceInterface, u"OpenSession"_s,
                                   {QString::fromLatin1(SecretSession::plainAlgorithm),
                                    QVariant::fromValue(QDBusVariant(QString()))});
    // If the plain session was refused, this path is empty, the fetch yields no secret and the
    // first problem below is reported.
    const auto plainPath = qdbus_cast<QDBusObjectPath>(plain.arguments().value(1));
    const std::optional<types::Secret> asStored =
        secretOf(ask(bus, service, types::serviceInterface, u"GetSecrets"_s,
                     {QVariant::fromValue(QList<QDBusObjectPath>{item}), QVariant::fromValue(plainPath)}),
                 item);
    if (!asStored || asStored->value != value)
        problem = u"the service did not decrypt what was sealed here"_s;
    // What this side opens of what the service sealed.
    const std::optional<types::Secret> asSent =
        secretOf(ask(bus, service, types::serviceInterface, u"GetSecrets"_s,
                     {QVariant::fromValue(QList<QDBusObjectPath>{item}), QVariant::fromValue(sessionPath)}),
                 item);
    // The same item again, but sealed by the service for the encrypted session, so open() needs
    // the key agreed above.
    const std::optional<SecretBytes> openedHere = asSent ? session->open(*asSent) : std::nullopt;
    // The first problem found is kept; a failure in the other direction is not added to it.
    if (problem.isEmpty() && (!openedHere || openedHere->view() != QByteArrayView(value)))
        problem = u"what the service sealed does not open here"_s;

    // The item goes before the sessions, and the replies are ignored: a failed clean-up does not
    // change the result.
    ask(bus, item.path(), types::itemInterface, u"Delete"_s, {});
    closeSession(plainPath);
    closeSession(sessionPath);
    return problem;
}

QByteArray zeroLedPublicKeyExponent()
{
    // 2 to this power, modulo the group's prime, is smaller than 2^1016.
    return QByteArray::fromHex("df10a6c357835a47c0626fb7598189502c10998af263f902678591e36ad43b31");
}

} // namespace nuvora::test
