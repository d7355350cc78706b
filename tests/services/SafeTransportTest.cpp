/*
 * Drives a SafeTransport against a local HTTPS server and checks what comes back as well as what
 * the server saw. A fixture holds the server and a fake clock, builds a configuration that allows
 * that server's host and accepts its certificate, and runs a request to its result. Each test
 * scripts the server's answers first, since they have to be in place when the request arrives.
 * Parameterized tables cover requests refused up front, the mapping from status to error, and the
 * body limit; single tests cover cookies, timeouts, cancelling, TLS and a closed port. Failures
 * come in two types: NuvoraError for a refused request or an unusable answer, NetworkError for
 * trouble on the way.
 */
#include "support/CaseName.h"

#include "core/NuvoraError.h"
#include "services/NetworkError.h"
#include "services/SafeTransport.h"
#include "support/AsyncResult.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttpsServer.h"

#include <gtest/gtest.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

class SafeTransportTest : public ::testing::Test {
protected:
    // The starting point for the tests: one allowed host and one extra CA. A test that needs
    // something else changes a copy, so that its request differs from a working one in that single
    // setting.
    TransportConfig config() const
    {
        return {.allowedHosts = {LoopbackHttpsServer::host()},
                .extraCaCertificates = {server.caCertificate()}};
    }

    // The transport is the caller's and has to outlive the call. Tests come here instead of to
    // get() when they need several requests on one transport, a cancel token, or their own method,
    // headers or body.
    AsyncResult<QByteArray> send(SafeTransport &transport, TransportRequest request, CancelToken cancel = {})
    {
        return runTask(transport.data(std::move(request), cancel));
    }

    AsyncResult<QByteArray> get(const QString &path, TransportConfig configuration = {})
    {
        // An empty host list stands for "no configuration given", and the whole argument is then
        // replaced, timeouts included. A test that sets only a timeout on a fresh TransportConfig
        // would lose it here, so start from config().
        if (configuration.allowedHosts.isEmpty())
            configuration = config();
        SafeTransport transport(configuration, clock);
        return send(transport, {.url = server.url(path)});
    }

    LoopbackHttpsServer server;
    FakeClock clock;
};

// Gives nullopt for a success and also for a failure of another type such as NetworkError, so
// comparing the result with a kind fails in both cases.
std::optional<NuvoraError::Kind> kindOf(const AsyncResult<QByteArray> &result)
{
    const auto error = result.errorAs<NuvoraError>();
    return error ? std::optional(error->kind()) : std::nullopt;
}

// --- requests refused before anything is sent ---------------------------------------

struct RefusedCase {
    const char *name;
    QString url; // %1 is the server's port
    QList<std::pair<QByteArray, QByteArray>> headers{};
};

void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }

class RefusedRequest : public SafeTransportTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedRequest, FailsAsInvalidDataWithoutConnecting)
{
    // A good answer waits at /ok, so a request that slipped through would succeed and show up as a
    // missing error, not as some other failure.
    server.setResponse(u"/ok"_s, {.body = "{}"});
    SafeTransport transport(config(), clock);
    // Rows without %1, such as "emptyHost" and "noUrl", pass through arg() unchanged.
    const auto result = send(transport, {.url = QUrl(GetParam().url.arg(server.port())),
                                         .headers = GetParam().headers});
    EXPECT_EQ(kindOf(result), NuvoraError::Kind::invalidData);
    // Stronger than the empty request list below: a connection that was opened and dropped before
    // any HTTP request would still be counted here.
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

// The NUL row gives its length, 10, because a plain literal would be cut at the zero byte after
// the 8 bytes of "Bearer a", leaving a valid header. The header rows use an acceptable URL, so
// that only the header can be the reason for the refusal.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedRequest, ::testing::Values(
    RefusedCase{"plainHttp", u"http://localhost:%1/ok"_s},
    RefusedCase{"subdomain", u"https://api.localhost:%1/ok"_s},
    RefusedCase{"lookAlikeSuffix", u"https://evillocalhost:%1/ok"_s},
    RefusedCase{"lookAlikePrefix", u"https://localhost.example:%1/ok"_s},
    RefusedCase{"numericAddress", u"https://127.0.0.1:%1/ok"_s},
    RefusedCase{"emptyHost", u"https:///ok"_s},
    RefusedCase{"noUrl", u""_s},
    RefusedCase{"otherScheme", u"ftp://localhost:%1/ok"_s},
    RefusedCase{"headerWithCrLf", u"https://localhost:%1/ok"_s, {{"Cookie", "sessionKey=a\r\nX-Evil: 1"}}},
    RefusedCase{"headerWithLf", u"https://localhost:%1/ok"_s, {{"Authorization", "Bearer a\nb"}}},
    RefusedCase{"headerWithNul", u"https://localhost:%1/ok"_s, {{"Authorization", QByteArray("Bearer a\0b", 10)}}},
    RefusedCase{"headerWithDel", u"https://localhost:%1/ok"_s, {{"ChatGPT-Account-Id", "a\x7f"}}},
    RefusedCase{"badHeaderName", u"https://localhost:%1/ok"_s, {{"X Evil", "1"}}}),
    CaseName());

