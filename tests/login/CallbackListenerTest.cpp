/*
 * Drives the sign-in's loopback listener over real TCP connections and checks both the bytes it
 * answers and what reaches the token endpoint. The table test plays a list of raw requests against
 * one sign-in while the provider holds the exchange, then releases it and expects one call and one
 * account. The tests after it cover how a sign-in ends: by a refusal, on the second port, with no
 * port left, or with idle connections still open. They use the fixed ports 1455 and 1457, so they
 * cannot run beside another user of those ports.
 */
#include "CodexLoginFixture.h"
#include "support/CaseName.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// closedSilently demands that no byte comes back; anything leaves the bytes unchecked, though the
// connection must still be closed.
enum class Expect { success, badRequest, notFound, closedSilently, anything };

struct Step {
    // "{state}" stands for the sign-in's state. An empty request: the client
    // connects and hangs up without sending anything.
    QByteArray request;
    Expect answer;
};

struct RequestCase {
    const char *name;
    std::vector<Step> steps;
    // In decoded form: a request with code=a%2Fb%2Bc has to send a/b+c.
    const char *exchangedCode; // the one code sent to the token endpoint
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const RequestCase &c, std::ostream *os) { *os << c.name; }

const QByteArray goodCallback = "GET /auth/callback?code=abc&state={state} HTTP/1.1\r\nHost: localhost\r\n\r\n";
// After a refusal the sign-in still waits: a good callback then gets through.
const Step thenGood{"GET /auth/callback?code=later&state={state} HTTP/1.1\r\n\r\n", Expect::success};

// closedSilently takes the default branch, and the empty array makes the comparison fail on any
// byte received. The test skips the comparison for anything.
QByteArray expectedBytes(Expect answer)
{
    switch (answer) {
    case Expect::success:
        return successAnswer;
    case Expect::badRequest:
        return badRequestAnswer;
    case Expect::notFound:
        return notFoundAnswer;
    default:
        return {};
    }
}

class CallbackRequests : public CodexLoginTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(CallbackRequests, AnswerOnceAndPassOnlyTheFirstValidCode)
{
    const RequestCase &c = GetParam();
    provider.hold = true; // the listener keeps running during the exchange
    startLogin();
    ASSERT_TRUE(waitForBrowser());
    // The steps below connect to 1455 directly, so a sign-in that had moved to the other port must
    // stop the test here.
    ASSERT_EQ(redirectPort(), 1455);

    for (const Step &step : c.steps) {
        QByteArray request = step.request;
        // The state is known only once the page has been opened, so it is filled in per run. A
        // request without the placeholder, such as one with state=forged, goes out unchanged.
        request.replace("{state}", state().toUtf8());
        const Answer answer = sendRequest(1455, request, request.isEmpty());
        // Without a connection the closed flag and the bytes would say nothing, so the case stops
        // here.
        ASSERT_TRUE(answer.connected);
        EXPECT_TRUE(answer.closed) << "the connection was left open";
        if (step.answer != Expect::anything) {
            EXPECT_EQ(answer.bytes, expectedBytes(step.answer)) << request.left(80).toStdString();
        }
    }

    // The exchange is still held, so a result at this point would mean that one of the requests
    // had ended the sign-in by itself.
    ASSERT_TRUE(results.isEmpty());
    provider.release();
    ASSERT_TRUE(waitForResults());
    // Gives a second exchange or a second result the chance to show up before the counts are
    // checked.
    settle();
    ASSERT_EQ(provider.calls.size(), 1);
    // The form is an ordered list of pairs, with the code in third place.
    EXPECT_EQ(provider.calls[0].form[2], (QPair<QString, QString>(u"code"_s, QString::fromUtf8(c.exchangedCode))));
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(std::holds_alternative<ConnectedAccount>(results[0]));
}

