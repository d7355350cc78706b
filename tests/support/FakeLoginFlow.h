#pragma once

#include "core/Provider.h"
#include "login/LoginFlow.h"

#include <optional>
#include <utility>

namespace nuvora::test {

// A sign-in that delivers what the test tells it to. It keeps the completion until
// finish() hands it one result (at most once), may deliver that result from inside
// start(), and keeps writing to itself after the completion returns, so that an owner
// deleting it from inside the completion shows up under AddressSanitizer.
class FakeLoginFlow final : public LoginFlow {
public:
    explicit FakeLoginFlow(Provider forProvider) : provider(forProvider) {}

    const Provider provider;
    // Delivered from inside start() when set.
    std::optional<LoginResult> resultOnStart;
    int starts = 0;
    int deliveries = 0;
    int exchangeCancels = 0;

    bool running() const { return bool(m_completion); }
    bool startReturned() const { return m_startReturned; }
    // The completion as the owner handed it over (empty once delivered).
    const Completion &completion() const { return m_completion; }

    void start(Completion completion) override
    {
        ++starts;
        m_completion = std::move(completion);
        if (resultOnStart)
            finish(*resultOnStart);
        m_startReturned = true;
    }

    void finish(LoginResult result) override
    {
        if (!m_completion)
            return;
        const Completion completion = std::exchange(m_completion, {});
        completion(std::move(result));
        ++deliveries;
    }

    void cancelExchange() override { ++exchangeCancels; }

private:
    Completion m_completion;
    bool m_startReturned = false;
};

} // namespace nuvora::test
