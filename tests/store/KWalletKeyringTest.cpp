// The vault and the store against KDE's wallet, kwalletd5, whose Secret Service writes
// its public key in two's complement (a zero byte first whenever its top bit is set),
// derives the session key from the shared value without its leading zero bytes, and
// refuses a public key shorter than the group's numbers.
#include "ItemTimes.h"
#include "StoreFixture.h"

#include "core/Json.h"
#include "core/NuvoraError.h"
#include "services/SecretServiceBackend.h"
#include "services/Vault.h"
#include "support/AsyncResult.h"
#include "support/KeyAgreementLog.h"
#include "support/OperationOutcome.h"
#include "support/SessionAgreement.h"
#include "support/tray/DialogWatcher.h"
#include "support/tray/KWalletService.h"

#include <QDateTime>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <iostream>
#include <memory>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

const QString signedOut = u"登录已过期，请重新登录。"_s;
constexpr int patience = 60'000;

Credential credential(const QString &token) { return Credential{.accessToken = token, .accountID = u"acct"_s}; }

class KWalletKeyring : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Not skipped when kwalletd5 is missing or does not come up: scripts/bootstrap
        // installs it, so that is a failure.
        ASSERT_TRUE(wallet.start());
        dialogs = std::make_unique<DialogWatcher>(wallet.display());
        ASSERT_TRUE(dialogs->isConnected());
        provider.onCodexUsage = [this](const Credential &) {
            return UsageSnapshot{.windows = {{u"5h"_s, u"5 小时额度"_s, 42, std::nullopt}}, .fetchedAt = clock.now()};
        };
        provider.onClaudeUsage = [this](const Credential &, const std::optional<QString> &) {
            return UsageSnapshot{.windows = {{u"5h"_s, u"5 小时额度"_s, 42, std::nullopt}}, .fetchedAt = clock.now()};
        };
    }

    // Runs `operation` with a vault over a client of its own on a connection of its
    // own, as a program started for it would: its own session, its own key pair.
    template<typename Operation>
    auto withNewClient(Operation operation)
    {
        const QString name = u"kwallet-client-%1"_s.arg(++m_clients);
        QDBusConnection connection = QDBusConnection::connectToBus(wallet.busAddress(), name);
        auto result = [&] {
            SecretServiceBackend client(connection);
            const Vault vault(client);
            return operation(vault);
        }();
        QDBusConnection::disconnectFromBus(name);
        return result;
    }

    QString load(const QUuid &id)
    {
        return withNewClient([&](const Vault &vault) { return loadOutcome(vault.load(id)); });
    }
    QString saveNew(const QString &token, const QUuid &id)
    {
        return withNewClient([&](const Vault &vault) { return operationOutcome(vault.saveNew(credential(token), id)); });
    }
    QString save(const QString &token, const QUuid &id)
    {
        return withNewClient([&](const Vault &vault) { return operationOutcome(vault.save(credential(token), id)); });
    }
    QString remove(const QUuid &id)
    {
        return withNewClient([&](const Vault &vault) { return operationOutcome(vault.remove(id)); });
    }

    // secret-tool run against the wallet's bus: its exit code and output. Its own key
    // agreement fails with kwalletd5 now and then (it sends a shorter key when its key
    // begins with a zero byte, which kwalletd5 refuses): a failed run is tried again.
    std::pair<int, QByteArray> secretTool(const QStringList &arguments) const
    {
        std::pair<int, QByteArray> result{-1, {}};
        for (int attempt = 0; attempt < 3 && result.first != 0; ++attempt) {
            QProcess process;
            process.setProcessEnvironment(wallet.environment());
            process.start(u"secret-tool"_s, arguments);
            process.closeWriteChannel();
            if (process.waitForFinished(patience))
                result = {process.exitCode(), process.readAllStandardOutput()};
        }
        return result;
    }

    KWalletService wallet;
    std::unique_ptr<DialogWatcher> dialogs;

private:
    int m_clients = 0;
};

