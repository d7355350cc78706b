/*
 * Lets a FeedUpdater fetch appcasts from a local HTTPS server and checks what it tells about them.
 * A test sets the server's answer for feedPath, builds a controller with updater() and passes the
 * triggering call to outcome(), which turns the resulting signal into a Told. The server's request
 * and connection counts then show what really went over the wire. The last tests cover the
 * factories, which decide from the URL whether there is a controller at all.
 */
#include "nuvora/BuildConfig.h"
#include "platform/FeedUpdater.h"
#include "services/SafeTransport.h"
#include "support/CaseName.h"
#include "support/FakeSleepWatcher.h"
#include "support/FakeUpdater.h"
#include "support/LoopbackHttpsServer.h"

#include <QSignalSpy>
#include <QTest>

#include <type_traits>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// The delegate's tests stand these in for the real controller and watcher.
static_assert(!std::is_abstract_v<FakeUpdater> && !std::is_abstract_v<FakeSleepWatcher>);

const QString feedPath = u"/appcast.xml"_s;

// Keeps the versions in the order given, so a test can place the newest anywhere; an empty list
// gives a valid feed without items.
QByteArray feedOf(std::initializer_list<const char *> versions)
{
    QByteArray feed = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Nuvora</title>";
    for (const char *version : versions)
        feed += QByteArray("<item><title>Nuvora ") + version + "</title><version>" + version + "</version></item>";
    return feed + "</channel></rss>";
}

// What one check told.
struct Told {
    std::optional<QString> found;
    bool noUpdate = false;
    bool failed = false;
};

class FeedUpdaterTest : public ::testing::Test {
protected:
    std::unique_ptr<FeedUpdater> updater(const QUrl &feed, const QString &running = u"0.1.1"_s)
    {
        TransportConfig transport;
        transport.allowedHosts = {LoopbackHttpsServer::host()};
        transport.extraCaCertificates = {server.caCertificate()};
        return std::make_unique<FeedUpdater>(feed, running, transport);
    }

