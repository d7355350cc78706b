/*
 * Runs a whole sign-in through the CodexLoginTest fixture and checks what it delivers: the account
 * or error, and that exactly one result arrives. The provider, browser and options are arranged
 * before startLogin, because the sign-in can end before that call returns. Where a callback is
 * needed, the test waits for the page first, since the callback must carry the state from its URL,
 * and then sends it to port 1455 over a real socket. Results are counted after settle(), so a late
 * second delivery would be noticed. Port 1455 must be free on the machine, so two runs at once
 * would collide.
 */
#include "CodexLoginFixture.h"
#include "support/CaseName.h"

#include "login/PKCE.h"

#include <nuvora/BuildConfig.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Handed to the sign-in through options.newId, so that the delivered account can be compared with
// a fully known one.
const QUuid fixedId{u"6F1C2B8E-4D1A-4A5B-9C3D-2E7F8A9B0C1D"_s};

// A string_view need not end in a zero byte, so the length is passed along with the pointer.
QString config(std::string_view value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

TEST_F(CodexLoginTest, ExchangesTheCodeAndDeliversTheCodexAccountOnce)
{
    CodexLoginOptions options;
    options.newId = [] { return fixedId; };
    startLogin(options);
    ASSERT_TRUE(waitForBrowser());
    ASSERT_EQ(sendRequest(1455, callback(u"code=the-code&state="_s + state())).bytes, successAnswer);
    ASSERT_TRUE(waitForResults());
    // Without this turn of the event loop, a second delivery still in the queue would go unseen
    // and the counts below would prove nothing.
    settle();

    ASSERT_EQ(provider.calls.size(), 1);
    const TokenForm &form = provider.calls[0].form;
    EXPECT_FALSE(provider.calls[0].hadPrevious);
    ASSERT_EQ(form.size(), 5);
    // The verifier is random, so it is taken from the form and put back into the expected form.
    // That entry therefore always matches itself; what really tests it is the comparison of the
    // page's URL below, which contains its challenge. The size check above makes index 3 valid.
    const QString verifier = form[3].second;
    EXPECT_EQ(form, (TokenForm{{u"grant_type"_s, u"authorization_code"_s},
                               {u"client_id"_s, config(build::oauthClientId)},
                               {u"code"_s, u"the-code"_s},
                               {u"code_verifier"_s, verifier},
                               {u"redirect_uri"_s, u"http://localhost:1455/auth/callback"_s}}));
    // The page carried the challenge of the verifier that the exchange proves.
    EXPECT_EQ(verifier.size(), 43);
    // 32 random bytes are 256 bits; at 6 bits a character that is 42.67, so 43 characters without
    // padding.
    EXPECT_EQ(state().size(), 43);
    // The state travels openly in the page's URL while the verifier must stay with the client
    // until the exchange, so one value may not serve as both.
    EXPECT_NE(state(), verifier);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened[0], CodexLogin::authorizationUrl(1455, state(), PKCE::challenge(verifier)));

    ASSERT_EQ(results.size(), 1);
    const auto *connected = std::get_if<ConnectedAccount>(&results[0]);
    // get_if gives null when the result holds a failure; stopping here keeps the lines below from
    // dereferencing it.
    ASSERT_NE(connected, nullptr);
    Account expected;
    expected.id = fixedId;
    expected.provider = Provider::codex;
    expected.identity = u"acct-1"_s;
    expected.email = u"user@example.com"_s;
    expected.source = u"独立登录"_s;
    EXPECT_TRUE(connected->account == expected);
    EXPECT_EQ(connected->credential.toJson(), issuedCredential().toJson());
}

// One row of the table: how to prepare the provider and what should come out. The pointer `email`
// selects the branch, not its text: null expects a failure of kind `error`, while "" expects a
// success whose address is empty.
struct OutcomeCase {
    const char *name;
    std::function<void(CancellableProvider &)> arrange;
    const char *email = nullptr; // success with this e-mail, else the error kind below
    NuvoraError::Kind error = NuvoraError::Kind::invalidData;
};

// GoogleTest finds this by argument lookup and prints the row's name; otherwise a failing row
// would be shown as raw bytes.
void PrintTo(const OutcomeCase &c, std::ostream *os) { *os << c.name; }

// Starts from a complete credential, so a row differs from the successful one just in the field it
// changes.
void setCredential(CancellableProvider &provider, const std::function<void(Credential &)> &change)
{
    Credential credential = issuedCredential();
    change(credential);
    provider.answer = credential;
}