// --- statuses -----------------------------------------------------------------------

struct StatusCase {
    // A row sets either body or error. With a body the other expectations are not looked at;
    // without one, error is dereferenced and must be set.
    const char *name;
    ScriptedResponse response;
    // An expected empty body is written QByteArray(), as in "noContent"; {} leaves the optional
    // unset and makes the row one that expects a failure.
    std::optional<QByteArray> body = std::nullopt;              // expected on success
    std::optional<NuvoraError::Kind> error = std::nullopt;      // expected failure
    qint64 status = 0;                                          // of an http error
    double retryAfter = 0;                                      // seconds after now, rateLimited
};

// Lets GoogleTest print the row's name in a failure message instead of the bytes of the struct.
void PrintTo(const StatusCase &c, std::ostream *os) { *os << c.name; }

class StatusMapping : public SafeTransportTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusMapping, GivesTheBodyOrTheMatchingError)
{
    const StatusCase &c = GetParam();
    server.setResponse(u"/answer"_s, c.response);
    server.setResponse(u"/elsewhere"_s, {.body = "{}"});
    const auto result = get(u"/answer"_s);
    if (c.body) {
        ASSERT_TRUE(result.value) << "the request failed";
        EXPECT_EQ(*result.value, *c.body);
        return;
    }
    const auto error = result.errorAs<NuvoraError>();
    ASSERT_TRUE(error) << "expected a NuvoraError";
    EXPECT_EQ(error->kind(), *c.error);
    if (c.error == NuvoraError::Kind::http) {
        EXPECT_EQ(error->status(), c.status);
    }
    if (c.error == NuvoraError::Kind::rateLimited) {
        // An exact comparison, which works because the fake clock reads the same now as it did
        // during the request.
        EXPECT_EQ(error->retryAt(), clock.now() + c.retryAfter);
    }
    EXPECT_TRUE(server.requests(u"/elsewhere"_s).isEmpty()) << "a redirect was followed";
}

// The waits for a 429: 300 seconds without a header, 120 as the server says, and 5 raised to 60.
// The date row expects 3600, which fits a fake clock standing at midnight GMT of that day, one
// hour before the date in the header.
INSTANTIATE_TEST_SUITE_P(Cases, StatusMapping, ::testing::Values(
    StatusCase{"ok", {.status = 200, .body = R"({"a":1})"}, R"({"a":1})"},
    StatusCase{"noContent", {.status = 204}, QByteArray()},
    StatusCase{"redirectNotFollowed", {.status = 302, .headers = {{"Location", "/elsewhere"}}},
               {}, NuvoraError::Kind::http, 302},
    StatusCase{"permanentRedirect", {.status = 308, .headers = {{"Location", "/elsewhere"}}},
               {}, NuvoraError::Kind::http, 308},
    StatusCase{"unauthorized", {.status = 401, .headers = {{"WWW-Authenticate", "Bearer"}}, .body = "no"},
               {}, NuvoraError::Kind::loginRequired},
    StatusCase{"badRequest", {.status = 400}, {}, NuvoraError::Kind::http, 400},
    StatusCase{"forbidden", {.status = 403}, {}, NuvoraError::Kind::http, 403},
    StatusCase{"serverError", {.status = 500, .body = "oops"}, {}, NuvoraError::Kind::http, 500},
    StatusCase{"rateLimitNoHeader", {.status = 429}, {}, NuvoraError::Kind::rateLimited, 0, 300},
    StatusCase{"rateLimitSeconds", {.status = 429, .headers = {{"Retry-After", "120"}}},
               {}, NuvoraError::Kind::rateLimited, 0, 120},
    StatusCase{"rateLimitShortSecondsLowerCaseName", {.status = 429, .headers = {{"retry-after", "5"}}},
               {}, NuvoraError::Kind::rateLimited, 0, 60},
    StatusCase{"rateLimitDate",
               {.status = 429, .headers = {{"Retry-After", "Mon, 01 Jan 2024 01:00:00 GMT"}}},
               {}, NuvoraError::Kind::rateLimited, 0, 3600}),
    CaseName());

