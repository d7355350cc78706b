// Twenty Codex accounts refreshed in 150 runs (each run the store's refreshAll, one
// account after another) against a loopback HTTPS provider, with their credentials
// in the desktop's keyring: GNOME Keyring spoken to over D-Bus, in a private session
// bus that this program starts for itself, so that no one's own keyring is touched.
// The reference is the same store with an in-memory keyring. After 10 runs to settle
// caches, the resident memory is read before and after the 150 runs; each run reads
// every credential once, so what the keyring client keeps per read shows as growth.
// Printed at the end: both growths (target: at most 1.5 MB with the desktop keyring)
// and the run time with the desktop keyring against the reference's.

#include "core/Json.h"
#include "services/NetworkProviderService.h"
#include "services/SafeTransport.h"
#include "services/SecretServiceBackend.h"
#include "services/Vault.h"
#include "store/Store.h"
#include "support/AsyncResult.h"
#include "support/FakeClock.h"
#include "support/FakeLoginItem.h"
#include "support/LoopbackHttpsServer.h"
#include "support/MemorySecretBackend.h"
#include "support/PrivateKeyring.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

#include <unistd.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int accountCount = 20;
constexpr int warmUpRuns = 10;
constexpr int measuredRuns = 150;
constexpr double targetMegabytes = 1.5;
const char privateSessionMarker[] = "NUVORA_BENCH_PRIVATE_KEYRING";

qint64 residentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// One store over the real transport and provider service, against the loopback
// provider, with its credentials in `secrets`.
class Harness {
public:
    explicit Harness(SecretBackend &secrets)
        : m_transport({.allowedHosts = {LoopbackHttpsServer::host()}, .extraCaCertificates = {m_server.caCertificate()}},
                      m_clock),
          m_network(m_transport,
                    {.openaiAuthBase = m_server.url(),
                     .chatgptBase = m_server.url(),
                     .claudeBase = m_server.url(),
                     .authClaim = u"https://api.openai.com/auth"_s,
                     .homeFolder = m_folder.filePath(u"home"_s)},
                    m_clock)
    {
        m_server.setResponse(u"/backend-api/wham/usage"_s,
                             {.body = R"({"plan_type":"plus","rate_limit":{"primary_window":{"used_percent":42,)"
                                      R"("limit_window_seconds":18000,"reset_after_seconds":60}}})"});
        QList<Account> accounts;
        for (int n = 1; n <= accountCount; ++n) {
            accounts.append(Account{.id = QUuid::createUuid(),
                                    .provider = Provider::codex,
                                    .identity = u"acc-%1"_s.arg(n),
                                    .email = u"user%1@example.com"_s.arg(n),
                                    .nickname = {},
                                    .source = u"bench"_s});
            finish(Vault(secrets).save(Credential{.accessToken = u"access-%1"_s.arg(n)}, accounts.last().id));
        }
        m_store = std::make_unique<Store>(StoreParts{.paths = {m_folder.filePath(u"data"_s), m_folder.filePath(u"config"_s),
                                                               m_folder.filePath(u"home"_s)},
                                                     .secrets = secrets,
                                                     .clock = m_clock,
                                                     .loginItem = m_loginItem,
                                                     .provider = m_network},
                                          false, false);
        m_store->setAccounts(accounts);
    }

    // One run of the store; false unless every account was read.
    bool run()
    {
        finish(m_store->refreshAll());
        m_server.clearRequests(); // the server's own record of them is not the client's memory
        return std::all_of(m_store->accounts().cbegin(), m_store->accounts().cend(),
                           [](const Account &account) { return account.snapshot && !account.error; });
    }

private:
    QTemporaryDir m_folder;
    FakeClock m_clock;
    FakeLoginItem m_loginItem;
    LoopbackHttpsServer m_server;
    SafeTransport m_transport;
    NetworkProviderService m_network;
    std::unique_ptr<Store> m_store;
};

std::map<std::string, double> growthMegabytes;
std::map<std::string, double> runSeconds;

void refreshRuns(benchmark::State &state, bool desktopKeyring)
{
    MemorySecretBackend inMemory;
    SecretServiceBackend desktop(QDBusConnection::sessionBus());
    Harness harness(desktopKeyring ? static_cast<SecretBackend &>(desktop) : inMemory);
    for (int run = 0; run < warmUpRuns; ++run) {
        if (!harness.run()) {
            state.SkipWithError("a refresh failed");
            return;
        }
    }
    const qint64 before = residentBytes();
    for (auto _ : state) {
        if (!harness.run()) {
            state.SkipWithError("a refresh failed");
            return;
        }
    }
    const double growth = double(residentBytes() - before) / (1024.0 * 1024.0);
    state.counters["resident_growth_MB"] = growth;
    growthMegabytes[desktopKeyring ? "desktop keyring" : "in-memory keyring"] = growth;
}

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            runSeconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

BENCHMARK_CAPTURE(refreshRuns, desktopKeyring, true)->Iterations(measuredRuns)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(refreshRuns, inMemoryKeyring, false)->Iterations(measuredRuns)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Run again inside a session of its own, so that no one's own keyring is touched.
    if (!qEnvironmentVariableIsSet(privateSessionMarker)) {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments.append(QString::fromLocal8Bit(argv[i]));
        const int status = runWithPrivateKeyring(QString::fromLocal8Bit(argv[0]), arguments,
                                                 QString::fromLatin1(privateSessionMarker));
        return status < 0 ? 1 : status;
    }
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const auto &[name, growth] : growthMegabytes)
        std::printf("%s: resident growth over %d runs of %d refreshes: %.2f MB (target <= %g with the desktop keyring)\n",
                    name.c_str(), measuredRuns, accountCount, growth, targetMegabytes);
    const double desktop = runSeconds["refreshRuns/desktopKeyring"];
    const double reference = runSeconds["refreshRuns/inMemoryKeyring"];
    if (desktop > 0 && reference > 0)
        std::printf("run time, desktop keyring / in-memory keyring: %.2f\n", desktop / reference);
    return 0;
}
