#pragma once

#include "platform/Updater.h"

namespace nuvora::test {

// An update controller that counts what it is asked; tests emit its two signals
// themselves to play the controller's answers.
class FakeUpdater final : public Updater {
public:
    int starts = 0;
    int checks = 0;

    void start() override { ++starts; }
    void checkForUpdates() override { ++checks; }
};

} // namespace nuvora::test
