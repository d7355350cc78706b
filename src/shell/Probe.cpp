#include "shell/Probe.h"

#include "core/NuvoraError.h"
#include "core/PosixFile.h"
#include "services/Clock.h"
#include "services/NetworkProviderService.h"
#include "services/SafeTransport.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <csignal>

#include <unistd.h>

namespace nuvora::Probe {

namespace {

// Nothing but the report may reach the terminal.
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

QByteArray successReport(const UsageSnapshot &snapshot)
{
    QJsonArray windows;
    for (const QuotaWindow &window : snapshot.windows) {
        windows.append(QJsonObject{{QStringLiteral("title"), window.title},
                                   {QStringLiteral("remaining_percent"), window.remaining()},
                                   {QStringLiteral("reset_time_available"), window.resetsAt.has_value()}});
    }
    // QJsonObject keeps its keys sorted, which is the order the report promises.
    const QJsonObject report{{QStringLiteral("status"), QStringLiteral("passed")},
                             {QStringLiteral("provider"), QStringLiteral("codex")},
                             {QStringLiteral("windows"), windows},
                             {QStringLiteral("credentials_printed"), false},
                             {QStringLiteral("credentials_modified"), false}};
    return QJsonDocument(report).toJson(QJsonDocument::Indented).trimmed();
}

QByteArray failureReport(const QString &reason)
{
    const QJsonObject report{{QStringLiteral("status"), QStringLiteral("not_verified")},
                             {QStringLiteral("reason"), reason},
                             {QStringLiteral("credentials_printed"), false}};
    return QJsonDocument(report).toJson(QJsonDocument::Compact);
}

QString failureReason(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NuvoraError &nuvoraError) {
        return nuvoraError.errorDescription();
    } catch (...) {
        return QStringLiteral("Network or local login unavailable");
    }
}

QCoro::Task<Outcome> run(ProviderService &service)
{
    std::exception_ptr failure;
    try {
        const ConnectedAccount adopted = service.localCodex();
        const UsageSnapshot snapshot = co_await service.codexUsage(adopted.credential);
        co_return Outcome{successReport(snapshot), passed};
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Outcome{failureReport(failureReason(failure)), notVerified};
}

int deliver(const Outcome &outcome, int fd)
{
    const QByteArray text = QString::fromUtf8(outcome.report).toUtf8() + '\n';
    return PosixFile::writeAll(fd, text) ? outcome.exitStatus : notVerified;
}

[[noreturn]] void exec(int argc, char **argv)
{
    qInstallMessageHandler(dropMessage);
    // A closed reader must turn into a failed write, not into a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication application(argc, argv);

    const SystemClock clock;
    NetworkProviderService service(SafeTransport::shared(), ProviderConfig::defaults(), clock);
    const Outcome outcome = QCoro::waitFor(run(service));
    // The report is written straight to the descriptor, so nothing is left to flush;
    // the process ends at once, tearing nothing down and joining no network thread.
    ::_exit(deliver(outcome, STDOUT_FILENO));
}

} // namespace nuvora::Probe