// --- the body limit -----------------------------------------------------------------

struct SizeCase {
    const char *name;
    int status;
    // Counted before compression, so a deflated row sends far fewer bytes than this.
    qsizetype size;
    bool deflated;
    std::optional<NuvoraError::Kind> error; // none: the body is returned
};

void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name; }

class BodyLimit : public SafeTransportTest, public ::testing::WithParamInterface<SizeCase> {};

// One byte over the limit outweighs the status: a 401 with 4,000,000 bytes is loginRequired, with
// 4,000,001 it is invalidData.
TEST_P(BodyLimit, IsCheckedBeforeTheStatusAndAfterDecompression)
{
    const SizeCase &c = GetParam();
    const QByteArray body(c.size, 'x');
    ScriptedResponse response{.status = c.status, .body = body};
    if (c.deflated) {
        // qCompress puts four bytes with the uncompressed length before the stream, and mid(4)
        // drops them. The repeated 'x' shrinks to a small fraction of the limit, so "deflatedOver"
        // can only be caught by counting the decompressed bytes.
        response.body = qCompress(body).mid(4); // a zlib stream, what "deflate" names
        response.headers = {{"Content-Encoding", "deflate"}};
    }
    server.setResponse(u"/big"_s, response);
    const auto result = get(u"/big"_s);
    if (!c.error) {
        ASSERT_TRUE(result.value);
        EXPECT_EQ(result.value->size(), c.size);
        EXPECT_EQ(*result.value, body);
        return;
    }
    EXPECT_EQ(kindOf(result), c.error);
}

INSTANTIATE_TEST_SUITE_P(Cases, BodyLimit, ::testing::Values(
    SizeCase{"exactLimit", 200, 4'000'000, false, std::nullopt},
    SizeCase{"oneByteOver", 200, 4'000'001, false, NuvoraError::Kind::invalidData},
    SizeCase{"unauthorizedAtLimit", 401, 4'000'000, false, NuvoraError::Kind::loginRequired},
    SizeCase{"unauthorizedOver", 401, 4'000'001, false, NuvoraError::Kind::invalidData},
    SizeCase{"serverErrorOver", 500, 4'000'001, false, NuvoraError::Kind::invalidData},
    SizeCase{"deflatedAtLimit", 200, 4'000'000, true, std::nullopt},
    SizeCase{"deflatedOver", 200, 4'000'001, true, NuvoraError::Kind::invalidData}),
    CaseName());

// --- what is sent -------------------------------------------------------------------

TEST_F(SafeTransportTest, SendsTheRequestAsGivenAndNeverReturnsCookies)
{
    server.setResponse(u"/login"_s, {.headers = {{"Set-Cookie", "session=secret; Path=/; Secure"},
                                                 {"Set-Cookie", "other=1; Path=/"}},
                                     .body = "{}"});
    server.setResponse(u"/token"_s, {.body = "{}"});
    // One transport serves all three requests, because cookies kept from /login could only show up
    // later if the same object sent the later requests.
    SafeTransport transport(config(), clock);

    ASSERT_TRUE(send(transport, {.url = server.url(u"/login"_s)}).value);
    ASSERT_TRUE(send(transport, {.url = server.url(u"/token?x=1"_s),
                                 .method = "POST",
                                 .headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                                             {"Cookie", "sessionKey=abc"}},
                                 .body = "a=%2B&b=c"}).value);
    ASSERT_TRUE(send(transport, {.url = server.url(u"/token"_s)}).value);

    const auto requests = server.requests();
    // Has to stop the test on a mismatch, as the lines below index into the list by order of
    // arrival.
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].target, "/token?x=1");
    // The escaped %2B must arrive as it is; decoded, it would be a plus sign, which a form reader
    // takes for a space.
    EXPECT_EQ(requests[1].body, "a=%2B&b=c");
    EXPECT_EQ(requests[1].header("content-type"), "application/x-www-form-urlencoded");
    // The request's own cookie goes out alone; the ones the server set never do.
    EXPECT_EQ(requests[1].header("Cookie"), "sessionKey=abc");
    EXPECT_EQ(requests[2].method, "GET");
    EXPECT_FALSE(requests[2].header("Cookie"));
}

