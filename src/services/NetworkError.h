#pragma once

#include <exception>

namespace nuvora {

// The network itself failed: no connection, a time-out, or a TLS failure. The
// store shows its own text for it; what() is never shown.
class NetworkError : public std::exception {
public:
    enum class Kind { timedOut, tls, connection };

    explicit NetworkError(Kind kind) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    const char *what() const noexcept override { return "network failure"; }

private:
    Kind m_kind;
};

} // namespace nuvora
