#pragma once

#include "services/Clock.h"

namespace nuvora::test {

// A clock that stands still until a test moves it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(Timestamp start = {725760000.0}) : m_now(start) {}

    Timestamp now() const override { return m_now; }
    void set(Timestamp now) { m_now = now; }
    void advance(double seconds) { m_now = m_now + seconds; }

private:
    Timestamp m_now;
};

} // namespace nuvora::test
