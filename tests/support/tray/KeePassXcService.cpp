#include "support/tray/KeePassXcService.h"

#include "services/SecretServiceBackend.h"
#include "support/SecretServiceState.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <atomic>

using namespace Qt::StringLiterals;

namespace nuvora::test {

namespace {

const QString program = u"keepassxc"_s;
// The database the program starts with.
const QString firstDatabase = u"nuvora"_s;
const QString commandLine = u"keepassxc-cli"_s;

// The program's settings as it ships, with its Secret Service integration switched on.
// Two more keep the harness working and change nothing a client sees: the settings
// are of this version (none to migrate), and an instance may run beside the others
// that tests start at the same time.
const QByteArray settings = R"([General]
ConfigVersion=2
SingleInstance=false

[FdoSecrets]
Enabled=true
)";

// The database as a KeePass XML export: an empty root group, no recycle bin (a deleted
// item is gone, not moved), and the group a database exposes on the bus, which the
// program keeps in the database's own custom data, set to the root group.
// The database's name (%1) is the name of its collection on the bus.
const QString databaseXml = QString::fromUtf8(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<KeePassFile>
  <Meta>
    <Generator>nuvora-tests</Generator>
    <DatabaseName>%1</DatabaseName>
    <RecycleBinEnabled>False</RecycleBinEnabled>
    <CustomData>
      <Item>
        <Key>FDO_SECRETS_EXPOSED_GROUP</Key>
        <Value>{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}</Value>
      </Item>
    </CustomData>
  </Meta>
  <Root>
    <Group>
      <UUID>Dx4tPEtaaXiHlqW0w9Lh8A==</UUID>
      <Name>Root</Name>
    </Group>
  </Root>
</KeePassFile>
)");

// A password for this run only; it goes to the programs on their standard input.
QByteArray freshPassword()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char *>(words.data()), sizeof(words)).toHex();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

QStringList KeePassXcService::missingPrograms()
{
    QStringList missing = TrayDesktop::missingPrograms();
    for (const QString &needed : {program, commandLine}) {
        if (QStandardPaths::findExecutable(needed).isEmpty())
            missing.append(needed);
    }
    return missing;
}

KeePassXcService::~KeePassXcService()
{
    for (const QString &name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
}

bool KeePassXcService::start(std::chrono::milliseconds timeout)
{
    const QDeadlineTimer deadline(timeout);
    if (const QStringList missing = missingPrograms(); !missing.isEmpty()) {
        ADD_FAILURE() << "not installed: " << missing.join(u", "_s).toStdString() << " (scripts/bootstrap installs them)";
        return false;
    }
    if (!m_folder.isValid() || !writeFile(m_folder.filePath(u"keepassxc.ini"_s), settings)) {
        ADD_FAILURE() << "cannot write the program's settings";
        return false;
    }
    m_password = freshPassword();
    if (!makeDatabase(firstDatabase) || !m_desktop.start(std::chrono::milliseconds(deadline.remainingTime()), false))
        return false;

    // Its local settings and runtime files stay in the test's folder too.
    QProcessEnvironment overrides;
    overrides.insert(u"XDG_RUNTIME_DIR"_s, m_folder.path());
    m_program = m_desktop.launch(program,
                                 {u"--pw-stdin"_s, u"--config"_s, m_folder.filePath(u"keepassxc.ini"_s),
                                  u"--localconfig"_s, m_folder.filePath(u"local.ini"_s),
                                  databaseFile(firstDatabase)},
                                 overrides);
    m_program->setProcessChannelMode(QProcess::MergedChannels);
    if (!m_program->waitForStarted(int(deadline.remainingTime()))) {
        ADD_FAILURE() << "keepassxc did not start: " << m_program->errorString().toStdString();
        return false;
    }
    m_program->write(m_password + '\n');
    m_program->closeWriteChannel();
    if (!waitForCollection(false, std::chrono::milliseconds(deadline.remainingTime()))) {
        ADD_FAILURE() << "keepassxc serves no unlocked collection: " << TrayDesktop::outputOf(m_program).toStdString();
        return false;
    }
    return true;
}

QString KeePassXcService::databaseFile(const QString &name) const { return m_folder.filePath(name + u".kdbx"_s); }

bool KeePassXcService::makeDatabase(const QString &name)
{
    const QString xml = m_folder.filePath(name + u".xml"_s);
    if (!writeFile(xml, databaseXml.arg(name).toUtf8())) {
        ADD_FAILURE() << "cannot write the database's XML";
        return false;
    }
    // The password twice, as it is asked for; the least key derivation time it allows.
    QProcess import;
    import.setProcessChannelMode(QProcess::MergedChannels);
    import.start(commandLine, {u"import"_s, u"--quiet"_s, u"--set-password"_s, u"--decryption-time"_s, u"100"_s, xml,
                               databaseFile(name)});
    import.write(m_password + '\n' + m_password + '\n');
    import.closeWriteChannel();
    if (!import.waitForFinished(30000) || import.exitStatus() != QProcess::NormalExit || import.exitCode() != 0) {
        ADD_FAILURE() << "keepassxc-cli could not make the database: " << import.readAll().toStdString();
        return false;
    }
    return true;
}

std::optional<QString> KeePassXcService::openDatabase(const QString &name)
{
    if (!QFile::exists(databaseFile(name)) && !makeDatabase(name))
        return std::nullopt;
    const QDBusMessage reply = bus().call(QDBusMessage::createMethodCall(
        u"org.keepassxc.KeePassXC.MainWindow"_s, u"/keepassxc"_s, u"org.keepassxc.KeePassXC.MainWindow"_s,
        u"openDatabase"_s)
                                              << databaseFile(name) << QString::fromLatin1(m_password));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        ADD_FAILURE() << "keepassxc did not open " << name.toStdString() << ": " << reply.errorMessage().toStdString();
        return std::nullopt;
    }
    const QString collection = collectionPath(name);
    if (!QTest::qWaitFor([&] { return isLocked(collection) == false; }, 20000)) {
        ADD_FAILURE() << "the collection of " << name.toStdString() << " is not served unlocked: " << TrayDesktop::outputOf(m_program).toStdString();
        return std::nullopt;
    }
    return collection;
}

