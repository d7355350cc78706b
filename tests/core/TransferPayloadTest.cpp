/*
 * These tests check how accounts and their sessions are packed for transfer: what a portable entry
 * keeps of a credential, how a payload is written to JSON and read back, which archive passwords
 * pass, and which payloads validation refuses. The larger suites are tables, where each row holds
 * a name, an input or a change, and the expected outcome, and one TEST_P body runs it. Validation
 * rows start from a fresh mixedPayload(), which passes unchanged, and then alter it in place, so a
 * refusal can be traced to the row's own change. Reading checks the shape of the JSON, while
 * validation checks the values, so a payload may be readable and still be refused.
 */
#include "TransferFixtures.h"

#include "core/AccountArchive.h"
#include "core/JsonError.h"
#include "core/TransferError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// True needs both a throw and the matching kind. A call that returns normally gives false, and so
// does a TransferError of another kind. An exception of any other type is not caught here and
// fails the running test.
bool isTransferError(const std::function<void()> &call, TransferError::Kind kind)
{
    try {
        call();
    } catch (const TransferError &error) {
        return error.kind() == kind;
    }
    return false;
}

// The count is in pieces, not bytes, so limits in bytes have to be worked out per piece: 512 times
// "é" is 1024 bytes in UTF-8.
QString repeated(const QString &piece, qsizetype times)
{
    return piece.repeated(times);
}

// ---- Export form of one account ---------------------------------------------------

struct PortableRow {
    std::string name;
    QString accessToken;
    // The expiry the session carries before export. It survives when the token gives no usable
    // one.
    std::optional<Timestamp> oldExpiry;
    std::optional<Timestamp> expectedExpiry;
};

// Rows print as their name: they may hold tokens.
void PrintTo(const PortableRow &row, std::ostream *out) { *out << row.name; }

class PortableCodex : public testing::TestWithParam<PortableRow> {};

TEST_P(PortableCodex, BecomesAReadOnlySessionExpiringWithItsToken)
{
    const PortableRow &row = GetParam();
    const Account account = mixedPayload().entries[0].account;
    // The fields that export must drop are filled in as well, so finding them empty afterwards
    // proves that they were removed and not merely never set.
    Credential session;
    session.accessToken = row.accessToken;
    session.refreshToken = u"refresh"_s;
    session.idToken = u"id"_s;
    session.accountID = account.identity;
    session.expiresAt = row.oldExpiry;
    session.sessionCookie = u"cookie"_s;
    session.organizationID = u"org"_s;
    session.linkedCodex = true;

    const TransferEntry entry = TransferEntry::portable(account, session);

    EXPECT_EQ(entry.account, account);
    // Stops the test here when there is no credential, because the next line dereferences the
    // optional.
    ASSERT_TRUE(entry.credential);
    const Credential &out = *entry.credential;
    EXPECT_FALSE(out.refreshToken);
    EXPECT_FALSE(out.idToken);
    EXPECT_FALSE(out.linkedCodex);
    // Compared with an engaged optional on purpose: an optional holding false also converts to
    // true, so a plain EXPECT_TRUE would let it through.
    EXPECT_EQ(out.transferReadOnly, std::optional<bool>(true));
    // Written as a boolean check, so a failure prints the expression and not the two token texts.
    EXPECT_TRUE(out.accessToken == row.accessToken);
    EXPECT_EQ(out.accountID, session.accountID);
    EXPECT_EQ(out.sessionCookie, session.sessionCookie);
    EXPECT_EQ(out.organizationID, session.organizationID);
    EXPECT_EQ(out.expiresAt, row.expectedExpiry);
}

// Differs from both expiries the tokens below can yield, so the result shows which source won. For
// example, Unix time 1700000000.75 becomes 721692800.75 as a Timestamp, not 700000000.5.
const Timestamp oldExpiry{700000000.5};

