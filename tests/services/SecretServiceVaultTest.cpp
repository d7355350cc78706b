// Runs against the Secret Service of the session: ./test.sh starts a private D-Bus
// session with an unlocked GNOME Keyring for it.
#include "core/Json.h"
#include "core/JsonError.h"
#include "core/NuvoraError.h"
#include "core/TransferError.h"
#include "services/SecretServiceBackend.h"
#include "services/SecretSession.h"
#include "services/Vault.h"
#include "support/AsyncResult.h"
#include "support/OperationOutcome.h"
#include "support/PrivateBus.h"
#include "support/PrivateKeyring.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

#include <gtest/gtest.h>

#include <array>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

namespace types = SecretServiceTypes;

const QString unreachable = u"无法访问系统密钥环，稍后自动重试。"_s;
const QString signedOut = u"登录已过期，请重新登录。"_s;

Credential claudeCredential(const QString &cookie)
{
    return Credential{.accessToken = {},
                      .sessionCookie = cookie,
                      .organizationID = u"0c5e1a2b-0000-4000-8000-000000000001"_s,
                      .linkedCodex = false};
}

// The stored credential's JSON, or the user text of why none could be loaded.
QString loaded(const Vault &vault, const QUuid &id)
{
    const AsyncResult<Credential> result = runTask(vault.load(id));
    if (result.value)
        return QString::fromUtf8(result.value->write());
    if (const auto error = result.errorAs<NuvoraError>())
        return error->errorDescription();
    return result.errorAs<JsonReadError>() ? u"not a credential"_s : u"something else"_s;
}

QString json(const Credential &credential) { return QString::fromUtf8(credential.write()); }

// Runs secret-tool with `arguments`, feeding `input`; returns its exit code and output.
std::pair<int, QByteArray> secretTool(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(u"secret-tool"_s, arguments);
    if (!process.waitForStarted())
        return {-1, {}};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished();
    return {process.exitCode(), process.readAllStandardOutput()};
}

// Asks the session's Secret Service directly.
QDBusMessage ask(const QString &path, const char *interface, const QString &method, const QVariantList &arguments)
{
    types::registerTypes();
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(types::serviceName), path,
                                                          QString::fromLatin1(interface), method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message);
}

// Every item the session's keyring holds for the account, unlocked or not.
QList<QDBusObjectPath> itemsOf(const QUuid &id)
{
    const types::Attributes attributes{{u"service"_s, SecretServiceBackend::service()},
                                       {u"account"_s, json::uuidText(id)}};
    const QDBusMessage found = ask(QString::fromLatin1(types::servicePath), types::serviceInterface, u"SearchItems"_s,
                                   {QVariant::fromValue(attributes)});
    return qdbus_cast<QList<QDBusObjectPath>>(found.arguments().value(0))
        + qdbus_cast<QList<QDBusObjectPath>>(found.arguments().value(1));
}

bool sessionBusPresent() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

class SecretServiceVaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sessionBusPresent())
            GTEST_SKIP() << "no D-Bus session: run through ./test.sh";
    }

    void TearDown() override
    {
        for (const QUuid &id : {first, second})
            runTask(vault.remove(id));
    }

    SecretServiceBackend backend{QDBusConnection::sessionBus()};
    Vault vault{backend};
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
};

TEST_F(SecretServiceVaultTest, KeepsOneItemPerAccountInTheKeyring)
{
    EXPECT_EQ(loaded(vault, first), signedOut);

    EXPECT_EQ(operationOutcome(vault.save(claudeCredential(u"cookie-one"_s), first)), u"done"_s);
    EXPECT_EQ(loaded(vault, first), json(claudeCredential(u"cookie-one"_s)));

    // Other tools find the item by the two attributes.
    const QString account = json::uuidText(first);
    ASSERT_EQ(account, account.toUpper());
    const auto [status, output] =
        secretTool({u"lookup"_s, u"service"_s, u"app.nuvora.Nuvora.credentials"_s, u"account"_s, account});
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(output == claudeCredential(u"cookie-one"_s).write());

    EXPECT_EQ(operationOutcome(vault.save(claudeCredential(u"cookie-two"_s), first)), u"done"_s);
    EXPECT_EQ(loaded(vault, first), json(claudeCredential(u"cookie-two"_s)));

    EXPECT_EQ(operationOutcome(vault.insert(claudeCredential(u"cookie-three"_s), first)),
              TransferError(TransferError::Kind::saveFailed).errorDescription());
    EXPECT_EQ(loaded(vault, first), json(claudeCredential(u"cookie-two"_s)));

    EXPECT_EQ(operationOutcome(vault.insert(claudeCredential(u"cookie-four"_s), second)), u"done"_s);
    EXPECT_EQ(loaded(vault, second), json(claudeCredential(u"cookie-four"_s)));

    EXPECT_EQ(operationOutcome(vault.remove(first)), u"done"_s);
    EXPECT_EQ(loaded(vault, first), signedOut);
    EXPECT_EQ(operationOutcome(vault.remove(first)), u"done"_s);
    EXPECT_EQ(loaded(vault, second), json(claudeCredential(u"cookie-four"_s)));
}

