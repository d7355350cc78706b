/*
 * Drives the provider service against a loopback HTTPS server, a fake clock and a temporary home
 * folder, and checks both what it returns and what it sends. The fixture wires these parts
 * together once; a test scripts an answer for a path, runs a service call to its end with runTask,
 * then reads the recorded requests. Tables of cases cover the token exchange, the Claude account
 * and organization lookups, unusable Claude credentials and the local Codex login. Failures are
 * told apart by type: a NuvoraError with its kind, a JsonReadError when a body cannot be parsed, a
 * NetworkError for a cancelled request.
 */
#include "support/CaseName.h"

#include "core/JsonError.h"
#include "core/NuvoraError.h"
#include "services/NetworkError.h"
#include "services/NetworkProviderService.h"
#include "services/SafeTransport.h"
#include "support/AsyncResult.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttpsServer.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// Both the service's configuration and the tokens built here use this key, so the service finds
// the account where claimsFor puts it. It must stay above the token constants, which read it
// during their own initialization in this same file.
const QString authClaim = u"https://api.openai.com/auth"_s;

// An unsigned token whose payload is `claims`.
QString token(const QJsonObject &claims)
{
    // The first and last parts are fixed and the middle part alone varies. It is compact JSON in
    // the URL-safe Base64 alphabet without padding, which is the form a token's payload takes.
    return u"eyJhbGciOiJub25lIn0."_s +
           QString::fromLatin1(QJsonDocument(claims).toJson(QJsonDocument::Compact)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
           u".c2ln"_s;
}

// The account id sits one level down, in an object under authClaim. A token with other top-level
// claims, such as idTokenNoClaim, therefore names no account.
QJsonObject claimsFor(const QString &accountId)
{
    return {{authClaim, QJsonObject{{u"chatgpt_account_id"_s, accountId}}}};
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The account_id matches the credential's "acc-1" exactly, which the account check needs. The
// reset is relative: 60 seconds after the fetch, so the test expects clock.now() + 60.
const QByteArray codexUsageBody =
    R"({"account_id":"acc-1","plan_type":"plus","rate_limit":{"primary_window":)"
    R"({"used_percent":42,"limit_window_seconds":18000,"reset_after_seconds":60}}})";
const QByteArray claudeUsageBody = R"({"five_hour":{"utilization":12.5,"resets_at":null}})";
// Lower case with hyphens on purpose: the tests derive the refused spellings from it (braces, no
// hyphens, a query after it) and an upper-case one that counts as a different identity.
const QString organization = u"0f8fad5b-d9cb-469f-a165-70867728950e"_s;

// Every test gets its own server, clock, home folder and service, so requests and scripted answers
// do not carry over from one case to the next.
class ProviderServiceTest : public TempDirTest {
protected:
    // The transport may reach the loopback host alone and is given the server's own certificate
    // authority, without which the TLS handshake would have nothing to verify against. All three
    // base addresses point at the one server, so tests tell the providers apart by path.
    ProviderServiceTest()
        : transport({.allowedHosts = {LoopbackHttpsServer::host()},
                     .extraCaCertificates = {server.caCertificate()}},
                    clock),
          service(transport,
                  {.openaiAuthBase = server.url(),
                   .chatgptBase = server.url(),
                   .claudeBase = server.url(),
                   .authClaim = authClaim,
                   .homeFolder = path()},
                  clock, [this] { return ids.value(idsUsed++, QUuid::createUuid()); })
    {
    }

    // Empty both for a success and for an error of another type. Comparing the result with a kind
    // therefore fails in either case, so a test needs no separate check that the call failed.
    template<typename T>
    static std::optional<NuvoraError::Kind> kindOf(const AsyncResult<T> &result)
    {
        const auto error = result.template errorAs<NuvoraError>();
        return error ? std::optional(error->kind()) : std::nullopt;
    }

    // The declaration order matters, since members are initialized in it: the transport's settings
    // read the server and the clock, and the service takes the server's address, the transport and
    // the clock. Moving the service or the transport up would use members not yet built.
    LoopbackHttpsServer server;
    FakeClock clock;
    SafeTransport transport;
    // Handed out in order by the fixture's id generator, with random ids once the list is used up.
    // The first generated id is thus known, and the local login test compares the new account's id
    // with it.
    QList<QUuid> ids{QUuid::fromString(u"6b1b9d4e-5b7b-4c41-9c6e-1f7d3a0e2b11"_s)};
    int idsUsed = 0;
    NetworkProviderService service;
};

// --- token --------------------------------------------------------------------------

struct TokenCase {
    // Becomes the test's name through CaseName.
    const char *name;
    ScriptedResponse answer;
    std::optional<Credential> previous = std::nullopt;
    // Expected credential, or the expected failure.
    std::optional<Credential> expected = std::nullopt;
    // Exactly one outcome is meant per case. The test looks at readerError first, then at error,
    // and otherwise dereferences expected, so a case with neither failure must supply a
    // credential.
    std::optional<NuvoraError::Kind> error = std::nullopt;
    bool readerError = false;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in its output,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const TokenCase &c, std::ostream *os) { *os << c.name; }

// Initialized at start-up after authClaim and before the case tables that copy it; within one
// file, the order of definition is the order of initialization.
const QString idToken1 = token(claimsFor(u"acc-1"_s));
const QString idToken2 = token(claimsFor(u"acc-2"_s));
const QString idTokenNoClaim = token({{u"email"_s, u"a@b.c"_s}});

ScriptedResponse answer(const QJsonObject &object) { return {.body = json(object)}; }

// Fills the fields a refresh may fall back on as well as those it must drop: cookie, organization
// and both flags. The dropped ones hold values different from their expected results, so a service
// that copied the whole credential would fail the checks.
Credential previousCredential(std::optional<QString> accountID = u"acc-1"_s)
{
    return {.accessToken = u"old-access"_s,
            .refreshToken = u"old-refresh"_s,
            .idToken = idToken1,
            .accountID = std::move(accountID),
            .expiresAt = Timestamp{1},
            .sessionCookie = u"should-not-survive"_s,
            .organizationID = organization,
            .linkedCodex = true,
            .transferReadOnly = true};
}

class TokenExchange : public ProviderServiceTest, public ::testing::WithParamInterface<TokenCase> {};

// A missing refresh or ID token falls back to the previous credential. The account comes from the
// claims of the ID token, new or old; when those name none it is the previous account, and without
// any ID token the access token's claims are read. A new ID token for "acc-2" against a previous
// "acc-1" is refused as the wrong account, but without a previous account there is nothing to
// contradict.
TEST_P(TokenExchange, BuildsTheCredentialWithItsFallbacks)
{
    const TokenCase &c = GetParam();
    server.setResponse(u"/oauth/token"_s, c.answer);
    const auto result = runTask(service.token({{u"grant_type"_s, u"refresh_token"_s}}, c.previous));

    if (c.readerError) {
        EXPECT_TRUE(result.errorAs<JsonReadError>());
    } else if (c.error) {
        EXPECT_EQ(kindOf(result), c.error);
    } else {
        ASSERT_TRUE(result.value) << "the exchange failed";
        const Credential &got = *result.value;
        const Credential &want = *c.expected;
        EXPECT_EQ(got.accessToken, want.accessToken);
        EXPECT_EQ(got.refreshToken, want.refreshToken);
        EXPECT_EQ(got.idToken, want.idToken);
        EXPECT_EQ(got.accountID, want.accountID);
        // The lifetime is added to the fake clock's time: expires_in 120 gives now + 120. A
        // missing one, or the text "120", gives now + 3600, while -5.5 is taken as it is and
        // yields an expiry already past.
        EXPECT_EQ(got.expiresAt, clock.now() + want.expiresAt->seconds);
        // Nothing else of the previous credential survives.
        EXPECT_FALSE(got.sessionCookie);
        EXPECT_FALSE(got.organizationID);
        EXPECT_FALSE(got.linkedCodex);
        EXPECT_FALSE(got.transferReadOnly);
    }
    // Checked after failures too: a refused grant, a 500 or an unreadable body must still leave
    // exactly one request, so the exchange is not retried. The size check is an ASSERT because the
    // lines after it index the list.
    const auto requests = server.requests(u"/oauth/token"_s);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].header("Accept"), "application/json");
    EXPECT_EQ(requests[0].header("User-Agent"), "Nuvora/0.1.1");
}

