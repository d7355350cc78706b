#include "store/Store.h"

#include "core/PosixFile.h"
#include "core/TransferFile.h"
#include "services/PrivateFolder.h"
#include "store/TransferSession.h"

#include <QDir>
#include <QFile>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

const QString accountsFile = u"accounts.json"_s;
const QString preferencesFile = u"preferences.json"_s;
const QString backupsFolder = u"Import Backups"_s;

const QString unreadableAccounts = u"账号记录无法读取，原文件已保留。请勿重复覆盖，联系维护者检查。"_s;
const QString linkedAccounts =
    u"账号记录文件 accounts.json 是一个符号链接，Nuvora 不会经由链接读写账号记录，原链接已保留。请将它换成普通文件后重新打开 Nuvora。"_s;
const QString linkedPreferences =
    u"设置文件 preferences.json 是一个符号链接，Nuvora 不会经由链接读写设置。请将它换成普通文件。"_s;

// A file of the private folder found to be a symbolic link when it is to be written.
struct LinkedFile {};

// The two files hold a few kilobytes. Whatever is found in their place (a FIFO, a
// device or a link to one, a folder, a file of any size) is refused without a wait
// and without holding more than this: the limit the merge reads the account file
// with, so a file the store loads is one a merge can compare too.
constexpr qint64 fileLimit = TransferFile::maxBytes; // 8 MiB

std::optional<QByteArray> readWhole(const QString &path)
{
    // A link is refused, as every write refuses it: a file read through a link could
    // never be written back.
    PosixFile::RegularRead read = PosixFile::readRegular(QFile::encodeName(path), fileLimit, PosixFile::Links::refuse);
    if (read.outcome != PosixFile::RegularRead::Outcome::read)
        return std::nullopt;
    return std::move(read.bytes);
}

} // namespace

Store::Store(StoreParts parts, bool demo, bool ephemeral, QObject *parent)
    : QObject(parent), m_parts(std::move(parts)), m_vault(m_parts.secrets), m_demo(demo),
      m_ephemeral(demo || ephemeral), m_directory(m_parts.paths.dataDirectory)
{
    m_launchAtLogin = m_parts.loginItem.status() == LoginItem::Status::enabled;
    if (!m_ephemeral) {
        // What a write cut short left behind; none of ours runs yet.
        TransferFile::removeLeftovers(m_directory);
        TransferFile::removeLeftovers(QDir(m_directory).filePath(backupsFolder));
        loadFiles();
    }
    if (m_demo)
        m_accounts = demoAccounts(m_parts.clock.now(), m_parts.newId);
    schedule();
}

Store::~Store()
{
    // A sign-in object torn down here must find its slot already empty.
    m_login.reset();
    m_claudeLogin.reset();
    // A session that outlives the store has no mark left to drop.
    if (m_transfer)
        m_transfer->m_begun = false;
}

void Store::loadFiles()
{
    // Any flaw in the preferences means all defaults, silently; a bad interval alone
    // is corrected in memory and written back only at the next assignment.
    if (const std::optional<QByteArray> bytes = readWhole(QDir(m_directory).filePath(preferencesFile))) {
        try {
            m_settings = Preferences::read(*bytes);
        } catch (...) {
            m_settings = Preferences{};
        }
    }
    if (!Preferences::isRefreshInterval(m_settings.refreshMinutes))
        m_settings.refreshMinutes = Preferences{}.refreshMinutes;

    const QString accountsPath = QDir(m_directory).filePath(accountsFile);
    switch (PosixFile::entryAt(QFile::encodeName(accountsPath))) {
    case PosixFile::Entry::missing:
        return;
    case PosixFile::Entry::symbolicLink:
        // Dangling or not: it is never followed, so never written over either.
        m_storageError = linkedAccounts;
        return;
    case PosixFile::Entry::regularFile:
    case PosixFile::Entry::other:
        break;
    }
    try {
        const std::optional<QByteArray> bytes = readWhole(accountsPath);
        if (!bytes)
            throw std::runtime_error("unreadable account file");
        m_accounts = Account::readList(*bytes);
    } catch (...) {
        m_accounts.clear();
        m_storageError = unreadableAccounts;
    }
}

void Store::setAccounts(QList<Account> accounts)
{
    m_accounts = std::move(accounts);
    Q_EMIT accountsChanged();
}

void Store::setRefreshing(QSet<QUuid> refreshing)
{
    m_refreshing = std::move(refreshing);
    Q_EMIT refreshingChanged();
}

void Store::setLoginProvider(std::optional<Provider> provider)
{
    m_loginProvider = provider;
    Q_EMIT loginProviderChanged();
}

void Store::setMessage(std::optional<QString> message)
{
    m_message = std::move(message);
    Q_EMIT messageChanged();
}

void Store::setSelection(SettingsPage selection)
{
    m_selection = selection;
    Q_EMIT selectionChanged();
}

void Store::setSettings(Preferences settings)
{
    m_settings = std::move(settings);
    Q_EMIT settingsChanged();
    persistPreferences();
    // A changed interval takes effect at once and starts a full new period.
    schedule();
}

void Store::setTransferInProgress(bool inProgress)
{
    m_transferInProgress = inProgress;
    Q_EMIT transferInProgressChanged();
}

void Store::assignLaunchAtLogin(bool enabled)
{
    m_launchAtLogin = enabled;
    Q_EMIT launchAtLoginChanged();
}

qsizetype Store::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_accounts.size(); ++i) {
        if (m_accounts[i].id == id)
            return i;
    }
    return -1;
}

void Store::write(const std::function<QByteArray()> &encode, const QString &file) const
{
    if (m_ephemeral)
        return;
    PrivateFolder::create(m_directory);
    const QString path = QDir(m_directory).filePath(file);
    // Refused like any other file that is not a regular one, but named: the user can
    // put it right.
    if (PosixFile::entryAt(QFile::encodeName(path)) == PosixFile::Entry::symbolicLink)
        throw LinkedFile();
    // The temporary file is private before its first byte, then renamed into place.
    TransferFile::writePrivate(encode(), path, std::nullopt, false);
}

bool Store::persist()
{
    // An account file that could not be read is never overwritten.
    if (m_storageError)
        return true;
    try {
        write([this] { return Account::writeList(m_accounts); }, accountsFile);
    } catch (const LinkedFile &) {
        setMessage(linkedAccounts);
        return false;
    } catch (...) {
        setMessage(u"账号记录保存失败，请检查本机磁盘权限。"_s);
        return false;
    }
    return true;
}

void Store::persistPreferences()
{
    try {
        write([this] { return m_settings.write(); }, preferencesFile);
    } catch (const LinkedFile &) {
        setMessage(linkedPreferences);
    } catch (...) {
        setMessage(u"设置保存失败，请检查本机磁盘权限。"_s);
    }
}

} // namespace nuvora