// A positive numeric "exp" replaces the old expiry, even the value 1, which is long past: the rule
// is about the sign, not about the token still being valid. Zero, a negative number, a number
// written as text, a missing "exp" and a token that can't be decoded all leave the old expiry as
// it was, including when there was none.
INSTANTIATE_TEST_SUITE_P(
    ExpiryFromTheToken, PortableCodex,
    testing::Values(
        PortableRow{"PositiveExpWithFraction", token({{u"exp"_s, 1700000000.75}}), oldExpiry,
                    Timestamp::fromUnixSeconds(1700000000.75)},
        PortableRow{"PositiveExpWithoutOldExpiry", token({{u"exp"_s, 1}}), std::nullopt,
                    Timestamp::fromUnixSeconds(1)},
        PortableRow{"ZeroExpKeepsOld", token({{u"exp"_s, 0}}), oldExpiry, oldExpiry},
        PortableRow{"NegativeExpKeepsOld", token({{u"exp"_s, -5}}), oldExpiry, oldExpiry},
        PortableRow{"StringExpKeepsOld", token({{u"exp"_s, u"1700000000"_s}}), oldExpiry, oldExpiry},
        PortableRow{"NoExpKeepsNone", token({{u"iat"_s, 1700000000}}), std::nullopt, std::nullopt},
        PortableRow{"UndecodableTokenKeepsOld", u"not-a-token"_s, oldExpiry, oldExpiry}),
    RowName());

// The stripping applies to Codex sessions. A Claude session has to come out with its refresh
// token, and an account given without a session has to come out without one.
TEST(PortableEntry, LeavesClaudeSessionsAndBareAccountsAsTheyAre)
{
    const TransferEntry claude = claudeEntry(u"user-1"_s);
    // Works on a copy and adds the very fields that a Codex session would lose, so the test would
    // notice if the Codex treatment reached a Claude session.
    Credential session = *claude.credential;
    session.refreshToken = u"refresh"_s;
    session.idToken = u"id"_s;
    session.expiresAt = oldExpiry;

    const TransferEntry out = TransferEntry::portable(claude.account, session);
    EXPECT_EQ(out.account, claude.account);
    ASSERT_TRUE(out.credential);
    // Comparing the JSON covers the written fields of the credential in one check, and a failure
    // doesn't print the tokens.
    EXPECT_TRUE(out.credential->toJson() == session.toJson());

    // The entry's own credential is deliberately not passed, so accounts that do have a session in
    // the fixture are also tried as bare ones.
    for (const TransferEntry &entry : mixedPayload().entries) {
        const TransferEntry bare = TransferEntry::portable(entry.account, std::nullopt);
        EXPECT_EQ(bare.account, entry.account);
        EXPECT_FALSE(bare.credential);
    }
}

// ---- JSON form --------------------------------------------------------------------

TEST(TransferPayloadJson, MakesATaggedPayloadAndReadsBackEqual)
{
    const TransferPayload original = mixedPayload();
    EXPECT_EQ(original.format, u"Nuvora Accounts"_s);
    EXPECT_EQ(original.version, 1);
    EXPECT_EQ(original.createdAt, fixedNow);

    const QByteArray bytes = original.toJson();
    const TransferPayload read = TransferPayload::fromJson(bytes);
    EXPECT_EQ(read.format, original.format);
    EXPECT_EQ(read.version, original.version);
    EXPECT_EQ(read.createdAt, original.createdAt);
    // The sizes must agree before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(read.entries.size(), original.entries.size());
    for (qsizetype i = 0; i < read.entries.size(); ++i) {
        EXPECT_EQ(read.entries[i].account, original.entries[i].account);
        // Compares just the presence of a credential. Its contents are covered by the byte
        // comparison after the loop.
        EXPECT_EQ(read.entries[i].credential.has_value(), original.entries[i].credential.has_value());
    }
    // Writing the payload that was read must reproduce the same bytes. This catches a credential
    // field lost on the way, and it also requires the writer to give a stable output for equal
    // payloads.
    EXPECT_TRUE(read.toJson() == bytes);

    // Looks at the raw JSON, because the reader treats a null credential like an absent one and so
    // can't tell them apart. The writer must leave the key out for the third entry, which has no
    // session.
    const QJsonArray entries = json::asObject(json::parse(bytes)).value("entries"_L1).toArray();
    EXPECT_TRUE(entries[0].toObject().contains("credential"_L1));
    EXPECT_FALSE(entries[2].toObject().contains("credential"_L1));
}

