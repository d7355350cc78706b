// The tray application (`nuvora --qa-demo`) against a bare Qt Widgets tray program
// (bench/reference/tray.cpp), both on one private desktop (X server, bus,
// StatusNotifierItem watcher and host) and measured in the same run:
//   start-up        exec to the tray item registered with the watcher, median of 10
//   popup latency   the host's Activate call to the popup's first pixels on screen,
//                   median of 20; the reference shows a plain widget of the same size
//   idle            resident memory and wake-ups (context switches of every thread)
//                   over 10 s, from a second after start-up, with the popup never opened
//   Claude sign-in  the resident memory of the application and every process it
//                   started, before a Claude sign-in and 10 s after its window closed;
//                   the sign-in starts from the settings window's button over the
//                   accessibility bus and shows a stand-in login page (resident rather
//                   than proportional memory: a process's share of the libraries it
//                   shares changes with whatever else runs on the machine)
// Each line at the end is a ratio against the reference, or both counts.
//
// "--compare=<path>" measures another build of the application (an earlier commit's
// `nuvora`) beside it in the same run, for the start-up and the idle figures.

#include "support/BenchDesktop.h"
#include "support/BenchOptions.h"
#include "support/MedianRatios.h"
#include "support/ProcessTree.h"
#include "support/tray/AccessibilityBus.h"
#include "support/tray/ClaudePageStandIn.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace nuvora::bench;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString application = QStringLiteral(NUVORA_EXECUTABLE);
const QString reference = QStringLiteral(REFERENCE_TRAY_EXECUTABLE);
QString compared; // another build of the application, measured beside it
const QString popupTitle = u"Nuvora"_s;
const QString referencePopupTitle = u"Reference popup"_s;
constexpr int idleSeconds = 10;

BenchDesktop *desktop = nullptr;

QStringList programArguments(const QString &program, const QStringList &extra = {})
{
    return program == reference ? extra : QStringList{u"--qa-demo"_s} + extra;
}

// --- start-up ---------------------------------------------------------------------