qint64 KeePassXcService::savedAt(const QString &name) const
{
    return QFileInfo(databaseFile(name)).lastModified().toMSecsSinceEpoch();
}

bool KeePassXcService::waitForSave(const QString &name, qint64 before) const
{
    if (QTest::qWaitFor([&] { return savedAt(name) != before; }, 10000))
        return true;
    ADD_FAILURE() << "keepassxc did not write " << name.toStdString() << " after a change";
    return false;
}

bool KeePassXcService::storeAsAnotherProgram(const QString &account, const QByteArray &secret) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(u"secret-tool"_s, {u"store"_s, u"--label=Nuvora credential"_s, u"service"_s,
                                  SecretServiceBackend::service(), u"account"_s, account});
    tool.write(secret);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        ADD_FAILURE() << "secret-tool could not store the item: " << tool.readAll().toStdString();
        return false;
    }
    return true;
}

QDBusConnection KeePassXcService::newConnection()
{
    static std::atomic<int> connections{0};
    const QString name = u"nuvora-keepassxc-client-%1"_s.arg(++connections);
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_desktop.busAddress(), name);
}

QString KeePassXcService::collectionPath(const QString &name) { return u"/org/freedesktop/secrets/collection/"_s + name; }

QString KeePassXcService::defaultCollection() const { return test::defaultCollection(bus()); }

std::optional<bool> KeePassXcService::isLocked() const
{
    const QString collection = defaultCollection();
    if (collection.isEmpty())
        return std::nullopt;
    return isLocked(collection);
}

std::optional<bool> KeePassXcService::isLocked(const QString &collection) const
{
    return isCollectionLocked(bus(), collection);
}

bool KeePassXcService::waitForCollection(bool locked, std::chrono::milliseconds timeout) const
{
    // Nothing announces the collection's state on our side of the bus, so it is asked
    // until it answers as expected.
    return QTest::qWaitFor(
        [&] { return isLocked() == locked || m_program->state() == QProcess::NotRunning; }, int(timeout.count()))
        && isLocked() == locked;
}

bool KeePassXcService::lock()
{
    const QDBusMessage reply = bus().call(QDBusMessage::createMethodCall(
        u"org.keepassxc.KeePassXC.MainWindow"_s, u"/keepassxc"_s, u"org.keepassxc.KeePassXC.MainWindow"_s,
        u"lockAllDatabases"_s));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        ADD_FAILURE() << "keepassxc refused to lock: " << reply.errorMessage().toStdString();
        return false;
    }
    if (!waitForCollection(true, std::chrono::seconds(20))) {
        ADD_FAILURE() << "the collection does not report itself locked: " << TrayDesktop::outputOf(m_program).toStdString();
        return false;
    }
    return true;
}

} // namespace nuvora::test