class ExchangeOutcome : public CodexLoginTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(ExchangeOutcome, NamesTheAccountFromTheTokensOrFails)
{
    const OutcomeCase &c = GetParam();
    c.arrange(provider);
    startLogin();
    ASSERT_TRUE(waitForBrowser());
    // The same success answer is expected in the rows whose exchange fails: the browser's answer
    // does not report how the exchange ended.
    ASSERT_EQ(sendRequest(1455, callback(u"code=abc&state="_s + state())).bytes, successAnswer);
    ASSERT_TRUE(waitForResults());
    settle();
    ASSERT_EQ(results.size(), 1);
    if (c.email) {
        const auto *connected = std::get_if<ConnectedAccount>(&results[0]);
        ASSERT_NE(connected, nullptr);
        EXPECT_EQ(connected->account.email, QString::fromUtf8(c.email));
    } else {
        EXPECT_EQ(errorKindOf(results[0]), c.error);
    }
}

// The name comes from the ID token when there is one. If its e-mail is missing or not a string, or
// the token is unreadable, the fixed name is used and the access token is not consulted; that
// happens only when the ID token is absent. An empty e-mail string is kept as it is. A missing or
// empty account id fails with the default kind, invalidData.
INSTANTIATE_TEST_SUITE_P(
    Table, ExchangeOutcome,
    ::testing::Values(
        OutcomeCase{"emailOfTheIdToken", [](auto &) {}, "user@example.com"},
        OutcomeCase{"idTokenWithoutEmail",
                    [](auto &p) { setCredential(p, [](Credential &c) { c.idToken = jwt({{u"sub"_s, u"x"_s}}); }); },
                    "Codex 账号"},
        OutcomeCase{"idTokenWithNumberEmail",
                    [](auto &p) { setCredential(p, [](Credential &c) { c.idToken = jwt({{u"email"_s, 7}}); }); },
                    "Codex 账号"},
        OutcomeCase{"idTokenWithEmptyEmail",
                    [](auto &p) { setCredential(p, [](Credential &c) { c.idToken = jwt({{u"email"_s, u""_s}}); }); },
                    ""},
        OutcomeCase{"unreadableIdToken",
                    [](auto &p) { setCredential(p, [](Credential &c) { c.idToken = u"not-a-token"_s; }); },
                    "Codex 账号"},
        OutcomeCase{"accessTokenWithoutIdToken",
                    [](auto &p) { setCredential(p, [](Credential &c) { c.idToken.reset(); }); },
                    "access@example.com"},
        OutcomeCase{"noAccountId",
                    [](auto &p) { setCredential(p, [](Credential &c) { c.accountID.reset(); }); }},
        OutcomeCase{"emptyAccountId",
                    [](auto &p) { setCredential(p, [](Credential &c) { c.accountID = u""_s; }); }},
        OutcomeCase{"tokenRequestFails",
                    [](auto &p) { p.answer = std::make_exception_ptr(NuvoraError::loginRequired()); }, nullptr,
                    NuvoraError::Kind::loginRequired}),
    nuvora::test::CaseName{});

// The parameter says whether the provider honours the cancel (true) or goes on and succeeds anyway
// (false).
class CancelDuringExchange : public CodexLoginTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CancelDuringExchange, DeliversOnlyTheOwnersFailure)
{
    provider.hold = true;
    provider.honourCancel = GetParam();
    startLogin();
    ASSERT_TRUE(waitForBrowser());
    ASSERT_EQ(sendRequest(1455, callback(u"code=abc&state="_s + state())).bytes, successAnswer);
    // The browser's answer does not prove that the exchange has begun. Waiting until the provider
    // holds the request makes sure that there is something to cancel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return provider.waiting(); }, 10000));

    // What the store does: cancel the exchange, then end the sign-in with its text.
    login->cancelExchange();
    login->finish(std::make_exception_ptr(NuvoraError::message(u"登录已取消。"_s)));
    EXPECT_TRUE(provider.calls[0].cancel.isCancelled());
    provider.release(); // a request that ignored the cancel now succeeds
    settle();

    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(messageOf(results[0]), u"登录已取消。"_s);
}

std::string requestName(const ::testing::TestParamInfo<bool> &instance)
{
    return instance.param ? "requestStops" : "requestSucceedsAnyway";
}

INSTANTIATE_TEST_SUITE_P(Provider, CancelDuringExchange, ::testing::Values(true, false), requestName);

// The first finish wins. It also frees the port, so a callback sent afterwards cannot connect and
// no exchange starts.
TEST_F(CodexLoginTest, ASecondFinishDoesNothingAndTheListenerIsGone)
{
    startLogin();
    ASSERT_TRUE(waitForBrowser());
    login->finish(std::make_exception_ptr(NuvoraError::message(u"first"_s)));
    login->finish(std::make_exception_ptr(NuvoraError::message(u"second"_s)));
    settle();

    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(messageOf(results[0]), u"first"_s);
    EXPECT_FALSE(sendRequest(1455, callback(u"code=abc&state="_s + state())).connected);
    EXPECT_TRUE(provider.calls.isEmpty());
}

TEST_F(CodexLoginTest, TimesOutWhileWaitingForTheCallback)
{
    CodexLoginOptions options;
    options.timeout = 100ms;
    startLogin(options);
    ASSERT_TRUE(waitForResults());
    settle();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(messageOf(results[0]), u"登录等待已超时，请重新开始。"_s);
    EXPECT_FALSE(sendRequest(1455, "GET / HTTP/1.1\r\n\r\n").connected);
}

