#pragma once

#include <exception>

namespace nuvora {

// An operation ended because its owner cancelled it.
class Cancelled : public std::exception {
public:
    const char *what() const noexcept override { return "cancelled"; }
};

} // namespace nuvora
