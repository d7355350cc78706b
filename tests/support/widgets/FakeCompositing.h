#pragma once

#include "kit/WindowCompositing.h"

namespace nuvora::test {

// The desktop's compositing as a test chooses it, for as long as this object lives:
// floating kit surfaces made meanwhile are see-through with a shadow (active) or cut
// to their outline (not).
class FakeCompositing final : public WindowCompositing {
public:
    explicit FakeCompositing(bool active) : m_active(active) { install(); }

    bool isActive() const override { return m_active; }

private:
    bool m_active;
};

} // namespace nuvora::test