// `expiresAt` of an expected credential holds the lifetime in seconds from now.
INSTANTIATE_TEST_SUITE_P(Cases, TokenExchange, ::testing::Values(
    TokenCase{"codeExchange",
              answer({{u"access_token"_s, u"A"_s}, {u"refresh_token"_s, u"R"_s},
                      {u"id_token"_s, idToken1}, {u"expires_in"_s, 120}}),
              std::nullopt,
              Credential{.accessToken = u"A"_s, .refreshToken = u"R"_s, .idToken = idToken1,
                         .accountID = u"acc-1"_s, .expiresAt = Timestamp{120}}},
    TokenCase{"refreshKeepsTheOldRefreshAndIdToken",
              answer({{u"access_token"_s, u"A2"_s}}),
              previousCredential(u"acc-1"_s),
              Credential{.accessToken = u"A2"_s, .refreshToken = u"old-refresh"_s, .idToken = idToken1,
                         .accountID = u"acc-1"_s, .expiresAt = Timestamp{3600}}},
    TokenCase{"accountFromTheOldIdTokenWhenThePreviousHasNone",
              answer({{u"access_token"_s, u"A2"_s}}),
              previousCredential(std::nullopt),
              Credential{.accessToken = u"A2"_s, .refreshToken = u"old-refresh"_s, .idToken = idToken1,
                         .accountID = u"acc-1"_s, .expiresAt = Timestamp{3600}}},
    TokenCase{"claimsWithoutAccountKeepThePreviousOne",
              answer({{u"access_token"_s, u"A2"_s}, {u"id_token"_s, idTokenNoClaim}}),
              previousCredential(u"acc-1"_s),
              Credential{.accessToken = u"A2"_s, .refreshToken = u"old-refresh"_s, .idToken = idTokenNoClaim,
                         .accountID = u"acc-1"_s, .expiresAt = Timestamp{3600}}},
    TokenCase{"accessTokenClaimsWithoutAnyIdToken",
              answer({{u"access_token"_s, token(claimsFor(u"acc-3"_s))}}),
              std::nullopt,
              Credential{.accessToken = token(claimsFor(u"acc-3"_s)), .accountID = u"acc-3"_s,
                         .expiresAt = Timestamp{3600}}},
    TokenCase{"expiresInAsTextTakesAnHour",
              answer({{u"access_token"_s, u"A"_s}, {u"expires_in"_s, u"120"_s}}),
              std::nullopt,
              Credential{.accessToken = u"A"_s, .expiresAt = Timestamp{3600}}},
    TokenCase{"expiresInUsedUnchecked",
              answer({{u"access_token"_s, u"A"_s}, {u"expires_in"_s, -5.5}}),
              std::nullopt,
              Credential{.accessToken = u"A"_s, .expiresAt = Timestamp{-5.5}}},
    TokenCase{"codeExchangeIsNeverAWrongAccount",
              answer({{u"access_token"_s, u"A"_s}, {u"id_token"_s, idToken2}}),
              std::nullopt,
              Credential{.accessToken = u"A"_s, .idToken = idToken2, .accountID = u"acc-2"_s,
                         .expiresAt = Timestamp{3600}}},
    TokenCase{"previousWithoutAccountIsNeverAWrongAccount",
              answer({{u"access_token"_s, u"A"_s}, {u"id_token"_s, idToken2}}),
              previousCredential(std::nullopt),
              Credential{.accessToken = u"A"_s, .refreshToken = u"old-refresh"_s, .idToken = idToken2,
                         .accountID = u"acc-2"_s, .expiresAt = Timestamp{3600}}},
    TokenCase{"refreshForAnotherAccount",
              answer({{u"access_token"_s, u"A"_s}, {u"id_token"_s, idToken2}}),
              previousCredential(u"acc-1"_s), std::nullopt, NuvoraError::Kind::wrongAccount},
    TokenCase{"noAccessToken", answer({{u"refresh_token"_s, u"R"_s}}),
              previousCredential(), std::nullopt, NuvoraError::Kind::loginRequired},
    TokenCase{"emptyAccessToken", answer({{u"access_token"_s, u""_s}}),
              std::nullopt, std::nullopt, NuvoraError::Kind::loginRequired},
    TokenCase{"accessTokenNotText", answer({{u"access_token"_s, 5}}),
              std::nullopt, std::nullopt, NuvoraError::Kind::loginRequired},
    TokenCase{"grantRefused", {.status = 400, .body = R"({"error":"invalid_grant"})"},
              previousCredential(), std::nullopt, NuvoraError::Kind::loginRequired},
    TokenCase{"unauthorized", {.status = 401}, previousCredential(), std::nullopt,
              NuvoraError::Kind::loginRequired},
    TokenCase{"serverError", {.status = 500}, previousCredential(), std::nullopt, NuvoraError::Kind::http},
    TokenCase{"arrayAnswer", {.body = "[]"}, std::nullopt, std::nullopt, NuvoraError::Kind::invalidData},
    TokenCase{"notJson", {.body = "<html>"}, std::nullopt, std::nullopt, std::nullopt, true}),
    CaseName());

