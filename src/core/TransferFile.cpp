#include "core/TransferFile.h"

#include "core/TransferError.h"

#include <QFile>

#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuvora::TransferFile {

namespace {

using Kind = TransferError::Kind;

// Repeats a system call for as long as a signal interrupts it.
template <typename Call>
auto retryOnInterrupt(Call call)
{
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

// Owns a descriptor; closing errors are of no interest once the content is settled.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }

    int get() const { return m_fd; }
    // Closes now and reports whether the close succeeded.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        // A close interrupted by a signal has still released the descriptor on Linux.
        return ::close(fd) == 0 || errno == EINTR;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Opens a regular file for reading. O_NONBLOCK keeps a FIFO or a device from
// stalling the open; the regular-file check then refuses them before any read.
enum class Guarded { opened, cannotOpen, notRegular };

Guarded openRegular(const QByteArray &path, int extraFlags, Descriptor &out, struct stat &st)
{
    const int fd = retryOnInterrupt(
        [&] { return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | extraFlags); });
    if (fd < 0)
        return Guarded::cannotOpen;
    out.reset(fd);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Guarded::notRegular;
    return Guarded::opened;
}

// Reads until end of file or until `limit` bytes are held, never allocating more
// than `limit`. Returns false with errno set when a read fails.
bool readUpTo(int fd, qint64 limit, qint64 sizeHint, QByteArray &out)
{
    qint64 capacity = qBound<qint64>(1, qMin(sizeHint, limit - 1) + 1, limit);
    out.resize(capacity);
    qint64 filled = 0;
    for (;;) {
        if (filled == capacity) {
            if (capacity == limit)
                break;
            capacity = qMin(capacity * 2, limit);
            out.resize(capacity);
        }
        const ssize_t n = retryOnInterrupt(
            [&] { return ::read(fd, out.data() + filled, static_cast<size_t>(capacity - filled)); });
        if (n < 0)
            return false;
        if (n == 0)
            break;
        filled += n;
    }
    out.truncate(filled);
    return true;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = retryOnInterrupt(
            [&] { return ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written)); });
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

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
    Descriptor fd(-1);
    struct stat st {};
    if (openRegular(path, 0, fd, st) != Guarded::opened)
        return false;
    QByteArray current;
    // One byte more than expected is enough to tell a longer file apart.
    if (!readUpTo(fd.get(), expected.size() + 1, st.st_size, current))
        return false;
    return current == expected;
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
    const QByteArray name = ".nuvora-write-" + newId().toString(QUuid::WithoutBraces).toUpper().toLatin1();
    const QByteArray temporaryPath = folder == "/" ? folder + name : folder + '/' + name;

    const int fd = retryOnInterrupt([&] {
        return ::open(temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (fd < 0)
        throw TransferError(Kind::saveFailed); // nothing of ours to clean up
    Temporary temporary(temporaryPath);
    temporary.descriptor.reset(fd);

    if (!writeAll(temporary.descriptor.get(), bytes)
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
    Descriptor fd(-1);
    struct stat st {};
    switch (openRegular(QFile::encodeName(path), O_NOFOLLOW, fd, st)) {
    case Guarded::cannotOpen:
        throw TransferError(Kind::unreadable);
    case Guarded::notRegular:
        throw TransferError(Kind::invalidArchive);
    case Guarded::opened:
        break;
    }
    if (st.st_size > maxBytes)
        throw TransferError(Kind::invalidArchive);

    QByteArray bytes;
    if (!readUpTo(fd.get(), maxBytes + 1, st.st_size, bytes))
        throw std::system_error(errno, std::generic_category());
    if (bytes.size() > maxBytes)
        throw TransferError(Kind::invalidArchive); // the file grew while it was read
    return bytes;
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

} // namespace nuvora::TransferFile
