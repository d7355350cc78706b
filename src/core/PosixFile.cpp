#include "core/PosixFile.h"

#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>

namespace nuvora::PosixFile {

namespace {

using Outcome = RegularRead::Outcome;

// Reads until end of file or until `most` bytes are held, growing from the size the
// file claims so that a lying size neither wastes memory nor costs a read per byte.
// False with errno set when a read fails.
bool readUpTo(int fd, qint64 most, qint64 sizeHint, QByteArray &out)
{
    qint64 capacity = qBound<qint64>(1, qMin(sizeHint, most - 1) + 1, most);
    out.resize(capacity);
    qint64 filled = 0;
    for (;;) {
        if (filled == capacity) {
            if (capacity == most)
                break;
            capacity = qMin(capacity * 2, most);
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

} // namespace

RegularRead readRegular(const QByteArray &path, qint64 limit, Links links)
{
    // O_NONBLOCK keeps a FIFO or a device from stalling the open; the type check then
    // refuses them before any read. O_NOCTTY: a terminal never becomes ours.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == Links::refuse ? O_NOFOLLOW : 0);
    Descriptor fd(retryOnInterrupt([&] { return ::open(path.constData(), flags); }));
    if (fd.get() < 0)
        return {Outcome::cannotOpen, {}, 0};
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return {Outcome::notRegular, {}, 0};
    if (st.st_size > limit)
        return {Outcome::tooLarge, {}, 0};

    RegularRead result{Outcome::read, {}, 0};
    // One byte more than allowed is enough to tell a file that grew meanwhile.
    if (!readUpTo(fd.get(), limit + 1, st.st_size, result.bytes))
        return {Outcome::readFailed, {}, errno};
    if (result.bytes.size() > limit)
        return {Outcome::tooLarge, {}, 0};
    return result;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = retryOnInterrupt(
            [&] { return ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written)); });
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

Entry entryAt(const QByteArray &path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Entry::missing : Entry::other;
    if (S_ISLNK(st.st_mode))
        return Entry::symbolicLink;
    return S_ISREG(st.st_mode) ? Entry::regularFile : Entry::other;
}

} // namespace nuvora::PosixFile
