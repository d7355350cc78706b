/*
 * Queues coroutines per account. Awaiting a Taking either opens a line for the id and goes on at
 * once, or parks the coroutine's handle in the line already there. Releasing or destroying the
 * resulting Turn passes the line to its first waiter, or erases it when nobody waits.
 */
#include "store/CredentialTurns.h"

#include <algorithm>
#include <utility>

namespace nuvora {

CredentialTurns::Turn::Turn(Turn &&other) noexcept
    : m_turns(std::exchange(other.m_turns, nullptr)), m_id(other.m_id)
{
}

CredentialTurns::Turn &CredentialTurns::Turn::operator=(Turn &&other) noexcept
{
    if (this != &other) {
        release();
        m_turns = std::exchange(other.m_turns, nullptr);
        m_id = other.m_id;
    }
    return *this;
}

// Emptying m_turns first makes a second release, or one on a moved-from Turn, do nothing.
void CredentialTurns::Turn::release()
{
    if (CredentialTurns *turns = std::exchange(m_turns, nullptr).data())
        turns->handOn(m_id);
}

bool CredentialTurns::Taking::await_ready() const
{
    if (turns->m_lines.contains(id))
        return false;
    turns->m_lines.insert(id, Line{writer, {}});
    return true;
}

void CredentialTurns::Taking::await_suspend(std::coroutine_handle<> waiter) const
{
    turns->m_lines[id].waiting.push_back({waiter, writer});
}

bool CredentialTurns::replacing(const QUuid &id) const
{
    const auto line = m_lines.constFind(id);
    if (line == m_lines.cend())
        return false;
    return line->holder == Writer::replacement
           || std::any_of(line->waiting.cbegin(), line->waiting.cend(),
                          [](const Waiter &waiter) { return waiter.writer == Writer::replacement; });
}

void CredentialTurns::handOn(const QUuid &id)
{
    const auto line = m_lines.find(id);
    if (line == m_lines.end())
        return;
    if (line->waiting.empty()) {
        m_lines.erase(line);
        return;
    }
    // The turn goes to the next write, which resumes from the event loop rather than
    // inside the one that hands it on.
    const Waiter next = line->waiting.front();
    line->waiting.pop_front();
    // The entry stays in the map under its new holder, so a write that asks before the queued
    // resume runs still lines up behind it.
    line->holder = next.writer;
    QMetaObject::invokeMethod(this, [handle = next.handle] { handle.resume(); }, Qt::QueuedConnection);
}

} // namespace nuvora