// The exact body pins the encoding byte by byte: a space becomes %20 and not a plus, and text
// outside ASCII is encoded from its UTF-8 bytes, so é gives %C3%A9. The pairs keep the order of
// the form.
TEST_F(ProviderServiceTest, TheTokenFormKeepsOnlyUnreservedCharacters)
{
    server.setResponse(u"/oauth/token"_s, answer({{u"access_token"_s, u"A"_s}}));
    const TokenForm form{{u"grant_type"_s, u"refresh_token"_s},
                         {u"refresh_token"_s, u"a+b&c=d e/f?g%h"_s},
                         {u"client_id"_s, u"app_Az09-._~"_s},
                         {u"note"_s, u"é密"_s}};
    ASSERT_TRUE(runTask(service.token(form, std::nullopt)).value);

    const QByteArray body = server.requests(u"/oauth/token"_s).value(0).body;
    EXPECT_EQ(body, "grant_type=refresh_token&refresh_token=a%2Bb%26c%3Dd%20e%2Ff%3Fg%25h"
                    "&client_id=app_Az09-._~&note=%C3%A9%E5%AF%86");
    // Decoded the way a form server decodes it, every pair comes back unchanged.
    TokenForm decoded;
    // Splitting works because the separators inside a value are escaped: a raw "b&c=d" would
    // produce an additional pair. Percent decoding leaves a plus sign untouched, so it is the
    // comparison of the whole body above that requires %2B.
    for (const QByteArray &pair : body.split('&')) {
        const QList<QByteArray> parts = pair.split('=');
        ASSERT_EQ(parts.size(), 2);
        decoded.append({QString::fromUtf8(QByteArray::fromPercentEncoding(parts[0])),
                        QString::fromUtf8(QByteArray::fromPercentEncoding(parts[1]))});
    }
    EXPECT_EQ(decoded, form);
}

