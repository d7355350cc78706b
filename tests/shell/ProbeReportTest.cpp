/*
 * Checks the probe inside the test process, from the text of its reports to the writing of them. A
 * success report is built from a usage snapshot and a failure report from an exception reduced to
 * a reason that may be shown. The run tests drive the whole coroutine against a fake provider
 * service, which first hands over the local login and then answers the usage request with it. The
 * last test passes an outcome to a file descriptor and checks the exit status that results.
 */
#include "core/JsonError.h"
#include "core/NuvoraError.h"
#include "services/Cancelled.h"
#include "services/NetworkError.h"
#include "shell/Probe.h"
#include "support/FakeProviderService.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

const QString unavailable = u"Network or local login unavailable"_s;

// The used percentages are chosen around the clamp: 120 leaves 0 remaining, -5 leaves 100, 42
// leaves 58 and 37.5 leaves 62.5, which must keep its fraction. Two windows have a reset time and
// two have none, so both values of "reset_time_available" appear.
UsageSnapshot fourWindows()
{
    const Timestamp reset{725763600};
    return {.windows = {{u"primary_window"_s, u"5 小时额度"_s, 120, reset},
                        {u"secondary_window"_s, u"每周额度"_s, -5, std::nullopt},
                        {u"seven_day_opus"_s, u"Opus 每周"_s, 42, reset},
                        {u"five_hour"_s, u"t"_s, 37.5, std::nullopt}},
            .plan = u"plus"_s,
            .fetchedAt = Timestamp{725760000}};
}

TEST(ProbeReport, SuccessIsPrettyWithSortedKeysAndClampedPercentages)
{
    // The text ends at the closing brace without a newline, which is added only on delivery. The
    // reset time itself is not printed, only whether there is one.
    const QByteArray expected = R"({
    "credentials_modified": false,
    "credentials_printed": false,
    "provider": "codex",
    "status": "passed",
    "windows": [
        {
            "remaining_percent": 0,
            "reset_time_available": true,
            "title": "5 小时额度"
        },
        {
            "remaining_percent": 100,
            "reset_time_available": false,
            "title": "每周额度"
        },
        {
            "remaining_percent": 58,
            "reset_time_available": true,
            "title": "Opus 每周"
        },
        {
            "remaining_percent": 62.5,
            "reset_time_available": false,
            "title": "t"
        }
    ]
})";
    EXPECT_EQ(Probe::successReport(fourWindows()), expected);
}

TEST(ProbeReport, FailureIsOneCompactLineWithoutTheModifiedKey)
{
    EXPECT_EQ(Probe::failureReport(u"登录已过期，请重新登录。"_s),
              R"({"credentials_printed":false,"reason":"登录已过期，请重新登录。","status":"not_verified"})");
}

struct ReasonCase {
    const char *name;
    // An exception_ptr can hold any type, so one table covers the application's own errors and
    // unrelated ones.
    std::exception_ptr error;
    QString reason;
};

void PrintTo(const ReasonCase &c, std::ostream *os) { *os << c.name; }

class ProbeReason : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ProbeReason, ShowsOnlyUserMessagesOrTheFixedText)
{
    EXPECT_EQ(Probe::failureReason(GetParam().error), GetParam().reason);
}

// Only NuvoraError texts reach the report. Any other exception here becomes the fixed text, even
// one with a message of its own: "token abc" stands for details that must not be printed.
INSTANTIATE_TEST_SUITE_P(Cases, ProbeReason, ::testing::Values(
    ReasonCase{"loginRequired", std::make_exception_ptr(NuvoraError::loginRequired()), u"登录已过期，请重新登录。"_s},
    ReasonCase{"rateLimited", std::make_exception_ptr(NuvoraError::rateLimited({1})),
               u"平台查询频率受限，稍后会自动重试。"_s},
    ReasonCase{"message", std::make_exception_ptr(NuvoraError::message(u"本机"_s)), u"本机"_s},
    ReasonCase{"jsonReader", std::make_exception_ptr(JsonReadError()), unavailable},
    ReasonCase{"network", std::make_exception_ptr(NetworkError(NetworkError::Kind::tls)), unavailable},
    ReasonCase{"cancelled", std::make_exception_ptr(Cancelled()), unavailable},
    ReasonCase{"otherWithItsOwnText", std::make_exception_ptr(std::runtime_error("token abc")), unavailable}),
    [](const auto &instance) { return std::string(instance.param.name); });

// --- the probe's road ---------------------------------------------------------------

ConnectedAccount localLogin()
{
    // Both tokens start with "secret" and the account is "acc-1", so the run test can search a
    // report for either one.
    return {.account = {.id = QUuid::createUuid(), .identity = u"acc-1"_s},
            .credential = {.accessToken = u"secret-access-token"_s, .idToken = u"secret-id-token"_s,
                           .accountID = u"acc-1"_s, .linkedCodex = true}};
}

