// Which keyrings an operation opens and which copies of an account's item it reads,
// writes and removes, from what the client saw of them: one row per situation users
// meet, without a bus.
#include "services/KeyringPlan.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

using Operation = KeyringPlan::Operation;
using Step = KeyringPlan::Plan::Step;
using Collection = KeyringPlan::Collection;
using Copy = KeyringPlan::Copy;

// Collections named by their path: open ones, locked ones that show what they hold,
// and locked ones that hide it.
Collection open(const QString &path, QList<Copy> copies = {})
{
    return {.path = path, .locked = false, .lookedInto = true, .copies = std::move(copies)};
}
Collection locked(const QString &path, QList<Copy> copies = {})
{
    return {.path = path, .locked = true, .lookedInto = true, .copies = std::move(copies)};
}
Collection hiding(const QString &path) { return {.path = path, .locked = true, .lookedInto = false}; }
Collection asDefault(Collection collection)
{
    collection.isDefault = true;
    return collection;
}
Collection declined(Collection collection)
{
    collection.leftAlone = true;
    return collection;
}

// A collection that holds items of this application locked on their own.
Collection withLockedItems(Collection collection, QStringList items)
{
    collection.lockedItems = std::move(items);
    return collection;
}
// A copy locked on its own, as a service that asks before each new client reads shows it.
Copy lockedCopy(const QString &item, std::optional<qint64> modified = std::nullopt)
{
    return {.item = item, .modified = modified, .locked = true};
}

struct PlanCase {
    std::string name;
    Operation operation;
    QList<Collection> collections;
    KeyringPlan::Plan expected;
    bool unlocksPaused = false;
};

std::ostream &operator<<(std::ostream &out, const PlanCase &row) { return out << row.name; }

KeyringPlan::Plan reads(const QString &item) { return {.step = Step::read, .item = item}; }
KeyringPlan::Plan writes(const QString &item, QStringList others = {})
{
    return {.step = Step::write, .item = item, .others = std::move(others)};
}
KeyringPlan::Plan unlocks(QStringList collections) { return {.step = Step::unlock, .unlock = std::move(collections)}; }
KeyringPlan::Plan asksFor(QStringList items) { return {.step = Step::unlockItems, .unlock = std::move(items)}; }
KeyringPlan::Plan removes(QStringList items) { return {.step = Step::remove, .others = std::move(items)}; }
KeyringPlan::Plan only(Step step) { return {.step = step}; }