// --- Codex usage --------------------------------------------------------------------

TEST_F(ProviderServiceTest, CodexUsageSendsTheBearerAndTheAccountHeader)
{
    server.setResponse(u"/backend-api/wham/usage"_s, {.body = codexUsageBody});
    const auto result = runTask(service.codexUsage({.accessToken = u"tok"_s, .accountID = u"acc-1"_s}));
    ASSERT_TRUE(result.value);
    ASSERT_EQ(result.value->windows.size(), 1);
    EXPECT_EQ(result.value->windows[0].usedPercent, 42);
    // The body says reset_after_seconds 60, a duration, and the service must turn it into a point
    // in time with the injected clock.
    EXPECT_EQ(result.value->windows[0].resetsAt, clock.now() + 60);
    EXPECT_EQ(result.value->plan, u"plus"_s);
    EXPECT_EQ(result.value->fetchedAt, clock.now());

    const RecordedRequest request = server.requests().value(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/backend-api/wham/usage");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok");
    EXPECT_EQ(request.header("ChatGPT-Account-Id"), "acc-1");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("User-Agent"), "Nuvora/0.1.1");
}

// The answer's account_id is compared with the credential's, case included, so "ACC-1" does not
// match "acc-1". A credential without an account skips both the comparison and the header.
TEST_F(ProviderServiceTest, CodexUsageChecksTheAccountOnlyWhenTheCredentialNamesOne)
{
    server.setResponse(u"/backend-api/wham/usage"_s, {.body = codexUsageBody});
    const auto other = runTask(service.codexUsage({.accessToken = u"tok"_s, .accountID = u"ACC-1"_s}));
    EXPECT_EQ(kindOf(other), NuvoraError::Kind::wrongAccount);

    const auto unnamed = runTask(service.codexUsage({.accessToken = u"tok"_s}));
    EXPECT_TRUE(unnamed.value);
    // Index 1 is the second call. The mismatching call was sent as well, because its account can
    // be compared only once the answer has arrived.
    EXPECT_FALSE(server.requests().value(1).header("ChatGPT-Account-Id"));
}

// --- Claude -------------------------------------------------------------------------

struct ClaudeAccountCase {
    const char *name;
    QByteArray body;
    // Empty means the body must be refused as invalidData.
    std::optional<ClaudeAccountInfo> expected;
};

void PrintTo(const ClaudeAccountCase &c, std::ostream *os) { *os << c.name; }

class ClaudeAccount : public ProviderServiceTest, public ::testing::WithParamInterface<ClaudeAccountCase> {};

