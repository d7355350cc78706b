/*
 * Checks the two ways a finished sign-in enters the account list: renewing one chosen account, or
 * adding an account that may already be there. Both calls return a new list, and the tests compare
 * it with the one passed in. Accounts are the same when provider and identity match, where
 * composed and decomposed Unicode count as equal but letter case does not. The fixture gives each
 * test its own three accounts, of which only the second waits for a new login.
 */
#include "core/NuvoraError.h"
#include "core/UsageParser.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

// One text for all refusals, compared in full, so a change of wording must be made here too.
const QString refusal = u"登录账号与所选账号不符，或该账号状态已改变。原账号未更改，请重新选择。"_s;
// The same visible text in two spellings: é as one character here, and below as e followed by a
// combining accent. As plain strings they differ.
const QString precomposed = u"jos\u00e9:org"_s;
const QString decomposed = u"jose\u0301:org"_s;

// Its email, source and snapshot differ from those of signedIn, so a comparison shows which side a
// field came from.
Account account(const char *uuid, Provider provider, const QString &identity, const QString &nickname = {})
{
    Account a{.id = QUuid::fromString(QLatin1StringView(uuid)),
              .provider = provider,
              .identity = identity,
              .email = identity + u"@old.example"_s,
              .nickname = nickname,
              .source = u"old source"_s,
              .snapshot = UsageSnapshot{.windows = {{u"five_hour"_s, u"5 小时额度"_s, 10, std::nullopt}},
                                        .fetchedAt = Timestamp{1}}};
    return a;
}

// A freshly signed-in account as a sign-in delivers it.
Account signedIn(Provider provider, const QString &identity)
{
    Account a{.id = QUuid::fromString("{00000000-0000-4000-8000-0000000000ff}"_L1),
              .provider = provider,
              .identity = identity,
              .email = u"new@example.com"_s,
              .nickname = u"new nickname"_s,
              .source = u"new source"_s,
              .snapshot = UsageSnapshot{.fetchedAt = Timestamp{2}}};
    // A sign-in would not normally carry a failure. These values are here to show whether a call
    // copies them or resets them.
    a.error = u"new error"_s;
    a.authExpired = true;
    a.nextAttemptAt = Timestamp{3};
    a.failureCount = 4;
    return a;
}

class ListRules : public ::testing::Test {
protected:
    // The members are already initialised when this body runs, so the second account exists and
    // can be marked as expired.
    ListRules()
    {
        Account &stale = accounts[1];
        stale.authExpired = true;
        stale.error = u"登录已过期，请重新登录。"_s;
        stale.failureCount = 3;
        stale.nextAttemptAt = Timestamp{99};
    }

    QList<Account> accounts{account("{00000000-0000-4000-8000-000000000001}", Provider::codex, u"acct-1"_s),
                            account("{00000000-0000-4000-8000-000000000002}", Provider::claude, precomposed, u"工作"_s),
                            account("{00000000-0000-4000-8000-000000000003}", Provider::claude, u"other:org"_s)};
};

TEST_F(ListRules, ReauthorizedClearsTheFailureAndTakesOnlyEmailAndSource)
{
    const QList<Account> before = accounts;
    // Signs in with the decomposed spelling while the list holds the precomposed one, so the match
    // itself is under test.
    const QList<Account> result
        = UsageParser::reauthorized(accounts, accounts[1].id, signedIn(Provider::claude, decomposed));

    EXPECT_EQ(accounts, before);
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result[0], accounts[0]);
    EXPECT_EQ(result[2], accounts[2]);
    // Starts from the old account: id, nickname and snapshot must survive, and the failure fields
    // are cleared, not taken from the sign-in.
    Account expected = accounts[1];
    expected.email = u"new@example.com"_s;
    expected.source = u"new source"_s;
    expected.error = std::nullopt;
    expected.authExpired = false;
    expected.failureCount = 0;
    expected.nextAttemptAt = std::nullopt;
    EXPECT_EQ(result[1], expected);
    // QString compares code units, so this proves that the stored spelling stays and the new one
    // is not taken over.
    EXPECT_EQ(result[1].identity, precomposed);
}

