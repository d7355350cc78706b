/*
 * Checks how accounts and credentials are turned into JSON and read back. Writing and reading are
 * often run as a pair, so a value lost or rounded on either side shows up as a difference. The
 * refusal cases patch members into the JSON of a valid account and expect the read to throw
 * JsonReadError. Numbers that JSON cannot express are stopped earlier, on writing, with
 * JsonWriteError.
 */
#include "core/Account.h"
#include "core/Credential.h"
#include "core/Json.h"
#include "core/JsonError.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

// Holds values that a careless round trip would change: non-ASCII text, the double 0.1 + 0.2,
// which is not the double 0.3, a time before the reference date, and one window without a reset
// time.
Account sampleAccount()
{
    Account account{.id = QUuid("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"),
                    .provider = Provider::claude,
                    .identity = u"user-1:0c5e1a2b-0000-4000-8000-000000000001"_s,
                    .email = u"ada@example.com"_s,
                    .nickname = u"工作"_s,
                    .source = u"Claude 独立网页登录"_s};
    account.snapshot = UsageSnapshot{
        .windows = {{u"five_hour"_s, u"5 小时"_s, 37.5, Timestamp{725760000.123456}},
                    {u"seven_day"_s, u"7 天"_s, 0.1 + 0.2, std::nullopt}},
        .plan = u"pro"_s,
        .fetchedAt = Timestamp{725759999.000001},
        .renewalDate = Timestamp{-1.5}};
    account.error = u"平台查询频率受限，稍后会自动重试。"_s;
    account.authExpired = true;
    account.nextAttemptAt = Timestamp{1e-300};
    // 9223372036854775807 needs 63 bits and a double has 53, so a path through double would round
    // it to 9223372036854775808.
    account.failureCount = std::numeric_limits<qint64>::max();
    return account;
}

// Builds a one-account list from a valid account whose members are replaced or extended by the
// given ones. The argument is JSON member text without the outer braces. Text that does not parse
// gives an empty patch and so an unchanged, valid account, which a refusal case would then report
// as not throwing.
QByteArray withAccountMember(const char *member)
{
    QJsonObject object = Account{.id = QUuid::createUuid(), .identity = u"x"_s}.toJson();
    const QJsonObject patch = QJsonDocument::fromJson(QByteArray("{") + member + "}").object();
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        // The string "<remove>" is a marker for this helper: it deletes the member, which is how a
        // row tests for a missing one.
        if (it.value().isString() && it.value().toString() == u"<remove>")
            object.remove(it.key());
        else
            object.insert(it.key(), it.value());
    }
    return "[" + json::serialize(object) + "]";
}

} // namespace

TEST(AccountJson, RoundTripsToAnEqualList)
{
    Account plain{.id = QUuid::createUuid(), .provider = Provider::codex, .identity = u"acct"_s,
                  .email = u"e"_s, .nickname = {}, .source = u"s"_s};
    const QList<Account> accounts{sampleAccount(), plain};
    const QList<Account> read = Account::readList(Account::writeList(accounts));
    EXPECT_EQ(read, accounts);
    EXPECT_EQ(read[0].failureCount, std::numeric_limits<qint64>::max());
}

// Null and absent mean the same for the optional members, and neither is written back as null.
// Unknown members are skipped on reading and therefore gone after the next write.
TEST(AccountJson, ReadsShuffledMembersNullsAndUnknownMembers)
{
    const QByteArray file = R"([{"failureCount":3,"unknown":{"a":1},"snapshot":null,"error":null,
        "nextAttemptAt":null,"source":"s","nickname":"","email":"e@x","identity":"i",
        "provider":"codex","authExpired":false,"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff"}])";
    const QList<Account> accounts = Account::readList(file);
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_FALSE(accounts[0].snapshot);
    EXPECT_FALSE(accounts[0].error);
    EXPECT_FALSE(accounts[0].nextAttemptAt);
    EXPECT_EQ(accounts[0].failureCount, 3);

    const QJsonObject written = json::asObject(json::parse(Account::writeList(accounts)).toArray().at(0));
    // The id was read in lower case; it is written in upper case and without braces.
    EXPECT_EQ(written.value("id"_L1).toString(), u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s);
    for (const char *absent : {"unknown", "snapshot", "error", "nextAttemptAt"})
        EXPECT_FALSE(written.contains(QLatin1StringView(absent))) << absent;
}

