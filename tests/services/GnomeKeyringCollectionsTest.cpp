// The keyring client against GNOME Keyring with more than one collection, some of them
// locked. Each test runs again in a child with a keyring daemon of its own, so that
// locking its collections cannot disturb the tests that share the run's keyring. No
// prompter can be shown there: every unlock the client asks for is declined.
#include "SessionKeyring.h"

#include "core/TransferError.h"
#include "support/OperationOutcome.h"
#include "support/PrivateKeyring.h"

#include <QCoreApplication>
#include <QDBusVariant>
#include <QTest>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

namespace types = SecretServiceTypes;

const QString marker = u"NUVORA_TEST_PRIVATE_KEYRING"_s;
const QString notUpdated = u"无法更新系统密钥环中的登录状态。"_s;
const QString notRemoved = u"系统密钥环移除失败，请重试。"_s;
// GNOME Keyring makes and opens a collection with its password, without the prompt a
// user would answer, only through its own interface.
constexpr char gnomeInterface[] = "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface";
const QDBusObjectPath login(u"/org/freedesktop/secrets/collection/login"_s);

QString servicePath() { return QString::fromLatin1(types::servicePath); }

QDBusObjectPath plainSession()
{
    const QDBusMessage session = ask(servicePath(), types::serviceInterface, u"OpenSession"_s,
                                     {u"plain"_s, QVariant::fromValue(QDBusVariant(QString()))});
    return qdbus_cast<QDBusObjectPath>(session.arguments().value(1));
}

types::Secret password(const QString &label) { return {plainSession(), {}, label.toUtf8() + "-password", u"text/plain"_s}; }

QDBusObjectPath makeCollection(const QString &label)
{
    const QDBusMessage created =
        ask(servicePath(), gnomeInterface, u"CreateWithMasterPassword"_s,
            {QVariantMap{{QString::fromLatin1(types::collectionLabelProperty), label}},
             QVariant::fromValue(password(label))});
    return qdbus_cast<QDBusObjectPath>(created.arguments().value(0));
}

bool isLocked(const QDBusObjectPath &collection)
{
    const QDBusMessage state = ask(collection.path(), types::propertiesInterface, u"Get"_s,
                                   {QString::fromLatin1(types::collectionInterface), u"Locked"_s});
    return qdbus_cast<QDBusVariant>(state.arguments().value(0)).variant().toBool();
}

bool lock(const QDBusObjectPath &collection)
{
    ask(servicePath(), types::serviceInterface, u"Lock"_s, {QVariant::fromValue(QList<QDBusObjectPath>{collection})});
    return isLocked(collection);
}

// As the user does in the keyring's own manager, typing its password.
bool unlockWithPassword(const QDBusObjectPath &collection, const types::Secret &password)
{
    ask(servicePath(), gnomeInterface, u"UnlockWithMasterPassword"_s,
        {QVariant::fromValue(collection), QVariant::fromValue(password)});
    return !isLocked(collection);
}

// The login keyring's password in the private keyring the tests run with.
types::Secret loginPassword() { return {plainSession(), {}, "private\n", u"text/plain"_s}; }

// Item times are whole seconds: what is stored after this is newer than what came before.
void nextSecond() { QTest::qWait(1100); }

// An item stored in `collection` under the account's attributes, as another program
// or an earlier session left it.
QDBusObjectPath storeIn(const QDBusObjectPath &collection, const QString &account, const QByteArray &secret)
{
    const QVariantMap properties{
        {QString::fromLatin1(types::labelProperty), u"stored elsewhere"_s},
        {QString::fromLatin1(types::attributesProperty),
         QVariant::fromValue(types::Attributes{{u"service"_s, SecretServiceBackend::service()}, {u"account"_s, account}})}};
    const QDBusMessage created =
        ask(collection.path(), types::collectionInterface, u"CreateItem"_s,
            {properties, QVariant::fromValue(types::Secret{plainSession(), {}, secret, u"text/plain"_s}), true});
    return qdbus_cast<QDBusObjectPath>(created.arguments().value(0));
}

QStringList collectionsHolding(const QUuid &id)
{
    QStringList collections;
    for (const QDBusObjectPath &item : itemsOf(id))
        collections.append(item.path().section(u'/', 0, -2));
    return collections;
}

