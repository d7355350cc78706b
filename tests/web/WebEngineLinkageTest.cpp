// The browser engine costs tens of megabytes, and helper processes, for as long as the
// process that loaded it lives, so only the short-lived sign-in helper may link it.
#include "login/ClaudeSignInProcess.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

bool isLinkedElf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(18);
    if (header.size() < 18 || !header.startsWith("\x7f" "ELF"))
        return false;
    const int type = static_cast<unsigned char>(header.at(16)); // little endian e_type
    return type == 2 || type == 3;                                // executable or shared object
}

QStringList neededLibraries(const QString &path)
{
    QProcess readelf;
    readelf.start(u"readelf"_s, {u"--dynamic"_s, u"--wide"_s, path});
    if (!readelf.waitForFinished(60000) || readelf.exitCode() != 0)
        return {u"<readelf failed>"_s};
    QStringList needed;
    static const QRegularExpression entry(uR"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])"_s);
    auto matches = entry.globalMatch(QString::fromUtf8(readelf.readAllStandardOutput()));
    while (matches.hasNext())
        needed.append(matches.next().captured(1));
    return needed;
}

bool linksWebEngine(const QStringList &needed)
{
    return std::any_of(needed.begin(), needed.end(),
                       [](const QString &library) { return library.startsWith("libQt6WebEngine"_L1); });
}

} // namespace

TEST(WebEngineLinkage, OnlyTheSignInHelperLinksTheBrowserEngine)
{
    const QString helper = QString::fromUtf8(NUVORA_CLAUDE_SIGNIN);
    ASSERT_TRUE(QFile::exists(helper));
    EXPECT_TRUE(linksWebEngine(neededLibraries(helper))) << "the check itself must see the engine";

    QStringList checked;
    QDirIterator it(QString::fromUtf8(NUVORA_BUILD_DIR), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains("/CMakeFiles/"_L1) || path == helper || !isLinkedElf(path))
            continue;
        checked.append(path);
        EXPECT_FALSE(linksWebEngine(neededLibraries(path))) << path.toStdString();
    }
    EXPECT_TRUE(checked.contains(QCoreApplication::applicationFilePath())) << "the build tree was not scanned";
}

TEST(WebEngineLinkage, TheTrayFindsTheHelperWhereTheBuildPutIt)
{
    EXPECT_EQ(ClaudeSignInProcess::defaultProgram(), QString::fromUtf8(NUVORA_CLAUDE_SIGNIN));
}
