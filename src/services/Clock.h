#pragma once

#include "core/Timestamp.h"

namespace nuvora {

// The one source of "now"; injected so that tests can set the time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Timestamp now() const = 0;
};

// The wall clock.
class SystemClock final : public Clock {
public:
    Timestamp now() const override;
};

} // namespace nuvora
