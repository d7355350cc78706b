// The headless probe without a local login, from exec to exit, against a bare core
// application that prints one line, each started 20 times in the same run. The
// probe should cost little more than the Qt start-up every program pays.

#include "support/MedianRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// An empty HOME, so that the probe finds no local login and never goes online.
std::string emptyHome()
{
    static std::string home = [] {
        char pattern[] = "/tmp/nuvora-bench-home.XXXXXX";
        const char *made = ::mkdtemp(pattern);
        return std::string(made ? made : "/nonexistent");
    }();
    return home;
}

// Starts `program` with `argument` (if any), its output thrown away, and waits.
bool runOnce(const char *program, const char *argument)
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        if (std::string(*entry).rfind("HOME=", 0) != 0)
            environment.emplace_back(*entry);
    }
    environment.push_back("HOME=" + emptyHome());
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<char *> argv{const_cast<char *>(program)};
    if (argument)
        argv.push_back(const_cast<char *>(argument));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status);
}

void bareQtReference(benchmark::State &state)
{
    for (auto _ : state) {
        if (!runOnce(REFERENCE_EXECUTABLE, nullptr))
            state.SkipWithError("the reference program did not run");
    }
}

void probeWithoutLocalLogin(benchmark::State &state)
{
    for (auto _ : state) {
        if (!runOnce(NUVORA_EXECUTABLE, "--probe-local-codex"))
            state.SkipWithError("the probe did not run");
    }
}

constexpr int repetitions = 20;
BENCHMARK(bareQtReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(repetitions);
BENCHMARK(probeWithoutLocalLogin)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(repetitions);

} // namespace

int main(int argc, char **argv)
{
    const int status = nuvora::bench::runAndPrintRatios(argc, argv, nuvora::bench::Clock::wall, "bareQtReference",
                                                        {"probeWithoutLocalLogin"}, "bare Qt start-up", 1.5);
    ::rmdir(emptyHome().c_str());
    return status;
}
