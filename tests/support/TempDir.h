#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nuvora::test {

// A fixture with a fresh private folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &relative = {}) const
    {
        return relative.isEmpty() ? m_dir.path() : m_dir.filePath(relative);
    }

    static QByteArray readAll(const QString &file);
    static void writeAll(const QString &file, const QByteArray &bytes);
    // The permission bits of a path, or -1 when it cannot be seen (links not followed).
    static int mode(const QString &file);

private:
    QTemporaryDir m_dir;
};

} // namespace nuvora::test