struct RefusalCase {
    const char *name;
    int index; // the target's position in the list; -1: an id not in the list
    Provider provider;
    QString identity;
};

void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }

class ReauthorizedRefusal : public ListRules, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ReauthorizedRefusal, LeavesTheListAsItWas)
{
    const RefusalCase &c = GetParam();
    // The id ending in 9 is not in the fixture; the listed ones end in 1, 2 and 3.
    const QUuid target = c.index < 0 ? QUuid::fromString("{00000000-0000-4000-8000-000000000009}"_L1)
                                     : accounts[c.index].id;
    try {
        UsageParser::reauthorized(accounts, target, signedIn(c.provider, c.identity));
        ADD_FAILURE() << "accepted";
    } catch (const NuvoraError &error) {
        EXPECT_EQ(error.kind(), NuvoraError::Kind::message);
        EXPECT_EQ(error.text(), refusal);
    }
}

// The second row matches in provider and identity and is refused only because that account is not
// expired. The last signs in as the second account while the third is chosen: being somewhere in
// the list is not enough.
INSTANTIATE_TEST_SUITE_P(Cases, ReauthorizedRefusal, ::testing::Values(
    RefusalCase{"unknownTarget", -1, Provider::claude, precomposed},
    RefusalCase{"notAwaitingLogin", 0, Provider::codex, u"acct-1"_s},
    RefusalCase{"otherProvider", 1, Provider::codex, precomposed},
    RefusalCase{"otherIdentity", 1, Provider::claude, u"other:org"_s},
    RefusalCase{"identityLetterCase", 1, Provider::claude, u"JOS\u00c9:ORG"_s},
    RefusalCase{"identityOfAnotherListedAccount", 2, Provider::claude, precomposed}),
    nuvora::test::CaseName{});

TEST_F(ListRules, DeduplicatedReplacesTheFirstSameAccountKeepingIdAndNickname)
{
    // Now two entries match the sign-in, at positions 1 and 3. Only the first may change; the
    // later one is neither replaced nor removed.
    accounts.append(account("{00000000-0000-4000-8000-000000000004}", Provider::claude, decomposed, u"second"_s));
    const QList<Account> before = accounts;
    const Account adding = signedIn(Provider::claude, decomposed);

    const QList<Account> result = UsageParser::deduplicated(accounts, adding);

    EXPECT_EQ(accounts, before);
    ASSERT_EQ(result.size(), 4);
    // Starts from the new account, the reverse of reauthorized: snapshot and failure fields come
    // from the sign-in, and only id and nickname are kept.
    Account expected = adding;
    expected.id = accounts[1].id;
    expected.nickname = u"工作"_s;
    EXPECT_EQ(result[1], expected);
    EXPECT_EQ(result[0], accounts[0]);
    EXPECT_EQ(result[2], accounts[2]);
    EXPECT_EQ(result[3], accounts[3]);
}

TEST_F(ListRules, DeduplicatedAppendsANewAccount)
{
    // Same identity under another provider, and an identity that differs only in letter case.
    for (const Account &adding : {signedIn(Provider::codex, precomposed), signedIn(Provider::codex, u"ACCT-1"_s)}) {
        const QList<Account> result = UsageParser::deduplicated(accounts, adding);
        ASSERT_EQ(result.size(), 4);
        // The existing accounts keep their order and content, and the new one goes to the end.
        EXPECT_EQ(result.first(3), accounts);
        EXPECT_EQ(result[3], adding);
    }
    // An empty list is valid input and gives a list of one.
    EXPECT_EQ(UsageParser::deduplicated({}, signedIn(Provider::codex, u"x"_s)),
              QList<Account>{signedIn(Provider::codex, u"x"_s)});
}

} // namespace
