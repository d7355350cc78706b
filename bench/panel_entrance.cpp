// The popup's entrance as the X server sees it: the tray application
// (`nuvora --qa-demo`) against a bare Qt widget of the popup's size that fades in
// over 0.6 s (bench/reference/tray.cpp --entrance), both on one private desktop and
// measured in the same run. Each repetition launches the program afresh, lets it
// settle for a second as a user would before the first click, and then opens its
// popup twice through the host's Activate call:
//   first frame   Activate to the first frame drawn on the popup, for the first
//                 opening after launch and for a later one
//   frame rate    the frames drawn on the popup over the 0.5 s after its first frame
//   height        the popup's height on the first and on the later opening
// Frames are counted with the X DAMAGE extension (ScreenFrames). The figures at the end
// are medians of the repetitions, each with its ratio against the reference; the first
// opening's first frame is also given for every launch and at its slowest, since each
// launch must meet its limit.
//
// "--busy=N" keeps N threads spinning through the whole run: with `taskset -c 0,1` and
// --busy=2 the programs meet a loaded two-core machine. "--scale=N" runs both programs
// at N device pixels per point (QT_SCALE_FACTOR), as on a high-density screen.
// "--compare=<path>" measures another build of the application (an earlier commit's
// `nuvora`) beside it in the same run.

#include "support/BenchDesktop.h"
#include "support/BenchOptions.h"
#include "support/ScreenFrames.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace nuvora::bench;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString application = QStringLiteral(NUVORA_EXECUTABLE);
const QString reference = QStringLiteral(REFERENCE_TRAY_EXECUTABLE);
constexpr auto settleAfterLaunch = 1000ms;
constexpr auto entranceWindow = 500ms;
constexpr auto frameWait = 5000ms;

struct Desktop : BenchDesktop {
    std::unique_ptr<ScreenFrames> frames;
};
Desktop *desktop = nullptr;

struct Program {
    QString path;
    QStringList arguments;
    QString popupTitle;
};

// One opening as the server saw it.
struct Opening {
    double firstFrameMs = 0;
    double framesPerSecond = 0;
    int height = 0;
};

struct Figures {
    std::vector<double> firstOpeningMs;
    std::vector<double> laterOpeningMs;
    std::vector<double> firstOpeningFps;
    std::vector<double> laterOpeningFps;
    std::vector<double> firstOpeningHeight;
    std::vector<double> laterOpeningHeight;
};
Figures applicationFigures;
Figures comparedFigures;
Figures referenceFigures;

// Where the panel is clicked: the icon of a tray along the top of the screen. The
// pointer rests there, above the popup that opens below it, as after a real click.
constexpr QPoint icon(640, 12);

// Activates `item` and waits for its popup to be drawn and its entrance to pass.
std::optional<Opening> open(const TrayItem &item, const QString &popupTitle)
{
    desktop->windows->movePointer(icon);
    desktop->frames->clear();
    const ScreenFrames::Clock::time_point activated = ScreenFrames::Clock::now();
    desktop->tray.activate(item, icon.x(), icon.y());
    if (!waitUntil([&] { return desktop->windows->shown(popupTitle).has_value(); }, frameWait))
        return std::nullopt;
    const QRect popup = desktop->windows->shown(popupTitle)->geometry;
    if (!waitUntil([&] { return !desktop->frames->frames(popup).isEmpty(); }, frameWait))
        return std::nullopt;
    const ScreenFrames::Clock::time_point first = desktop->frames->frames(popup).first();
    wait(entranceWindow + 100ms);
    const QList<ScreenFrames::Clock::time_point> frames = desktop->frames->frames(popup);
    const auto during = std::count_if(frames.begin(), frames.end(), [&](auto at) { return at - first < entranceWindow; });
    return Opening{std::chrono::duration<double, std::milli>(first - activated).count(),
                   double(during) / std::chrono::duration<double>(entranceWindow).count(), popup.height()};
}

bool close(const TrayItem &item, const QString &popupTitle)
{
    desktop->tray.activate(item, icon.x(), icon.y());
    return waitUntil([&] { return !desktop->windows->shown(popupTitle).has_value(); });
}