TEST_P(ClaudeAccount, ReadsTheIdentityAndTheEmail)
{
    server.setResponse(u"/api/account"_s, {.body = GetParam().body});
    const auto result = runTask(service.claudeAccount(u"abc"_s));
    if (GetParam().expected) {
        ASSERT_TRUE(result.value);
        EXPECT_EQ(result.value->identity, GetParam().expected->identity);
        EXPECT_EQ(result.value->email, GetParam().expected->email);
    } else {
        EXPECT_EQ(kindOf(result), NuvoraError::Kind::invalidData);
    }
    EXPECT_EQ(server.requests().value(0).header("Cookie"), "sessionKey=abc");
}

INSTANTIATE_TEST_SUITE_P(Cases, ClaudeAccount, ::testing::Values(
    ClaudeAccountCase{"uuid", R"({"uuid":"u-1","email_address":"Me@X.io"})", ClaudeAccountInfo{u"u-1"_s, u"Me@X.io"_s}},
    ClaudeAccountCase{"noUuid", R"({"email_address":"Me@X.io"})", ClaudeAccountInfo{u"me@x.io"_s, u"Me@X.io"_s}},
    ClaudeAccountCase{"emptyUuidKept", R"({"uuid":"","email_address":"Me@X.io"})", ClaudeAccountInfo{u""_s, u"Me@X.io"_s}},
    ClaudeAccountCase{"noEmail", R"({"uuid":"u-1"})", std::nullopt},
    ClaudeAccountCase{"emptyEmail", R"({"uuid":"u-1","email_address":""})", std::nullopt},
    ClaudeAccountCase{"arrayRoot", R"([{"email_address":"a@b.c"}])", std::nullopt}),
    CaseName());

struct OrganizationsCase {
    const char *name;
    QByteArray body;
    int count; // -1: invalidData
};

void PrintTo(const OrganizationsCase &c, std::ostream *os) { *os << c.name; }

class ClaudeOrganizations : public ProviderServiceTest, public ::testing::WithParamInterface<OrganizationsCase> {};

// One element that is not an object refuses the whole answer; the usable ones are not returned on
// their own. An empty array counts as invalid too, so a caller that gets a value can take its
// first element.
TEST_P(ClaudeOrganizations, MustBeANonEmptyArrayOfObjects)
{
    server.setResponse(u"/api/organizations"_s, {.body = GetParam().body});
    const auto result = runTask(service.claudeOrganizations(u"abc"_s));
    if (GetParam().count < 0) {
        EXPECT_EQ(kindOf(result), NuvoraError::Kind::invalidData);
        return;
    }
    ASSERT_TRUE(result.value);
    ASSERT_EQ(result.value->size(), GetParam().count);
    EXPECT_EQ(result.value->first().value(u"uuid"_s), u"b"_s); // the answer's order is kept
    EXPECT_EQ(server.requests().value(0).header("Cookie"), "sessionKey=abc");
}

INSTANTIATE_TEST_SUITE_P(Cases, ClaudeOrganizations, ::testing::Values(
    OrganizationsCase{"two", R"([{"uuid":"b"},{"uuid":"a"}])", 2},
    OrganizationsCase{"empty", "[]", -1},
    OrganizationsCase{"holdsANumber", R"([{"uuid":"b"},1])", -1},
    OrganizationsCase{"objectRoot", R"({"uuid":"b"})", -1}),
    CaseName());

// A body that is not JSON at all keeps the reader's own error type. It is not turned into
// invalidData, which stands for JSON that parses but has the wrong shape, such as an object where
// an array belongs.
TEST_F(ProviderServiceTest, ClaudeOrganizationsLetTheReaderErrorThrough)
{
    server.setResponse(u"/api/organizations"_s, {.body = "not json"});
    EXPECT_TRUE(runTask(service.claudeOrganizations(u"abc"_s)).errorAs<JsonReadError>());
}

struct UnusableClaudeCase {
    const char *name;
    std::optional<QString> cookie;
    std::optional<QString> organization;
};

void PrintTo(const UnusableClaudeCase &c, std::ostream *os) { *os << c.name; }

class UnusableClaudeCredential : public ProviderServiceTest,
                                 public ::testing::WithParamInterface<UnusableClaudeCase> {};

// The expected identity is well formed in every case, so the refusal comes from the credential
// alone. No connection may be opened, which means the credential is checked before the account
// lookup and not just before the usage request.
TEST_P(UnusableClaudeCredential, NeedsANewLoginAndSendsNothing)
{
    const Credential credential{.sessionCookie = GetParam().cookie, .organizationID = GetParam().organization};
    const auto result = runTask(service.claudeUsage(credential, u"u-1:"_s + organization));
    EXPECT_EQ(kindOf(result), NuvoraError::Kind::loginRequired);
    EXPECT_EQ(server.connectionCount(), 0);
}