TEST_F(SecretServiceVaultTest, FindsItemsOfOtherProgramsUnderTheSameAttributes)
{
    const auto [status, output] = secretTool({u"store"_s, u"--label=other"_s, u"service"_s,
                                              SecretServiceBackend::service(), u"account"_s,
                                              json::uuidText(first)},
                                             "not a credential");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(loaded(vault, first), u"not a credential"_s);
    EXPECT_EQ(operationOutcome(vault.insert(claudeCredential(u"c"_s), first)),
              TransferError(TransferError::Kind::saveFailed).errorDescription());
    EXPECT_EQ(operationOutcome(vault.remove(first)), u"done"_s);
    EXPECT_EQ(loaded(vault, first), signedOut);
}

// An item kept by another program (without this program's schema attribute), and a
// second one beside it as an earlier version of this program left it: a save gives
// the new secret to one of them where it is and removes the other, so no read can
// come upon the old secret again.
TEST_F(SecretServiceVaultTest, UpdatesTheItemWhereItIsAndLeavesOne)
{
    const QString account = json::uuidText(first);
    ASSERT_EQ(secretTool({u"store"_s, u"--label=other"_s, u"service"_s, SecretServiceBackend::service(), u"account"_s,
                          account},
                         claudeCredential(u"old-one"_s).write())
                  .first,
              0);
    ASSERT_EQ(secretTool({u"store"_s, u"--label=older"_s, u"service"_s, SecretServiceBackend::service(), u"account"_s,
                          account, u"xdg:schema"_s, u"app.nuvora.Nuvora.Credential"_s},
                         claudeCredential(u"old-two"_s).write())
                  .first,
              0);
    const QList<QDBusObjectPath> before = itemsOf(first);
    ASSERT_EQ(before.size(), 2);

    EXPECT_EQ(operationOutcome(vault.save(claudeCredential(u"rotated"_s), first)), u"done"_s);
    const QList<QDBusObjectPath> after = itemsOf(first);
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(before.contains(after.first())); // updated in place, not created anew
    EXPECT_EQ(loaded(vault, first), json(claudeCredential(u"rotated"_s)));
    EXPECT_EQ(secretTool({u"lookup"_s, u"service"_s, SecretServiceBackend::service(), u"account"_s, account}).second,
              claudeCredential(u"rotated"_s).write());
}

// Other programs add and remove items all the time; an absent credential still reads
// as signed out while they do, never as a keyring out of reach.
TEST_F(SecretServiceVaultTest, TellsAnAbsentItemWhileOtherProgramsChangeTheKeyring)
{
    // A few programs at once, each adding and removing an item of its own.
    std::array<QProcess, 4> others;
    for (QProcess &other : others) {
        other.start(u"sh"_s, {u"-c"_s, u"while :; do printf x | secret-tool store --label=other service other account \"$0\"; "
                                       "secret-tool clear service other account \"$0\"; done"_s,
                              QUuid::createUuid().toString(QUuid::WithoutBraces)});
        ASSERT_TRUE(other.waitForStarted());
    }
    int unreachableCount = 0;
    for (int round = 0; round < 20; ++round) {
        // As at a program's start: a client of its own, with a session of its own.
        SecretServiceBackend fresh(QDBusConnection::sessionBus());
        unreachableCount += loaded(Vault(fresh), first) != signedOut;
    }
    for (QProcess &other : others) {
        other.kill();
        other.waitForFinished();
        secretTool({u"clear"_s, u"service"_s, u"other"_s, u"account"_s, other.arguments().at(2)});
    }
    EXPECT_EQ(unreachableCount, 0);
}

