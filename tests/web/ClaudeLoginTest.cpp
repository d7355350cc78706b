/*
 * Drives a ClaudeLogin from start to its single result, with a fake browser window and a fake
 * provider service in place of the real ones. The login polls the window's cookies; a matching
 * session cookie starts a verification, which asks for the organizations and then for the account,
 * and each request takes its answer from a scripted queue. A shared gate can hold a request back,
 * so that a test can close, cancel, time out or destroy the login in the middle of a verification.
 * Answers must be queued and the gate closed before the poll gets to see the cookie. The choice of
 * organization and the navigation rule are checked separately through static calls.
 */
#include "FakeWebSession.h"

#include "core/NuvoraError.h"
#include "login/ClaudeLogin.h"
#include "support/FakeProviderService.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString confirming = u"正在确认登录账号…"_s;
const QString waitingForPlatform = u"正在等待平台完成登录验证…"_s;
const QString notAllowed = u"Claude 暂未允许读取账号状态。可以先使用 Codex，稍后重新连接 Claude。"_s;
const QString cancelled = u"Claude 登录已取消。"_s;
const QString timedOut = u"Claude 登录等待已超时，请重试。"_s;

// The two ids differ in letter case on purpose: orgB is upper case, so a login that normalised ids
// would fail the comparisons with it.
const QString orgA = u"0b6c3a52-1f4e-4d2a-9c77-5e1f0a2b3c4d"_s;
const QString orgB = u"7E2D9F10-AB34-4C56-8D78-90EF12AB34CD"_s;
const QUuid newAccountId{u"3F2504E0-4F89-41D3-9A0C-0305E82C3301"_s};

// Taken from the login's own defaults, so the cookie and address tests follow the configured host.
QString claudeHost()
{
    return ClaudeLoginOptions::defaultWebApplication().host();
}

QNetworkCookie cookie(const QByteArray &name, const QString &domain, const QByteArray &value)
{
    QNetworkCookie c(name, value);
    c.setDomain(domain);
    return c;
}

// An undefined value leaves the key out altogether, which is a different input from a null or an
// empty list.
QJsonObject organization(const QString &uuid, const QJsonValue &capabilities = QJsonValue::Undefined)
{
    QJsonObject o{{u"uuid"_s, uuid}, {u"name"_s, u"Org"_s}};
    if (!capabilities.isUndefined())
        o.insert(u"capabilities"_s, capabilities);
    return o;
}

// One scripted answer: returns or throws.
template<typename T>
using Answer = std::function<T()>;

Answer<QList<QJsonObject>> organizations(QList<QJsonObject> list)
{
    return [list] { return list; };
}

Answer<ClaudeAccountInfo> account(const QString &identity, const QString &email)
{
    return [=] { return ClaudeAccountInfo{identity, email}; };
}

// The lambda names its return type because its body only throws; otherwise it would be deduced as
// void and not fit Answer<T>.
template<typename T>
Answer<T> failing(NuvoraError error)
{
    return [error]() -> T { throw error; };
}

// Takes the oldest answer off the script and runs it. An empty script throws invalidData, so a
// request the test did not plan for looks like a failed verification.
template<typename T>
T next(std::deque<Answer<T>> &script)
{
    if (script.empty())
        throw NuvoraError::invalidData();
    // Moved out and popped before the call, so an answer that throws is used up too and the next
    // request gets the following one.
    const Answer<T> answer = std::move(script.front());
    script.pop_front();
    return answer();
}

// Runs the Qt event loop while waiting, which is what lets the poll timer and the replies proceed.
// Returns as soon as the condition holds, or false after 10 seconds.
bool waitUntil(const std::function<bool()> &condition)
{
    return QTest::qWaitFor(condition, 10000);
}

} // namespace

class ClaudeLoginTest : public ::testing::Test {
protected:
    // The Claude requests answer from the scripts below. A closed gate holds the next
    // request back; with `holdAccount` the account request is held, not the other.
    void SetUp() override
    {
        provider.onClaudeOrganizations = [this](const QString &cookie) {
            cookiesSeen.append(cookie);
            ++organizationsAnswered;
            // Closing the gate here, after the organizations request has passed it, makes the
            // account request of the same verification the one that waits.
            if (holdAccount)
                provider.gate.closed = true;
            return next(organizationAnswers);
        };
        provider.onClaudeAccount = [this](const QString &cookie) {
            cookiesSeen.append(cookie);
            ++accountsAnswered;
            return next(accountAnswers);
        };
    }