const PlanCase planCases[] = {
    // One copy where it is.
    {"OneOpenCopyIsRead", Operation::read, {asDefault(open(u"login"_s, {{u"l1"_s}}))}, reads(u"l1"_s)},
    {"OneOpenCopyIsWritten", Operation::update, {asDefault(open(u"login"_s, {{u"l1"_s}}))}, writes(u"l1"_s)},
    {"ACopyInAnotherOpenKeyringIsReadWhereItIs",
     Operation::read,
     {asDefault(open(u"login"_s)), open(u"work"_s, {{u"w1"_s}}), locked(u"other"_s)},
     reads(u"w1"_s)},

    // The newest value wins; the default keyring's copy only breaks a tie.
    {"TheNewestCopyIsReadOverTheDefaultOnes",
     Operation::read,
     {asDefault(open(u"login"_s, {{u"l1"_s, 5}})), open(u"work"_s, {{u"w1"_s, 9}})},
     reads(u"w1"_s)},
    {"TheDefaultOneBreaksATie",
     Operation::read,
     {open(u"work"_s, {{u"w1"_s, 7}}), asDefault(open(u"login"_s, {{u"l1"_s, 7}}))},
     reads(u"l1"_s)},
    {"AnUpdateWritesTheNewestOpenCopyAndRemovesTheOtherOpenOnes",
     Operation::update,
     {asDefault(open(u"login"_s, {{u"l1"_s, 5}})), open(u"work"_s, {{u"w1"_s, 9}}), open(u"home"_s, {{u"h1"_s, 2}})},
     writes(u"w1"_s, {u"l1"_s, u"h1"_s})},

    // A copy left behind a lock never wins over a newer one, and a newer one behind a
    // lock is opened for, never passed over for an older value.
    {"AnOlderCopyBehindALockIsNotReadOverANewerOpenOne",
     Operation::read,
     {asDefault(locked(u"login"_s, {{u"l1"_s, 5}})), open(u"work"_s, {{u"w1"_s, 9}})},
     reads(u"w1"_s)},
    {"AnUpdateWritesTheOpenCopyAndLeavesTheLockedOneOlder",
     Operation::update,
     {asDefault(locked(u"login"_s, {{u"l1"_s, 9}})), open(u"work"_s, {{u"w1"_s, 5}})},
     writes(u"w1"_s)},
    {"ANewerCopyBehindALockIsUnlockedForTheRead",
     Operation::read,
     {asDefault(locked(u"login"_s, {{u"l1"_s, 9}})), open(u"work"_s, {{u"w1"_s, 5}})},
     unlocks({u"login"_s})},
    {"ANewerCopyBehindADeclinedLockIsOutOfReach",
     Operation::read,
     {declined(locked(u"work"_s, {{u"w1"_s, 9}})), asDefault(open(u"login"_s, {{u"l1"_s, 5}}))},
     only(Step::failure)},
    {"AnUpdateWithEveryCopyLockedOpensTheNewestKeyringOnly",
     Operation::update,
     {asDefault(locked(u"login"_s, {{u"l1"_s, 5}})), locked(u"work"_s, {{u"w1"_s, 9}})},
     unlocks({u"work"_s})},
    {"AnUpdateWithEveryCopyLockedSkipsADeclinedKeyring",
     Operation::update,
     {asDefault(locked(u"login"_s, {{u"l1"_s, 5}})), declined(locked(u"work"_s, {{u"w1"_s, 9}}))},
     unlocks({u"login"_s})},
    {"ALockedDefaultKeyringShowingTheCopyIsUnlocked",
     Operation::read,
     {asDefault(locked(u"login"_s, {{u"l1"_s}}))},
     unlocks({u"login"_s})},

    // Missing only once every keyring that could hold it was looked into.
    {"AnItemNoKeyringHoldsIsMissing",
     Operation::read,
     {asDefault(open(u"login"_s)), locked(u"work"_s)},
     only(Step::missing)},
    {"AKeyringThatHidesItsLockedItemsIsOpenedWhenNoCopyIsSeen",
     Operation::update,
     {asDefault(open(u"login"_s)), hiding(u"two"_s)},
     unlocks({u"two"_s})},
    {"ADeclinedKeyringThatMayHideTheItemLeavesItOutOfReach",
     Operation::read,
     {asDefault(open(u"login"_s)), declined(hiding(u"two"_s))},
     only(Step::failure)},
    {"OnlyTheKeyringsNotDeclinedAreOpenedForAHiddenItem",
     Operation::read,
     {asDefault(hiding(u"login"_s)), declined(hiding(u"two"_s))},
     unlocks({u"login"_s})},

    // A declined keyring stands for itself only, and a keyring known to hold the copy
    // spares the ones that may be hiding one.
    {"ADeclinedKeyringIsNoVetoOverTheOneHoldingTheCopy",
     Operation::read,
     {asDefault(locked(u"login"_s, {{u"l1"_s}})), declined(hiding(u"two"_s))},
     unlocks({u"login"_s})},
    {"AKeyringThatMayHideACopyIsNotOpenedBesideTheOneHoldingIt",
     Operation::read,
     {asDefault(locked(u"login"_s, {{u"l1"_s}})), hiding(u"two"_s)},
     unlocks({u"login"_s})},

    // A removal reaches every copy, asking even for a keyring declined by a refresh.
    {"ARemovalOpensAKeyringThatMayHideACopy",
     Operation::remove,
     {asDefault(open(u"login"_s, {{u"l1"_s}})), hiding(u"two"_s)},
     unlocks({u"two"_s})},
    {"ARemovalAsksEvenForADeclinedKeyring",
     Operation::remove,
     {asDefault(open(u"login"_s, {{u"l1"_s}})), declined(hiding(u"two"_s)), declined(locked(u"work"_s, {{u"w1"_s}}))},
     unlocks({u"two"_s, u"work"_s})},
    {"ARemovalWithEveryKeyringLookedIntoRemovesEveryCopy",
     Operation::remove,
     {asDefault(open(u"login"_s, {{u"l1"_s}})), open(u"work"_s, {{u"w1"_s}}), locked(u"other"_s)},
     removes({u"l1"_s, u"w1"_s})},
    {"ARemovalOfAnItemNoKeyringHoldsIsMissing",
     Operation::remove,
     {asDefault(open(u"login"_s)), locked(u"other"_s)},
     only(Step::missing)},

    // A new account's item goes to the default keyring without a look behind any lock.
    {"ANewAccountIsAddedWithoutOpeningAnotherKeyring",
     Operation::add,
     {asDefault(open(u"login"_s)), hiding(u"two"_s)},
     only(Step::add)},
    {"ANewAccountAddedToALockedDefaultKeyringOpensIt",
     Operation::add,
     {asDefault(locked(u"login"_s)), hiding(u"two"_s)},
     unlocks({u"login"_s})},
    {"AnItemAlreadyThereIsNeverReplacedByAnAdd",
     Operation::add,
     {asDefault(open(u"login"_s)), open(u"work"_s, {{u"w1"_s}})},
     only(Step::failure)},

    // An item locked on its own in an open keyring is asked for, with every other item
    // of this application locked there, so that one answer serves every account.
    {"AnItemLockedOnItsOwnIsAskedForWithEveryLockedItemOfTheApplication",
     Operation::read,
     {asDefault(withLockedItems(open(u"login"_s, {lockedCopy(u"l2"_s)}), {u"l1"_s, u"l2"_s, u"l3"_s}))},
     asksFor({u"l2"_s, u"l1"_s, u"l3"_s})},
    {"AnUpdateOfAnItemLockedOnItsOwnAsksForIt",
     Operation::update,
     {asDefault(withLockedItems(open(u"login"_s, {lockedCopy(u"l1"_s)}), {u"l1"_s, u"l2"_s}))},
     asksFor({u"l1"_s, u"l2"_s})},
    {"ANewerCopyLockedOnItsOwnIsAskedForNeverPassedOver",
     Operation::read,
     {asDefault(open(u"login"_s, {{u"l1"_s, 5}})), withLockedItems(open(u"work"_s, {lockedCopy(u"w1"_s, 9)}), {u"w1"_s})},
     asksFor({u"w1"_s})},
    {"AnUpdateWritesACopyWithinReachAndRemovesOneLockedOnItsOwn",
     Operation::update,
     {asDefault(withLockedItems(open(u"login"_s, {lockedCopy(u"l1"_s, 9)}), {u"l1"_s})), open(u"work"_s, {{u"w1"_s, 5}})},
     writes(u"w1"_s, {u"l1"_s})},
    {"ARemovalDeletesAnItemLockedOnItsOwnWithoutAsking",
     Operation::remove,
     {asDefault(open(u"login"_s, {lockedCopy(u"l1"_s)})), open(u"work"_s, {{u"w1"_s}})},
     removes({u"l1"_s, u"w1"_s})},
    {"AnItemLockedOnItsOwnInALockedKeyringOpensTheKeyringFirst",
     Operation::read,
     {asDefault(locked(u"login"_s, {lockedCopy(u"l1"_s)}))},
     unlocks({u"login"_s})},

    // While no dialog may be shown, what only an unlock could serve fails at once.
    {"WhileUnlocksPauseAKeyringLockedAllOverIsOutOfReach",
     Operation::read,
     {asDefault(locked(u"login"_s, {{u"l1"_s}})), hiding(u"two"_s)},
     only(Step::failure),
     true},
    {"WhileUnlocksPauseAnOpenCopyIsStillRead",
     Operation::read,
     {asDefault(open(u"login"_s, {{u"l1"_s}})), hiding(u"two"_s)},
     reads(u"l1"_s),
     true},
    {"WhileUnlocksPauseARemovalStillAsks",
     Operation::remove,
     {asDefault(locked(u"login"_s, {{u"l1"_s}}))},
     unlocks({u"login"_s}),
     true},
};

class KeyringPlanTable : public ::testing::TestWithParam<PlanCase> {};

TEST_P(KeyringPlanTable, OpensOnlyWhatIsNeededAndTakesTheNewestValue)
{
    const PlanCase &row = GetParam();
    const KeyringPlan::Plan plan = KeyringPlan::decide(row.operation, row.collections, row.unlocksPaused);
    EXPECT_EQ(plan.step, row.expected.step);
    EXPECT_EQ(plan.unlock, row.expected.unlock);
    EXPECT_EQ(plan.item, row.expected.item);
    EXPECT_EQ(plan.others, row.expected.others);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyringPlanTable, ::testing::ValuesIn(planCases), test::CaseName());

} // namespace
