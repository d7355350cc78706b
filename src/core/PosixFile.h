#pragma once

#include <QByteArray>

#include <cerrno>
#include <utility>

#include <unistd.h>

// The few POSIX file calls that files holding account data, the local Codex login
// and the probe's report share, with the care each of them needs.
namespace nuvora::PosixFile {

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
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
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

enum class Links { follow, refuse };

struct RegularRead {
    enum class Outcome { read, cannotOpen, notRegular, tooLarge, readFailed };
    Outcome outcome = Outcome::cannotOpen;
    QByteArray bytes; // only with `read`
    int error = 0;    // errno of the failed read, only with `readFailed`
};

// The whole content of a regular file of at most `limit` bytes. The open never
// blocks (a FIFO or a device put in the file's place is refused before any read),
// `Links::refuse` refuses a symbolic link as the final component, and never more
// than `limit` + 1 bytes are held, whatever size the file claims or grows to.
RegularRead readRegular(const QByteArray &path, qint64 limit, Links links);

// Writes every byte to `fd`, however many calls that takes; false when a write fails.
bool writeAll(int fd, const QByteArray &bytes);

// What a path names itself, a symbolic link not followed.
enum class Entry { missing, regularFile, symbolicLink, other };
Entry entryAt(const QByteArray &path);

} // namespace nuvora::PosixFile