    // Runs `action` and the event loop until the updater has told something.
    static Told outcome(FeedUpdater &updater, const std::function<void()> &action)
    {
        // The spies are in place before the action runs, so a signal emitted during the call
        // itself is counted too.
        QSignalSpy found(&updater, &Updater::updateFound);
        QSignalSpy none(&updater, &Updater::noUpdateFound);
        QSignalSpy failed(&updater, &FeedUpdater::checkFailed);
        action();
        EXPECT_TRUE(QTest::qWaitFor([&] { return found.count() + none.count() + failed.count() > 0; }, 60'000));
        // A check tells exactly one of the three: found, none or failed.
        EXPECT_EQ(found.count() + none.count() + failed.count(), 1);
        Told told{.found = std::nullopt, .noUpdate = none.count() > 0, .failed = failed.count() > 0};
        if (!found.isEmpty())
            told.found = found.first().value(0).toString();
        return told;
    }

    LoopbackHttpsServer server;
};

struct FeedCase {
    const char *name;
    int status;
    QByteArray body;
    const char16_t *running;
    const char16_t *found; // null: no update found
    bool failed = false;
};

void PrintTo(const FeedCase &c, std::ostream *os) { *os << c.name; }

class FeedAnswers : public FeedUpdaterTest, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(FeedAnswers, TellWhetherANewerVersionIsOffered)
{
    const FeedCase &c = GetParam();
    server.setResponse(feedPath, {.status = c.status,
                                  .headers = {{"Content-Type", "application/rss+xml"}},
                                  .body = c.body});
    const auto controller = updater(server.url(feedPath), QString::fromUtf16(c.running));
    const Told told = outcome(*controller, [&] { controller->checkForUpdates(); });

    EXPECT_EQ(told.failed, c.failed);
    // No update is the outcome left when the check neither failed nor found anything: in the Same
    // row found is null and failed is false, so this expects true.
    EXPECT_EQ(told.noUpdate, !c.failed && !c.found);
    EXPECT_EQ(told.found, c.found ? std::optional(QString::fromUtf16(c.found)) : std::nullopt);
    ASSERT_EQ(server.requests(feedPath).size(), 1);
    EXPECT_EQ(server.requests(feedPath)[0].method, "GET");
}

INSTANTIATE_TEST_SUITE_P(Answers, FeedAnswers, ::testing::Values(
    FeedCase{"Newer", 200, feedOf({"0.1.0", "0.2.0", "0.1.1"}), u"0.1.1", u"0.2.0"},
    FeedCase{"NewerByNumberNotByText", 200, feedOf({"0.1.10"}), u"0.1.9", u"0.1.10"},
    FeedCase{"Same", 200, feedOf({"0.1.1"}), u"0.1.1", nullptr},
    FeedCase{"SameWrittenLonger", 200, feedOf({"0.1.1.0"}), u"0.1.1", nullptr},
    FeedCase{"Older", 200, feedOf({"0.1.0", "0.0.9"}), u"0.1.1", nullptr},
    FeedCase{"NoRelease", 200, feedOf({}), u"0.1.1", nullptr},
    FeedCase{"Garbage", 200, "\x89PNG\r\n\x1a\n garbage", u"0.1.1", nullptr, true},
    FeedCase{"ErrorPage", 404, "<html>not here</html>", u"0.1.1", nullptr, true},
    FeedCase{"ServerError", 500, feedOf({"9.0"}), u"0.1.1", nullptr, true}),
    CaseName{});

TEST_F(FeedUpdaterTest, AnOversizedFeedFails)
{
    QByteArray body = feedOf({"0.2.0"});
    // Blanks after the root element are still well-formed XML, so the body fails for its size
    // alone: it ends one byte over the limit.
    body.append(SafeTransport::maxBodyBytes + 1 - body.size(), ' ');
    server.setResponse(feedPath, {.body = body});
    const auto controller = updater(server.url(feedPath));
    EXPECT_TRUE(outcome(*controller, [&] { controller->checkForUpdates(); }).failed);
}

// One feed differs from the allowed one in its scheme, the other in its host. Both must fail
// before a connection is made, hence the count of 0 at the end.
TEST_F(FeedUpdaterTest, OnlyHttpsToTheFeedsHostIsEverAsked)
{
    server.setResponse(feedPath, {.body = feedOf({"0.2.0"})});
    QUrl plain = server.url(feedPath);
    plain.setScheme(u"http"_s);
    QUrl otherHost = server.url(feedPath);
    otherHost.setHost(u"127.0.0.1"_s);
    for (const QUrl &feed : {plain, otherHost}) {
        const auto controller = updater(feed);
        EXPECT_TRUE(outcome(*controller, [&] { controller->checkForUpdates(); }).failed) << feed.toString().toStdString();
    }
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(FeedUpdaterTest, StartChecksOnceAndAChecksDoNotOverlap)
{
    // The delay keeps the first check under way while the other two calls arrive, so the three
    // together make one request and one outcome.
    server.setResponse(feedPath, {.body = feedOf({"0.2.0"}), .delay = std::chrono::milliseconds(50)});
    const auto controller = updater(server.url(feedPath));
    const Told told = outcome(*controller, [&] {
        controller->start();
        controller->start();
        controller->checkForUpdates(); // the launch check is still under way
    });
    EXPECT_EQ(told.found, u"0.2.0"_s);
    EXPECT_EQ(server.requests(feedPath).size(), 1);

    // Once it is done, the user's check asks again.
    EXPECT_EQ(outcome(*controller, [&] { controller->checkForUpdates(); }).found, u"0.2.0"_s);
    EXPECT_EQ(server.requests(feedPath).size(), 2);
}

TEST_F(FeedUpdaterTest, ACheckUnderWayEndsQuietlyWithTheController)
{
    server.setResponse(feedPath, {.stall = true});
    auto controller = updater(server.url(feedPath));
    QSignalSpy received(&server, &LoopbackHttpsServer::requestReceived);
    controller->checkForUpdates();
    // Waits until the server has the request, so that the controller is destroyed in the middle of
    // a check and not before it began.
    ASSERT_TRUE(received.wait());
    controller.reset();
    // The check's remains are cleaned up on the next turn of the event loop; the
    // sanitizers would see anything used after it was gone, or left behind.
    QTest::qWait(0);
}

struct FactoryCase {
    const char *name;
    const char16_t *url;
    bool made;
};

void PrintTo(const FactoryCase &c, std::ostream *os) { *os << c.name; }

class Factory : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(Factory, MakesAControllerOnlyForAnHttpsFeed)
{
    EXPECT_EQ(FeedUpdater::create(QString::fromUtf16(GetParam().url), u"0.1.1"_s) != nullptr, GetParam().made);
}

// NoHost has three slashes, which leaves the host empty, and NotAUrl has a blank inside the host;
// https alone is not enough for a controller.
INSTANTIATE_TEST_SUITE_P(Urls, Factory, ::testing::Values(
    FactoryCase{"None", u"", false},
    FactoryCase{"Https", u"https://updates.nuvora.example/appcast.xml", true},
    FactoryCase{"Http", u"http://updates.nuvora.example/appcast.xml", false},
    FactoryCase{"File", u"file:///tmp/appcast.xml", false},
    FactoryCase{"NoHost", u"https:///appcast.xml", false},
    FactoryCase{"NotAUrl", u"https://updates nuvora/", false}),
    CaseName{});

TEST(FeedUpdater, TheBuildWithoutAFeedHasNoController)
{
    // Compares the two conditions so that the test holds for builds with and without a feed URL.
    EXPECT_EQ(FeedUpdater::forBuild() == nullptr, build::updateFeedUrl.empty());
}

} // namespace
