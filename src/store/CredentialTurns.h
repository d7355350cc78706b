#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <coroutine>
#include <deque>

namespace nuvora {

// One keyring write of an account's credential at a time, in the order they were
// asked for: the keyring answers asynchronously, so two writes of one account could
// otherwise land in either order. Writes of different accounts do not wait for each
// other. Main thread only.
class CredentialTurns final : public QObject {
    Q_OBJECT
public:
    // Who writes: a refresh storing its renewed credential (or the one it kept), or an
    // act of the user that replaces or removes the credential (a sign-in, a removal).
    enum class Writer { renewal, replacement };

    // The account's turn while it is held; handed on when it goes. Move-only.
    class Turn {
    public:
        Turn() = default;
        Turn(Turn &&other) noexcept;
        Turn &operator=(Turn &&other) noexcept;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn() { release(); }
        void release();

    private:
        friend class CredentialTurns;
        Turn(CredentialTurns *turns, QUuid id) : m_turns(turns), m_id(id) {}
        QPointer<CredentialTurns> m_turns;
        QUuid m_id;
    };

    struct Taking {
        CredentialTurns *turns;
        QUuid id;
        Writer writer;
        bool await_ready() const;
        void await_suspend(std::coroutine_handle<> waiter) const;
        Turn await_resume() const { return Turn(turns, id); }
    };

    // Awaited for the account's turn: at once when no write of it runs, else once the
    // writes asked for before have ended. A write still waiting when this object goes
    // is never resumed.
    Taking take(const QUuid &id, Writer writer) { return Taking{this, id, writer}; }

    // Whether a sign-in or a removal of the account holds its turn or waits for it.
    bool replacing(const QUuid &id) const;

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        Writer writer;
    };
    struct Line {
        Writer holder;
        std::deque<Waiter> waiting;
    };

    void handOn(const QUuid &id);

    // The accounts whose turn is held; an account is absent while nobody holds it.
    QHash<QUuid, Line> m_lines;
};

} // namespace nuvora
