/*
 * Runs kwalletd5 on a ready-made wallet in a temporary folder and drives it over the Secret
 * Service D-Bus interface. start() fills the folder, brings up the desktop, launches the daemon
 * and waits for the wallet to become the default collection. close() and open() rely on that
 * having succeeded: they use the desktop's bus and read m_program's output when they fail. Both
 * send a request and then poll isLocked(), because a reply alone does not show that the state has
 * changed.
 */
#include "support/tray/KWalletService.h"

#include "support/SecretServiceState.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nuvora::test {

namespace {

const QString program = u"kwalletd5"_s;
// The same name appears as Default Wallet in the settings, as the base name of the copied wallet
// files and, encoded, in collection(); change them together.
const QString walletName = u"Default keyring"_s;

// The daemon's settings for a wallet nobody at the screen has to answer for: the wallet
// system on and past its first-use wizard, one wallet for everything that stays open
// once opened and is opened without asking, and the Secret Service API switched on.
const QByteArray settings = R"([Wallet]
Enabled=true
First Use=false
Use One Wallet=true
Default Wallet=Default keyring
Leave Open=true
Close When Idle=false
Prompt on Open=false

[org.freedesktop.secrets]
apiEnabled=true
)";

// Replaces existing content, and treats a short write as a failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

QStringList KWalletService::missingPrograms()
{
    QStringList missing = TrayDesktop::missingPrograms();
    if (QStandardPaths::findExecutable(program).isEmpty())
        missing.append(program);
    return missing;
}

// A space is character 0x20, so "Default keyring" becomes "Default_20keyring". start() compares
// the daemon's default collection with this exact path.
QString KWalletService::collection() const
{
    // The wallet's name as the daemon writes it into an object path.
    return u"/org/freedesktop/secrets/collection/Default_20keyring"_s;
}

bool KWalletService::start(std::chrono::milliseconds timeout)
{
    // One deadline covers all the steps: if the desktop takes 5 of 60 seconds, the daemon has at
    // most 55 left to start and serve the wallet.
    const QDeadlineTimer deadline(timeout);
    if (const QStringList missing = missingPrograms(); !missing.isEmpty()) {
        ADD_FAILURE() << "not installed: " << missing.join(u", "_s).toStdString() << " (scripts/bootstrap installs them)";
        return false;
    }
    const QDir folder(m_folder.path());
    const QString wallets = folder.filePath(u"data/kwalletd"_s);
    const QString data = QString::fromUtf8(NUVORA_KWALLET_DATA);
    // The chain stops at the first failure and runs in order, since the folders must exist before
    // files go into them. The runtime folder is limited to its owner, as the XDG specification
    // demands. QFile::copy() refuses to overwrite, so start() can get past this point only once
    // per object.
    if (!m_folder.isValid() || !folder.mkpath(u"config"_s) || !folder.mkpath(wallets) || !folder.mkpath(u"runtime"_s)
        || !QFile::setPermissions(folder.filePath(u"runtime"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        || !writeFile(folder.filePath(u"config/kwalletrc"_s), settings)
        || !QFile::copy(data + u"/default-keyring.kwl"_s, wallets + u"/"_s + walletName + u".kwl"_s)
        || !QFile::copy(data + u"/default-keyring.salt"_s, wallets + u"/"_s + walletName + u".salt"_s)) {
        ADD_FAILURE() << "cannot put the wallet and the daemon's settings in place";
        return false;
    }
    if (!m_desktop.start(std::chrono::milliseconds(deadline.remainingTime()), false))
        return false;

    // Its settings, wallets and runtime files stay in the test's folder.
    QProcessEnvironment overrides;
    overrides.insert(u"HOME"_s, folder.path());
    // These paths must match the layout filled above: the daemon looks for kwalletrc in the
    // configuration folder and for its wallets in kwalletd below the data folder.
    overrides.insert(u"XDG_CONFIG_HOME"_s, folder.filePath(u"config"_s));
    overrides.insert(u"XDG_DATA_HOME"_s, folder.filePath(u"data"_s));
    overrides.insert(u"XDG_CACHE_HOME"_s, folder.filePath(u"cache"_s));
    overrides.insert(u"XDG_RUNTIME_DIR"_s, folder.filePath(u"runtime"_s));
    m_program = m_desktop.launch(program, {}, overrides);
    m_program->setProcessChannelMode(QProcess::MergedChannels);
    if (!m_program->waitForStarted(int(deadline.remainingTime()))) {
        ADD_FAILURE() << "kwalletd5 did not start: " << m_program->errorString().toStdString();
        return false;
    }
    // Also ends when the daemon exits, so that a crash does not use up the remaining time.
    const bool served = QTest::qWaitFor(
        [&] { return defaultCollection(bus()) == collection() || m_program->state() == QProcess::NotRunning; },
        int(deadline.remainingTime()));
    // The wait succeeds in the exit case too, so the collection is asked for once more to tell the
    // two apart.
    if (!served || defaultCollection(bus()) != collection()) {
        ADD_FAILURE() << "kwalletd5 serves no default wallet: " << TrayDesktop::outputOf(m_program).toStdString();
        return false;
    }
    return true;
}

std::optional<bool> KWalletService::isLocked() const { return isCollectionLocked(bus(), collection()); }

bool KWalletService::close()
{
    QDBusMessage lock = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                                                       u"org.freedesktop.Secret.Service"_s, u"Lock"_s);
    // Lock takes a list of object paths, hence a list of one.
    lock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(collection())});
    const QDBusMessage reply = bus().call(lock);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        ADD_FAILURE() << "kwalletd5 refused to close the wallet: " << reply.errorMessage().toStdString();
        return false;
    }
    // isLocked() is empty while the state cannot be read; an empty value equals neither true nor
    // false, so the wait goes on.
    if (!QTest::qWaitFor([&] { return isLocked() == true; }, 20000)) {
        ADD_FAILURE() << "the wallet does not report itself locked: " << TrayDesktop::outputOf(m_program).toStdString();
        return false;
    }
    return true;
}

bool KWalletService::open()
{
    QDBusMessage unlock = QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, u"/org/freedesktop/secrets"_s,
                                                         u"org.freedesktop.Secret.Service"_s, u"Unlock"_s);
    unlock << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(collection())});
    const QDBusMessage reply = bus().call(unlock);
    // The signature is one array of object paths, those already unlocked, followed by a single
    // path, the prompt. Checking it makes reading argument 1 as an object path below valid.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != u"aoo"_s) {
        ADD_FAILURE() << "kwalletd5 refused to open the wallet: " << reply.errorMessage().toStdString();
        return false;
    }
    // The wallet has no password: its prompt opens it without a dialog.
    const QString prompt = reply.arguments().value(1).value<QDBusObjectPath>().path();
    // The Secret Service uses the path "/" to say that no prompt is needed, and then there is
    // nothing to call.
    if (prompt != u"/"_s) {
        bus().call(QDBusMessage::createMethodCall(u"org.freedesktop.secrets"_s, prompt,
                                                  u"org.freedesktop.Secret.Prompt"_s, u"Prompt"_s)
                   << QString());
    }
    // The prompt's own result is not examined above, so this wait is where a wallet that stayed
    // closed is noticed, after 20 seconds.
    if (!QTest::qWaitFor([&] { return isLocked() == false; }, 20000)) {
        ADD_FAILURE() << "the wallet does not report itself open: " << TrayDesktop::outputOf(m_program).toStdString();
        return false;
    }
    return true;
}

} // namespace nuvora::test