// The time limit also covers the exchange. The provider holds its reply, so nothing but the timer
// can end the sign-in; the reply released afterwards must not add a second result.
TEST_F(CodexLoginTest, TimesOutDuringTheExchangeAndDropsItsLateResult)
{
    CodexLoginOptions options;
    options.timeout = 2s; // long enough for one loopback request to get through first
    provider.hold = true;
    startLogin(options);
    ASSERT_TRUE(waitForBrowser());
    ASSERT_EQ(sendRequest(1455, callback(u"code=abc&state="_s + state())).bytes, successAnswer);
    ASSERT_TRUE(waitForResults());
    provider.release();
    settle();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(messageOf(results[0]), u"登录等待已超时，请重新开始。"_s);
}

TEST_F(CodexLoginTest, AFailingRandomSourceEndsTheSignInBeforeStartReturns)
{
    CodexLoginOptions options;
    options.random = [](std::span<unsigned char>) { return false; };
    startLogin(options);
    // Checked with no wait after startLogin, because this failure is delivered during the call. An
    // owner must therefore be ready for its completion before it starts the sign-in.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(messageOf(results[0]), u"无法建立安全登录，请重试。"_s);

    settle();
    EXPECT_EQ(results.size(), 1);
    EXPECT_TRUE(browser.opened.isEmpty());
    QTcpServer probe; // nothing was listening
    EXPECT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 1455));
}

TEST_F(CodexLoginTest, APageThatCannotBeShownEndsTheSignIn)
{
    // The browser still records the URL but reports that it could not show it. The sign-in must
    // then give up its listener as well as deliver the error.
    browser.shows = false;
    startLogin();
    ASSERT_TRUE(waitForResults());
    settle();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(messageOf(results[0]), u"无法打开系统登录窗口，请重试。"_s);
    EXPECT_FALSE(sendRequest(1455, "GET / HTTP/1.1\r\n\r\n").connected);
}

// The owner deletes the sign-in inside its completion, as the store may; nothing may
// touch the deleted object afterwards (the sanitizers watch).
struct EndingCase {
    const char *name;
    std::function<void(CancellableProvider &, RecordingBrowser &, CodexLoginOptions &)> arrange;
    // Null means that no request is sent and the ending comes from something else, such as the
    // timer or the browser.
    const char16_t *callback = nullptr; // the query before "&state=", when one is sent
    bool portsTaken = false;
};

void PrintTo(const EndingCase &c, std::ostream *os) { *os << c.name; }

class OwnerDropsTheSignIn : public CodexLoginTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(OwnerDropsTheSignIn, InsideItsCompletion)
{
    const EndingCase &c = GetParam();
    // Declared in the test body so that they keep the ports until it ends. With both 1455 and 1457
    // taken, the sign-in has nowhere to listen.
    QTcpServer first;
    QTcpServer second;
    if (c.portsTaken) {
        ASSERT_TRUE(first.listen(QHostAddress(QHostAddress::LocalHost), 1455));
        ASSERT_TRUE(second.listen(QHostAddress(QHostAddress::LocalHost), 1457));
    }
    CodexLoginOptions options;
    c.arrange(provider, browser, options);
    // Set before the start, since a failing random source completes inside startLogin.
    dropOnResult = true;
    startLogin(options);
    // Only rows with a callback wait for the page; in others the sign-in may end without showing
    // one.
    if (c.callback) {
        ASSERT_TRUE(waitForBrowser());
        sendRequest(1455, callback(QString::fromUtf16(c.callback) + u"&state="_s + state()));
    }
    ASSERT_TRUE(waitForResults());
    settle();
    EXPECT_EQ(results.size(), 1);
    // Null shows that the completion really did delete the sign-in, so the row tested what it is
    // meant to.
    EXPECT_EQ(login, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, OwnerDropsTheSignIn,
    ::testing::Values(
        EndingCase{"success", [](auto &, auto &, auto &) {}, u"code=abc"},
        EndingCase{"exchangeFails",
                   [](CancellableProvider &p, auto &, auto &) {
                       p.answer = std::make_exception_ptr(NuvoraError::invalidData());
                   },
                   u"code=abc"},
        EndingCase{"refusedOnTheProvidersPage", [](auto &, auto &, auto &) {}, u"error=access_denied"},
        EndingCase{"timeout", [](auto &, auto &, CodexLoginOptions &o) { o.timeout = 50ms; }},
        EndingCase{"pageNotShown", [](auto &, RecordingBrowser &b, auto &) { b.shows = false; }},
        EndingCase{"portsTaken", [](auto &, auto &, auto &) {}, nullptr, true},
        EndingCase{"randomFails",
                   [](auto &, auto &, CodexLoginOptions &o) {
                       o.random = [](std::span<unsigned char>) { return false; };
                   }}),
    nuvora::test::CaseName{});

} // namespace