// Runs the current test again in a child with a keyring of its own; true there.
bool inPrivateKeyring()
{
    if (qEnvironmentVariableIsSet(marker.toUtf8().constData()))
        return true;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = u"--gtest_filter="_s + QString::fromUtf8(test->test_suite_name()) + u"."_s
        + QString::fromUtf8(test->name());
    EXPECT_EQ(runWithPrivateKeyring(QCoreApplication::applicationFilePath(), {filter}, marker, 90'000), 0);
    return false;
}

// The default collection locked, its unlock declined: its accounts are out of reach
// for now, never signed out. The keyring shows what its locked collection holds, so
// an account it holds nothing for is missing all the same.
TEST(GnomeKeyringLocked, AnItemBehindTheLockIsOutOfReachNotMissing)
{
    if (!inPrivateKeyring())
        return;
    SecretServiceBackend backend(QDBusConnection::sessionBus());
    const Vault vault(backend);
    const QUuid stored = QUuid::createUuid();
    ASSERT_EQ(operationOutcome(vault.save(claudeCredential(u"c"_s), stored)), u"done"_s);
    ASSERT_EQ(loaded(vault, stored), jsonOf(claudeCredential(u"c"_s)));
    ASSERT_TRUE(lock(login));

    EXPECT_EQ(loaded(vault, stored), unreachable);
    EXPECT_EQ(loaded(vault, QUuid::createUuid()), signedOut);
    EXPECT_EQ(operationOutcome(vault.save(claudeCredential(u"rotated"_s), stored)), notUpdated);
    EXPECT_EQ(operationOutcome(vault.remove(stored)), notRemoved);
    EXPECT_EQ(operationOutcome(vault.insert(claudeCredential(u"c"_s), QUuid::createUuid())),
              TransferError(TransferError::Kind::saveFailed).errorDescription());
    EXPECT_EQ(itemsOf(stored).size(), 1);
}

// The default collection open, the item in a second open one, a third locked that shows
// it holds none of ours: the item is read, updated and removed where it is, and nothing
// asks for the locked one.
TEST(GnomeKeyringCollections, TheItemIsReadUpdatedAndRemovedWhereItIs)
{
    if (!inPrivateKeyring())
        return;
    const QDBusObjectPath work = makeCollection(u"Work"_s);
    const QDBusObjectPath other = makeCollection(u"Other"_s);
    const QUuid id = QUuid::createUuid();
    const QDBusObjectPath item = storeIn(work, json::uuidText(id), claudeCredential(u"old"_s).write());
    storeIn(other, u"another program's"_s, "theirs");
    ASSERT_TRUE(lock(other));

    SecretServiceBackend backend(QDBusConnection::sessionBus());
    const Vault vault(backend);
    EXPECT_EQ(loaded(vault, id), jsonOf(claudeCredential(u"old"_s)));
    EXPECT_EQ(operationOutcome(vault.save(claudeCredential(u"rotated"_s), id)), u"done"_s);
    EXPECT_EQ(itemsOf(id), QList<QDBusObjectPath>{item}); // updated in place, nothing made in the default one
    EXPECT_EQ(loaded(vault, id), jsonOf(claudeCredential(u"rotated"_s)));
    EXPECT_EQ(operationOutcome(vault.remove(id)), u"done"_s);
    EXPECT_TRUE(itemsOf(id).isEmpty());
    EXPECT_TRUE(isLocked(other));
}

// The item in a locked collection other than the default one, its unlock declined:
// the account is out of reach, never missing; nothing is saved beside it and nothing
// removed. Once its user opens that keyring, the item is read where it is.
TEST(GnomeKeyringCollections, AnItemInAnotherLockedCollectionIsNeverMissing)
{
    if (!inPrivateKeyring())
        return;
    const QDBusObjectPath other = makeCollection(u"Other"_s);
    const QUuid id = QUuid::createUuid();
    storeIn(other, json::uuidText(id), claudeCredential(u"kept"_s).write());
    ASSERT_TRUE(lock(other));

    SecretServiceBackend backend(QDBusConnection::sessionBus());
    const Vault vault(backend);
    EXPECT_EQ(loaded(vault, id), unreachable);
    EXPECT_EQ(operationOutcome(vault.save(claudeCredential(u"rotated"_s), id)), notUpdated);
    EXPECT_EQ(operationOutcome(vault.remove(id)), notRemoved);
    EXPECT_EQ(collectionsHolding(id), QStringList{other.path()});

    ASSERT_TRUE(unlockWithPassword(other, password(u"Other"_s)));
    EXPECT_EQ(loaded(vault, id), jsonOf(claudeCredential(u"kept"_s)));
}

// A second keyring of the user's, locked, that holds other programs' items: it shows
// that it holds none of ours, so accounts it has nothing for are missing and new ones
// are added to the default collection, without a prompt.
TEST(GnomeKeyringCollections, NewAccountsAreAddedBesideALockedCollection)
{
    if (!inPrivateKeyring())
        return;
    const QDBusObjectPath other = makeCollection(u"Other"_s);
    storeIn(other, u"another program's"_s, "theirs");
    ASSERT_TRUE(lock(other));

    SecretServiceBackend backend(QDBusConnection::sessionBus());
    const Vault vault(backend);
    const QUuid signedIn = QUuid::createUuid();
    const QUuid saved = QUuid::createUuid();
    const QUuid imported = QUuid::createUuid();
    EXPECT_EQ(loaded(vault, signedIn), signedOut);
    EXPECT_EQ(operationOutcome(vault.saveNew(claudeCredential(u"signed-in"_s), signedIn)), u"done"_s);
    EXPECT_EQ(operationOutcome(vault.save(claudeCredential(u"saved"_s), saved)), u"done"_s);
    EXPECT_EQ(operationOutcome(vault.insert(claudeCredential(u"imported"_s), imported)), u"done"_s);
    EXPECT_EQ(loaded(vault, signedIn), jsonOf(claudeCredential(u"signed-in"_s)));
    EXPECT_EQ(loaded(vault, saved), jsonOf(claudeCredential(u"saved"_s)));
    EXPECT_EQ(loaded(vault, imported), jsonOf(claudeCredential(u"imported"_s)));
    EXPECT_EQ(operationOutcome(vault.save(claudeCredential(u"rotated"_s), signedIn)), u"done"_s);
    EXPECT_EQ(loaded(vault, signedIn), jsonOf(claudeCredential(u"rotated"_s)));
    for (const QUuid &id : {signedIn, saved, imported})
        EXPECT_EQ(collectionsHolding(id), QStringList{login.path()});
    EXPECT_TRUE(isLocked(other));
}

// The account's copies in "login" (older) and "Work" (newer), "login" locked, as an
// earlier version of this program left them: the newer value is read and rotated where
// it is, without a dialog; once its user opens "login", its older copy loses the read,
// and the next update removes it.
TEST(GnomeKeyringCollections, ACopyLeftBehindALockNeverWinsOverANewerValue)
{
    if (!inPrivateKeyring())
        return;
    const QDBusObjectPath work = makeCollection(u"Work"_s);
    const QUuid id = QUuid::createUuid();
    storeIn(login, json::uuidText(id), claudeCredential(u"older"_s).write());
    nextSecond();
    storeIn(work, json::uuidText(id), claudeCredential(u"newer"_s).write());
    ASSERT_TRUE(lock(login));

    SecretServiceBackend backend(QDBusConnection::sessionBus());
    const Vault vault(backend);
    EXPECT_EQ(loaded(vault, id), jsonOf(claudeCredential(u"newer"_s)));
    EXPECT_EQ(operationOutcome(vault.save(claudeCredential(u"rotated"_s), id)), u"done"_s);
    EXPECT_TRUE(isLocked(login));

    ASSERT_TRUE(unlockWithPassword(login, loginPassword()));
    EXPECT_EQ(loaded(vault, id), jsonOf(claudeCredential(u"rotated"_s)));
    EXPECT_EQ(operationOutcome(vault.save(claudeCredential(u"rotated-again"_s), id)), u"done"_s);
    EXPECT_EQ(collectionsHolding(id), QStringList{work.path()});
    EXPECT_EQ(loaded(vault, id), jsonOf(claudeCredential(u"rotated-again"_s)));
}

// The reverse: "login", locked, holds the newer copy. The read asks for "login" and,
// declined (no prompter runs here), gives the keyring failure, never Work's older
// value; once its user opens "login", the newer value.
TEST(GnomeKeyringCollections, ANewerCopyBehindALockIsAskedForNeverPassedOver)
{
    if (!inPrivateKeyring())
        return;
    const QDBusObjectPath work = makeCollection(u"Work"_s);
    const QUuid id = QUuid::createUuid();
    storeIn(work, json::uuidText(id), claudeCredential(u"older"_s).write());
    nextSecond();
    storeIn(login, json::uuidText(id), claudeCredential(u"newer"_s).write());
    ASSERT_TRUE(lock(login));

    SecretServiceBackend backend(QDBusConnection::sessionBus());
    const Vault vault(backend);
    EXPECT_EQ(loaded(vault, id), unreachable);
    EXPECT_TRUE(isLocked(login));

    ASSERT_TRUE(unlockWithPassword(login, loginPassword()));
    EXPECT_EQ(loaded(vault, id), jsonOf(claudeCredential(u"newer"_s)));
}

} // namespace