    void TearDown() override
    {
        // Must be cleared first, or an organizations answer released below would close the gate
        // again.
        holdAccount = false;
        // One release can lead to a further request, such as the account request after the
        // organizations, so the gate is opened repeatedly. Ten rounds bound the loop if something
        // stays held.
        for (int i = 0; i < 10 && held() > 0; ++i) {
            provider.gate.open();
            QCoreApplication::processEvents();
        }
        // The login goes before the posted events are delivered, while the fixture's counters and
        // scripts still exist for anything that arrives late.
        login.reset();
        QCoreApplication::sendPostedEvents();
    }

    // A poll every millisecond keeps the tests short, and the one-hour limit keeps the time-out
    // from ending a test that is about something else.
    static ClaudeLoginOptions fast()
    {
        ClaudeLoginOptions options;
        options.pollInterval = 1ms;
        options.timeout = 1h;
        return options;
    }

    void start(ClaudeLoginOptions options = fast(), bool withWindow = true)
    {
        // The factory shares ownership of the window state, so a test can still inspect it after
        // the login has released its session. Returning null plays a window that cannot be opened.
        auto factory = [state = window, withWindow]() -> std::unique_ptr<ClaudeWebSession> {
            if (!withWindow)
                return nullptr;
            return std::make_unique<FakeWebSession>(state);
        };
        login = std::make_unique<ClaudeLogin>(provider, factory, options, [] { return newAccountId; });
        login->start([this](LoginResult result) {
            // The result is stored before the login may be destroyed. After the reset nothing more
            // is touched, as this callback may belong to the object just deleted.
            results.append(std::move(result));
            if (destroyInCompletion)
                login.reset();
        });
    }

    // Replaces the whole cookie list. The login notices it at its next poll, not during this call.
    void signInCookie(const QByteArray &value = "session-1")
    {
        window->cookies = {cookie("sessionKey", claudeHost(), value)};
    }

    // Enough for exactly one successful verification; a second one would find the scripts empty
    // and fail.
    void answerOnce(const QString &organizationUuid = orgA)
    {
        organizationAnswers.push_back(organizations({organization(organizationUuid)}));
        accountAnswers.push_back(account(u"user-1"_s, u"person@example.com"_s));
    }

    // Calls count requests made and the answered counters those past the gate. With the
    // organizations answered and the account waiting, held() gives 1 - 1 + 1 - 0 = 1.
    int organizationCalls() const { return int(provider.calls.count(u"claudeOrganizations"_s)); }
    int accountCalls() const { return int(provider.calls.count(u"claudeAccount"_s)); }
    // Requests made but waiting at the gate.
    int held() const { return organizationCalls() - organizationsAnswered + accountCalls() - accountsAnswered; }
    void holdNext() { provider.gate.closed = true; }
    void release() { provider.gate.open(); }

    // Lets the poll tick a few more times; used to show that something does not happen.
    void letPollsRun()
    {
        // Cookie reads serve as the measure of ticks, so the wait depends on real polls and not on
        // a guessed delay.
        const int reads = window->cookieReads;
        waitUntil([&] { return window->cookieReads >= reads + 5; });
    }

    // Unpacks a result that must be a message error. A success makes std::get throw
    // bad_variant_access inside the try block, so it is reported as a failure too, and the text
    // returned is then a null string.
    QString failureText(qsizetype index = 0) const
    {
        try {
            std::rethrow_exception(std::get<std::exception_ptr>(results.at(index)));
        } catch (const NuvoraError &error) {
            EXPECT_EQ(error.kind(), NuvoraError::Kind::message);
            return error.errorDescription();
        } catch (...) {
            ADD_FAILURE() << "not a NuvoraError";
        }
        return {};
    }

