// What `cmake --install` puts into a prefix, checked the way the desktop will use it.
#include "nuvora/BuildConfig.h"
#include "support/widgets/RenderOutput.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

const QString appId = build::text(build::appId);
const QString binDir = QStringLiteral(NUVORA_INSTALL_BINDIR);
const QString moduleDir = QStringLiteral(NUVORA_INSTALL_MODULE_DIR);
const QString dataDir = QStringLiteral(NUVORA_INSTALL_DATADIR);

struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Outcome run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Outcome result;
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString() << " did not finish: " << process.errorString().toStdString();
        return result;
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// One installation per test program, into a prefix of its own.
class InstalledTree : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_prefix = new QTemporaryDir;
        ASSERT_TRUE(s_prefix->isValid());
        const Outcome install = run(QStringLiteral(NUVORA_CMAKE_COMMAND),
                                {u"--install"_s, QStringLiteral(NUVORA_BUILD_DIR), u"--prefix"_s, s_prefix->path()});
        ASSERT_EQ(install.status, 0) << install.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_prefix;
        s_prefix = nullptr;
    }
    void SetUp() override
    {
        if (!s_prefix || !QFileInfo(path(binDir + u"/nuvora"_s)).isExecutable())
            GTEST_FAIL() << "the tree was not installed";
    }

    static QString path(const QString &relative) { return QDir(s_prefix->path()).filePath(relative); }

    static QTemporaryDir *s_prefix;
};

QTemporaryDir *InstalledTree::s_prefix = nullptr;

TEST_F(InstalledTree, PutsEachFileWhereTheDesktopLooksAndNothingElse)
{
    QStringList files;
    QDirIterator it(s_prefix->path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(s_prefix->path()).relativeFilePath(it.next()));
    files.sort();
    QStringList expected = {
        binDir + u"/nuvora"_s,
        moduleDir + u"/"_s + QStringLiteral(NUVORA_CLAUDE_SIGNIN_FILE_NAME),
        moduleDir + u"/"_s + QStringLiteral(NUVORA_DESKTOP_MODULE_FILE_NAME),
        dataDir + u"/applications/"_s + appId + u".desktop"_s,
        dataDir + u"/icons/hicolor/scalable/apps/"_s + appId + u".svg"_s,
        dataDir + u"/icons/hicolor/symbolic/apps/"_s + appId + u"-symbolic.svg"_s,
        dataDir + u"/metainfo/"_s + appId + u".metainfo.xml"_s,
        dataDir + u"/mime/packages/"_s + appId + u".xml"_s,
    };
    expected.sort();
    EXPECT_EQ(files, expected);
}

TEST_F(InstalledTree, DesktopEntryAndMetadataPassTheirValidators)
{
    const QString entry = path(dataDir + u"/applications/"_s + appId + u".desktop"_s);
    const Outcome desktop = run(u"desktop-file-validate"_s, {entry});
    EXPECT_EQ(desktop.status, 0) << desktop.out.toStdString() << desktop.err.toStdString();
    EXPECT_TRUE(desktop.out.isEmpty()) << desktop.out.toStdString(); // not even a hint

    const Outcome metainfo = run(u"appstreamcli"_s, {u"validate"_s, u"--no-net"_s,
                                                 path(dataDir + u"/metainfo/"_s + appId + u".metainfo.xml"_s)});
    EXPECT_EQ(metainfo.status, 0) << metainfo.out.toStdString() << metainfo.err.toStdString();

    // The entry starts the installed program and shows the installed icon.
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_TRUE(lines.contains("Exec=nuvora"));
    EXPECT_TRUE(lines.contains("Icon=" + appId.toUtf8()));
}

// The database is built in a folder of the test's own, so that the installed tree
// stays as installed for the other checks.
TEST_F(InstalledTree, TheMimeTypeNamesTransferFiles)
{
    QTemporaryDir database;
    ASSERT_TRUE(database.isValid());
    const QString mime = database.path();
    ASSERT_TRUE(QDir(mime).mkdir(u"packages"_s));
    const QString package = u"/packages/"_s + appId + u".xml"_s;
    ASSERT_TRUE(QFile::copy(path(dataDir + u"/mime"_s + package), mime + package));
    const Outcome update = run(u"update-mime-database"_s, {mime});
    ASSERT_EQ(update.status, 0) << update.err.toStdString();
    QFile globs(mime + u"/globs2"_s);
    ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
    EXPECT_TRUE(globs.readAll().split('\n').contains("50:application/x-nuvora-accounts:*.nuvora"));
    QFile subclasses(mime + u"/subclasses"_s);
    ASSERT_TRUE(subclasses.open(QIODevice::ReadOnly));
    EXPECT_TRUE(subclasses.readAll().split('\n').contains("application/x-nuvora-accounts application/json"));
}