void openings(benchmark::State &state, const Program *program, Figures *figures)
{
    for (auto _ : state) {
        QProcess *process = desktop->tray.launch(program->path, program->arguments, desktop->environment());
        const std::optional<TrayItem> item = desktop->tray.waitForItem(*process);
        if (!item) {
            stop(process);
            state.SkipWithError("no tray item");
            return;
        }
        wait(settleAfterLaunch);
        const std::optional<Opening> first = open(*item, program->popupTitle);
        const bool closed = first && close(*item, program->popupTitle);
        wait(300ms);
        const std::optional<Opening> later = closed ? open(*item, program->popupTitle) : std::nullopt;
        stop(process);
        if (!first || !later) {
            state.SkipWithError("the popup was not drawn");
            return;
        }
        state.SetIterationTime(first->firstFrameMs / 1000);
        state.counters["later_ms"] = later->firstFrameMs;
        state.counters["first_fps"] = first->framesPerSecond;
        state.counters["later_fps"] = later->framesPerSecond;
        figures->firstOpeningMs.push_back(first->firstFrameMs);
        figures->laterOpeningMs.push_back(later->firstFrameMs);
        figures->firstOpeningFps.push_back(first->framesPerSecond);
        figures->laterOpeningFps.push_back(later->framesPerSecond);
        figures->firstOpeningHeight.push_back(first->height);
        figures->laterOpeningHeight.push_back(later->height);
    }
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void print(const char *what, double measured, double floor, const char *unit, const char *target)
{
    std::printf("%s: %.1f %s / bare Qt widget %.1f %s: %.4f (%s)\n", what, measured, unit, floor, unit,
                floor > 0 ? measured / floor : 0.0, target);
}

void printEach(const char *what, const std::vector<double> &values, const char *target)
{
    std::printf("%s:", what);
    for (const double value : values)
        std::printf(" %.1f", value);
    const double slowest = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    std::printf(" ms; slowest %.1f ms (%s)\n", slowest, target);
}

void printApplication(const Figures &app, const Figures &floor)
{
    printEach("first opening, Activate to first frame, each launch", app.firstOpeningMs,
              "target: every launch within 50 ms");
    print("first opening, Activate to first frame (median)", median(app.firstOpeningMs), median(floor.firstOpeningMs),
          "ms", "target: within 50 ms");
    print("later opening, Activate to first frame (median)", median(app.laterOpeningMs), median(floor.laterOpeningMs),
          "ms", "target: within 50 ms");
    print("first opening, frames a second through the entrance (median)", median(app.firstOpeningFps),
          median(floor.firstOpeningFps), "fps", "target: at least 50 fps");
    print("later opening, frames a second through the entrance (median)", median(app.laterOpeningFps),
          median(floor.laterOpeningFps), "fps", "target: at least 50 fps");
    std::printf("popup height, first opening / later opening (median): %.0f px / %.0f px (target: equal)\n",
                median(app.firstOpeningHeight), median(app.laterOpeningHeight));
}

// Spins until the run ends, as another busy program on the machine would.
class Load {
public:
    explicit Load(int threads)
    {
        for (int thread = 0; thread < threads; ++thread)
            m_threads.emplace_back([this] {
                volatile unsigned long spins = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spins = spins + 1;
            });
    }
    ~Load()
    {
        m_stop = true;
        for (std::thread &thread : m_threads)
            thread.join();
    }

private:
    std::atomic_bool m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args(argv, argv + argc);
    const Load load(takeOption(args, "--busy").toInt());
    const QString compared = QString::fromLocal8Bit(takeOption(args, "--compare"));
    QCoreApplication core(argc, argv);
    Desktop shared;
    desktop = &shared;
    const QByteArray scale = takeOption(args, "--scale");
    if (!scale.isEmpty())
        shared.extra.insert(u"QT_SCALE_FACTOR"_s, QString::fromLatin1(scale));
    if (!shared.start()) {
        std::fprintf(stderr, "no private desktop (Xvfb, dbus-daemon, status-notifier-watcher)\n");
        return 1;
    }
    shared.frames = std::make_unique<ScreenFrames>(shared.tray.display());
    if (!shared.frames->isListening()) {
        std::fprintf(stderr, "the X server does not report damage\n");
        return 1;
    }

    // The reference popup takes the size the application's popup shows at.
    const Program nuvora{application, {u"--qa-demo"_s}, u"Nuvora"_s};
    QSize size(390, 699);
    {
        QProcess *process = shared.tray.launch(nuvora.path, nuvora.arguments, shared.environment());
        const std::optional<TrayItem> item = shared.tray.waitForItem(*process);
        if (item && open(*item, nuvora.popupTitle))
            size = shared.windows->shown(nuvora.popupTitle)->geometry.size();
        stop(process);
    }
    const Program bare{reference, {u"--entrance"_s, u"--popup"_s, u"%1x%2"_s.arg(size.width()).arg(size.height())},
                       u"Reference popup"_s};

    benchmark::RegisterBenchmark("openingsReference", openings, &bare, &referenceFigures)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
    benchmark::RegisterBenchmark("openingsApplication", openings, &nuvora, &applicationFigures)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
    const Program earlier{compared, nuvora.arguments, nuvora.popupTitle};
    if (!compared.isEmpty())
        benchmark::RegisterBenchmark("openingsCompared", openings, &earlier, &comparedFigures)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    printEach("bare Qt widget, first opening, Activate to first frame, each launch", referenceFigures.firstOpeningMs,
              "for comparison");
    printApplication(applicationFigures, referenceFigures);
    if (!compared.isEmpty()) {
        std::printf("compared build:\n");
        printApplication(comparedFigures, referenceFigures);
    }
    return 0;
}