// JSON has no notation for infinity, so writing has to fail with an exception instead of producing
// text that can't be read back.
TEST(TransferPayloadJson, RefusesANonFiniteNumber)
{
    TransferPayload payload = mixedPayload();
    payload.createdAt = Timestamp{std::numeric_limits<double>::infinity()};
    EXPECT_THROW(payload.toJson(), JsonWriteError);
}

// One JSON text and whether it can be read. An unreadable row must end in JsonReadError.
struct ReadRow {
    std::string name;
    QByteArray json; // ACCOUNT stands for a readable account object
    bool readable;
};

// Rows print as their name: they may hold tokens.
void PrintTo(const ReadRow &row, std::ostream *out) { *out << row.name; }

class TransferPayloadRead : public testing::TestWithParam<ReadRow> {};

TEST_P(TransferPayloadRead, FollowsTheStrictForm)
{
    // The account object comes from the real writer, so the rows stay readable if the account's
    // form changes. A row without the placeholder is left untouched by the replacement.
    const QByteArray accountJson = json::serialize(account(Provider::codex, u"acct"_s).toJson());
    QByteArray text = GetParam().json;
    text.replace("ACCOUNT", accountJson);
    if (GetParam().readable) {
        const TransferPayload payload = TransferPayload::fromJson(text);
        ASSERT_EQ(payload.entries.size(), 1);
        // No readable row supplies a credential object: one leaves the key out and the other gives
        // null. Both must read as no credential.
        EXPECT_FALSE(payload.entries[0].credential);
    } else {
        EXPECT_THROW(TransferPayload::fromJson(text), JsonReadError);
    }
}

// The second row shows what the reader tolerates: any key order, unknown keys in the root and in
// an entry, a negative createdAt of -1500, and a format text of "?". The tag's value is therefore
// not a matter for reading, and the "f" in later rows is not why they fail. Those rows fail for a
// missing member, a wrong JSON type, a version of 1.5, or an array as the root.
INSTANTIATE_TEST_SUITE_P(
    Members, TransferPayloadRead,
    testing::Values(
        ReadRow{"Minimal", R"({"format":"Nuvora Accounts","version":1,"createdAt":1,"entries":[{"account":ACCOUNT}]})",
                true},
        ReadRow{"NullCredentialAndUnknownKeys",
                R"({"x":[1],"entries":[{"credential":null,"account":ACCOUNT,"y":2}],"createdAt":-1.5e3,"version":1,"format":"?"})",
                true},
        ReadRow{"WithoutFormat", R"({"version":1,"createdAt":1,"entries":[{"account":ACCOUNT}]})", false},
        ReadRow{"WithoutVersion", R"({"format":"f","createdAt":1,"entries":[{"account":ACCOUNT}]})", false},
        ReadRow{"FractionalVersion", R"({"format":"f","version":1.5,"createdAt":1,"entries":[{"account":ACCOUNT}]})",
                false},
        ReadRow{"VersionAsText", R"({"format":"f","version":"1","createdAt":1,"entries":[{"account":ACCOUNT}]})",
                false},
        ReadRow{"WithoutCreatedAt", R"({"format":"f","version":1,"entries":[{"account":ACCOUNT}]})", false},
        ReadRow{"EntriesNotAnArray", R"({"format":"f","version":1,"createdAt":1,"entries":{"account":ACCOUNT}})",
                false},
        ReadRow{"EntryWithoutAccount", R"({"format":"f","version":1,"createdAt":1,"entries":[{"credential":null}]})",
                false},
        ReadRow{"CredentialAsText",
                R"({"format":"f","version":1,"createdAt":1,"entries":[{"account":ACCOUNT,"credential":"t"}]})", false},
        ReadRow{"AccountWithoutIdentity",
                R"({"format":"f","version":1,"createdAt":1,"entries":[{"account":{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","provider":"codex","email":"","nickname":"","source":"","authExpired":false,"failureCount":0}}]})",
                false},
        ReadRow{"RootIsAnArray", R"([{"account":ACCOUNT}])", false}),
    RowName());

// ---- Password rule ----------------------------------------------------------------

struct PasswordRow {
    std::string name;
    QString password;
    bool passes;
};