// The cookie goes into a request header and the organization into the request path, so a value
// that would add a header, a second cookie, a path step or a query must be refused. The braced
// form matters because QUuid's own parser accepts it: parsing alone would let it into the path.
INSTANTIATE_TEST_SUITE_P(Cases, UnusableClaudeCredential, ::testing::Values(
    UnusableClaudeCase{"noCookie", std::nullopt, organization},
    UnusableClaudeCase{"cookieWithAHeaderOfItsOwn", u"x\r\nX-Injected: 1"_s, organization},
    UnusableClaudeCase{"cookieWithASecondCookie", u"abc; admin=1"_s, organization},
    UnusableClaudeCase{"noOrganization", u"abc"_s, std::nullopt},
    UnusableClaudeCase{"notAUuid", u"abc"_s, u"my-org"_s},
    UnusableClaudeCase{"pathTraversal", u"abc"_s, u"../../api/account"_s},
    UnusableClaudeCase{"uuidWithBraces", u"abc"_s, u"{"_s + organization + u"}"_s},
    UnusableClaudeCase{"uuidWithQuery", u"abc"_s, organization + u"?x=1"_s},
    UnusableClaudeCase{"uuidWithoutHyphens", u"abc"_s, QString(organization).remove(u'-')}),
    CaseName());

// The expected identity is the account's uuid, a colon and the organization. It is settled by a
// request to /api/account before usage is asked for, and the stored organization then goes into
// the usage path unchanged.
TEST_F(ProviderServiceTest, ClaudeUsageChecksTheIdentityFirstWithTheOrganizationAsStored)
{
    server.setResponse(u"/api/account"_s, {.body = R"({"uuid":"u-1","email_address":"a@b.c"})"});
    const QString usagePath = u"/api/organizations/"_s + organization + u"/usage"_s;
    server.setResponse(usagePath, {.body = claudeUsageBody});
    const Credential credential{.sessionCookie = u"abc"_s, .organizationID = organization};

    const auto matching = runTask(service.claudeUsage(credential, u"u-1:"_s + organization));
    ASSERT_TRUE(matching.value);
    EXPECT_EQ(matching.value->windows.value(0).id, u"five_hour"_s);
    EXPECT_EQ(matching.value->fetchedAt, clock.now());
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].path, "/api/account");
    EXPECT_EQ(requests[1].path, usagePath.toUtf8());
    EXPECT_EQ(requests[1].header("Cookie"), "sessionKey=abc");

    // Compared exactly: the same organization in capitals is another identity.
    server.clearRequests();
    // Only the account request is recorded here: once the identity differs, the usage request must
    // not follow.
    const auto other = runTask(service.claudeUsage(credential, u"u-1:"_s + organization.toUpper()));
    EXPECT_EQ(kindOf(other), NuvoraError::Kind::wrongAccount);
    requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].path, "/api/account");

    server.clearRequests();
    // Without an expected identity there is nothing to compare, so the account request is left out
    // and usage is fetched directly.
    ASSERT_TRUE(runTask(service.claudeUsage(credential, std::nullopt)).value);
    requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].path, usagePath.toUtf8());
}

// The account request stalls, so the call could not finish by itself; cancelling must end it and
// also keep the usage request from starting. That is why one recorded request is expected where an
// undisturbed call makes two.
TEST_F(ProviderServiceTest, CancellingStopsTheRunningRequestAndTheOnesAfterIt)
{
    server.setResponse(u"/api/account"_s, {.stall = true});
    CancelToken cancel;
    // Connected before the call starts, so the first request to arrive triggers the cancel. The
    // lambda holds a copy of the token, and the test relies on copies sharing one cancelled state.
    QObject::connect(&server, &LoopbackHttpsServer::requestReceived, &server, [cancel] { cancel.cancel(); });
    const Credential credential{.sessionCookie = u"abc"_s, .organizationID = organization};
    const auto result = runTask(service.claudeUsage(credential, u"u-1:"_s + organization, cancel));
    EXPECT_EQ(result.errorAs<NetworkError>().value().kind(), NetworkError::Kind::cancelled);
    EXPECT_EQ(server.requests().size(), 1);
}

// --- the local Codex login ----------------------------------------------------------

const QString notFound = u"未找到已登录的 Codex，请使用“登录 Codex”添加账号。"_s;
// The message cases compare the complete text, so a change of wording in the service has to be
// made here too.
const QString notChatGpt = u"本机 Codex 不是 ChatGPT 登录方式，请使用“登录 Codex”。"_s;