    // Declared before the login and therefore destroyed after it.
    FakeProviderService provider;
    std::deque<Answer<QList<QJsonObject>>> organizationAnswers;
    std::deque<Answer<ClaudeAccountInfo>> accountAnswers;
    QStringList cookiesSeen;
    int organizationsAnswered = 0;
    int accountsAnswered = 0;
    bool holdAccount = false;
    // Shared with each FakeWebSession that start() creates; it records what the login did and lets
    // a test act as the user.
    std::shared_ptr<FakeWebSessionState> window = std::make_shared<FakeWebSessionState>();
    std::unique_ptr<ClaudeLogin> login;
    QList<LoginResult> results;
    bool destroyInCompletion = false;
};

TEST_F(ClaudeLoginTest, StartOpensThePrivateWindowOnTheLoginPageAndWaitsForTheCookie)
{
    const ClaudeLoginOptions defaults;
    EXPECT_EQ(defaults.pollInterval, 2s);
    EXPECT_EQ(defaults.timeout, 600s);
    EXPECT_EQ(defaults.webApplication.scheme(), u"https"_s);

    start();
    EXPECT_TRUE(results.isEmpty()) << "no result before start returns";
    EXPECT_TRUE(window->open);
    EXPECT_EQ(window->title, u"连接 Claude · Nuvora"_s);
    EXPECT_EQ(window->size, QSize(540, 720));
    EXPECT_EQ(window->loaded, QUrl(u"https://"_s + claudeHost() + u"/login"_s));
    EXPECT_EQ(window->loadTimeout, 60s);

    // Polls without a session cookie must stay silent: no request, no subtitle and no result.
    letPollsRun();
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(organizationCalls(), 0);
    EXPECT_TRUE(window->subtitle().isEmpty());
    EXPECT_TRUE(window->open);
}