// A row that ends in thenGood expects the code "later", because its first request must be refused
// without ending the sign-in; the other rows expect the code of their first request. In
// wrongState, for example, state=forged gets the 400 answer, the next callback gets the success
// page, and "later" is exchanged. badUtf8 follows the lead byte C3 with 28, which cannot continue
// it, and endsInsideACharacter stops right after C3. In largerThanOneRead 40000 filler bytes
// follow the request line, and abc must still be exchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, CallbackRequests,
    ::testing::Values(
        RequestCase{"goodCallback", {{goodCallback, Expect::success}}, "abc"},
        RequestCase{"doubledBlanks",
                    {{"GET  /auth/callback?code=abc&state={state}   HTTP/1.1\r\n\r\n", Expect::success}}, "abc"},
        RequestCase{"stateWithDotSuffix",
                    {{"GET /auth/callback?code=abc&state={state}.x1 HTTP/1.1\r\n\r\n", Expect::success}}, "abc"},
        RequestCase{"percentEncodedCode",
                    {{"GET /auth/callback?code=a%2Fb%2Bc&state={state} HTTP/1.1\r\n\r\n", Expect::success}},
                    "a/b+c"},
        RequestCase{"secondCallback",
                    {{goodCallback, Expect::success},
                     {"GET /auth/callback?code=other&state={state} HTTP/1.1\r\n\r\n", Expect::notFound}},
                    "abc"},
        RequestCase{"lowerCaseMethod",
                    {{"get /auth/callback?code=abc&state={state} HTTP/1.1\r\n\r\n", Expect::notFound}, thenGood},
                    "later"},
        RequestCase{"postMethod",
                    {{"POST /auth/callback?code=abc&state={state} HTTP/1.1\r\n\r\n", Expect::notFound}, thenGood},
                    "later"},
        RequestCase{"otherPath", {{"GET /favicon.ico HTTP/1.1\r\n\r\n", Expect::notFound}, thenGood}, "later"},
        RequestCase{"trailingSlash",
                    {{"GET /auth/callback/?code=abc&state={state} HTTP/1.1\r\n\r\n", Expect::notFound}, thenGood},
                    "later"},
        RequestCase{"longerPath",
                    {{"GET /auth/callbacks?code=abc&state={state} HTTP/1.1\r\n\r\n", Expect::notFound}, thenGood},
                    "later"},
        RequestCase{"requestLineCutBeforeVersion",
                    {{"GET /auth/callback?code=abc&state={state}", Expect::notFound}, thenGood}, "later"},
        RequestCase{"wrongState",
                    {{"GET /auth/callback?code=abc&state=forged HTTP/1.1\r\n\r\n", Expect::badRequest}, thenGood},
                    "later"},
        RequestCase{"noQuery", {{"GET /auth/callback HTTP/1.1\r\n\r\n", Expect::badRequest}, thenGood}, "later"},
        // Only the sign-in's own state makes an error item the user's refusal.
        RequestCase{"errorItemWithOtherState",
                    {{"GET /auth/callback?error=access_denied&state=forged HTTP/1.1\r\n\r\n", Expect::badRequest},
                     thenGood},
                    "later"},
        RequestCase{"errorItemWithoutState",
                    {{"GET /auth/callback?error=access_denied HTTP/1.1\r\n\r\n", Expect::badRequest}, thenGood},
                    "later"},
        RequestCase{"badUtf8",
                    {{"GET /auth/callback?code=\xC3\x28&state={state} HTTP/1.1\r\n\r\n", Expect::closedSilently},
                     thenGood},
                    "later"},
        RequestCase{"endsInsideACharacter",
                    {{"GET /auth/callback?code=abc&state={state} HTTP/1.1\r\n\r\n\xC3", Expect::closedSilently},
                     thenGood},
                    "later"},
        RequestCase{"nothingSent", {{"", Expect::closedSilently}, thenGood}, "later"},
        RequestCase{"largerThanOneRead",
                    {{"GET /auth/callback?code=abc&state={state} HTTP/1.1\r\nX-Filler: " + QByteArray(40000, 'f') +
                          "\r\n\r\n",
                      Expect::anything}},
                    "abc"}),
    nuvora::test::CaseName{});