// Rows print as their name: they may hold tokens.
void PrintTo(const PasswordRow &row, std::ostream *out) { *out << row.name; }

class PasswordRule : public testing::TestWithParam<PasswordRow> {};

// A refused password must raise the password kind in particular, so a failure for some other
// reason does not count as a pass.
TEST_P(PasswordRule, CountsCharactersAndBytes)
{
    // Wrapped in a lambda so that the call happens inside the assertion, where a throw can be
    // observed.
    const auto check = [&] { AccountArchive::checkPassword(GetParam().password); };
    if (GetParam().passes)
        EXPECT_NO_THROW(check());
    else
        EXPECT_TRUE(isTransferError(check, TransferError::Kind::password));
}

const QString grinning = u"\U0001F600"_s;                   // one character, 4 bytes
const QString flag = u"\U0001F1E8\U0001F1F3"_s;             // one character, 8 bytes
const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s; // one character, 18 bytes
const QString accented = u"e\u0301"_s;                      // one character, two code points

// A password needs at least 12 characters as a reader sees them and at most 1024 bytes in UTF-8.
// Eleven flags are refused although they hold 22 code points, and ten letters plus an accented one
// are 12 code points but 11 characters. At the upper end 341 three-byte characters make 1023 bytes
// and pass, while 342 make 1026 and fail. Blanks count like other characters.
INSTANTIATE_TEST_SUITE_P(
    Passwords, PasswordRule,
    testing::Values(PasswordRow{"TwelveEmoji", repeated(grinning, 12), true},
                    PasswordRow{"ElevenEmoji", repeated(grinning, 11), false},
                    PasswordRow{"TwelveFlags", repeated(flag, 12), true},
                    PasswordRow{"ElevenFlagsOfTwentyTwoCodePoints", repeated(flag, 11), false},
                    PasswordRow{"ElevenZwjFamilies", repeated(family, 11), false},
                    PasswordRow{"ElevenLettersAndAnAccentedOne", u"abcdefghijk"_s + accented, true},
                    PasswordRow{"TenLettersAndAnAccentedOne", u"abcdefghij"_s + accented, false},
                    PasswordRow{"TwelveBlanks", u"            "_s, true},
                    PasswordRow{"Empty", QString(), false},
                    PasswordRow{"ElevenLetters", u"abcdefghijk"_s, false},
                    PasswordRow{"Ascii1024", repeated(u"a"_s, 1024), true},
                    PasswordRow{"Ascii1025", repeated(u"a"_s, 1025), false},
                    PasswordRow{"ThreeByte341", repeated(u"密"_s, 341), true},
                    PasswordRow{"ThreeByte342", repeated(u"密"_s, 342), false}),
    RowName());

// ---- Payload rules ----------------------------------------------------------------

struct RuleRow {
    std::string name;
    // Edits a payload that is valid beforehand. It runs once, before validation.
    std::function<void(TransferPayload &)> change;
    bool passes;
};

// Rows print as their name: they may hold tokens.
void PrintTo(const RuleRow &row, std::ostream *out) { *out << row.name; }

class PayloadRules : public testing::TestWithParam<RuleRow> {};

// One broken entry or field is enough to refuse the payload as a whole, and it must be reported as
// invalidAccounts.
TEST_P(PayloadRules, AcceptOrRefuseTheWholePayload)
{
    TransferPayload payload = mixedPayload();
    GetParam().change(payload);
    const auto check = [&] { AccountArchive::validate(payload); };
    if (GetParam().passes)
        EXPECT_NO_THROW(check());
    else
        EXPECT_TRUE(isTransferError(check, TransferError::Kind::invalidAccounts));
}

// Entries of mixedPayload(): a Codex session, a Claude session, an account without one.
Account &codexAccount(TransferPayload &p) { return p.entries[0].account; }
// Dereferences the optional, so it may be called only while the entry still has its credential.
// The returned reference stops being usable once the list of entries is rebuilt.
Credential &codexCredential(TransferPayload &p) { return *p.entries[0].credential; }
Account &claudeAccount(TransferPayload &p) { return p.entries[1].account; }
Credential &claudeCredential(TransferPayload &p) { return *p.entries[1].credential; }
Account &bareAccount(TransferPayload &p) { return p.entries[2].account; }

