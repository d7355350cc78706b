/*
 * Runs a whole sign-in with the real network provider and transport against a local HTTPS server,
 * with a scripted browser in place of the user. CodexLogin hands the page address to
 * SigningInBrowser, which reads the redirect URI and the state from it and calls the listener back
 * with a code. The sign-in then posts that code to the local token endpoint, and its answer
 * becomes the account. The test follows the values along this path: from page to callback, from
 * callback to the posted form, and from the token answer to the credential.
 */
#include "CodexLoginFixture.h"

#include "login/PKCE.h"
#include "services/NetworkProviderService.h"
#include "services/SafeTransport.h"
#include "support/FakeClock.h"
#include "support/LoopbackHttpsServer.h"

#include <nuvora/BuildConfig.h>

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// The size is passed along because a string_view need not end in a null character.
QString config(std::string_view value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// Plays the user's browser: once the sign-in page is shown, the user "signs in" and
// the provider sends the browser to the redirect URI with a code and the state.
class SigningInBrowser final : public BrowserOpener {
public:
    QList<QUrl> opened;
    QByteArray callbackPage;
    // Set after callbackPage, so whoever sees it true can read the page.
    bool callbackDone = false;

    bool open(const QUrl &url) override
    {
        opened.append(url);
        const QUrlQuery page(url);
        // Decoded in full, so that the value parses as an address of its own.
        QUrl redirect(page.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
        redirect.setQuery(u"code=code-e2e&state="_s + page.queryItemValue(u"state"_s, QUrl::FullyDecoded));
        // Later, as a real browser would: not from inside open().
        QTimer::singleShot(0, &m_network, [this, redirect] {
            QNetworkReply *reply = m_network.get(QNetworkRequest(redirect));
            QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
                callbackPage = reply->readAll();
                callbackDone = true;
                reply->deleteLater();
            });
        });
        return true;
    }

private:
    // Also the context of the timer in open: if the browser is destroyed first, a callback not yet
    // sent is dropped.
    QNetworkAccessManager m_network;
};

TEST(CodexLoginEndToEnd, SignsInThroughTheBrowserAndTheTokenEndpoint)
{
    LoopbackHttpsServer server;
    FakeClock clock;
    SafeTransport transport({.allowedHosts = {LoopbackHttpsServer::host()},
                             .extraCaCertificates = {server.caCertificate()}},
                            clock);
    ProviderConfig providerConfig = ProviderConfig::defaults();
    // Moves the token request to the local server. The page address needs no such change, because
    // SigningInBrowser reads only its query and never loads it.
    providerConfig.openaiAuthBase = server.url();
    NetworkProviderService provider(transport, providerConfig, clock);

    const QString claim = config(build::openaiAuthClaim);
    // The account's e-mail and identity are expected from these claims, as the token answer below
    // has no other field for them.
    const QString idToken =
        jwt({{u"email"_s, u"e2e@example.com"_s}, {claim, QJsonObject{{u"chatgpt_account_id"_s, u"acct-e2e"_s}}}});
    server.setResponse(u"/oauth/token"_s,
                       {.headers = {{"Content-Type", "application/json"}},
                        .body = QJsonDocument(QJsonObject{{u"access_token"_s, u"access-e2e"_s},
                                                          {u"refresh_token"_s, u"refresh-e2e"_s},
                                                          {u"id_token"_s, idToken},
                                                          {u"expires_in"_s, 3600}})
                                    .toJson(QJsonDocument::Compact)});

    SigningInBrowser browser;
    // Declared after the provider and the browser it was given, so it is destroyed before them.
    CodexLogin login(provider, browser);
    QList<LoginResult> results;
    login.start([&](LoginResult result) { results.append(std::move(result)); });
    // Waits for both ends, since the result and the browser's page finish independently and either
    // may come first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.isEmpty() && browser.callbackDone; }, 30000));

    // The browser was sent to the provider's page and shown the success page.
    ASSERT_EQ(browser.opened.size(), 1);
    // The reply holds only the body, so the expected answer is cut after the blank line, whose
    // four characters the + 4 skips.
    EXPECT_EQ(browser.callbackPage, successAnswer.mid(successAnswer.indexOf("\r\n\r\n") + 4));

    // One code exchange, proving the verifier whose challenge the page carried.
    const QList<RecordedRequest> requests = server.requests(u"/oauth/token"_s);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    // A form-encoded body has the same shape as a URL query, so QUrlQuery can take it apart.
    const QUrlQuery form(QString::fromUtf8(requests[0].body));
    const QUrlQuery page(browser.opened[0]);
    EXPECT_EQ(form.queryItemValue(u"grant_type"_s), u"authorization_code"_s);
    EXPECT_EQ(form.queryItemValue(u"client_id"_s), config(build::oauthClientId));
    EXPECT_EQ(form.queryItemValue(u"code"_s), u"code-e2e"_s);
    EXPECT_EQ(form.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded),
              page.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
    // The page carries only the challenge and the form only the verifier, so the challenge is
    // computed again to compare the two.
    EXPECT_EQ(PKCE::challenge(form.queryItemValue(u"code_verifier"_s)), page.queryItemValue(u"code_challenge"_s));

    // The result: the Codex account with its credential.
    ASSERT_EQ(results.size(), 1);
    // Null when the sign-in ended in a failure; the assertion stops the test before the pointer is
    // used.
    const auto *connected = std::get_if<ConnectedAccount>(&results[0]);
    ASSERT_NE(connected, nullptr);
    EXPECT_EQ(connected->account.provider, Provider::codex);
    EXPECT_EQ(connected->account.identity, u"acct-e2e"_s);
    EXPECT_EQ(connected->account.email, u"e2e@example.com"_s);
    EXPECT_EQ(connected->account.source, u"独立登录"_s);
    EXPECT_FALSE(connected->account.id.isNull());
    EXPECT_EQ(connected->credential.accessToken, u"access-e2e"_s);
    EXPECT_EQ(connected->credential.refreshToken, u"refresh-e2e"_s);
    EXPECT_EQ(connected->credential.idToken, idToken);
    EXPECT_EQ(connected->credential.accountID, u"acct-e2e"_s);
    // The test never moves the fake clock, so the expiry is exactly 3600 seconds after now, as
    // expires_in says.
    EXPECT_EQ(connected->credential.expiresAt, clock.now() + 3600.0);
}

} // namespace
