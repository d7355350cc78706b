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

#include <algorithm>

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

Outcome run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment = {},
           const QString &workingFolder = {})
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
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

    // Copies `program` beside the installed executable, where it finds what that one
    // finds.
    static QString besideTheExecutable(const QString &program)
    {
        const QString copy = path(binDir + u"/"_s + QFileInfo(program).fileName());
        EXPECT_TRUE(QFile::copy(program, copy));
        return copy;
    }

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
        const QString locator = besideTheExecutable(program);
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

// An installation whose application module and sign-in helper are gone, as a partial
// install or a broken package leaves it, while the build tree it was made from still
// holds both: the installed program says what is missing, and neither it nor anything
// it starts touches a file of the build tree.
class IncompleteInstallation : public InstalledTree {
protected:
    static void SetUpTestSuite()
    {
        InstalledTree::SetUpTestSuite();
        if (!s_prefix)
            return;
        for (const char *part : {NUVORA_DESKTOP_MODULE_FILE_NAME, NUVORA_CLAUDE_SIGNIN_FILE_NAME})
            ASSERT_TRUE(QFile::remove(path(moduleDir + u"/"_s + QString::fromUtf8(part))));
    }

    void SetUp() override
    {
        InstalledTree::SetUp();
        ASSERT_TRUE(m_home.isValid());
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(u"HOME"_s, m_home.path());
        m_environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    }

    // Runs `program` as it is, then again under strace, which records every file the
    // process and its children name in a call (opened, run, looked at); the outcome of
    // the first run, and the build-tree files the second named. The leak checker stops
    // the process with ptrace at its exit, which a traced process cannot have, so the
    // traced run goes without it.
    Outcome runAndTrace(const QString &program, const QStringList &arguments, QStringList &buildTreeFiles)
    {
        const Outcome outcome = run(program, arguments, m_environment, m_home.path());

        const QString trace = m_home.filePath(u"trace"_s);
        QProcessEnvironment traced = m_environment;
        const QString sanitizer = traced.value(u"ASAN_OPTIONS"_s);
        traced.insert(u"ASAN_OPTIONS"_s, (sanitizer.isEmpty() ? QString() : sanitizer + u':') + u"detect_leaks=0"_s);
        const Outcome tracedOutcome = run(u"strace"_s,
                                          QStringList{u"-f"_s, u"-qq"_s, u"-e"_s, u"trace=%file"_s, u"-o"_s, trace,
                                                      program} + arguments,
                                          traced, m_home.path());
        EXPECT_EQ(tracedOutcome.status, outcome.status) << tracedOutcome.err.toStdString();
        EXPECT_EQ(tracedOutcome.out, outcome.out);

        QFile file(trace);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArrayList calls = file.readAll().split('\n');
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const QByteArray &call) {
            return call.contains("execve(\"" + QFile::encodeName(program) + '"');
        })) << "the trace holds the program's own start";
        const QByteArrayList buildTree = {QFile::encodeName(QStringLiteral(NUVORA_BUILD_DIR)),
                                    QFile::encodeName(QFileInfo(QStringLiteral(NUVORA_BUILD_DIR)).canonicalFilePath())};
        for (const QByteArray &call : calls) {
            if (std::any_of(buildTree.begin(), buildTree.end(),
                            [&](const QByteArray &folder) {
                                return call.contains('"' + folder + '/') || call.contains('"' + folder + '"');
                            }))
                buildTreeFiles.append(QString::fromUtf8(call));
        }
        return outcome;
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
};

TEST_F(IncompleteInstallation, TheProgramSaysTheInstallationIsIncomplete)
{
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(NUVORA_DESKTOP_MODULE_BUILT)));
    QStringList buildTreeFiles;
    // The developer self-check ends a run that gets as far as the application.
    const Outcome application = runAndTrace(
        path(binDir + u"/nuvora"_s), {u"--qa-empty"_s, u"--qa-menu-check"_s, m_home.filePath(u"report.json"_s)},
        buildTreeFiles);
    EXPECT_EQ(application.status, 1);
    EXPECT_EQ(application.err.toStdString(),
              "Nuvora: the application module cannot be loaded; the installation is incomplete.\n");
    EXPECT_TRUE(application.out.isEmpty());
    EXPECT_TRUE(buildTreeFiles.isEmpty()) << buildTreeFiles.join(u'\n').toStdString();
}

TEST_F(IncompleteInstallation, AClaudeSignInEndsAsTheWindowCannotOpen)
{
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(NUVORA_CLAUDE_SIGNIN_BUILT)));
    QStringList buildTreeFiles;
    const Outcome signIn =
        runAndTrace(besideTheExecutable(QStringLiteral(NUVORA_SIGNIN_START_PROGRAM)), {}, buildTreeFiles);
    EXPECT_EQ(signIn.status, 0) << signIn.err.toStdString();
    EXPECT_EQ(signIn.out.toStdString(), "无法打开 Claude 登录窗口，请确认应用安装完整后重试。\n");
    EXPECT_TRUE(buildTreeFiles.isEmpty()) << buildTreeFiles.join(u'\n').toStdString();
}

} // namespace