// Returns a change to be applied later, with the value captured by copy. It relies on the Codex
// account having a snapshot with at least one window.
std::function<void(TransferPayload &)> usedPercent(double value)
{
    return [value](TransferPayload &p) { codexAccount(p).snapshot->windows[0].usedPercent = value; };
}

// Pads the list with copies of its first window up to the count. It never removes any, so the
// count has to be at least the number already there. The copies share an id, so the accepted row
// of 30 also shows that repeated ids are allowed.
std::function<void(TransferPayload &)> windows(qsizetype count)
{
    return [count](TransferPayload &p) {
        auto &list = codexAccount(p).snapshot->windows;
        while (list.size() < count)
            list.append(list.first());
    };
}

std::function<void(TransferPayload &)> entries(qsizetype count)
{
    return [count](TransferPayload &p) {
        // Keeps the original entries before clearing, since they are the source of the copies. The
        // remainder cycles through them: a count of 1000 gives 334 copies of the first and 333
        // each of the other two, so duplicate accounts are accepted too.
        const QList<TransferEntry> source = p.entries;
        p.entries.clear();
        for (qsizetype i = 0; i < count; ++i)
            p.entries.append(source[i % source.size()]);
    };
}

// Sets both sides together because validation ties a Claude identity to the organization in its
// credential. Changing just one would be refused for the mismatch and hide the rule a row is meant
// to test.
void setClaudeIdentity(TransferPayload &p, const QString &identity, const QString &organization)
{
    claudeAccount(p).identity = identity;
    claudeCredential(p).organizationID = organization;
}

const double inf = std::numeric_limits<double>::infinity();
// NaN compares false with everything, so a range check written as "below 0 or above 100" would let
// it pass. Its row guards against that.
const double nan = std::numeric_limits<double>::quiet_NaN();
// A well-formed UUID, so the row that uses it tests the mismatch and not the form.
const QString otherOrg = u"11111111-2222-4333-8444-555555555555"_s;

// The tag must match in letter case, the version must be 1, and a payload holds from 1 to 1000
// entries, both ends included.
INSTANTIATE_TEST_SUITE_P(
    PayloadAndEntryCounts, PayloadRules,
    testing::Values(RuleRow{"Valid", [](TransferPayload &) {}, true},
                    RuleRow{"OtherTag", [](TransferPayload &p) { p.format = u"Nuvora accounts"_s; }, false},
                    RuleRow{"VersionTwo", [](TransferPayload &p) { p.version = 2; }, false},
                    RuleRow{"NoEntries", entries(0), false}, RuleRow{"OneEntry", entries(1), true},
                    RuleRow{"ThousandEntries", entries(1000), true},
                    RuleRow{"ThousandAndOneEntries", entries(1001), false}),
    RowName());