TEST(AccountJson, WholeNumberTimeIsReadAsSeconds)
{
    const QByteArray file = withAccountMember(R"("nextAttemptAt":725760000)");
    const Account account = Account::readList(file).at(0);
    // The number has neither fraction nor exponent and still counts as a time: 725760000 / 86400
    // is 8400 days after 2001-01-01, which is 2024-01-01.
    EXPECT_EQ(account.nextAttemptAt->toDateTime(), QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
}

class AccountJsonRejects : public ::testing::TestWithParam<const char *> {};

TEST_P(AccountJsonRejects, TheWholeDocument)
{
    const QJsonObject good = Account{.id = QUuid::createUuid(), .identity = u"x"_s}.toJson();
    QByteArray bad = withAccountMember(GetParam());
    // Takes off the closing bracket, and mid(1) below takes off the opening one, so that the bare
    // object can be put between the two good ones.
    bad.chop(1);
    // The bad account sits between two good ones: the whole list fails.
    const QByteArray file = "[" + json::serialize(good) + "," + bad.mid(1) + "," + json::serialize(good) + "]";
    EXPECT_THROW(Account::readList(file), JsonReadError) << GetParam();
}

// Types are not converted: "3" is no count, 0 is no bool and 1.5 is no whole number.
// 9223372036854775808 is one more than the largest qint64. Null, which passes for the optional
// members, is refused for failureCount and email. An id needs its hyphens, no braces and
// hexadecimal digits only, so the final G fails. The snapshot rows show that members inside nested
// objects are held to the same strictness.
INSTANTIATE_TEST_SUITE_P(Cases, AccountJsonRejects, ::testing::Values(
    R"("failureCount":"<remove>")",
    R"("failureCount":null)",
    R"("failureCount":1.5)",
    R"("failureCount":9223372036854775808)",
    R"("failureCount":"3")",
    R"("authExpired":0)",
    R"("authExpired":"<remove>")",
    R"("provider":"Codex")",
    R"("provider":"claude ")",
    R"("provider":"")",
    R"("id":"{6F9619FF-8B86-D011-B42D-00C04FC964FF}")",
    R"("id":"6F9619FF8B86D011B42D00C04FC964FF")",
    R"("id":"6F9619FF-8B86-D011-B42D-00C04FC964FG")",
    R"("identity":7)",
    R"("email":null)",
    R"("nickname":"<remove>")",
    R"("snapshot":{"windows":[],"fetchedAt":"1"})",
    R"("snapshot":{"windows":[{"id":"a","title":"t"}],"fetchedAt":1})",
    R"("snapshot":{"windows":{},"fetchedAt":1})",
    R"("error":false)",
    R"("nextAttemptAt":"1")"));

TEST(AccountJson, RejectsDocumentsThatAreNotAccountLists)
{
    for (const QByteArray &bytes : {QByteArray(""), QByteArray("{}"), QByteArray("[1]"),
                                   QByteArray("[] x"), QByteArray("[{]"), QByteArray("null")})
        EXPECT_THROW(Account::readList(bytes), JsonReadError) << bytes.constData();
    // An empty list is a valid document, unlike the empty input above.
    EXPECT_TRUE(Account::readList("[]").isEmpty());
}

// JSON has no notation for NaN or infinity, so the writer has to throw. In the first call the bad
// number sits in the second window of the second account, which shows that one bad value fails the
// whole list and not just its own entry.
TEST(AccountJson, RefusesToWriteNonFiniteNumbers)
{
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        Account account = sampleAccount();
        account.snapshot->windows[1].usedPercent = bad;
        EXPECT_THROW(Account::writeList({sampleAccount(), account}), JsonWriteError);
        // Starts again from a good account, so that the time is the one bad number in the second
        // check.
        account = sampleAccount();
        account.nextAttemptAt = Timestamp{bad};
        EXPECT_THROW(Account::writeList({account}), JsonWriteError);
    }
}

// Uses random 64-bit patterns as doubles, which spreads the values over the whole range of
// exponents and both signs. The fixed seed repeats the same sequence on each run, so the index in
// a failure message leads back to the same value.
TEST(AccountJson, EveryFiniteDoubleRoundTripsExactly)
{
    std::mt19937_64 random(42);
    std::uniform_int_distribution<quint64> bits;
    int checked = 0;
    for (int i = 0; i < 2000; ++i) {
        double value;
        const quint64 raw = bits(random);
        std::memcpy(&value, &raw, sizeof value);
        // A pattern whose exponent bits are all ones is NaN or an infinity. That is one in 2048,
        // so about one of the 2000 draws is skipped.
        if (!std::isfinite(value))
            continue;
        Account account{.id = QUuid::createUuid()};
        account.nextAttemptAt = Timestamp{value};
        const Account read = Account::readList(Account::writeList({account})).at(0);
        ASSERT_EQ(read.nextAttemptAt->seconds, value) << i;
        ++checked;
    }
    // Keeps the test from passing without having compared much, should the loop skip nearly every
    // value.
    EXPECT_GT(checked, 1500);
}

// Null and absent both leave an optional member empty, but a present one of the wrong type throws.
// accessToken and linkedCodex are required, and null does not satisfy that.
TEST(CredentialJson, OptionalsAndRequiredMembers)
{
    const Credential read = Credential::read(R"({"accessToken":"a","linkedCodex":true,"idToken":null})");
    EXPECT_EQ(read.accessToken, u"a"_s);
    EXPECT_TRUE(read.linkedCodex);
    EXPECT_FALSE(read.transferReadOnly.has_value());
    EXPECT_FALSE(read.idToken.has_value());

    EXPECT_THROW(Credential::read(R"({"accessToken":"a"})"), JsonReadError);
    EXPECT_THROW(Credential::read(R"({"accessToken":"a","linkedCodex":1})"), JsonReadError);
    EXPECT_THROW(Credential::read(R"({"accessToken":null,"linkedCodex":false})"), JsonReadError);
    EXPECT_THROW(Credential::read(R"({"accessToken":"a","linkedCodex":false,"transferReadOnly":"yes"})"),
                 JsonReadError);

    // The values are matched to the members by position, so reordering the members of Credential
    // changes what this line sets. All nine are given, which is why nine JSON members are expected
    // below.
    Credential full{u"at"_s, u"rt"_s, u"id"_s, u"acct"_s, Timestamp{1.25}, u"cookie"_s, u"org"_s, false, true};
    const QByteArray written = full.write();
    // Compares bytes after a second write, so a member dropped by the reader shows up as shorter
    // output.
    EXPECT_EQ(Credential::read(written).write(), written);
    EXPECT_EQ(json::asObject(json::parse(written)).size(), 9);
    // Unset optionals are left out altogether. QJsonObject returns its keys sorted, so the
    // expected order does not depend on how they were inserted.
    EXPECT_EQ(json::asObject(json::parse(Credential{u"a"_s}.write())).keys(),
              (QStringList{u"accessToken"_s, u"linkedCodex"_s}));
}
