#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Which keyrings (the Secret Service's collections) an operation on an account's item
// opens, and which copies of the item it reads, writes and removes, decided from what
// the client saw of them. Nothing here speaks to the service: the client gathers the
// facts, asks for a plan and carries it out, and after an unlock gathers them again.
//
// The rules, as a user meets them:
// - The newest value wins. Copies of one account's item exist (an earlier version of
//   this program made a second one, another tool, a keyring copied over): a read takes
//   the copy modified last, the default collection's copy only breaking a tie, and
//   opens a locked collection for it rather than read an older value. An update writes
//   into an open copy and removes every other open one, so that a copy left behind a
//   lock is older than the value written and loses every later read.
// - Open only what is needed: the collections known to hold a copy the operation
//   needs; only when none is known, those that may be hiding one.
// - A collection its user declined lately is left alone, for itself only: it is
//   skipped, never a veto over the others. A removal, which its user asked for, may
//   ask even for it.
// - An item is missing only once every collection that could hold it was looked into.
// - An item can be locked on its own in an open collection (a service that asks its
//   user before each new client reads an entry). It is asked for together with every
//   other item of this application locked in that collection, so that its user answers
//   once for every account. A removal needs no access to an item: it only deletes.
namespace nuvora::KeyringPlan {

enum class Operation { read, update, add, remove };

// A copy of the account's item, as a collection's search showed it.
struct Copy {
    QString item;
    // Seconds since 1970 where the service shows it.
    std::optional<qint64> modified = std::nullopt;
    // Locked on its own while its collection is open: its user has not yet let this
    // client read or write it.
    bool locked = false;
};

struct Collection {
    QString path;
    bool isDefault = false;
    bool locked = false;
    // Whether `copies` is all it holds of the account: it was open over its search, or
    // it is locked and shows its items' attributes all the same.
    bool lookedInto = false;
    // Declined lately by its user.
    bool leftAlone = false;
    QList<Copy> copies{};
    // Every item of this application in it that is locked on its own, where a copy of
    // the account's is: all of them are asked for in one request.
    QStringList lockedItems{};
};

struct Plan {
    enum class Step {
        // Open the collections `unlock`, then look again and plan anew.
        unlock,
        // Ask for the items `unlock`, locked on their own, then look again and plan anew.
        unlockItems,
        // Read `item`.
        read,
        // Write into `item`; remove `others`, or overwrite those that cannot go.
        write,
        // Add a new item to the default collection.
        add,
        // Remove `others`.
        remove,
        // The account has no item in any collection.
        missing,
        // Out of reach for now (locked, declined, or, for an add, taken): the keyring
        // failure, without a dialog.
        failure,
    };
    Step step = Step::failure;
    QStringList unlock{};
    QString item{};
    QStringList others{};
};

// Whether nothing but an unlock could serve the operation while unlocks are paused:
// every collection is locked, and it is not a removal. Known before any search, so the
// client asks no more than the collections' locks.
bool lockedOut(Operation operation, const QList<Collection> &collections, bool unlocksPaused);

Plan decide(Operation operation, const QList<Collection> &collections, bool unlocksPaused);

} // namespace nuvora::KeyringPlan