// Lengths are counted in UTF-8 bytes. An identity may have blanks around it, but they count: 1 +
// 1023 + 1 is 1025 and too long. An identity made of nothing but white space is refused, including
// the Unicode kinds. An email of 512 two-byte letters is exactly 1024 bytes. Nicknames have a
// smaller limit: 80 three-byte characters make 240 bytes and pass, 81 make 243 and fail, and 31
// flags are refused at 248 bytes although they are just 31 characters.
INSTANTIATE_TEST_SUITE_P(
    AccountTexts, PayloadRules,
    testing::Values(
        RuleRow{"BlankIdentity",
                [](TransferPayload &p) { bareAccount(p).identity = u" \t\n\v\f\r\u0085\u00A0\u3000\u2028\u2029"_s; },
                false},
        RuleRow{"EmptyIdentity", [](TransferPayload &p) { bareAccount(p).identity.clear(); }, false},
        RuleRow{"IdentityWithBlanksAround", [](TransferPayload &p) { bareAccount(p).identity = u" acct \n"_s; }, true},
        RuleRow{"Identity1024Bytes", [](TransferPayload &p) { bareAccount(p).identity = repeated(u"a"_s, 1024); },
                true},
        RuleRow{"Identity1025BytesCountingBlanks",
                [](TransferPayload &p) { bareAccount(p).identity = u" "_s + repeated(u"a"_s, 1023) + u" "_s; }, false},
        RuleRow{"Email1024Bytes", [](TransferPayload &p) { bareAccount(p).email = repeated(u"é"_s, 512); }, true},
        RuleRow{"Email1025Bytes", [](TransferPayload &p) { bareAccount(p).email = repeated(u"é"_s, 512) + u"a"_s; },
                false},
        RuleRow{"Source1025Bytes", [](TransferPayload &p) { bareAccount(p).source = repeated(u"a"_s, 1025); }, false},
        RuleRow{"Nickname240Bytes", [](TransferPayload &p) { bareAccount(p).nickname = repeated(u"名"_s, 80); }, true},
        RuleRow{"Nickname243Bytes", [](TransferPayload &p) { bareAccount(p).nickname = repeated(u"名"_s, 81); }, false},
        RuleRow{"NicknameOf31Flags", [](TransferPayload &p) { bareAccount(p).nickname = repeated(flag, 31); }, false},
        RuleRow{"UnconstrainedFields",
                [](TransferPayload &p) {
                    // Uses the Codex account because it has a snapshot to fill. All these values
                    // go in at once, so a pass shows that none is checked: a null id, long error,
                    // plan and window id texts, a negative failure count, and times far outside
                    // any calendar. The times are still finite numbers.
                    Account &a = codexAccount(p);
                    a.id = QUuid();
                    a.error = repeated(u"a"_s, 5000);
                    a.authExpired = true;
                    a.nextAttemptAt = Timestamp{-1e300};
                    a.failureCount = std::numeric_limits<qint64>::min();
                    a.snapshot->plan = repeated(u"a"_s, 5000);
                    a.snapshot->fetchedAt = Timestamp{1e300};
                    a.snapshot->renewalDate = Timestamp{-1};
                    a.snapshot->windows[0].id = repeated(u"a"_s, 5000);
                    a.snapshot->windows[0].resetsAt = Timestamp{-1e300};
                },
                true}),
    RowName());

// The used percentage may be 0 or 100 but nothing beyond. Minus zero passes because it compares
// equal to zero. A snapshot may have up to 30 windows.
INSTANTIATE_TEST_SUITE_P(
    Snapshots, PayloadRules,
    testing::Values(RuleRow{"Used100", usedPercent(100), true}, RuleRow{"Used0", usedPercent(0), true},
                    RuleRow{"UsedMinusZero", usedPercent(-0.0), true},
                    RuleRow{"Used100Point5", usedPercent(100.5), false},
                    RuleRow{"UsedMinusOne", usedPercent(-1), false},
                    RuleRow{"UsedInfinity", usedPercent(inf), false}, RuleRow{"UsedNaN", usedPercent(nan), false},
                    RuleRow{"ThirtyWindows", windows(30), true}, RuleRow{"ThirtyOneWindows", windows(31), false},
                    RuleRow{"Title1024Bytes",
                            [](TransferPayload &p) {
                                // 341 characters of 3 bytes plus one letter give 1023 + 1 = 1024
                                // bytes, the longest title that passes.
                                codexAccount(p).snapshot->windows[0].title = repeated(u"额"_s, 341) + u"a"_s;
                            },
                            true},
                    RuleRow{"Title1025Bytes",
                            [](TransferPayload &p) {
                                // One letter more makes 1025 bytes, the first length refused.
                                codexAccount(p).snapshot->windows[0].title = repeated(u"额"_s, 341) + u"ab"_s;
                            },
                            false}),
    RowName());

