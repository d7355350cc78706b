/*
 * Runs the built executable as a child process and checks what the local login probe prints, its
 * exit status and what it leaves on disk. Each run gets a temporary folder as its HOME, so the
 * result depends on the login file a test writes there and not on the developer's own. The
 * parameterized cases cover failures that end before any network request; the remaining tests
 * settle which command lines start the probe and which start the application.
 */
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// Compared byte for byte, so the key order, the compact form and the single closing newline are
// all part of the expectation.
const QByteArray notFound =
    R"({"credentials_printed":false,"reason":"未找到已登录的 Codex，请使用“登录 Codex”添加账号。","status":"not_verified"})" "\n";

struct ProcessResult {
    QByteArray out;
    QByteArray err;
    int status = -1;
};

// Runs the built executable (through bash when `argv0` is given, so that the
// program's own name can be chosen) with the test's own folder as its HOME.
class ProbeProcess : public TempDirTest {
protected:
    ProcessResult run(const QStringList &arguments, const QString &argv0 = {})
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, path());
        process.setProcessEnvironment(environment);
        if (argv0.isEmpty()) {
            process.start(QStringLiteral(NUVORA_EXECUTABLE), arguments);
        } else {
            // With `bash -c`, the first argument after the script becomes $0 and the others become
            // $@. So `exec -a` starts the executable under the name in `argv0`, and because exec
            // replaces bash, the output and exit status read below are the program's own.
            process.start(u"/bin/bash"_s, QStringList{u"-c"_s, u"exec -a \"$0\" \"$@\""_s, argv0,
                                                      QStringLiteral(NUVORA_EXECUTABLE)} + arguments);
        }
        // These are EXPECT and not ASSERT because the fatal form can only be used in a function
        // returning void.
        EXPECT_TRUE(process.waitForFinished(60'000));
        // An exit code means something only after a normal exit, so a crash has to show up here.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.readAllStandardOutput(), process.readAllStandardError(), process.exitCode()};
    }

    QString loginFile() const { return path(u".codex/auth.json"_s); }

    void writeLogin(const QByteArray &content)
    {
        ASSERT_TRUE(QDir(path()).mkpath(u".codex"_s));
        writeAll(loginFile(), content);
    }
};

struct LocalCase {
    const char *name;
    std::optional<QByteArray> file; // none: no login file at all
    // The size the file is filled up to with spaces; 0 leaves the content as it is.
    qsizetype padTo;
    QByteArray report;
};

void PrintTo(const LocalCase &c, std::ostream *os) { *os << c.name; }

class ProbeWithoutNetwork : public ProbeProcess, public ::testing::WithParamInterface<LocalCase> {};

TEST_P(ProbeWithoutNetwork, ReportsTheFailureOnStandardOutputOnly)
{
    const LocalCase &c = GetParam();
    QByteArray content = c.file.value_or(QByteArray());
    if (c.file) {
        // A count of zero or less appends nothing, so rows with padTo 0 keep their content.
        // Trailing spaces are legal in JSON, so the padded login still parses and only its size
        // can be the reason it is refused.
        content.append(c.padTo - content.size(), ' ');
        writeLogin(content);
    }
    const QDateTime modified = QFileInfo(loginFile()).lastModified();

    const ProcessResult result = run({u"--probe-local-codex"_s});
    EXPECT_EQ(result.out, c.report);
    EXPECT_TRUE(result.err.isEmpty()) << result.err.left(500).toStdString();
    EXPECT_EQ(result.status, 2);
    // Every login file in the cases contains "secret", so a token echoed into the report would be
    // caught here.
    EXPECT_FALSE(result.out.contains("secret"));
    if (c.file) {
        EXPECT_EQ(readAll(loginFile()), content);
        // Together with the content check, this shows that the file was not even rewritten with
        // the same bytes.
        EXPECT_EQ(QFileInfo(loginFile()).lastModified(), modified);
    }
    // Nothing else is created in the home folder: no account store, no settings.
    EXPECT_EQ(QDir(path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              c.file ? QStringList{u".codex"_s} : QStringList{});
}

const QByteArray validLogin = R"({"tokens":{"access_token":"secret-access","account_id":"acc-1"}})";

// A login of 1,000,000 bytes is reported just like a missing one. Text that is not JSON gives the
// fixed English reason, while valid JSON with an array at its root gets as far as a message about
// unrecognised usage data.
INSTANTIATE_TEST_SUITE_P(Cases, ProbeWithoutNetwork, ::testing::Values(
    LocalCase{"noLoginFile", std::nullopt, 0, notFound},
    LocalCase{"fileOfOneMillionBytes", validLogin, 1'000'000, notFound},
    LocalCase{"notJson", "secret-access", 0,
              R"({"credentials_printed":false,"reason":"Network or local login unavailable","status":"not_verified"})" "\n"},
    LocalCase{"arrayRoot", "[\"secret-access\"]", 0,
              R"({"credentials_printed":false,"reason":"平台暂未提供可识别的用量数据，请稍后刷新。","status":"not_verified"})" "\n"}),
    [](const auto &instance) { return std::string(instance.param.name); });

// The second list puts the switch where the render switch would take its value, and the probe
// still runs. The name the program is started under counts as well. HOME holds no login in this
// test, so the not-found report is the sign that the probe ran.
TEST_F(ProbeProcess, TheSwitchAnywhereWinsOverEveryOtherArgument)
{
    for (const QStringList &arguments : {QStringList{u"--settings"_s, u"--probe-local-codex"_s, u"--qa-demo"_s},
                                         QStringList{u"--qa-render"_s, u"--probe-local-codex"_s}}) {
        const ProcessResult result = run(arguments);
        EXPECT_EQ(result.out, notFound);
        EXPECT_EQ(result.status, 2);
    }
    const ProcessResult asProgramName = run({u"--settings"_s}, u"--probe-local-codex"_s);
    EXPECT_EQ(asProgramName.out, notFound);
    EXPECT_TRUE(asProgramName.err.isEmpty());
    EXPECT_EQ(asProgramName.status, 2);
}

// Without the exact switch the application starts instead. A developer self-check
// whose report path lies outside the artifacts folder ends it as soon as its launch
// gets there, which shows that it was the application's launch that ran.
TEST_F(ProbeProcess, WithoutTheSwitchNoProbeRuns)
{
    const QStringList endsAtOnce = {u"--qa-empty"_s, u"--qa-menu-check"_s, path(u"report.json"_s)};
    // Near misses: a switch with a value attached and one in capitals are not the exact switch.
    for (const QStringList &arguments : {QStringList{}, QStringList{u"--probe-local-codex=1"_s},
                                         QStringList{u"--PROBE-LOCAL-CODEX"_s}}) {
        const ProcessResult result = run(arguments + endsAtOnce);
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_EQ(result.status, 0);
    }
    EXPECT_FALSE(QFile::exists(path(u"report.json"_s)));
}

} // namespace