// What stands at the login path when the service looks: a regular file, nothing, a named pipe or a
// folder. The last three must give the same "not found" message.
enum class LocalSetup { file, missing, fifo, directory };

struct LocalCase {
    const char *name;
    LocalSetup setup;
    QByteArray content{};
    // Zero leaves the content as it is. Otherwise the value must not be below the content's own
    // size, since the difference is the number of blanks added.
    qsizetype padTo = 0; // blanks appended until the file has this size
    // The expected account identity, or the failure.
    std::optional<QString> identity = std::nullopt;
    std::optional<QString> email = std::nullopt;
    // A case with a message needs no kind: the test then expects Kind::message and compares the
    // text as well. If neither failure nor readerError is set, identity and email must both be
    // present, because the test dereferences them.
    std::optional<NuvoraError::Kind> error = std::nullopt;
    std::optional<QString> message = std::nullopt;
    bool readerError = false;
};

void PrintTo(const LocalCase &c, std::ostream *os) { *os << c.name; }

const QByteArray accessToken = "local-access";

QByteArray localFile(const QJsonObject &tokens)
{
    return json({{u"auth_mode"_s, u"chatgpt"_s}, {u"tokens"_s, tokens}});
}

class LocalCodex : public ProviderServiceTest, public ::testing::WithParamInterface<LocalCase> {
protected:
    // Lies under the fixture's path(), which the service was given as its home folder, so the real
    // home folder is not involved.
    QString loginFile() const { return path(u".codex/auth.json"_s); }
};

TEST_P(LocalCodex, AdoptsTheLoginOrSaysWhyNot)
{
    const LocalCase &c = GetParam();
    // Created for every setup, so the "missing" case lacks just the file and not its folder.
    ASSERT_TRUE(QDir(path()).mkpath(u".codex"_s));
    QByteArray content = c.content;
    // Trailing blanks are legal JSON whitespace, so padding changes the size and nothing else. The
    // same kind of login is adopted at 999,999 bytes and reported as not found at 1,000,000, which
    // fixes the limit to the byte.
    if (c.padTo > 0)
        content.append(c.padTo - content.size(), ' ');
    switch (c.setup) {
    case LocalSetup::file:
        writeAll(loginFile(), content);
        break;
    case LocalSetup::fifo:
        // Opening a pipe for reading normally blocks until a writer appears, and none ever does
        // here. A service that opened the path without regard to its type would hang the test
        // instead of failing it.
        ASSERT_EQ(::mkfifo(QFile::encodeName(loginFile()).constData(), 0600), 0);
        break;
    case LocalSetup::directory:
        ASSERT_TRUE(QDir(path()).mkpath(u".codex/auth.json"_s));
        break;
    case LocalSetup::missing:
        break;
    }
    // Taken before the service runs, to be compared afterwards. It has meaning for a regular file
    // only, and only that setup uses it.
    const QDateTime modified = QFileInfo(loginFile()).lastModified();

    std::optional<ConnectedAccount> adopted;
    std::exception_ptr failure;
    // localCodex returns or throws directly, unlike the calls run through runTask. Its outcome is
    // put into an AsyncResult so that the same errorAs lookup serves here.
    try {
        adopted = service.localCodex();
    } catch (...) {
        failure = std::current_exception();
    }
    const AsyncResult<ConnectedAccount> result{adopted, failure};

    if (c.readerError) {
        EXPECT_TRUE(result.errorAs<JsonReadError>());
    } else if (c.error || c.message) {
        const auto error = result.errorAs<NuvoraError>();
        ASSERT_TRUE(error) << "expected a NuvoraError";
        EXPECT_EQ(error->kind(), c.message ? NuvoraError::Kind::message : *c.error);
        if (c.message) {
            EXPECT_EQ(error->text(), *c.message);
        }
    } else {
        ASSERT_TRUE(adopted) << "the login was not adopted";
        const Account &account = adopted->account;
        const Credential &credential = adopted->credential;
        EXPECT_EQ(account.id, ids[0]);
        EXPECT_EQ(account.provider, Provider::codex);
        EXPECT_EQ(account.identity, *c.identity);
        EXPECT_EQ(account.email, *c.email);
        EXPECT_EQ(account.nickname, u""_s);
        EXPECT_EQ(account.source, u"连接本机 Codex"_s);
        EXPECT_FALSE(account.snapshot);
        EXPECT_EQ(credential.accessToken, QString::fromLatin1(accessToken));
        // Holds even for the case whose file contains a refresh token: the adopted credential
        // carries the access token and the linked flag, and no expiry.
        EXPECT_FALSE(credential.refreshToken);
        EXPECT_EQ(credential.accountID, *c.identity);
        EXPECT_FALSE(credential.expiresAt);
        EXPECT_TRUE(credential.linkedCodex);
        EXPECT_FALSE(credential.transferReadOnly);
    }
    // Only read, never written.
    if (c.setup == LocalSetup::file) {
        // Content and modification time are both compared, since rewriting the same bytes would
        // leave the content equal and show up in the time alone.
        EXPECT_EQ(readAll(loginFile()), content);
        EXPECT_EQ(QFileInfo(loginFile()).lastModified(), modified);
    }
}

