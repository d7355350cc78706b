#pragma once

#include <QList>

#include <chrono>

namespace nuvora::test {

// The processes below a process, read from /proc, for tests that must show that a
// program and everything it started are gone, and for measuring them all at once.
namespace ProcessTree {

// Every living process whose chain of parents reaches `pid`, not `pid` itself.
QList<qint64> descendants(qint64 pid);
// Whether a process with this id is alive (a zombie not yet reaped counts as gone).
bool isAlive(qint64 pid);
// Waits, serving the event loop, until none of `pids` is alive.
bool waitUntilGone(const QList<qint64> &pids, std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace ProcessTree

} // namespace nuvora::test