// The keyring's own encrypted transfer: this side's key agreement meets GNOME
// Keyring's, both ways, so no secret crosses the bus in the clear.
TEST_F(SecretServiceVaultTest, TheEncryptedTransferAgreesWithTheKeyring)
{
    const QString service = QString::fromLatin1(types::servicePath);
    std::optional<SecretSession::Offer> offer = SecretSession::Offer::make();
    ASSERT_TRUE(offer);
    const QDBusMessage opened = ask(service, types::serviceInterface, u"OpenSession"_s,
                                    {QString::fromLatin1(SecretSession::encryptedAlgorithm),
                                     QVariant::fromValue(QDBusVariant(offer->publicKey()))});
    ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << opened.errorName().toStdString();
    const std::optional<SecretSession> session =
        offer->accept(qdbus_cast<QDBusObjectPath>(opened.arguments().value(1)),
                      qdbus_cast<QDBusVariant>(opened.arguments().value(0)).variant().toByteArray());
    ASSERT_TRUE(session && session->isEncrypted());

    // The keyring decrypts what this side sealed...
    const std::optional<types::Secret> sealed = session->seal("sealed here", u"text/plain"_s);
    ASSERT_TRUE(sealed);
    EXPECT_NE(sealed->value, QByteArray("sealed here"));
    const QVariantMap properties{
        {QString::fromLatin1(types::labelProperty), u"other"_s},
        {QString::fromLatin1(types::attributesProperty),
         QVariant::fromValue(types::Attributes{{u"service"_s, SecretServiceBackend::service()},
                                               {u"account"_s, json::uuidText(first)}})}};
    const QDBusMessage created = ask(QString::fromLatin1(types::defaultCollectionPath), types::collectionInterface,
                                     u"CreateItem"_s, {properties, QVariant::fromValue(*sealed), true});
    ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorName().toStdString();
    EXPECT_EQ(secretTool({u"lookup"_s, u"service"_s, SecretServiceBackend::service(), u"account"_s,
                          json::uuidText(first)})
                  .second,
              QByteArray("sealed here"));

    // ... and this side opens what the keyring sealed.
    const QDBusObjectPath item = qdbus_cast<QDBusObjectPath>(created.arguments().value(0));
    const QDBusMessage secrets = ask(service, types::serviceInterface, u"GetSecrets"_s,
                                     {QVariant::fromValue(QList<QDBusObjectPath>{item}),
                                      QVariant::fromValue(session->path())});
    ASSERT_EQ(secrets.type(), QDBusMessage::ReplyMessage) << secrets.errorName().toStdString();
    const auto byItem = qdbus_cast<types::SecretsByItem>(secrets.arguments().value(0));
    ASSERT_TRUE(byItem.contains(item));
    const std::optional<SecretBytes> openedHere = session->open(byItem.value(item));
    ASSERT_TRUE(openedHere);
    EXPECT_EQ(openedHere->view(), QByteArrayView("sealed here"));
    ask(session->path().path(), types::sessionInterface, u"Close"_s, {});
}

// Only a missing item asks for a new sign-in: a keyring that cannot be reached (not
// running yet at login, refusing) is a temporary failure, and nothing is written.
TEST(SecretServiceUnreachable, IsATemporaryFailureNotALoginFailure)
{
    PrivateBus empty; // no Secret Service on it
    ASSERT_TRUE(empty.isRunning());
    SecretServiceBackend backend(empty.connect());
    const Vault vault(backend);
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(loaded(vault, id), unreachable);
    EXPECT_EQ(operationOutcome(vault.save(claudeCredential(u"c"_s), id)), u"无法更新系统密钥环中的登录状态。"_s);
    EXPECT_EQ(operationOutcome(vault.insert(claudeCredential(u"c"_s), id)),
              TransferError(TransferError::Kind::saveFailed).errorDescription());
    EXPECT_EQ(operationOutcome(vault.remove(id)), u"系统密钥环移除失败，请重试。"_s);
}

