#pragma once

#include <exception>

namespace nuvora {

// A stored or transferred JSON document that does not have the required form. It
// carries no user text; each caller decides what the failure means for it.
class JsonReadError : public std::exception {
public:
    const char *what() const noexcept override { return "JSON document has the wrong form"; }
};

// A record that cannot be written, because it holds a number that is not finite.
class JsonWriteError : public std::exception {
public:
    const char *what() const noexcept override { return "JSON record holds a non-finite number"; }
};

} // namespace nuvora