// New accounts one after another, each operation with a client, a connection and a
// session of its own: added, read, updated, read, removed and read again, every round
// exactly, and no call answered that the wallet cannot find its session (as it does
// when it has misread a key). The rounds go on until the wallet has answered with keys
// of 129 bytes and some session had to be agreed on anew, for a shared value that
// began with a zero byte.
TEST_F(KWalletKeyring, EveryRoundOfNewAccountsHoldsWhateverTheSessionKeys)
{
    KeyAgreementLog sessions;
    ASSERT_TRUE(sessions.start(wallet.busAddress()));
    constexpr int fewest = 100;
    constexpr int most = 800;
    int rounds = 0;
    int held = 0;
    QStringList failed;
    while (rounds < most) {
        const QUuid id = QUuid::createUuid();
        const QStringList outcomes{saveNew(u"first-%1"_s.arg(rounds), id), load(id),
                                   save(u"second-%1"_s.arg(rounds), id), load(id), remove(id), load(id)};
        const QStringList expected{u"done"_s, u"first-%1"_s.arg(rounds), u"done"_s, u"second-%1"_s.arg(rounds),
                                   u"done"_s, signedOut};
        ++rounds;
        if (outcomes == expected)
            ++held;
        else if (failed.size() < 5)
            failed.append(outcomes.join(u" | "_s));
        if (rounds >= fewest && rounds % 20 == 0) {
            sessions.catchUp();
            if (sessions.keysOfLength(129) > 0 && sessions.clientsThatOpenedAgain() > 0)
                break;
        }
    }
    sessions.catchUp();
    std::cout << "kwalletd5: " << held << " of " << rounds << " rounds held; " << sessions.sessionsOpened()
              << " sessions, " << sessions.keysOfLength(129) << " answered with 129-byte keys, "
              << sessions.clientsThatOpenedAgain() << " agreed on anew, " << sessions.sessionsNotFound()
              << " calls whose session it could not find\n";
    EXPECT_EQ(held, rounds) << failed.join(u"\n"_s).toStdString();
    EXPECT_GT(sessions.keysOfLength(129), 0);
    EXPECT_GT(sessions.clientsThatOpenedAgain(), 0);
    EXPECT_EQ(sessions.sessionsNotFound(), 0);
    EXPECT_EQ(dialogs->count(), 0) << dialogs->shown().join(u", "_s).toStdString();
}

// The wallet shows when an entry was last modified, in seconds since 1970, and a write
// moves it on: of several copies the newest can be told.
TEST_F(KWalletKeyring, ShowsWhenAnItemWasModified)
{
    const QUuid id = QUuid::createUuid();
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_EQ(saveNew(u"token-one"_s, id), u"done"_s);
    const std::optional<qint64> written = modifiedSince(wallet.bus(), json::uuidText(id), before);
    ASSERT_TRUE(written);

    QTest::qWait(1100);
    ASSERT_EQ(save(u"token-two"_s, id), u"done"_s);
    const std::optional<qint64> rewritten = modifiedSince(wallet.bus(), json::uuidText(id), *written + 1);
    EXPECT_TRUE(rewritten);
    // A closed wallet shows its entries' times all the same.
    ASSERT_TRUE(wallet.close());
    EXPECT_EQ(wallet.isLocked(), std::optional(true));
    EXPECT_EQ(modifiedTimes(wallet.bus(), json::uuidText(id)), QList{rewritten});
    EXPECT_EQ(remove(id), u"done"_s);
}

// This side's key at its full length: a public key that begins with a zero byte is
// sent with it, which the wallet needs, and what either side seals the other opens.
TEST_F(KWalletKeyring, TheEncryptedTransferAgreesWithTheWallet)
{
    ASSERT_TRUE(wallet.open());
    for (int round = 0; round < 8; ++round) {
        const std::optional<SecretSession::Offer> offer = SecretSession::Offer::make();
        ASSERT_TRUE(offer);
        const QString problem = encryptedTransferProblem(wallet.bus(), *offer);
        EXPECT_TRUE(problem.isEmpty() || problem == u"ambiguous"_s) << problem.toStdString();
    }
    const std::optional<SecretSession::Offer> zeroLed =
        SecretSession::Offer::withPrivateKey(zeroLedPublicKeyExponent());
    ASSERT_TRUE(zeroLed && zeroLed->publicKey().size() == 128 && zeroLed->publicKey().startsWith('\0'));
    // The wallet's key is new with every session: an ambiguous agreement is tried again.
    QString problem = u"ambiguous"_s;
    for (int attempt = 0; attempt < 4 && problem == u"ambiguous"_s; ++attempt)
        problem = encryptedTransferProblem(wallet.bus(), *zeroLed);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
}

// The store over the wallet, one client for the program's life: other programs find
// the items by their attributes, and a wallet its user closed is opened again for a
// refresh of every account without a dialog (it has no password).
TEST_F(KWalletKeyring, TheStoreRefreshesEveryAccountThroughAClosedWallet)
{
    SecretServiceBackend keyring(wallet.bus());
    const Vault vault(keyring);
    constexpr int accountCount = 4;
    QList<Account> accounts;
    for (int n = 1; n <= accountCount; ++n) {
        accounts.append(account(n));
        ASSERT_EQ(operationOutcome(vault.save(credential(u"token-%1"_s.arg(n)), accounts.last().id)), u"done"_s);
    }
    const QStringList lookup{u"lookup"_s, u"service"_s, SecretServiceBackend::service(), u"account"_s,
                             json::uuidText(accounts.first().id)};
    EXPECT_EQ(secretTool(lookup), std::pair(0, credential(u"token-1"_s).write()));

    seed(u"accounts.json"_s, Account::writeList(accounts));
    const std::unique_ptr<Store> store = makeStoreOver(keyring);
    ASSERT_TRUE(wallet.close());
    finish(store->refreshAll());
    EXPECT_TRUE(std::all_of(store->accounts().cbegin(), store->accounts().cend(),
                            [](const Account &listed) { return listed.snapshot && !listed.error; }));
    EXPECT_EQ(wallet.isLocked(), false);
    EXPECT_EQ(dialogs->count(), 0) << dialogs->shown().join(u", "_s).toStdString();
}

} // namespace