// A keyring whose collection is locked and whose unlock is not granted (here no
// prompter can be shown) is the same temporary failure, never a missing item. The
// check runs in a child with a keyring daemon of its own, so that locking it cannot
// disturb the tests that share the run's keyring.
TEST(SecretServiceLocked, IsATemporaryFailureNotALoginFailure)
{
    if (qEnvironmentVariableIsSet("NUVORA_TEST_PRIVATE_KEYRING")) {
        SecretServiceBackend backend(QDBusConnection::sessionBus());
        const Vault vault(backend);
        const QUuid stored = QUuid::createUuid();
        ASSERT_EQ(operationOutcome(vault.save(claudeCredential(u"c"_s), stored)), u"done"_s);
        ASSERT_EQ(loaded(vault, stored), json(claudeCredential(u"c"_s)));

        QProcess lock;
        lock.start(u"dbus-send"_s, {u"--session"_s, u"--print-reply"_s, u"--dest=org.freedesktop.secrets"_s,
                                    u"/org/freedesktop/secrets"_s, u"org.freedesktop.Secret.Service.Lock"_s,
                                    u"array:objpath:/org/freedesktop/secrets/collection/login"_s});
        ASSERT_TRUE(lock.waitForFinished(30000));
        ASSERT_EQ(lock.exitCode(), 0);

        EXPECT_EQ(loaded(vault, stored), unreachable);
        EXPECT_EQ(loaded(vault, QUuid::createUuid()), unreachable);
        EXPECT_EQ(operationOutcome(vault.insert(claudeCredential(u"c"_s), QUuid::createUuid())),
                  TransferError(TransferError::Kind::saveFailed).errorDescription());
        return;
    }
    EXPECT_EQ(runWithPrivateKeyring(QCoreApplication::applicationFilePath(),
                                    {u"--gtest_filter=SecretServiceLocked.IsATemporaryFailureNotALoginFailure"_s},
                                    u"NUVORA_TEST_PRIVATE_KEYRING"_s, 90'000),
              0);
}

// A second keyring of the user's, locked, has nothing to do with ours: new accounts
// are still added to the default one, without a prompt. In a child with a keyring
// daemon of its own, as above.
TEST(SecretServiceLockedElsewhere, NewAccountsAreStillAdded)
{
    if (qEnvironmentVariableIsSet("NUVORA_TEST_PRIVATE_KEYRING")) {
        const QString service = QString::fromLatin1(types::servicePath);
        const QDBusMessage session = ask(service, types::serviceInterface, u"OpenSession"_s,
                                         {u"plain"_s, QVariant::fromValue(QDBusVariant(QString()))});
        ASSERT_EQ(session.type(), QDBusMessage::ReplyMessage) << session.errorName().toStdString();
        // GNOME Keyring makes a collection without its password prompt only through
        // its own interface.
        const types::Secret password{qdbus_cast<QDBusObjectPath>(session.arguments().value(1)), {}, "other", u"text/plain"_s};
        const QDBusMessage created =
            ask(service, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", u"CreateWithMasterPassword"_s,
                {QVariantMap{{QString::fromLatin1(types::collectionLabelProperty), u"other"_s}},
                 QVariant::fromValue(password)});
        ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorName().toStdString();
        const QDBusObjectPath other = qdbus_cast<QDBusObjectPath>(created.arguments().value(0));
        const QDBusMessage locked = ask(service, types::serviceInterface, u"Lock"_s,
                                        {QVariant::fromValue(QList<QDBusObjectPath>{other})});
        ASSERT_EQ(locked.type(), QDBusMessage::ReplyMessage) << locked.errorName().toStdString();
        const QDBusMessage state = ask(other.path(), types::propertiesInterface, u"Get"_s,
                                       {QString::fromLatin1(types::collectionInterface), u"Locked"_s});
        ASSERT_TRUE(qdbus_cast<QDBusVariant>(state.arguments().value(0)).variant().toBool());

        SecretServiceBackend backend(QDBusConnection::sessionBus());
        const Vault vault(backend);
        const QUuid signedIn = QUuid::createUuid();
        const QUuid imported = QUuid::createUuid();
        EXPECT_EQ(loaded(vault, signedIn), signedOut);
        EXPECT_EQ(operationOutcome(vault.save(claudeCredential(u"signed-in"_s), signedIn)), u"done"_s);
        EXPECT_EQ(operationOutcome(vault.insert(claudeCredential(u"imported"_s), imported)), u"done"_s);
        EXPECT_EQ(loaded(vault, signedIn), json(claudeCredential(u"signed-in"_s)));
        EXPECT_EQ(loaded(vault, imported), json(claudeCredential(u"imported"_s)));
        EXPECT_EQ(operationOutcome(vault.save(claudeCredential(u"rotated"_s), signedIn)), u"done"_s);
        EXPECT_EQ(loaded(vault, signedIn), json(claudeCredential(u"rotated"_s)));
        return;
    }
    EXPECT_EQ(runWithPrivateKeyring(QCoreApplication::applicationFilePath(),
                                    {u"--gtest_filter=SecretServiceLockedElsewhere.NewAccountsAreStillAdded"_s},
                                    u"NUVORA_TEST_PRIVATE_KEYRING"_s, 90'000),
              0);
}

} // namespace
