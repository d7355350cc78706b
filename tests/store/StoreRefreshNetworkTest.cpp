/*
 * Sends one refresh of four accounts through the real network service and checks both sides: the
 * requests a loopback server received and what the store kept of the answers. Accounts and
 * credentials are written to the file and the in-memory keyring first, the server's answers are
 * laid out next, and then the store is made and run. Each account takes its own path: a token
 * renewal, a Claude reading, a rate limit and a refused login.
 */
#include "StoreFixture.h"

#include "core/Json.h"
#include "nuvora/BuildConfig.h"
#include "services/NetworkProviderService.h"
#include "services/SafeTransport.h"
#include "support/LoopbackHttpsServer.h"

#include <QJsonDocument>
#include <QUrlQuery>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// Used both for the token and for the service's settings, so the two agree on where the account ID
// is found.
const QString authClaim = build::text(build::openaiAuthClaim);
// Written in capitals; the request path below is expected to carry it unchanged.
const QString organization = u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s;
const QString usagePath = u"/backend-api/wham/usage"_s;

// Shares its name with the namespace json. A name before :: is not looked up among functions, so
// json::uuidText still finds the namespace.
QByteArray json(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// An unsigned token naming the ChatGPT account `accountId`.
QString idToken(const QString &accountId)
{
    const QJsonObject claims{{authClaim, QJsonObject{{u"chatgpt_account_id"_s, accountId}}}};
    // Three parts joined by dots. The middle one holds the claims as base64url without padding,
    // the form a JSON Web Token requires.
    return u"eyJhbGciOiJub25lIn0."_s
        + QString::fromLatin1(json(claims).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + u".c2ln"_s;
}

// The real store, vault (over the in-memory keyring), transport and provider
// service, against a loopback server that plays the providers.
class StoreRefreshNetwork : public StoreFixture {
protected:
    // The loopback host is the only one the transport is given as allowed, and the server's own
    // certificate authority is added so that its HTTPS certificate can be verified.
    StoreRefreshNetwork()
        : transport({.allowedHosts = {LoopbackHttpsServer::host()}, .extraCaCertificates = {server.caCertificate()}},
                    clock),
          network(transport,
                  {.openaiAuthBase = server.url(),
                   .chatgptBase = server.url(),
                   .claudeBase = server.url(),
                   .authClaim = authClaim,
                   .homeFolder = path(u"home"_s)},
                  clock)
    {
    }

    std::unique_ptr<Store> networkStore()
    {
        // Built here and not with makeStore, so that the network service takes the place of the
        // provider.
        return std::make_unique<Store>(StoreParts{.paths = {folder(), path(u"config"_s), path(u"home"_s)},
                                                  .secrets = secrets,
                                                  .clock = clock,
                                                  .loginItem = loginItem,
                                                  .provider = network},
                                       false, false);
    }

    // Puts the item straight into the keyring's map, under the key the store will look for.
    void keep(const QUuid &id, const Credential &credential) { secrets.items.insert(json::uuidText(id), credential.write()); }
    Credential kept(const QUuid &id) const { return Credential::read(secrets.items.value(json::uuidText(id))); }

    static Account codexAccount(int n, const QString &identity)
    {
        Account made = account(n);
        made.provider = Provider::codex;
        made.identity = identity;
        return made;
    }

    // The order matters: members are built as declared, and the transport and the service both
    // need the server's address or certificate while being built.
    LoopbackHttpsServer server;
    SafeTransport transport;
    NetworkProviderService network;
};

TEST_F(StoreRefreshNetwork, ARunRenewsReadsAndRecordsWhatTheProvidersAnswer)
{
    // The expected times below are exact sums on this value, which requires that the clock does
    // not advance during the run.
    const Timestamp now = clock.now();
    const Account renewing = codexAccount(1, u"acc-1"_s);
    Account claude = account(2);
    // The Claude identity joins user and organization. The user part has to match the uuid in the
    // server's account answer.
    claude.identity = u"user-2:"_s + organization;
    const Account limited = codexAccount(3, u"acc-3"_s);
    Account signedOut = codexAccount(5, u"acc-5"_s);
    // Already past, so the account is due, yet set, so the test can tell an untouched value from a
    // cleared one.
    signedOut.nextAttemptAt = now - 10;
    // The accounts are refreshed in this order, on which the queued usage answers depend.
    seed(u"accounts.json"_s, Account::writeList({renewing, claude, limited, signedOut}));

    // With 30 seconds left the token is renewed before use. The other Codex credentials have no
    // expiry and cause no renewal. The plus sign has a meaning of its own in form bodies.
    keep(renewing.id, Credential{.accessToken = u"access-1"_s,
                                 .refreshToken = u"refresh+1"_s,
                                 .idToken = idToken(u"acc-1"_s),
                                 .accountID = u"acc-1"_s,
                                 .expiresAt = now + 30});
    keep(claude.id, Credential{.sessionCookie = u"cookie-2"_s, .organizationID = organization});
    keep(limited.id, Credential{.accessToken = u"access-3"_s, .accountID = u"acc-3"_s});
    keep(signedOut.id, Credential{.accessToken = u"access-5"_s, .accountID = u"acc-5"_s});

    server.setResponse(u"/oauth/token"_s, {.body = json({{u"access_token"_s, u"access-2"_s},
                                                          {u"refresh_token"_s, u"refresh-2"_s},
                                                          {u"expires_in"_s, 1800}})});
    // Queued answers are used up in turn by the Codex accounts: usage for the first, 429 for the
    // third, 401 for the last.
    server.queueResponse(usagePath, {.body = R"({"account_id":"acc-1","plan_type":"plus","rate_limit":)"
                                             R"({"primary_window":{"used_percent":42,"limit_window_seconds":18000,)"
                                             R"("reset_after_seconds":60}}})"});
    server.queueResponse(usagePath, {.status = 429, .headers = {{"Retry-After", "120"}}});
    server.queueResponse(usagePath, {.status = 401});
    server.setResponse(u"/api/account"_s,
                       {.body = json({{u"email_address"_s, u"user2@example.com"_s}, {u"uuid"_s, u"user-2"_s}})});
    server.setResponse(u"/api/organizations/"_s + organization + u"/usage"_s,
                       {.body = R"({"five_hour":{"utilization":12.5,"resets_at":null}})"});

    auto store = networkStore();
    QCoro::Task<void> run = store->refreshAll();
    // Runs the event loop until the whole refresh has ended.
    QCoro::waitFor(run);

    const QList<RecordedRequest> requests = server.requests();
    QStringList paths;
    for (const RecordedRequest &request : requests)
        paths.append(QString::fromLatin1(request.path));
    // Asserted because the checks below pick requests by index. It also shows that the accounts
    // are handled one after another, with a single renewal.
    ASSERT_EQ(paths, (QStringList{u"/oauth/token"_s, usagePath, u"/api/account"_s,
                                  u"/api/organizations/"_s + organization + u"/usage"_s, usagePath, usagePath}));

    // Renewed first, saved, then read with the new token.
    EXPECT_EQ(requests[0].method, "POST");
    const QUrlQuery form(QString::fromLatin1(requests[0].body));
    EXPECT_EQ(form.queryItemValue(u"grant_type"_s), u"refresh_token"_s);
    // The default decoding would leave an escaped plus as %2B, so full decoding is asked for.
    EXPECT_TRUE(form.queryItemValue(u"refresh_token"_s, QUrl::FullyDecoded) == u"refresh+1"_s);
    EXPECT_EQ(form.queryItemValue(u"client_id"_s),
              build::text(build::oauthClientId));
    // As the comparison sits inside EXPECT_TRUE, a failure prints the expression and not the
    // token.
    EXPECT_TRUE(requests[1].header("Authorization") == "Bearer access-2");
    EXPECT_EQ(requests[1].header("ChatGPT-Account-Id"), "acc-1");
    const Credential renewed = kept(renewing.id);
    EXPECT_TRUE(renewed.accessToken == u"access-2"_s);
    EXPECT_TRUE(renewed.refreshToken == u"refresh-2"_s);
    EXPECT_EQ(renewed.expiresAt, now + 1800);
    // The renewal answer names no account, so this value was carried over from the old credential.
    EXPECT_EQ(renewed.accountID, u"acc-1"_s);
    const Account &first = store->accounts()[0];
    ASSERT_TRUE(first.snapshot);
    ASSERT_EQ(first.snapshot->windows.size(), 1);
    EXPECT_EQ(first.snapshot->windows[0].usedPercent, 42);
    EXPECT_FALSE(first.error);

    // Claude: the account request, then the usage request, both with the session.
    EXPECT_TRUE(requests[2].header("Cookie") == "sessionKey=cookie-2");
    EXPECT_TRUE(requests[3].header("Cookie") == "sessionKey=cookie-2");
    const Account &second = store->accounts()[1];
    ASSERT_TRUE(second.snapshot);
    ASSERT_EQ(second.snapshot->windows.size(), 1);
    EXPECT_EQ(second.snapshot->windows[0].usedPercent, 12.5);

    // 429: the next attempt follows Retry-After.
    const Account &third = store->accounts()[2];
    EXPECT_EQ(third.nextAttemptAt, now + 120);
    // A rate limit counts as a failure but says nothing against the login, which stays valid.
    EXPECT_EQ(third.failureCount, 1);
    EXPECT_FALSE(third.authExpired);
    EXPECT_EQ(third.error, u"平台查询频率受限，稍后会自动重试。"_s);

    // 401: a new login is needed; the next-attempt time stays as it was.
    const Account &fourth = store->accounts()[3];
    EXPECT_TRUE(fourth.authExpired);
    EXPECT_EQ(fourth.failureCount, 1);
    EXPECT_EQ(fourth.nextAttemptAt, now - 10);
    EXPECT_EQ(fourth.error, u"登录已过期，请重新登录。"_s);

    // Accounts whose refresh failed are released as well.
    EXPECT_TRUE(store->refreshing().isEmpty());
    // The failures are saved too, not only the new readings.
    EXPECT_EQ(Account::readList(readAll(accountsPath())), store->accounts());
}

} // namespace
