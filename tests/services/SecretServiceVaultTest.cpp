// Runs against the Secret Service of the session: ./test.sh starts a private D-Bus
// session with an unlocked GNOME Keyring for it.
#include "SessionKeyring.h"

#include "core/TransferError.h"
#include "services/SecretSession.h"
#include "support/OperationOutcome.h"
#include "support/PrivateBus.h"
#include "support/SessionAgreement.h"

#include <gtest/gtest.h>

#include <array>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {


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
    EXPECT_EQ(loaded(vault, first), jsonOf(claudeCredential(u"cookie-one"_s)));

    // Other tools find the item by the two attributes.
    const QString account = json::uuidText(first);
    ASSERT_EQ(account, account.toUpper());
    const auto [status, output] =
        secretTool({u"lookup"_s, u"service"_s, u"app.nuvora.Nuvora.credentials"_s, u"account"_s, account});
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(output == claudeCredential(u"cookie-one"_s).write());

    EXPECT_EQ(operationOutcome(vault.save(claudeCredential(u"cookie-two"_s), first)), u"done"_s);
    EXPECT_EQ(loaded(vault, first), jsonOf(claudeCredential(u"cookie-two"_s)));

    EXPECT_EQ(operationOutcome(vault.insert(claudeCredential(u"cookie-three"_s), first)),
              TransferError(TransferError::Kind::saveFailed).errorDescription());
    EXPECT_EQ(loaded(vault, first), jsonOf(claudeCredential(u"cookie-two"_s)));

    EXPECT_EQ(operationOutcome(vault.insert(claudeCredential(u"cookie-four"_s), second)), u"done"_s);
    EXPECT_EQ(loaded(vault, second), jsonOf(claudeCredential(u"cookie-four"_s)));

    EXPECT_EQ(operationOutcome(vault.remove(first)), u"done"_s);
    EXPECT_EQ(loaded(vault, first), signedOut);
    EXPECT_EQ(operationOutcome(vault.remove(first)), u"done"_s);
    EXPECT_EQ(loaded(vault, second), jsonOf(claudeCredential(u"cookie-four"_s)));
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
    EXPECT_EQ(loaded(vault, first), jsonOf(claudeCredential(u"rotated"_s)));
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
// Keyring's, both ways, so no secret crosses the bus in the clear; also with a public
// key that begins with a zero byte, which this side writes at full length.
TEST_F(SecretServiceVaultTest, TheEncryptedTransferAgreesWithTheKeyring)
{
    for (int round = 0; round < 8; ++round) {
        const std::optional<SecretSession::Offer> offer = SecretSession::Offer::make();
        ASSERT_TRUE(offer);
        const QString problem = encryptedTransferProblem(QDBusConnection::sessionBus(), *offer);
        EXPECT_TRUE(problem.isEmpty() || problem == u"ambiguous"_s) << problem.toStdString();
    }
    const std::optional<SecretSession::Offer> zeroLed =
        SecretSession::Offer::withPrivateKey(zeroLedPublicKeyExponent());
    ASSERT_TRUE(zeroLed && zeroLed->publicKey().startsWith('\0'));
    const QString problem = encryptedTransferProblem(QDBusConnection::sessionBus(), *zeroLed);
    EXPECT_TRUE(problem.isEmpty() || problem == u"ambiguous"_s) << problem.toStdString();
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

} // namespace
