// The browser engine costs tens of megabytes just by being linked, so only the web
// module may link it, and only a widgets process may load that module.
#include "login/ClaudeWebModule.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

// Tells by content, not by name or suffix, whether a file is a finished binary. The first 18 bytes
// are enough: 16 identification bytes, then the two-byte type field. A file that cannot be opened
// or is shorter than that counts as not linked, as does an object file (type 1).
bool isLinkedElf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(18);
    // The literal is split because E is a hex digit: written in one piece, the \x escape would
    // swallow it.
    if (header.size() < 18 || !header.startsWith("\x7f" "ELF"))
        return false;
    const int type = static_cast<unsigned char>(header.at(16)); // little endian e_type
    return type == 2 || type == 3;                                // executable or shared object
}

// Lists the direct dependencies only, one per NEEDED entry of the dynamic section. What those
// libraries pull in themselves is not followed.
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

TEST(WebModuleLinkage, OnlyTheWebModuleLinksTheBrowserEngine)
{
    const QString module = QString::fromUtf8(NUVORA_WEB_MODULE);
    ASSERT_TRUE(QFile::exists(module));
    EXPECT_TRUE(linksWebEngine(neededLibraries(module))) << "the check itself must see the engine";

    QStringList checked;
    QDirIterator it(QString::fromUtf8(NUVORA_BUILD_DIR), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The module is skipped by plain string comparison, so its path has to be spelled just as
        // the iterator spells it below the build directory.
        if (path.contains("/CMakeFiles/"_L1) || path == module || !isLinkedElf(path))
            continue;
        checked.append(path);
        EXPECT_FALSE(linksWebEngine(neededLibraries(path))) << path.toStdString();
    }
    EXPECT_TRUE(checked.contains(QCoreApplication::applicationFilePath())) << "the build tree was not scanned";
}

TEST(WebModuleLinkage, AConsoleProcessNeverLoadsTheModule)
{
    EXPECT_EQ(ClaudeWebModule::defaultPath(), QString::fromUtf8(NUVORA_WEB_MODULE));
    EXPECT_EQ(ClaudeWebModule::createSession(), nullptr);

    QFile maps(u"/proc/self/maps"_s);
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    // Read after createSession() on purpose: the map lists the files mapped at this moment, so a
    // library loaded by that call would show up here.
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("libnuvora_web")) << "the module was loaded";
    EXPECT_FALSE(mapped.contains("libQt6WebEngine")) << "the browser engine was loaded";
}
