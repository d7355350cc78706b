#include "core/TransferFile.h"

#include "core/PosixFile.h"
#include "core/TransferError.h"

#include <QFile>
#include <QList>
#include <QUuid>

#include <cerrno>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuvora::TransferFile {

namespace {

using Kind = TransferError::Kind;
using PosixFile::Descriptor;
using PosixFile::retryOnInterrupt;

// Every temporary file of ours is named this, followed by an upper-case UUID.
const QByteArray temporaryPrefix = QByteArrayLiteral(".nuvora-write-");
constexpr qsizetype uuidLength = 36;

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

// Makes the folder's new entry durable; a folder that cannot be synced is no reason
// to report a write that already took place as failed.
void syncFolder(const QByteArray &folder)
{
    const int fd = retryOnInterrupt(
        [&] { return ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0)
        return;
    Descriptor dir(fd);
    retryOnInterrupt([&] { return ::fsync(dir.get()); });
}

// Whether the file at `path` holds exactly `expected`, following links.
bool holdsExactly(const QByteArray &path, const QByteArray &expected)
{
    const PosixFile::RegularRead current = PosixFile::readRegular(path, expected.size(), PosixFile::Links::follow);
    return current.outcome == PosixFile::RegularRead::Outcome::read && current.bytes == expected;
}

// The temporary file: removed on every way out unless it has become the target.
class Temporary {
public:
    explicit Temporary(QByteArray path) : m_path(std::move(path)) {}
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;
    ~Temporary()
    {
        descriptor.reset();
        if (m_exists)
            ::unlink(m_path.constData());
    }

    const QByteArray &path() const { return m_path; }
    void renamedAway() { m_exists = false; }
    void remove()
    {
        ::unlink(m_path.constData());
        m_exists = false;
    }

    Descriptor descriptor{-1};

private:
    QByteArray m_path;
    bool m_exists = true;
};

void replace(const QByteArray &bytes, const QByteArray &target, const std::optional<QByteArray> &expected,
             bool mustBeNew, const UuidGenerator &newId)
{
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        throw TransferError(Kind::saveFailed);
    if (mustBeNew && ::stat(target.constData(), &st) == 0)
        throw TransferError(Kind::changed);

    const QByteArray folder = folderOf(target);
    const QByteArray name = temporaryPrefix + newId().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    const QByteArray temporaryPath = folder == "/" ? folder + name : folder + '/' + name;

    const int fd = retryOnInterrupt([&] {
        return ::open(temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (fd < 0)
        throw TransferError(Kind::saveFailed); // nothing of ours to clean up
    Temporary temporary(temporaryPath);
    temporary.descriptor.reset(fd);

    if (!PosixFile::writeAll(temporary.descriptor.get(), bytes)
        || retryOnInterrupt([&] { return ::fsync(temporary.descriptor.get()); }) != 0
        || !temporary.descriptor.close())
        throw TransferError(Kind::saveFailed);

    if (expected && !holdsExactly(target, *expected))
        throw TransferError(Kind::changed);

    if (mustBeNew) {
        if (::link(temporary.path().constData(), target.constData()) != 0)
            // Only an existing entry means another writer was first; a full disk or a
            // file system without hard links is a failed save.
            throw TransferError(errno == EEXIST ? Kind::changed : Kind::saveFailed);
        temporary.remove();
    } else {
        if (::rename(temporary.path().constData(), target.constData()) != 0)
            throw TransferError(Kind::saveFailed);
        temporary.renamedAway();
    }
    // Without this a crash could forget the new entry although the caller saw success.
    syncFolder(folder);
}

} // namespace

QByteArray read(const QString &path)
{
    using Outcome = PosixFile::RegularRead::Outcome;
    PosixFile::RegularRead file = PosixFile::readRegular(QFile::encodeName(path), maxBytes, PosixFile::Links::refuse);
    switch (file.outcome) {
    case Outcome::read:
        return std::move(file.bytes);
    case Outcome::cannotOpen:
        throw TransferError(Kind::unreadable);
    case Outcome::notRegular:
    case Outcome::tooLarge:
        throw TransferError(Kind::invalidArchive);
    case Outcome::readFailed:
        throw std::system_error(file.error, std::generic_category());
    }
    Q_UNREACHABLE();
    return {};
}

void writePrivate(const QByteArray &bytes, const QString &to, const std::optional<QByteArray> &expected,
                  bool mustBeNew, const UuidGenerator &newId)
{
    try {
        replace(bytes, QFile::encodeName(to), expected, mustBeNew, newId);
    } catch (const TransferError &) {
        throw;
    } catch (...) {
        throw TransferError(Kind::saveFailed);
    }
}

void removeLeftovers(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return;
    QList<QByteArray> leftovers;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(temporaryPrefix) || name.size() != temporaryPrefix.size() + uuidLength)
            continue;
        const QByteArray id = name.mid(temporaryPrefix.size());
        if (QUuid::fromString(QLatin1String(id)).isNull() || id != id.toUpper())
            continue;
        leftovers.append(path + '/' + name);
    }
    ::closedir(dir);
    // Unlinking removes a link of that name itself, never what it points to.
    for (const QByteArray &leftover : std::as_const(leftovers))
        ::unlink(leftover.constData());
}

} // namespace nuvora::TransferFile