// Each of these texts may take up to 100000 bytes. The cookie rows use a two-byte letter, 50000
// times, to show that bytes are counted and not characters. The refresh token is tried on the
// Claude session, because a Codex session may not carry one at all.
INSTANTIATE_TEST_SUITE_P(
    TokenSizes, PayloadRules,
    testing::Values(
        RuleRow{"ClaudeAccessToken100000Bytes",
                [](TransferPayload &p) { claudeCredential(p).accessToken = repeated(u"a"_s, 100000); }, true},
        RuleRow{"ClaudeAccessToken100001Bytes",
                [](TransferPayload &p) { claudeCredential(p).accessToken = repeated(u"a"_s, 100001); }, false},
        RuleRow{"ClaudeRefreshToken100000Bytes",
                [](TransferPayload &p) { claudeCredential(p).refreshToken = repeated(u"a"_s, 100000); }, true},
        RuleRow{"ClaudeRefreshToken100001Bytes",
                [](TransferPayload &p) { claudeCredential(p).refreshToken = repeated(u"a"_s, 100001); }, false},
        RuleRow{"CodexIdToken100000Bytes",
                [](TransferPayload &p) { codexCredential(p).idToken = repeated(u"a"_s, 100000); }, true},
        RuleRow{"CodexIdToken100001Bytes",
                [](TransferPayload &p) { codexCredential(p).idToken = repeated(u"a"_s, 100001); }, false},
        RuleRow{"SessionCookie100000Bytes",
                [](TransferPayload &p) { claudeCredential(p).sessionCookie = repeated(u"é"_s, 50000); }, true},
        RuleRow{"SessionCookie100001Bytes",
                [](TransferPayload &p) { claudeCredential(p).sessionCookie = repeated(u"é"_s, 50000) + u"a"_s; },
                false}),
    RowName());

// A Claude session needs a non-empty cookie and an organization that is a plain UUID, without
// braces. The account's identity must be at least one character, a colon, and then that
// organization in exactly the same letter case. So ":" plus the UUID fails, one accented letter
// before the colon passes, and a lower-case UUID passes when both sides use it. Without a
// credential these rules don't apply, as the last row shows.
INSTANTIATE_TEST_SUITE_P(
    ClaudeSessions, PayloadRules,
    testing::Values(
        RuleRow{"ClaudeLinked", [](TransferPayload &p) { claudeCredential(p).linkedCodex = true; }, false},
        RuleRow{"ClaudeWithoutCookie", [](TransferPayload &p) { claudeCredential(p).sessionCookie.reset(); }, false},
        RuleRow{"ClaudeEmptyCookie", [](TransferPayload &p) { claudeCredential(p).sessionCookie = QString(); }, false},
        RuleRow{"ClaudeWithoutOrganization", [](TransferPayload &p) { claudeCredential(p).organizationID.reset(); },
                false},
        RuleRow{"ClaudeOrganizationNotAUuid",
                [](TransferPayload &p) { setClaudeIdentity(p, u"user:org-1"_s, u"org-1"_s); }, false},
        RuleRow{"ClaudeOrganizationInBraces",
                [](TransferPayload &p) { setClaudeIdentity(p, u"user:{"_s + orgId + u"}"_s, u"{"_s + orgId + u"}"_s); },
                false},
        RuleRow{"ClaudeIdentityIsTheOrganizationAlone",
                [](TransferPayload &p) { setClaudeIdentity(p, u":"_s + orgId, orgId); }, false},
        RuleRow{"ClaudeIdentityEndsInOtherLetterCase",
                [](TransferPayload &p) { setClaudeIdentity(p, u"user:"_s + orgId.toLower(), orgId); }, false},
        RuleRow{"ClaudeLowerCaseOrganization",
                [](TransferPayload &p) { setClaudeIdentity(p, u"user:"_s + orgId.toLower(), orgId.toLower()); }, true},
        RuleRow{"ClaudeOneCharacterBeforeTheOrganization",
                [](TransferPayload &p) { setClaudeIdentity(p, accented + u":"_s + orgId, orgId); }, true},
        RuleRow{"ClaudeIdentityNamesOtherOrganization",
                [](TransferPayload &p) { setClaudeIdentity(p, u"user:"_s + otherOrg, orgId); }, false},
        RuleRow{"ClaudeWithoutColon",
                [](TransferPayload &p) { setClaudeIdentity(p, u"user"_s + orgId, orgId); }, false},
        RuleRow{"ClaudeWithoutCredential", [](TransferPayload &p) { p.entries[1].credential.reset(); }, true}),
    RowName());

