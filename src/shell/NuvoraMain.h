#pragma once

namespace nuvora {

// The entry point: chooses from the process arguments alone between the headless
// probe and the application.
class NuvoraMain {
public:
    // The process's exit status.
    static int main(int argc, char **argv);
};

} // namespace nuvora