// Rendered with the SVG renderer GTK-based hosts use, at 36 px, into a folder outside
// the installed tree.
TEST_F(InstalledTree, IconsShowTheMark)
{
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    const auto render = [&](const QString &svg, const QString &name) {
        const QString png = pictures.filePath(name + u".png"_s);
        const Outcome convert = run(u"rsvg-convert"_s, {u"-w"_s, u"36"_s, u"-h"_s, u"36"_s, svg, u"-o"_s, png});
        EXPECT_EQ(convert.status, 0) << convert.err.toStdString();
        QImage image(png);
        EXPECT_EQ(image.size(), QSize(36, 36));
        test::saveRender(u"installed-icon-"_s + name, image);
        return image.convertToFormat(QImage::Format_ARGB32);
    };

    // The symbolic icon is the tray mark: its line lies where the painted mark's does.
    const QImage symbolic = render(path(dataDir + u"/icons/hicolor/symbolic/apps/"_s + appId + u"-symbolic.svg"_s),
                                   u"symbolic"_s);
    EXPECT_EQ(qAlpha(symbolic.pixel(1, 1)), 0);   // outside the rounded corner
    EXPECT_EQ(qAlpha(symbolic.pixel(16, 4)), 255); // the tile
    EXPECT_EQ(qAlpha(symbolic.pixel(9, 18)), 0);   // the line's flat start, cut out
    EXPECT_EQ(qAlpha(symbolic.pixel(16, 28)), 255);

    // The application icon: the coloured tile with its white line, inside a margin.
    const QImage application = render(path(dataDir + u"/icons/hicolor/scalable/apps/"_s + appId + u".svg"_s),
                                       u"application"_s);
    EXPECT_EQ(qAlpha(application.pixel(1, 18)), 0);
    EXPECT_EQ(application.pixel(10, 18), qRgb(255, 255, 255));
    const QRgb tile = application.pixel(18, 6);
    EXPECT_EQ(qAlpha(tile), 255);
    EXPECT_GT(qBlue(tile), qGreen(tile) + 100);
}

TEST_F(InstalledTree, TheExecutableRunsTheProbeAndFindsItsPrivateParts)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    const Outcome probe = run(path(binDir + u"/nuvora"_s), {u"--probe-local-codex"_s}, environment);
    EXPECT_EQ(probe.status, 2);
    EXPECT_EQ(probe.out, R"({"credentials_printed":false,"reason":"未找到已登录的 Codex，请使用“登录 Codex”添加账号。","status":"not_verified"})" "\n");

    // The loaders, run from the installed bin folder, find the installed modules rather
    // than the ones in the build tree.
    const auto locate = [&](const QString &program) {
        const QString locator = path(binDir + u"/module-path"_s);
        EXPECT_TRUE(QFile::copy(program, locator));
        const Outcome located = run(locator, {});
        QFile::remove(locator);
        EXPECT_EQ(located.status, 0);
        return QString::fromUtf8(located.out).trimmed();
    };
    EXPECT_EQ(locate(QStringLiteral(NUVORA_SIGNIN_PATH_PROGRAM)),
              path(moduleDir + u"/"_s + QStringLiteral(NUVORA_CLAUDE_SIGNIN_FILE_NAME)));
    EXPECT_EQ(locate(QStringLiteral(NUVORA_DESKTOP_MODULE_PATH_PROGRAM)),
              path(moduleDir + u"/"_s + QStringLiteral(NUVORA_DESKTOP_MODULE_FILE_NAME)));
}

// The installed program runs the application from its installed module: a developer
// self-check path outside the artifacts folder ends it as soon as its launch gets
// there, with status 0 and nothing on standard output.
TEST_F(InstalledTree, TheExecutableStartsTheApplicationFromItsModule)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    const Outcome application = run(path(binDir + u"/nuvora"_s),
                                    {u"--qa-empty"_s, u"--qa-menu-check"_s, home.filePath(u"report.json"_s)},
                                    environment);
    EXPECT_EQ(application.status, 0) << application.err.toStdString();
    EXPECT_TRUE(application.out.isEmpty());
}

} // namespace
