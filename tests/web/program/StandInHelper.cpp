// A stand-in for the Claude sign-in helper, scripted through its environment:
//   NUVORA_STAND_IN_OUTPUT  a file whose bytes it writes to its standard output at once
//   NUVORA_STAND_IN_RECORD  a file it copies everything from its standard input into
//   NUVORA_STAND_IN_THEN    "wait" for the end of its input and exit 0 (the default),
//                           "exit" 0 at once, or "ignore" the end of its input and stay
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string setting(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

void copy(int from, int to)
{
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(from, buffer, sizeof buffer)) > 0) {
        if (to < 0)
            continue;
        for (ssize_t written = 0; written < count;) {
            const ssize_t step = ::write(to, buffer + written, size_t(count - written));
            if (step <= 0)
                return;
            written += step;
        }
    }
}

} // namespace

int main()
{
    if (const std::string output = setting("NUVORA_STAND_IN_OUTPUT"); !output.empty()) {
        if (FILE *file = std::fopen(output.c_str(), "rb")) {
            copy(fileno(file), STDOUT_FILENO);
            std::fclose(file);
        }
    }
    const std::string then = setting("NUVORA_STAND_IN_THEN");
    if (then == "exit")
        return 0;
    FILE *record = nullptr;
    if (const std::string path = setting("NUVORA_STAND_IN_RECORD"); !path.empty())
        record = std::fopen(path.c_str(), "wb");
    copy(STDIN_FILENO, record ? fileno(record) : -1);
    if (record)
        std::fclose(record);
    while (then == "ignore")
        ::pause();
    return 0;
}