TEST(ProbeRun, ReadsTheUsageOfTheAdoptedLoginAndPrintsNoCredential)
{
    FakeProviderService service;
    service.onLocalCodex = localLogin;
    service.onCodexUsage = [](const Credential &) { return fourWindows(); };

    // Runs the event loop until the coroutine is done, so the service it was given is still alive
    // throughout.
    const Probe::Outcome outcome = QCoro::waitFor(Probe::run(service));
    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.report, Probe::successReport(fourWindows()));
    // The order matters: the login has to be adopted before there is a credential to ask for usage
    // with.
    EXPECT_EQ(service.calls, (QStringList{u"localCodex"_s, u"codexUsage"_s}));
    ASSERT_EQ(service.usageCredentials.size(), 1);
    EXPECT_EQ(service.usageCredentials[0].accessToken, u"secret-access-token"_s);
    EXPECT_FALSE(outcome.report.contains("secret"));
    EXPECT_FALSE(outcome.report.contains("acc-1"));
}

struct RunFailureCase {
    const char *name;
    // Chooses which of the two calls throws the error: adopting the login, or reading the usage
    // after it was adopted.
    bool adoptionFails;
    std::exception_ptr error;
    QString reason;
};

void PrintTo(const RunFailureCase &c, std::ostream *os) { *os << c.name; }

class ProbeRunFailure : public ::testing::TestWithParam<RunFailureCase> {};

TEST_P(ProbeRunFailure, EndsInTheFailureReport)
{
    const RunFailureCase &c = GetParam();
    FakeProviderService service;
    service.onLocalCodex = [&]() -> ConnectedAccount {
        if (c.adoptionFails)
            std::rethrow_exception(c.error);
        return localLogin();
    };
    // The return type has to be written out, since a body that only throws would be deduced to
    // return void.
    service.onCodexUsage = [&](const Credential &) -> UsageSnapshot { std::rethrow_exception(c.error); };

    const Probe::Outcome outcome = QCoro::waitFor(Probe::run(service));
    EXPECT_EQ(outcome.exitStatus, 2);
    EXPECT_EQ(outcome.report, Probe::failureReport(c.reason));
    // A failed adoption ends the run after one call, without asking for usage; otherwise both
    // calls are recorded.
    EXPECT_EQ(service.calls.size(), c.adoptionFails ? 1 : 2);
}

// Both stages go through the same reduction to a reason: a JsonReadError during adoption and a
// NetworkError during the usage request end in the same fixed text.
INSTANTIATE_TEST_SUITE_P(Cases, ProbeRunFailure, ::testing::Values(
    RunFailureCase{"noLocalLogin", true,
                   std::make_exception_ptr(NuvoraError::message(u"未找到已登录的 Codex，请使用“登录 Codex”添加账号。"_s)),
                   u"未找到已登录的 Codex，请使用“登录 Codex”添加账号。"_s},
    RunFailureCase{"brokenLocalFile", true, std::make_exception_ptr(JsonReadError()), unavailable},
    RunFailureCase{"usageUnauthorized", false, std::make_exception_ptr(NuvoraError::loginRequired()),
                   u"登录已过期，请重新登录。"_s},
    RunFailureCase{"usageRateLimited", false, std::make_exception_ptr(NuvoraError::rateLimited({5})),
                   u"平台查询频率受限，稍后会自动重试。"_s},
    RunFailureCase{"networkDown", false,
                   std::make_exception_ptr(NetworkError(NetworkError::Kind::connection)), unavailable}),
    [](const auto &instance) { return std::string(instance.param.name); });

TEST(ProbeDeliver, WritesOneNewlineAndFailsWhenTheReportCannotBeWritten)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const Probe::Outcome outcome{Probe::successReport(fourWindows()), 0};
    // Nothing reads the pipe yet, so this relies on the short report fitting into the pipe's
    // buffer; a report larger than that would block here.
    EXPECT_EQ(Probe::deliver(outcome, fds[1]), 0);
    ::close(fds[1]);
    // The write end is closed before reading because readAll() reaches the end of a pipe only once
    // no writer is left. The reader owns its descriptor and closes it.
    QFile reader;
    ASSERT_TRUE(reader.open(fds[0], QIODevice::ReadOnly, QFile::AutoCloseHandle));
    EXPECT_EQ(reader.readAll(), outcome.report + '\n');

    // A success that cannot be told is not one.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    // On Linux every write to /dev/full fails as if the disk were full. The outcome passed in
    // still says 0, so the 2 expected below can come only from the failed write.
    ASSERT_GE(full, 0);
    EXPECT_EQ(Probe::deliver(outcome, full), 2);
    ::close(full);
}

} // namespace
