#pragma once

#include <exception>

namespace nuvora {

// A URL load that did not complete: no connection, a time-out, a TLS failure, or
// the load cancelled by its owner. The store shows its own text for it; what() is
// never shown.
class NetworkError : public std::exception {
public:
    enum class Kind { timedOut, tls, connection, cancelled };

    explicit NetworkError(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    const char *what() const noexcept override { return "network failure"; }

private:
    Kind m_kind;
};

} // namespace nuvora
