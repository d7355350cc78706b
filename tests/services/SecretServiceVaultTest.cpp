// Runs against the Secret Service of the session: ./test.sh starts a private D-Bus
// session with an unlocked GNOME Keyring for it.
#include "core/Json.h"
#include "core/JsonError.h"
#include "core/NuvoraError.h"
#include "core/TransferError.h"
#include "services/SecretServiceBackend.h"
#include "services/Vault.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <libsecret/secret.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

Credential claudeCredential(const QString &cookie)
{
    return Credential{.accessToken = {},
                      .sessionCookie = cookie,
                      .organizationID = u"0c5e1a2b-0000-4000-8000-000000000001"_s,
                      .linkedCodex = false};
}

// The user text of a failed load, or "loaded".
QString loadFailure(const Vault &vault, const QUuid &id)
{
    try {
        vault.load(id);
        return u"loaded"_s;
    } catch (const NuvoraError &error) {
        return error.errorDescription();
    }
}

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

// Leaks made on this thread while it lives are not reported.
struct LeakChecksOff {
#if defined(__SANITIZE_ADDRESS__)
    LeakChecksOff() { __lsan_disable(); }
    ~LeakChecksOff() { __lsan_enable(); }
#else
    LeakChecksOff() {}
#endif
    LeakChecksOff(const LeakChecksOff &) = delete;
    LeakChecksOff &operator=(const LeakChecksOff &) = delete;
};

class SecretServiceVaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no D-Bus session: run through ./test.sh";
    }

    void TearDown() override
    {
        for (const QUuid &id : {first, second})
            backend.remove(json::uuidText(id));
    }

    SecretServiceBackend backend;
    Vault vault{backend};
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
};

TEST_F(SecretServiceVaultTest, KeepsOneItemPerAccountInTheKeyring)
{
    EXPECT_EQ(loadFailure(vault, first), u"登录已过期，请重新登录。"_s);

    vault.save(claudeCredential(u"cookie-one"_s), first);
    EXPECT_EQ(vault.load(first).write(), claudeCredential(u"cookie-one"_s).write());

    // Other tools find the item by the two attributes.
    const QString account = json::uuidText(first);
    ASSERT_EQ(account, account.toUpper());
    const auto [status, output] =
        secretTool({u"lookup"_s, u"service"_s, u"app.nuvora.Nuvora.credentials"_s, u"account"_s, account});
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(output == claudeCredential(u"cookie-one"_s).write());

    vault.save(claudeCredential(u"cookie-two"_s), first);
    EXPECT_EQ(vault.load(first).write(), claudeCredential(u"cookie-two"_s).write());

    try {
        vault.insert(claudeCredential(u"cookie-three"_s), first);
        ADD_FAILURE() << "insert replaced an existing item";
    } catch (const TransferError &error) {
        EXPECT_EQ(error.kind(), TransferError::Kind::saveFailed);
    }
    EXPECT_EQ(vault.load(first).write(), claudeCredential(u"cookie-two"_s).write());

    vault.insert(claudeCredential(u"cookie-four"_s), second);
    EXPECT_EQ(vault.load(second).write(), claudeCredential(u"cookie-four"_s).write());

    vault.remove(first);
    EXPECT_EQ(loadFailure(vault, first), u"登录已过期，请重新登录。"_s);
    EXPECT_NO_THROW(vault.remove(first));
    EXPECT_EQ(vault.load(second).write(), claudeCredential(u"cookie-four"_s).write());
}

TEST_F(SecretServiceVaultTest, FindsItemsOfOtherProgramsUnderTheSameAttributes)
{
    const auto [status, output] = secretTool({u"store"_s, u"--label=other"_s, u"service"_s,
                                              SecretServiceBackend::service(), u"account"_s,
                                              json::uuidText(first)},
                                             "not a credential");
    ASSERT_EQ(status, 0);
    EXPECT_THROW(vault.load(first), JsonReadError);
    EXPECT_THROW(vault.insert(claudeCredential(u"c"_s), first), TransferError);
    vault.remove(first);
    EXPECT_EQ(loadFailure(vault, first), u"登录已过期，请重新登录。"_s);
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
    int unreachable = 0;
    {
        // libsecret keeps a little of every connection it drops: not ours to report.
        const LeakChecksOff leakChecksOff;
        for (int round = 0; round < 20; ++round) {
            // As at a program's start: the first look at the keyring lists it afresh.
            secret_service_disconnect();
            unreachable += loadFailure(vault, first) != u"登录已过期，请重新登录。"_s;
        }
    }
    for (QProcess &other : others) {
        other.kill();
        other.waitForFinished();
        secretTool({u"clear"_s, u"service"_s, u"other"_s, u"account"_s, other.arguments().at(2)});
    }
    EXPECT_EQ(unreachable, 0);
}