TEST_F(CodexLoginTest, ARefusalOnTheProvidersPageEndsTheSignInAtOnce)
{
    startLogin(); // the full time-out: only the refusal can end the sign-in in time
    ASSERT_TRUE(waitForBrowser());

    // Carries the sign-in's own state. The same error with a foreign state or none gets the same
    // answer in the table above, but there the sign-in goes on waiting.
    const Answer refusal =
        sendRequest(1455, callback(u"error=access_denied&error_description=User%20cancelled&state="_s + state()));
    EXPECT_EQ(refusal.bytes, badRequestAnswer);
    ASSERT_TRUE(waitForResults());
    settle();

    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(messageOf(results[0]), u"登录已取消，可以随时重新添加。"_s);
    // A refusal brings no code, so there is nothing to exchange.
    EXPECT_TRUE(provider.calls.isEmpty());
    // The listener is gone: a code arriving after the refusal finds nobody.
    EXPECT_FALSE(sendRequest(1455, callback(u"code=abc&state="_s + state())).connected);
    EXPECT_EQ(results.size(), 1);
}

TEST_F(CodexLoginTest, FallsBackToTheSecondPortWhenTheFirstIsTaken)
{
    // Keeps 1455 bound until the test ends, so the sign-in cannot listen there and has to move to
    // 1457.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress(QHostAddress::LocalHost), 1455));

    startLogin();
    ASSERT_TRUE(waitForBrowser());
    EXPECT_EQ(page().queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded), u"http://localhost:1457/auth/callback"_s);

    EXPECT_EQ(sendRequest(1457, callback(u"code=abc&state="_s + state())).bytes, successAnswer);
    ASSERT_TRUE(waitForResults());
    ASSERT_EQ(provider.calls.size(), 1);
    // OAuth requires the exchange to repeat the redirect URI of the authorization request, so this
    // fifth item must name 1457 as the page did.
    EXPECT_EQ(provider.calls[0].form[4],
              (QPair<QString, QString>(u"redirect_uri"_s, u"http://localhost:1457/auth/callback"_s)));
    EXPECT_TRUE(std::holds_alternative<ConnectedAccount>(results[0]));
    // The failed attempt on the first port must not have opened a page of its own.
    EXPECT_EQ(browser.opened.size(), 1);
}

TEST_F(CodexLoginTest, EndsWithThePortMessageWhenBothPortsAreTaken)
{
    QTcpServer first;
    QTcpServer second;
    ASSERT_TRUE(first.listen(QHostAddress(QHostAddress::LocalHost), 1455));
    ASSERT_TRUE(second.listen(QHostAddress(QHostAddress::LocalHost), 1457));

    startLogin();
    ASSERT_TRUE(waitForResults());
    settle();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(messageOf(results[0]), u"登录端口正在使用。请完成其他登录后重试。"_s);
    // Without a listener no callback could arrive, so the user must not be sent to the provider's
    // page.
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(CodexLoginTest, ManySilentConnectionsNeitherBlockTheCallbackNorOutliveTheSignIn)
{
    startLogin();
    ASSERT_TRUE(waitForBrowser());
    // Kept in a variable so that the client sockets stay open on this side; a later disconnect
    // then comes from the listener.
    const auto silent = openSilentConnections(1455, 150);

    EXPECT_EQ(sendRequest(1455, callback(u"code=abc&state="_s + state())).bytes, successAnswer);
    ASSERT_TRUE(waitForResults());
    EXPECT_TRUE(std::holds_alternative<ConnectedAccount>(results[0]));

    // Connections still waiting for their request are closed when the sign-in ends,
    // and the listener is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // Polled, because a client socket notices the close only when the event loop runs.
        return std::all_of(silent.begin(), silent.end(),
                           [](const auto &c) { return c->state() == QAbstractSocket::UnconnectedState; });
    }, 10000));
    // The state placeholder is not filled in here; only the failed connection matters.
    EXPECT_FALSE(sendRequest(1455, goodCallback).connected);
}

} // namespace
