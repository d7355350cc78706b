/*
 * Walks the path from the root down and lets mkdir() itself tell whether each part is new, so no
 * earlier existence check can go stale.
 */
#include "services/PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <system_error>

#include <sys/stat.h>

namespace nuvora::PrivateFolder {

namespace {

[[noreturn]] void fail(int error) { throw std::system_error(error, std::generic_category()); }

bool isFolder(const QByteArray &path)
{
    // stat() follows links, so a link to a folder counts as a folder.
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void create(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    qsizetype end = 0;
    while (end < absolute.size()) {
        // Searching from end + 1 skips the leading slash: "/a/b" gives "/a", then "/a/b".
        end = absolute.indexOf(u'/', end + 1);
        if (end < 0)
            end = absolute.size();
        const QByteArray part = QFile::encodeName(absolute.left(end));
        if (::mkdir(part.constData(), 0700) == 0) {
            // The creation mask may have narrowed the mode; the owner needs all three.
            if (::chmod(part.constData(), 0700) != 0)
                fail(errno);
        } else if (const int error = errno; error != EEXIST) {
            fail(error);
        } else if (!isFolder(part)) {
            fail(ENOTDIR);
        }
    }
}

} // namespace nuvora::PrivateFolder