void startUp(benchmark::State &state, const QString &program)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QProcess *process = desktop->tray.launch(program, programArguments(program), desktop->environment());
        const std::optional<TrayItem> item = desktop->tray.waitForItem(*process);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        stop(process);
        if (!item) {
            state.SkipWithError("no tray item");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// --- popup latency ----------------------------------------------------------------

struct PopupProgram {
    QProcess *process = nullptr;
    TrayItem item;
    QString title;
    QRect geometry; // where the popup shows
};
PopupProgram applicationPopup;
PopupProgram referencePopup;

// Starts the program and opens and closes its popup once, to learn where it shows.
bool prepare(PopupProgram &popup, const QString &program, const QString &title, const QStringList &extra = {})
{
    popup.title = title;
    popup.process = desktop->tray.launch(program, programArguments(program, extra), desktop->environment());
    const std::optional<TrayItem> item = desktop->tray.waitForItem(*popup.process);
    if (!item)
        return false;
    popup.item = *item;
    desktop->tray.activate(popup.item, 640, 12);
    if (!waitUntil([&] { return desktop->windows->shown(title).has_value(); }))
        return false;
    popup.geometry = desktop->windows->shown(title)->geometry;
    desktop->tray.activate(popup.item, 640, 12);
    return waitUntil([&] { return !desktop->windows->shown(title).has_value(); });
}

void popupLatency(benchmark::State &state, PopupProgram *popup)
{
    // A band across the popup's middle: what the screen shows there before it opens.
    const QRect band(popup->geometry.x() + 8, popup->geometry.center().y(), popup->geometry.width() - 16, 2);
    for (auto _ : state) {
        const QByteArray before = desktop->windows->screenPixels(band);
        QElapsedTimer clock;
        clock.start();
        desktop->tray.activate(popup->item, 640, 12);
        while (desktop->windows->screenPixels(band) == before) {
            if (clock.elapsed() > 10'000) {
                state.SkipWithError("the popup did not paint");
                return;
            }
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        desktop->tray.activate(popup->item, 640, 12);
        if (!waitUntil([&] { return !desktop->windows->shown(popup->title).has_value(); })) {
            state.SkipWithError("the popup did not close");
            return;
        }
        // The screen under the popup settles before the next opening.
        waitUntil([&] { return false; }, 50ms);
    }
}

// --- idle -------------------------------------------------------------------------

// Every thread's context switches so far: each wake-up of an idle process ends in one.
qint64 contextSwitches(qint64 pid)
{
    qint64 total = 0;
    const QDir tasks(u"/proc/%1/task"_s.arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + u"/status"_s));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return total;
}

qint64 residentKiB(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

struct Idle {
    qint64 kib = 0;
    qint64 wakeUps = 0;
};

// The programs launched together, left alone for a second after their items came,
// and then watched for `idleSeconds`.
std::vector<Idle> measureIdle(const QStringList &programs)
{
    std::vector<Idle> idle(programs.size());
    std::vector<QProcess *> processes;
    for (const QString &program : programs)
        processes.push_back(desktop->tray.launch(program, programArguments(program), desktop->environment()));
    const auto stopAll = [&] {
        for (QProcess *process : processes)
            stop(process);
    };
    for (QProcess *process : processes) {
        if (!desktop->tray.waitForItem(*process)) {
            stopAll();
            return {};
        }
    }
    wait(1s); // start-up's last events
    std::vector<qint64> before;
    for (QProcess *process : processes)
        before.push_back(contextSwitches(process->processId()));
    wait(std::chrono::seconds(idleSeconds));
    for (size_t i = 0; i < processes.size(); ++i) {
        idle[i].wakeUps = contextSwitches(processes[i]->processId()) - before[i];
        idle[i].kib = residentKiB(processes[i]->processId());
    }
    stopAll();
    return idle;
}

// --- Claude sign-in -----------------------------------------------------------------

struct Footprint {
    qint64 kib = 0; // resident, all processes together
    int processes = 0;
};

Footprint footprint(qint64 pid)
{
    Footprint total{residentKiB(pid), 1};
    for (const qint64 process : ProcessTree::descendants(pid)) {
        total.kib += residentKiB(process);
        ++total.processes;
    }
    return total;
}

struct SignIn {
    Footprint before;
    Footprint after;
    QString failure;
};

SignIn measureSignIn()
{
    constexpr auto settle = 5s;
    constexpr auto after = 10s;
    SignIn signIn;
    ClaudePageStandIn pages;
    AccessibilityBus accessibility(desktop->tray);
    if (!accessibility.start() || !pages.trustIn(desktop->user.filePath(u"home"_s))) {
        signIn.failure = u"no accessibility bus or NSS database"_s;
        return signIn;
    }
    QProcessEnvironment environment = desktop->environment();
    for (const QProcessEnvironment &more : {AccessibilityBus::programEnvironment(), pages.environment()}) {
        for (const QString &name : more.keys())
            environment.insert(name, more.value(name));
    }
    // A user without accounts: the settings window opens at launch.
    QProcess *app = desktop->tray.launch(application, {}, environment);
    const auto button = accessibility.waitFor([](const AccessibleNode &node) {
        return node.role == AccessibilityBus::rolePushButton && node.name == u"登录 Claude"_s;
    });
    if (!button) {
        signIn.failure = u"no sign-in button"_s;
        stop(app);
        return signIn;
    }
    wait(settle);
    signIn.before = footprint(app->processId());

    const QString title = u"连接 Claude · Nuvora"_s;
    accessibility.press(*button);
    const bool shown = waitUntil(
        [&] { return desktop->windows->shown(title) && !pages.server().requests(u"/login"_s).isEmpty(); }, 60s);
    wait(settle); // the page drawn and the engine settled
    if (!shown || !desktop->windows->requestClose(desktop->windows->shown(title)->id)
        || !waitUntil([&] { return ProcessTree::descendants(app->processId()).isEmpty(); }, 60s)) {
        signIn.failure = u"the sign-in window did not show, or did not close with its processes"_s;
        stop(app);
        return signIn;
    }
    wait(after);
    signIn.after = footprint(app->processId());
    stop(app);
    return signIn;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args(argv, argv + argc);
    compared = QString::fromLocal8Bit(takeOption(args, "--compare"));
    QCoreApplication core(argc, argv);
    BenchDesktop shared;
    desktop = &shared;
    if (!shared.start()) {
        std::fprintf(stderr, "no private desktop (Xvfb, dbus-daemon, status-notifier-watcher)\n");
        return 1;
    }

    if (!prepare(applicationPopup, application, popupTitle)) {
        std::fprintf(stderr, "the application's popup did not open\n");
        return 1;
    }
    const QSize size = applicationPopup.geometry.size();
    if (!prepare(referencePopup, reference, referencePopupTitle,
                 {u"--popup"_s, u"%1x%2"_s.arg(size.width()).arg(size.height())})) {
        std::fprintf(stderr, "the reference popup did not open\n");
        return 1;
    }

    benchmark::RegisterBenchmark("startUpReference", startUp, reference)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(10);
    benchmark::RegisterBenchmark("startUpApplication", startUp, application)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(10);
    if (!compared.isEmpty())
        benchmark::RegisterBenchmark("startUpCompared", startUp, compared)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(10);
    benchmark::RegisterBenchmark("popupReference", popupLatency, &referencePopup)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(20);
    benchmark::RegisterBenchmark("popupApplication", popupLatency, &applicationPopup)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(20);

    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    nuvora::bench::MedianReporter reporter(nuvora::bench::Clock::wall);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    stop(applicationPopup.process);
    stop(referencePopup.process);

    QStringList idlePrograms{reference, application};
    if (!compared.isEmpty())
        idlePrograms.append(compared);
    const std::vector<Idle> idle = measureIdle(idlePrograms);
    const SignIn signIn = measureSignIn();
    const auto ratio = [&](const char *measured, const char *floor) {
        const double base = reporter.medians[floor];
        return base > 0 ? reporter.medians[measured] / base : 0.0;
    };
    std::printf("start-up to the tray item / bare Qt tray (median wall time): %.4f (target <= 1.1)\n",
                ratio("startUpApplication", "startUpReference"));
    if (!compared.isEmpty())
        std::printf("  compared build: %.4f\n", ratio("startUpCompared", "startUpReference"));
    std::printf("popup open to first paint / plain widget of the same size (median wall time): %.4f (target <= 2)\n",
                ratio("popupApplication", "popupReference"));
    if (idle.empty()) {
        std::printf("idle: not measured (a tray item did not come)\n");
        return 1;
    }
    const auto idleLines = [&](const Idle &measured) {
        std::printf("resident memory idle, popup closed: %lld KiB / bare Qt tray %lld KiB: %.4f (target <= 1.25)\n",
                    static_cast<long long>(measured.kib), static_cast<long long>(idle[0].kib),
                    idle[0].kib > 0 ? double(measured.kib) / double(idle[0].kib) : 0.0);
        std::printf("wake-ups over %d s idle, popup closed: %lld / bare Qt tray %lld (target: 0; the demo store has "
                    "no refresh timer)\n",
                    idleSeconds, static_cast<long long>(measured.wakeUps), static_cast<long long>(idle[0].wakeUps));
    };
    idleLines(idle[1]);
    if (idle.size() > 2) {
        std::printf("  compared build:\n");
        idleLines(idle[2]);
    }
    if (!signIn.failure.isEmpty()) {
        std::printf("Claude sign-in: not measured (%s)\n", qPrintable(signIn.failure));
        return 1;
    }
    std::printf("resident memory of the application and its processes, 10 s after a Claude sign-in: %lld KiB "
                "(%d processes) / before it %lld KiB (%d processes): %.4f (target <= 1.1)\n",
                static_cast<long long>(signIn.after.kib), signIn.after.processes,
                static_cast<long long>(signIn.before.kib), signIn.before.processes,
                signIn.before.kib > 0 ? double(signIn.after.kib) / double(signIn.before.kib) : 0.0);
    return 0;
}