// The keyring stack is a module loaded on the first request; an installation without
// it reads as a keyring out of reach, never as signed out, and writes nothing.
TEST(SecretServiceModule, WithoutItEveryRequestFailsAsAnUnreachableKeyring)
{
    SecretServiceBackend backend(u"/nonexistent/libnuvora_keyring.so"_s);
    const Vault vault(backend);
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(loadFailure(vault, id), u"无法访问系统密钥环，稍后自动重试。"_s);
    EXPECT_THROW(vault.save(claudeCredential(u"c"_s), id), NuvoraError);
    EXPECT_THROW(vault.insert(claudeCredential(u"c"_s), id), TransferError);
    EXPECT_EQ(backend.remove(json::uuidText(id)), SecretBackend::Outcome::failure);
}

// Only a missing item asks for a new sign-in: a keyring that cannot be reached (not
// running yet at login, locked, refusing) is a temporary failure. The check runs in
// a child process, since the session bus connection is made once per process.
TEST(SecretServiceUnreachable, IsATemporaryFailureNotALoginFailure)
{
    const QUuid id = QUuid::createUuid();
    if (qEnvironmentVariableIsSet("NUVORA_TEST_NO_SECRET_SERVICE")) {
        SecretServiceBackend backend;
        const Vault vault(backend);
        EXPECT_EQ(loadFailure(vault, id), u"无法访问系统密钥环，稍后自动重试。"_s);
        try {
            vault.save(claudeCredential(u"c"_s), id);
            ADD_FAILURE() << "saved without a keyring";
        } catch (const NuvoraError &error) {
            EXPECT_EQ(error.errorDescription(), u"无法更新系统密钥环中的登录状态。"_s);
        }
        EXPECT_THROW(vault.insert(claudeCredential(u"c"_s), id), TransferError);
        EXPECT_THROW(vault.remove(id), NuvoraError);
        return;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"NUVORA_TEST_NO_SECRET_SERVICE"_s, u"1"_s);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/bus"_s);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_filter=SecretServiceUnreachable.IsATemporaryFailureNotALoginFailure"_s});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

// A keyring whose collection is locked (and not unlocked for us) hides its items
// without an error: that is the same temporary failure, never a missing item. The
// check runs in a child with a keyring daemon of its own, so that locking it cannot
// disturb the tests that share the run's keyring.
TEST(SecretServiceLocked, IsATemporaryFailureNotALoginFailure)
{
    if (qEnvironmentVariableIsSet("NUVORA_TEST_PRIVATE_KEYRING")) {
        SecretServiceBackend backend;
        const Vault vault(backend);
        const QUuid stored = QUuid::createUuid();
        vault.save(claudeCredential(u"c"_s), stored);
        ASSERT_EQ(loadFailure(vault, stored), u"loaded"_s);

        QProcess lock;
        lock.start(u"dbus-send"_s, {u"--session"_s, u"--print-reply"_s, u"--dest=org.freedesktop.secrets"_s,
                                    u"/org/freedesktop/secrets"_s, u"org.freedesktop.Secret.Service.Lock"_s,
                                    u"array:objpath:/org/freedesktop/secrets/collection/login"_s});
        ASSERT_TRUE(lock.waitForFinished(30000));
        ASSERT_EQ(lock.exitCode(), 0);

        const QString unreachable = u"无法访问系统密钥环，稍后自动重试。"_s;
        EXPECT_EQ(loadFailure(vault, stored), unreachable);
        EXPECT_EQ(loadFailure(vault, QUuid::createUuid()), unreachable);
        EXPECT_THROW(vault.insert(claudeCredential(u"c"_s), QUuid::createUuid()), TransferError);
        return;
    }
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no D-Bus session: run through ./test.sh";
    // Its own bus, keyring files and control socket: nothing reaches the run's daemon.
    QTemporaryDir data;
    QTemporaryDir runtime;
    ASSERT_TRUE(data.isValid() && runtime.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"NUVORA_TEST_PRIVATE_KEYRING"_s, u"1"_s);
    environment.insert(u"XDG_DATA_HOME"_s, data.path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    for (const QString &name : {u"DBUS_SESSION_BUS_ADDRESS"_s, u"GNOME_KEYRING_CONTROL"_s, u"SSH_AUTH_SOCK"_s})
        environment.remove(name);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString script = uR"sh(eval "$(printf 'private\n' | gnome-keyring-daemon --unlock --components=secrets)" && exec "$0" --gtest_filter=SecretServiceLocked.IsATemporaryFailureNotALoginFailure)sh"_s;
    child.start(u"dbus-run-session"_s, {u"--"_s, u"sh"_s, u"-c"_s, script, QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

} // namespace
