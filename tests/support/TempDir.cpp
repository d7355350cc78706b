/*
 * Reads and writes whole files for tests and looks up a path's permission bits.
 */
#include "support/TempDir.h"

#include <QFile>

#include <sys/stat.h>

namespace nuvora::test {

QByteArray TempDirTest::readAll(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void TempDirTest::writeAll(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

int TempDirTest::mode(const QString &file)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0)
        return -1;
    // The mask drops the file type: 0100600 becomes 0600.
    return static_cast<int>(st.st_mode & 07777);
}

} // namespace nuvora::test