// Names "acc-9" while the first case's file names "acc-7", so the result shows which of the two
// sources was used.
const QString idTokenWithEmail = token({{authClaim, QJsonObject{{u"chatgpt_account_id"_s, u"acc-9"_s}}},
                                        {u"email"_s, u"me@example.com"_s}});

// An account_id in the file wins over the claims, even when it is empty: "" is adopted as the
// identity. With no account_id the claims decide, and if they name no account either the login is
// invalidData. A missing email gets a fixed label instead of failing. A file without a usable
// tokens object or access token is reported as not being a ChatGPT login.
INSTANTIATE_TEST_SUITE_P(Cases, LocalCodex, ::testing::Values(
    LocalCase{"accountIdFromTheFile", LocalSetup::file,
              localFile({{u"access_token"_s, u"local-access"_s}, {u"account_id"_s, u"acc-7"_s},
                         {u"id_token"_s, idTokenWithEmail}, {u"refresh_token"_s, u"never-used"_s}}),
              0, u"acc-7"_s, u"me@example.com"_s},
    LocalCase{"accountIdFromTheClaims", LocalSetup::file,
              localFile({{u"access_token"_s, u"local-access"_s}, {u"id_token"_s, idTokenWithEmail}}),
              0, u"acc-9"_s, u"me@example.com"_s},
    LocalCase{"emptyAccountIdAndNoEmail", LocalSetup::file,
              localFile({{u"access_token"_s, u"local-access"_s}, {u"account_id"_s, u""_s}}),
              0, u""_s, u"已登录的 Codex 账号"_s},
    LocalCase{"largestReadableFile", LocalSetup::file,
              localFile({{u"access_token"_s, u"local-access"_s}, {u"account_id"_s, u"acc-7"_s}}),
              999'999, u"acc-7"_s, u"已登录的 Codex 账号"_s},
    LocalCase{"tooLarge", LocalSetup::file,
              localFile({{u"access_token"_s, u"local-access"_s}, {u"account_id"_s, u"acc-7"_s}}),
              1'000'000, std::nullopt, std::nullopt, std::nullopt, notFound},
    LocalCase{"missing", LocalSetup::missing, {}, 0, std::nullopt, std::nullopt, std::nullopt, notFound},
    LocalCase{"fifo", LocalSetup::fifo, {}, 0, std::nullopt, std::nullopt, std::nullopt, notFound},
    LocalCase{"directory", LocalSetup::directory, {}, 0, std::nullopt, std::nullopt, std::nullopt, notFound},
    LocalCase{"notJson", LocalSetup::file, "{tokens", 0, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt, true},
    LocalCase{"arrayRoot", LocalSetup::file, "[]", 0, std::nullopt, std::nullopt,
              NuvoraError::Kind::invalidData},
    LocalCase{"apiKeyLogin", LocalSetup::file, R"({"OPENAI_API_KEY":"sk"})", 0, std::nullopt,
              std::nullopt, std::nullopt, notChatGpt},
    LocalCase{"tokensNotAnObject", LocalSetup::file, R"({"tokens":"x"})", 0, std::nullopt,
              std::nullopt, std::nullopt, notChatGpt},
    LocalCase{"emptyAccessToken", LocalSetup::file,
              localFile({{u"access_token"_s, u""_s}, {u"account_id"_s, u"acc-7"_s}}), 0, std::nullopt,
              std::nullopt, std::nullopt, notChatGpt},
    LocalCase{"noAccountAnywhere", LocalSetup::file,
              localFile({{u"access_token"_s, u"local-access"_s}, {u"id_token"_s, idTokenNoClaim}}),
              0, std::nullopt, std::nullopt, NuvoraError::Kind::invalidData}),
    CaseName());

} // namespace
