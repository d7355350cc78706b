#pragma once

#include <QUuid>

#include <functional>

namespace nuvora {

// Draws new identifiers; injected so that tests can make collisions happen.
using UuidGenerator = std::function<QUuid()>;

inline QUuid randomUuid() { return QUuid::createUuid(); }

} // namespace nuvora
