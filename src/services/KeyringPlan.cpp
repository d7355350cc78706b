#include "services/KeyringPlan.h"

#include <algorithm>

namespace nuvora::KeyringPlan {

namespace {

// A copy, with the collection that holds it.
struct Seen {
    const Copy *copy;
    const Collection *collection;
};

QList<Seen> copiesIn(const QList<Collection> &collections, bool openOnly = false)
{
    QList<Seen> seen;
    for (const Collection &collection : collections) {
        if (openOnly && collection.locked)
            continue;
        for (const Copy &copy : collection.copies)
            seen.append(Seen{&copy, &collection});
    }
    return seen;
}

// Whether the copy can be read or written without a dialog.
bool reachable(const Seen &seen) { return !seen.collection->locked && !seen.copy->locked; }

// Whether `a` holds a newer value than `b`: modified later (a time shown is later than
// none), then the default collection's, then one within reach, which needs no dialog.
bool newer(const Seen &a, const Seen &b)
{
    if (a.copy->modified != b.copy->modified)
        return a.copy->modified > b.copy->modified;
    if (a.collection->isDefault != b.collection->isDefault)
        return a.collection->isDefault;
    return reachable(a) && !reachable(b);
}

// The first of the newest; `copies` is not empty.
Seen newest(const QList<Seen> &copies)
{
    Seen best = copies.first();
    for (const Seen &candidate : copies) {
        if (newer(candidate, best))
            best = candidate;
    }
    return best;
}

Plan just(Plan::Step step) { return Plan{.step = step}; }

Plan unlocking(QStringList collections) { return Plan{.step = Plan::Step::unlock, .unlock = std::move(collections)}; }

// Asks for a copy locked on its own in an open collection, and with it for every other
// item of this application locked there: one answer lets every account be read.
Plan askingFor(const Seen &seen)
{
    QStringList items{seen.copy->item};
    for (const QString &item : seen.collection->lockedItems) {
        if (!items.contains(item))
            items.append(item);
    }
    return Plan{.step = Plan::Step::unlockItems, .unlock = std::move(items)};
}

Plan adding(const QList<Collection> &collections)
{
    // A new account's identifier is in no keyring; an item under it means something is
    // wrong, and it is never replaced.
    if (!copiesIn(collections).isEmpty())
        return just(Plan::Step::failure);
    for (const Collection &collection : collections) {
        if (collection.isDefault && collection.locked)
            return unlocking({collection.path});
    }
    return just(Plan::Step::add);
}

Plan removing(const QList<Collection> &collections)
{
    // Nothing may stay behind that its user thought gone: every collection holding a
    // copy, or that may be hiding one, is opened first, declined lately or not.
    QStringList toUnlock;
    for (const Collection &collection : collections) {
        if (collection.locked && (!collection.copies.isEmpty() || !collection.lookedInto))
            toUnlock.append(collection.path);
    }
    if (!toUnlock.isEmpty())
        return unlocking(toUnlock);
    Plan plan = just(Plan::Step::remove);
    for (const Seen &seen : copiesIn(collections))
        plan.others.append(seen.copy->item);
    return plan.others.isEmpty() ? just(Plan::Step::missing) : plan;
}

// Where no copy was seen: missing once every collection was looked into, else the
// collections that may be hiding it are opened, those left alone skipped.
Plan lookingFurther(const QList<Collection> &collections)
{
    QStringList hiding;
    QStringList askable;
    for (const Collection &collection : collections) {
        if (collection.lookedInto)
            continue;
        hiding.append(collection.path);
        if (!collection.leftAlone)
            askable.append(collection.path);
    }
    if (hiding.isEmpty())
        return just(Plan::Step::missing);
    return askable.isEmpty() ? just(Plan::Step::failure) : unlocking(askable);
}

Plan reading(const QList<Collection> &collections)
{
    const QList<Seen> copies = copiesIn(collections);
    if (copies.isEmpty())
        return lookingFurther(collections);
    // The newest value or none: never an older one in its place.
    const Seen latest = newest(copies);
    if (reachable(latest))
        return Plan{.step = Plan::Step::read, .item = latest.copy->item};
    if (!latest.collection->locked)
        return askingFor(latest);
    return latest.collection->leftAlone ? just(Plan::Step::failure) : unlocking({latest.collection->path});
}

Plan updating(const QList<Collection> &collections)
{
    const QList<Seen> copies = copiesIn(collections);
    if (copies.isEmpty())
        return lookingFurther(collections);
    const QList<Seen> open = copiesIn(collections, true);
    if (!open.isEmpty()) {
        // Written into a copy within reach; the others, locked on their own or not, go.
        QList<Seen> writable;
        std::copy_if(open.cbegin(), open.cend(), std::back_inserter(writable), reachable);
        if (writable.isEmpty())
            return askingFor(newest(open));
        // The value written is the newest there is; the copies behind a lock keep an
        // older one until an update reaches them.
        Plan plan{.step = Plan::Step::write, .item = newest(writable).copy->item};
        for (const Seen &other : open) {
            if (other.copy->item != plan.item)
                plan.others.append(other.copy->item);
        }
        return plan;
    }
    QList<Seen> askable;
    std::copy_if(copies.cbegin(), copies.cend(), std::back_inserter(askable),
                 [](const Seen &seen) { return !seen.collection->leftAlone; });
    return askable.isEmpty() ? just(Plan::Step::failure) : unlocking({newest(askable).collection->path});
}

} // namespace

bool lockedOut(Operation operation, const QList<Collection> &collections, bool unlocksPaused)
{
    return operation != Operation::remove && unlocksPaused && !collections.isEmpty()
        && std::all_of(collections.cbegin(), collections.cend(), [](const Collection &c) { return c.locked; });
}

Plan decide(Operation operation, const QList<Collection> &collections, bool unlocksPaused)
{
    if (lockedOut(operation, collections, unlocksPaused))
        return just(Plan::Step::failure);
    switch (operation) {
    case Operation::read:
        return reading(collections);
    case Operation::update:
        return updating(collections);
    case Operation::add:
        return adding(collections);
    case Operation::remove:
        return removing(collections);
    }
    return just(Plan::Step::failure);
}

} // namespace nuvora::KeyringPlan