struct CookieCase {
    const char *label;
    const char *name;
    QString domain; // "%1" is the Claude host
    bool verifies;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label for a failing
// case instead of the struct's raw bytes.
void PrintTo(const CookieCase &c, std::ostream *os)
{
    *os << c.label;
}

class ClaudeLoginCookie : public ClaudeLoginTest, public ::testing::WithParamInterface<CookieCase> {};

TEST_P(ClaudeLoginCookie, OnlyTheSessionKeyOfTheHostItselfIsProven)
{
    const CookieCase c = GetParam();
    answerOnce();
    start();
    // An unrelated cookie of the right host comes first, so the search has to go past a cookie
    // that does not match.
    window->cookies = {cookie("theme", claudeHost(), "dark"),
                       cookie(c.name, c.domain.arg(claudeHost()), "candidate")};
    if (c.verifies) {
        ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
        EXPECT_EQ(cookiesSeen.value(0), u"candidate"_s);
        EXPECT_TRUE(std::holds_alternative<ConnectedAccount>(results.first()));
    } else {
        // A rejected cookie shows only in what does not happen, so several polls must pass before
        // the checks mean anything.
        letPollsRun();
        EXPECT_EQ(organizationCalls(), 0);
        EXPECT_TRUE(results.isEmpty());
        EXPECT_TRUE(window->open);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cookies, ClaudeLoginCookie,
    ::testing::Values(CookieCase{"HostOnly", "sessionKey", u"%1"_s, true},
                      CookieCase{"DomainCookie", "sessionKey", u".%1"_s, true},
                      CookieCase{"Subdomain", "sessionKey", u"www.%1"_s, false},
                      CookieCase{"SubdomainDomainCookie", "sessionKey", u".www.%1"_s, false},
                      CookieCase{"LongerHost", "sessionKey", u"not%1"_s, false},
                      CookieCase{"OtherHostEndingLikeIt", "sessionKey", u"%1.example.com"_s, false},
                      CookieCase{"NoDomain", "sessionKey", u""_s, false},
                      CookieCase{"LowerCaseName", "sessionkey", u"%1"_s, false},
                      CookieCase{"CapitalName", "SessionKey", u".%1"_s, false},
                      CookieCase{"OtherName", "session", u"%1"_s, false}),
    [](const auto &test) { return std::string(test.param.label); });

struct OrganizationCase {
    const char *name;
    const char *organizations; // JSON array
    const char *chosen;        // nullptr: no usable organization
};

void PrintTo(const OrganizationCase &c, std::ostream *os)
{
    *os << c.name;
}

class ClaudeOrganization : public ::testing::TestWithParam<OrganizationCase> {};

// The choice comes first and the uuid check second: an invalid uuid in the chosen entry is an
// error, even when a later entry has a valid one.
TEST_P(ClaudeOrganization, FirstOfferingClaudeElseFirstWithAValidUuid)
{
    const OrganizationCase c = GetParam();
    QList<QJsonObject> list;
    for (const QJsonValue &value : QJsonDocument::fromJson(c.organizations).array())
        list.append(value.toObject());
    if (c.chosen) {
        EXPECT_EQ(ClaudeLogin::organizationID(list), QString::fromLatin1(c.chosen));
    } else {
        try {
            ClaudeLogin::organizationID(list);
            // Reached only if the call returned. An exception of another type is not caught here
            // and GoogleTest reports it as a failure.
            ADD_FAILURE() << "an organization was accepted";
        } catch (const NuvoraError &error) {
            EXPECT_EQ(error.kind(), NuvoraError::Kind::invalidData);
        }
    }
}

// The quotes are part of each macro, so neighbouring string literals join into valid JSON. Without
// them the ids would be bare words and the array would parse as empty.
#define UA "\"0b6c3a52-1f4e-4d2a-9c77-5e1f0a2b3c4d\""
#define UB "\"7E2D9F10-AB34-4C56-8D78-90EF12AB34CD\""
#define UC "\"11111111-2222-4333-8444-555555555555\""

// Only a list made up entirely of texts counts as capabilities. The plain text "claude" and the
// mixed list ["claude", 1] are both passed over, and the choice falls back to the first entry.
INSTANTIATE_TEST_SUITE_P(
    Organizations, ClaudeOrganization,
    ::testing::Values(
        OrganizationCase{"NoCapabilitiesTakeTheFirst", "[{\"uuid\":" UA "},{\"uuid\":" UB "}]",
                         "0b6c3a52-1f4e-4d2a-9c77-5e1f0a2b3c4d"},
        OrganizationCase{"OnlyTheSecondOffersClaude",
                         "[{\"uuid\":" UA ",\"capabilities\":[\"chat\"]},{\"uuid\":" UB
                         ",\"capabilities\":[\"api\",\"claude_pro\"]},{\"uuid\":" UC ",\"capabilities\":[\"claude\"]}]",
                         "7E2D9F10-AB34-4C56-8D78-90EF12AB34CD"},
        OrganizationCase{"CapitalClaudeDoesNotCount",
                         "[{\"uuid\":" UA "},{\"uuid\":" UB ",\"capabilities\":[\"Claude\",\"CLAUDE_MAX\"]}]",
                         "0b6c3a52-1f4e-4d2a-9c77-5e1f0a2b3c4d"},
        OrganizationCase{"CapabilitiesThatAreNotAListOfTexts",
                         "[{\"uuid\":" UA "},{\"uuid\":" UB ",\"capabilities\":\"claude\"},{\"uuid\":" UC
                         ",\"capabilities\":[\"claude\",1]}]",
                         "0b6c3a52-1f4e-4d2a-9c77-5e1f0a2b3c4d"},
        OrganizationCase{"ChosenUuidNotAUuidFailsDespiteOthers",
                         "[{\"uuid\":\"org-1\",\"capabilities\":[\"claude\"]},{\"uuid\":" UB "}]", nullptr},
        OrganizationCase{"FirstWithoutUuidFails", "[{\"name\":\"x\"},{\"uuid\":" UB "}]", nullptr},
        OrganizationCase{"UuidInBracesFails", "[{\"uuid\":\"{7E2D9F10-AB34-4C56-8D78-90EF12AB34CD}\"}]", nullptr},
        OrganizationCase{"UuidAsNumberFails", "[{\"uuid\":12}]", nullptr},
        OrganizationCase{"EmptyListFails", "[]", nullptr}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(ClaudeLoginTest, AProvenCookieBecomesAClaudeAccount)
{
    // Closed before the start, so the first verification stops at its organizations request and
    // its state can be looked at.
    holdNext();
    // Only the second organization offers Claude, so this also shows that the chosen id, not the
    // first, reaches the account.
    organizationAnswers.push_back(organizations(
        {organization(orgA, QJsonArray{u"chat"_s}), organization(orgB, QJsonArray{u"claude_max"_s})}));
    accountAnswers.push_back(account(u"user-1"_s, u"Person@Example.com"_s));
    start();
    // The first match in the store's order; a subdomain's cookie before it does not count.
    window->cookies = {cookie("sessionKey", u"www."_s + claudeHost(), "sub"),
                       cookie("sessionKey", u"."_s + claudeHost(), "first"),
                       cookie("sessionKey", claudeHost(), "second")};

    ASSERT_TRUE(waitUntil([&] { return held() == 1; }));
    EXPECT_EQ(window->subtitle(), confirming);
    QTest::qWait(20); // ticks during a verification start no second one
    EXPECT_EQ(organizationCalls(), 1);

    release();
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
    // Both requests of a verification must carry the same cookie, the one picked at its start.
    EXPECT_EQ(cookiesSeen, QStringList({u"first"_s, u"first"_s}));
    ASSERT_TRUE(std::holds_alternative<ConnectedAccount>(results.first()));
    const auto &[signedIn, credential] = std::get<ConnectedAccount>(results.first());

    EXPECT_EQ(signedIn.id, newAccountId);
    EXPECT_EQ(signedIn.provider, Provider::claude);
    // The identity joins the user id and the organization id with a colon, so one user in two
    // organizations gives two identities.
    EXPECT_EQ(signedIn.identity, u"user-1:"_s + orgB);
    EXPECT_EQ(signedIn.email, u"Person@Example.com"_s);
    EXPECT_EQ(signedIn.nickname, QString());
    EXPECT_EQ(signedIn.source, u"Claude 独立网页登录"_s);
    EXPECT_FALSE(signedIn.snapshot || signedIn.error || signedIn.nextAttemptAt);
    EXPECT_FALSE(signedIn.authExpired);
    EXPECT_EQ(signedIn.failureCount, 0);

    EXPECT_TRUE(credential.accessToken.isEmpty());
    EXPECT_FALSE(credential.refreshToken || credential.idToken || credential.accountID || credential.expiresAt
                 || credential.transferReadOnly);
    EXPECT_EQ(credential.sessionCookie, std::optional(u"first"_s));
    EXPECT_EQ(credential.organizationID, std::optional(orgB)); // as the list gave it
    EXPECT_FALSE(credential.linkedCodex);

    // The window is closed and released without reporting a cancellation; polling stops.
    EXPECT_TRUE(window->closedByOwner);
    EXPECT_FALSE(window->exists);
    // At one poll per millisecond, 20 ms would show further reads if the timer were still running.
    const int reads = window->cookieReads;
    QTest::qWait(20);
    EXPECT_EQ(window->cookieReads, reads);
    EXPECT_EQ(results.size(), 1);
}

TEST_F(ClaudeLoginTest, TwoFailedVerificationsKeepWaitingAndTheThirdEndsTheSignIn)
{
    holdNext();
    // The first verification fails on the request itself and the second on an unusable uuid. The
    // third gets a valid organization and fails only at the account request, so failures from
    // different steps add up.
    organizationAnswers = {failing<QList<QJsonObject>>(NuvoraError::loginRequired()),
                           organizations({organization(u"not-a-uuid"_s)}), organizations({organization(orgA)})};
    accountAnswers = {failing<ClaudeAccountInfo>(NuvoraError::http(500))};
    start();
    signInCookie();

    // Each verification is held at its first request; the first two fail there.
    for (int verification = 1; verification <= 3; ++verification) {
        // Checking the call number as well as the held count makes sure this is the new
        // verification and not the previous one still waiting.
        ASSERT_TRUE(waitUntil([&] { return held() == 1 && organizationCalls() == verification; }));
        if (verification < 3) {
            release();
            // Closed again with no wait in between, so the next verification's first request is
            // caught before it can be answered.
            holdNext();
        }
    }
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(window->open);
    // Read while the third verification is held: the subtitle goes back to waiting after each of
    // the two failures, then to confirming again.
    EXPECT_EQ(window->subtitles, QStringList({confirming, waitingForPlatform, confirming, waitingForPlatform,
                                              confirming}));
    EXPECT_EQ(accountCalls(), 0) << "no account request without a usable organization";

    release();
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
    // The user gets one fixed text; the HTTP 500 behind the last failure does not come through.
    EXPECT_EQ(failureText(), notAllowed);
    EXPECT_EQ(accountCalls(), 1);
    EXPECT_FALSE(window->exists);
    QTest::qWait(20);
    EXPECT_EQ(results.size(), 1);
}

class ClaudeLoginClosedWhileVerifying : public ClaudeLoginTest, public ::testing::WithParamInterface<bool> {};

// The parameter picks the held request: false holds the organizations, true the account. Both have
// a success queued, which would connect the account if the late answer were still used.
TEST_P(ClaudeLoginClosedWhileVerifying, GivesOneCancellationAndDropsTheLaterSuccess)
{
    if (GetParam())
        holdAccount = true;
    else
        holdNext();
    answerOnce();
    start();
    signInCookie();
    ASSERT_TRUE(waitUntil([&] { return held() == 1; }));

    window->userCloses();
    // Checked without running the event loop, so the cancellation has to arrive during
    // userCloses() itself.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(failureText(), cancelled);
    EXPECT_FALSE(window->exists);

    release();
    ASSERT_TRUE(waitUntil([&] { return held() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(results.size(), 1);
    // The account request was already made when it is the held one, hence 1. If the organizations
    // were held, their late answer must not lead to an account request, hence 0.
    EXPECT_EQ(accountCalls(), GetParam() ? 1 : 0) << "an ended sign-in asks for nothing more";
}

INSTANTIATE_TEST_SUITE_P(HeldRequest, ClaudeLoginClosedWhileVerifying, ::testing::Values(false, true),
                         [](const auto &test) { return test.param ? "Account" : "Organizations"; });

TEST_F(ClaudeLoginTest, TheOwnersCancelClosesTheWindowWithoutASecondResult)
{
    start();
    // The owner ends the sign-in with an error of its own, and that error is passed on unchanged
    // as the result.
    login->finish(std::make_exception_ptr(NuvoraError::message(u"owner"_s)));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(failureText(), u"owner"_s);
    EXPECT_TRUE(window->closedByOwner);
    EXPECT_FALSE(window->exists);

    // After the first ending, a close by the user, a second finish and a fresh session cookie must
    // all be without effect.
    window->userCloses();
    login->finish(std::make_exception_ptr(NuvoraError::message(u"again"_s)));
    signInCookie();
    const int reads = window->cookieReads;
    QTest::qWait(20);
    EXPECT_EQ(window->cookieReads, reads) << "the poll stopped";
    EXPECT_EQ(results.size(), 1);
    EXPECT_EQ(organizationCalls(), 0);
}

TEST_F(ClaudeLoginTest, TheTimeOutEndsTheSignInEvenDuringAVerification)
{
    ClaudeLoginOptions options = fast();
    options.timeout = 100ms;
    // The verification is stuck at the gate, so the only thing that can end this sign-in is the
    // 100 ms limit.
    holdNext();
    answerOnce();
    start(options);
    signInCookie();
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(failureText(), timedOut);
    EXPECT_FALSE(window->exists);

    // Lets the held answer arrive after the time-out, where it must not add a second result.
    release();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(results.size(), 1);
}

TEST_F(ClaudeLoginTest, WithoutAWindowTheSignInFailsAfterStartReturns)
{
    start(fast(), false);
    // The factory returned null, yet the failure must wait for the event loop, so a caller never
    // gets its completion while still inside start().
    EXPECT_TRUE(results.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(failureText(), u"无法打开 Claude 登录窗口，请确认应用安装完整后重试。"_s);
    QTest::qWait(10);
    EXPECT_EQ(results.size(), 1);
}

struct NavigationCase {
    const char *label;
    const char *url;
    bool allowed;
};

void PrintTo(const NavigationCase &c, std::ostream *os)
{
    *os << c.label;
}

class ClaudeLoginNavigation : public ::testing::TestWithParam<NavigationCase> {};

// Any host is allowed over https, since a sign-in may pass through other sites. The "NoScheme"
// address parses as a relative URL with an empty scheme and is refused.
TEST_P(ClaudeLoginNavigation, OnlyEncryptedAndAboutPagesAreShown)
{
    EXPECT_EQ(ClaudeLogin::allowsNavigation(QUrl(QString::fromUtf8(GetParam().url))), GetParam().allowed)
        << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Navigations, ClaudeLoginNavigation,
    ::testing::Values(NavigationCase{"Https", "https://claude.ai/login", true},
                      NavigationCase{"AboutBlank", "about:blank", true},
                      NavigationCase{"HttpsElsewhere", "https://accounts.example.com/o/oauth2/auth?x=1", true},
                      NavigationCase{"Http", "http://claude.ai/login", false},
                      NavigationCase{"CustomScheme", "nuvora://callback", false},
                      NavigationCase{"File", "file:///etc/passwd", false},
                      NavigationCase{"JavaScript", "javascript:alert(1)", false},
                      NavigationCase{"Data", "data:text/html,hi", false},
                      NavigationCase{"NoScheme", "claude.ai/login", false}, NavigationCase{"NoUrl", "", false}),
    [](const auto &test) { return std::string(test.param.label); });

// The store releases the sign-in inside its completion; no ending may touch it after.
enum class Ending { success, userClose, timeout, thirdFailure, ownerCancel };

// The names are indexed by the enumerator's value and must stay in the order of Ending: timeout is
// 2 and gives "TimeOut".
std::string endingName(const ::testing::TestParamInfo<Ending> &test)
{
    static const char *const names[] = {"Success", "UserClose", "TimeOut", "ThirdFailure", "OwnerCancel"};
    return names[static_cast<int>(test.param)];
}

// The index 0 is a filler, as endingName reads only the parameter.
void PrintTo(Ending ending, std::ostream *os)
{
    *os << endingName({ending, 0});
}

class ClaudeLoginReleasedInCompletion : public ClaudeLoginTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(ClaudeLoginReleasedInCompletion, EndsCleanly)
{
    // The completion resets the login while the login is still running the code that called it, so
    // any later use of its members would touch freed memory.
    destroyInCompletion = true;
    ClaudeLoginOptions options = fast();
    switch (GetParam()) {
    case Ending::success:
        answerOnce();
        break;
    case Ending::timeout:
        options.timeout = 20ms;
        break;
    case Ending::thirdFailure:
        // Three failures are needed, because the first two only return the login to waiting.
        for (int i = 0; i < 3; ++i)
            organizationAnswers.push_back(
                failing<QList<QJsonObject>>(NuvoraError::http(403)));
        break;
    case Ending::userClose:
    case Ending::ownerCancel:
        break;
    }
    start(options);
    // Both direct endings report at once, so the login is already destroyed when userCloses() or
    // finish() returns.
    if (GetParam() == Ending::userClose)
        window->userCloses();
    else if (GetParam() == Ending::ownerCancel)
        login->finish(std::make_exception_ptr(NuvoraError::message(cancelled)));
    else
        signInCookie();

    ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }));
    EXPECT_EQ(login, nullptr);
    EXPECT_FALSE(window->exists);
    QTest::qWait(10);
    EXPECT_EQ(results.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Endings, ClaudeLoginReleasedInCompletion,
                         ::testing::Values(Ending::success, Ending::userClose, Ending::timeout, Ending::thirdFailure,
                                           Ending::ownerCancel),
                         endingName);

// Destroying the login is not an ending: it releases the window but reports nothing, and the held
// answer must neither reach the completion nor start the account request.
TEST_F(ClaudeLoginTest, ASignInDestroyedDuringAVerificationIgnoresItsAnswer)
{
    holdNext();
    answerOnce();
    start();
    signInCookie();
    ASSERT_TRUE(waitUntil([&] { return held() == 1; }));
    login.reset();
    EXPECT_FALSE(window->exists);
    release();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(accountCalls(), 0);
    EXPECT_TRUE(results.isEmpty());
}
