// The tray's side of the sign-in helper, against a stand-in helper that says what each
// case scripts: only a well-formed session cookie is taken; everything else ends the
// sign-in with its message before any account request, and leaves no process behind.
#include "core/NuvoraError.h"
#include "login/ClaudeLogin.h"
#include "login/ClaudeSignInChannel.h"
#include "login/ClaudeSignInProcess.h"
#include "support/CaseName.h"
#include "support/FakeProviderService.h"
#include "support/LoginOutcome.h"
#include "support/ProcessTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString standIn = QStringLiteral(NUVORA_STAND_IN_HELPER);
const QString cancelled = u"Claude 登录已取消。"_s;
const QString brokeDown = u"Claude 登录窗口意外关闭，请重试。"_s;
const QString notOpened = u"无法打开 Claude 登录窗口，请确认应用安装完整后重试。"_s;

QList<qint64> helpers()
{
    return ProcessTree::descendants(QCoreApplication::applicationPid());
}

} // namespace

class ClaudeSignInProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(helpers().isEmpty()) << "a process of an earlier test is still there";
        m_provider.onClaudeOrganizations = [](const QString &) {
            return QList<QJsonObject>{QJsonObject{{u"uuid"_s, u"0b6c3a52-1f4e-4d2a-9c77-5e1f0a2b3c4d"_s}}};
        };
        m_provider.onClaudeAccount = [](const QString &) { return ClaudeAccountInfo{u"user-1"_s, u"a@example.com"_s}; };
    }

    void TearDown() override
    {
        m_login.reset();
        for (const char *name : {"NUVORA_STAND_IN_OUTPUT", "NUVORA_STAND_IN_THEN", "NUVORA_STAND_IN_RECORD"})
            qunsetenv(name);
        EXPECT_TRUE(QTest::qWaitFor([] { return helpers().isEmpty(); }, 30'000)) << "a helper was left behind";
    }

    // The stand-in writes `output`, then does `then`; the sign-in starts on it.
    void start(const QByteArray &output, const char *then, const QString &program = standIn)
    {
        QFile file(m_folder.filePath(u"output"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(output) == output.size());
        file.close();
        qputenv("NUVORA_STAND_IN_OUTPUT", QFile::encodeName(file.fileName()));
        qputenv("NUVORA_STAND_IN_THEN", then);
        qputenv("NUVORA_STAND_IN_RECORD", QFile::encodeName(m_folder.filePath(u"commands"_s)));

        ClaudeLoginOptions options;
        options.webApplication = QUrl(u"https://localhost"_s);
        options.pollInterval = 10ms;
        m_login = std::make_unique<ClaudeLogin>(
            m_provider, [program] { return ClaudeSignInProcess::start(program); }, options);
        m_login->start([this](LoginResult result) { m_results.append(std::move(result)); });
    }

    bool waitForResult() { return QTest::qWaitFor([&] { return !m_results.isEmpty(); }, 30'000); }

    // The commands the stand-in received, decoded as the real helper decodes them.
    QList<std::optional<ClaudeSignInChannel::Command>> commands() const
    {
        QFile file(m_folder.filePath(u"commands"_s));
        QList<std::optional<ClaudeSignInChannel::Command>> commands;
        if (!file.open(QIODevice::ReadOnly))
            return commands;
        ClaudeSignInChannel::LineReader reader;
        reader.append(file.readAll());
        while (const std::optional<QByteArray> line = reader.next())
            commands.append(ClaudeSignInChannel::decodeCommand(*line));
        return commands;
    }

    QTemporaryDir m_folder;
    FakeProviderService m_provider;
    std::unique_ptr<ClaudeLogin> m_login;
    QList<LoginResult> m_results;
};

TEST_F(ClaudeSignInProcessTest, AWellFormedSessionCookieSignsInAndTheHelperEnds)
{
    start(R"({"type":"cookies","cookies":[{"name":"sessionKey","domain":"localhost","value":"from-helper"}]})"
          "\n",
          "wait");
    ASSERT_TRUE(waitForResult());
    ASSERT_TRUE(std::holds_alternative<ConnectedAccount>(m_results.first())) << loginOutcome(m_results.first()).toStdString();
    EXPECT_EQ(std::get<ConnectedAccount>(m_results.first()).credential.sessionCookie, std::optional(u"from-helper"_s));

    // The helper ends once the window is no longer wanted; it was told what to show.
    ASSERT_TRUE(QTest::qWaitFor([] { return helpers().isEmpty(); }, 30'000));
    const auto received = commands();
    ASSERT_EQ(received.size(), 3);
    ASSERT_TRUE(received.at(0) && received.at(1) && received.at(2));
    const auto *show = std::get_if<ClaudeSignInChannel::Show>(&*received.at(0));
    const auto *load = std::get_if<ClaudeSignInChannel::Load>(&*received.at(1));
    ASSERT_TRUE(show && load);
    EXPECT_EQ(show->title, u"连接 Claude · Nuvora"_s);
    EXPECT_EQ(show->size, QSize(540, 720));
    EXPECT_EQ(load->url, QUrl(u"https://localhost/login"_s));
    EXPECT_EQ(load->timeout, 60s);
    const auto *subtitle = std::get_if<ClaudeSignInChannel::Subtitle>(&*received.last());
    ASSERT_TRUE(subtitle);
    EXPECT_EQ(subtitle->text, u"正在确认登录账号…"_s);
}

struct HelperCase {
    const char *name;
    QByteArray output;
    const char *then;
    bool killed; // killed once it runs
    QString message;
};

void PrintTo(const HelperCase &c, std::ostream *os)
{
    *os << c.name;
}

class ClaudeSignInHelperEnding : public ClaudeSignInProcessTest, public ::testing::WithParamInterface<HelperCase> {};

TEST_P(ClaudeSignInHelperEnding, EndsTheSignInWithItsMessageAndTakesNothing)
{
    const HelperCase &c = GetParam();
    start(c.output, c.then);
    if (c.killed) {
        ASSERT_TRUE(QTest::qWaitFor([] { return !helpers().isEmpty(); }, 30'000));
        for (const qint64 pid : helpers())
            ::kill(pid_t(pid), SIGKILL);
    }
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(loginOutcome(m_results.first()), c.message);
    EXPECT_TRUE(m_provider.calls.isEmpty()) << "a cookie was taken: " << m_provider.calls.join(u", "_s).toStdString();
    QTest::qWait(20);
    EXPECT_EQ(m_results.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Helpers, ClaudeSignInHelperEnding,
    ::testing::Values(
        HelperCase{"UserClosesTheWindow", R"({"type":"closed"})" "\n", "wait", false, cancelled},
        HelperCase{"TruncatedAnswer", R"({"type":"cookies","cookies":[{"name":"sessionKey","domain":"localh)", "exit",
                   false, brokeDown},
        HelperCase{"OversizedLine", QByteArray(ClaudeSignInChannel::maxLineBytes, 'x'), "wait", false, brokeDown},
        HelperCase{"Garbage", QByteArray("\x00\xff not a message\n", 18), "wait", false, brokeDown},
        HelperCase{"UnknownEvent", R"({"type":"opened"})" "\n", "wait", false, brokeDown},
        HelperCase{"CookieOfTheWrongForm",
                   R"({"type":"cookies","cookies":[{"name":"sessionKey","domain":"localhost","value":7}]})" "\n",
                   "wait", false, brokeDown},
        HelperCase{"CookieWithAHeaderOfItsOwn",
                   R"({"type":"cookies","cookies":[{"name":"sessionKey","domain":"localhost",)"
                   R"("value":"x\r\nX-Injected: 1"}]})" "\n",
                   "wait", false, brokeDown},
        HelperCase{"ExitsWithoutAnswering", "", "exit", false, brokeDown},
        HelperCase{"KilledMidSignIn", "", "wait", true, brokeDown}),
    CaseName());

TEST_F(ClaudeSignInProcessTest, AHelperThatCannotRunIsNoWindow)
{
    const QString notAProgram = m_folder.filePath(u"not-a-program"_s);
    QFile file(notAProgram);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("neither ELF nor script\n") > 0);
    file.close();
    EXPECT_EQ(ClaudeSignInProcess::start(notAProgram), nullptr) << "not executable";
    EXPECT_EQ(ClaudeSignInProcess::start(m_folder.filePath(u"missing"_s)), nullptr);
    EXPECT_EQ(ClaudeSignInProcess::start(u"nuvora-claude-signin"_s), nullptr) << "never a search of the PATH";
    EXPECT_EQ(ClaudeSignInProcess::start(QString()), nullptr);

    // Executable, but the system cannot run it.
    ASSERT_TRUE(file.setPermissions(file.permissions() | QFile::ExeOwner));
    start({}, "wait", notAProgram);
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(loginOutcome(m_results.first()), notOpened);
}

TEST_F(ClaudeSignInProcessTest, TheOwnersCancelEndsEvenAHelperThatIgnoresItsChannel)
{
    start({}, "ignore");
    ASSERT_TRUE(QTest::qWaitFor([] { return !helpers().isEmpty(); }, 30'000));
    const QList<qint64> running = helpers();
    m_login->finish(std::make_exception_ptr(NuvoraError::message(cancelled)));
    ASSERT_EQ(m_results.size(), 1);
    EXPECT_EQ(loginOutcome(m_results.first()), cancelled);
    m_login.reset();
    EXPECT_TRUE(ProcessTree::waitUntilGone(running));
}