// --- the network itself -------------------------------------------------------------

TEST_F(SafeTransportTest, AStalledServerTimesOutAsANetworkError)
{
    server.setResponse(u"/stall"_s, {.stall = true});
    TransportConfig configuration = config();
    // The server takes the request and then stays silent, so this limit is what ends the wait. The
    // single request counted at the end shows that a timeout is not followed by another try.
    configuration.idleTimeout = 1000ms;
    const auto result = get(u"/stall"_s, configuration);
    const auto error = result.errorAs<NetworkError>();
    ASSERT_TRUE(error) << "expected a NetworkError";
    EXPECT_EQ(error->kind(), NetworkError::Kind::timedOut);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(SafeTransportTest, AnAnswerThatKeepsTricklingHitsTheTotalLimit)
{
    server.setResponse(u"/slow"_s, {.body = QByteArray(200, 'x'), .dripInterval = 20ms});
    TransportConfig configuration = config();
    configuration.totalTimeout = 500ms; // the whole body needs about four seconds
    const auto result = get(u"/slow"_s, configuration);
    const auto error = result.errorAs<NetworkError>();
    ASSERT_TRUE(error) << "expected a NetworkError";
    EXPECT_EQ(error->kind(), NetworkError::Kind::timedOut);
}

TEST_F(SafeTransportTest, DataArrivingInTimeKeepsTheIdleTimerFromFiring)
{
    // Longer in total than the idle limit, but never idle for long.
    server.setResponse(u"/slow"_s, {.body = QByteArray(50, 'x'), .dripInterval = 40ms});
    TransportConfig configuration = config();
    // 50 bytes at 40 ms apart take about two seconds, twice this limit, while each gap is far
    // below it. A timer that was not restarted by arriving data would fail the request halfway.
    configuration.idleTimeout = 1000ms;
    const auto result = get(u"/slow"_s, configuration);
    ASSERT_TRUE(result.value);
    EXPECT_EQ(*result.value, QByteArray(50, 'x'));
}

TEST_F(SafeTransportTest, CancellingAbortsTheRequestAndIsNotATimeout)
{
    server.setResponse(u"/stall"_s, {.stall = true});
    SafeTransport transport(config(), clock);
    CancelToken cancel;
    // Cancelling from the server's signal makes sure that the request is already under way. The
    // lambda holds a copy of the token, which works because copies share one cancelled state.
    QObject::connect(&server, &LoopbackHttpsServer::requestReceived, &server, [cancel] { cancel.cancel(); });
    const auto result = send(transport, {.url = server.url(u"/stall"_s)}, cancel);
    EXPECT_EQ(result.errorAs<NetworkError>().value().kind(), NetworkError::Kind::cancelled);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(SafeTransportTest, AnAlreadyCancelledRequestIsNeverSent)
{
    SafeTransport transport(config(), clock);
    CancelToken cancel;
    cancel.cancel();
    const auto result = send(transport, {.url = server.url(u"/ok"_s)}, cancel);
    EXPECT_EQ(result.errorAs<NetworkError>().value().kind(), NetworkError::Kind::cancelled);
    // Counts connections, not requests, to show that the token is looked at before the transport
    // reaches for the network.
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(SafeTransportTest, AnUntrustedCertificateFailsAsATlsError)
{
    server.setResponse(u"/ok"_s, {.body = "{}"});
    TransportConfig configuration = config();
    // The host stays allowed, so the request passes the up-front checks and fails in the
    // handshake, before any HTTP request is sent. It also keeps get() from putting the default
    // configuration back.
    configuration.extraCaCertificates.clear();
    const auto result = get(u"/ok"_s, configuration);
    const auto error = result.errorAs<NetworkError>();
    ASSERT_TRUE(error) << "expected a NetworkError";
    EXPECT_EQ(error->kind(), NetworkError::Kind::tls);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SafeTransportTest, ARefusedConnectionIsANetworkError)
{
    // Read while the server still listens and put back into the URL after close(), so that the
    // request goes to a real port where nothing accepts connections any more.
    const quint16 port = server.port();
    server.close();
    SafeTransport transport(config(), clock);
    QUrl url = server.url(u"/ok"_s);
    url.setPort(port);
    const auto result = send(transport, {.url = url});
    const auto error = result.errorAs<NetworkError>();
    ASSERT_TRUE(error) << "expected a NetworkError";
    EXPECT_EQ(error->kind(), NetworkError::Kind::connection);
}

} // namespace