// A Codex session must be marked read-only, have an access token, carry no refresh token, not even
// an empty one, and name the account's identity as its account id. If the access token can be
// decoded and its claim names an account as text, that account must match too. A token that can't
// be decoded, or has no such claim, is accepted because it contradicts nothing.
INSTANTIATE_TEST_SUITE_P(
    CodexSessions, PayloadRules,
    testing::Values(
        RuleRow{"CodexLinked", [](TransferPayload &p) { codexCredential(p).linkedCodex = true; }, false},
        RuleRow{"CodexEmptyAccessToken", [](TransferPayload &p) { codexCredential(p).accessToken.clear(); }, false},
        RuleRow{"CodexWithoutAccountId", [](TransferPayload &p) { codexCredential(p).accountID.reset(); }, false},
        RuleRow{"CodexAccountIdInOtherCase",
                [](TransferPayload &p) { codexCredential(p).accountID = codexAccount(p).identity.toUpper(); }, false},
        RuleRow{"CodexAccountIdCanonicallyEquivalent",
                [](TransferPayload &p) {
                    codexAccount(p).identity = u"acct-\u00E9"_s;
                    // Replaces the whole session so that it belongs to the new identity. The next
                    // two lines then spell the account id and the token's claim with a separate
                    // accent, which must still count as equal to the single-character form.
                    codexCredential(p) = codexSession(u"acct-\u00E9"_s);
                    codexCredential(p).accountID = u"acct-e\u0301"_s;
                    codexCredential(p).accessToken = token(authClaim(u"acct-e\u0301"_s));
                },
                true},
        RuleRow{"CodexWithRefreshToken", [](TransferPayload &p) { codexCredential(p).refreshToken = u"r"_s; }, false},
        RuleRow{"CodexWithEmptyRefreshToken",
                [](TransferPayload &p) { codexCredential(p).refreshToken = QString(); }, false},
        RuleRow{"CodexReadOnlyAbsent", [](TransferPayload &p) { codexCredential(p).transferReadOnly.reset(); },
                false},
        RuleRow{"CodexReadOnlyFalse", [](TransferPayload &p) { codexCredential(p).transferReadOnly = false; }, false},
        RuleRow{"CodexClaimNamesOtherAccount",
                [](TransferPayload &p) { codexCredential(p).accessToken = token(authClaim(u"acct-other"_s)); }, false},
        RuleRow{"CodexTokenNotDecodable",
                [](TransferPayload &p) { codexCredential(p).accessToken = u"opaque-token"_s; }, true},
        RuleRow{"CodexTokenWithoutClaim",
                [](TransferPayload &p) { codexCredential(p).accessToken = token({{u"exp"_s, 1}}); }, true},
        RuleRow{"CodexClaimNotAnObject",
                [](TransferPayload &p) {
                    // The claim's name is built from its characters and length, and its value is a
                    // string where an object is expected. The text names another account and is
                    // still accepted, because an id counts only inside an object.
                    codexCredential(p).accessToken = token(
                        {{QString::fromLatin1(build::openaiAuthClaim.data(), qsizetype(build::openaiAuthClaim.size())),
                          u"acct-other"_s}});
                },
                true},
        RuleRow{"CodexClaimIdNotAString",
                [](TransferPayload &p) {
                    // Builds the claims object just to learn the claim's key, so the empty account
                    // id doesn't matter: the value is replaced below by one whose id is the number
                    // 7. A number is treated as no id at all, not as a mismatch.
                    QJsonObject claims = authClaim(QString());
                    const QString key = claims.begin().key();
                    claims[key] = QJsonObject{{u"chatgpt_account_id"_s, 7}};
                    codexCredential(p).accessToken = token(claims);
                },
                true},
        RuleRow{"CodexUnconstrainedFields",
                [](TransferPayload &p) {
                    // An empty cookie and an organization that is no UUID would both be refused in
                    // a Claude session. Here they pass, as does an expiry before the epoch.
                    codexCredential(p).idToken = u"id"_s;
                    codexCredential(p).expiresAt = Timestamp{-5};
                    codexCredential(p).sessionCookie = QString();
                    codexCredential(p).organizationID = u"not a uuid"_s;
                },
                true},
        RuleRow{"BareAccountOfEitherProvider",
                [](TransferPayload &p) {
                    // Leaves one bare account with the Codex provider and turns the other into a
                    // Claude one, so both providers are covered without a session.
                    p.entries[0].credential.reset();
                    p.entries[2].account.provider = Provider::claude;
                },
                true}),
    RowName());

} // namespace
