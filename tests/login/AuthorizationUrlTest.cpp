/*
 * Compares the address that CodexLogin::authorizationUrl builds with one written out in full, once
 * for each loopback port. A UrlCase supplies the port and the redirect text, and redirectUri is
 * held to the same text, so the two functions cannot drift apart.
 */
#include "login/CodexLogin.h"

#include <nuvora/BuildConfig.h>

#include <gtest/gtest.h>

#include <string>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

struct UrlCase {
    quint16 port;
    const char *redirect;
};

std::string portName(const ::testing::TestParamInfo<UrlCase> &instance)
{
    // Port 1455 gives the suffix port1455. GoogleTest wants these suffixes unique and made of
    // letters, digits and underscores.
    return "port" + std::to_string(instance.param.port);
}

class AuthorizationUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(AuthorizationUrl, HoldsTheElevenItemsInOrderWithTheLoopbackNameAndPort)
{
    const UrlCase &c = GetParam();
    // One string holds the whole address, so a missing, added, moved or differently encoded item
    // fails. The blanks in the scope must come out as %20, while the colons and slashes of the
    // redirect stay as they are.
    const std::string expected = "https://" + std::string(build::openaiAuthHost) +
                                 "/oauth/authorize"
                                 "?response_type=code"
                                 "&client_id=" +
                                 std::string(build::oauthClientId) + "&redirect_uri=" + c.redirect +
                                 "&scope=openid%20profile%20email%20offline_access"
                                 "&state=st-AZaz09_-"
                                 "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"
                                 "&code_challenge_method=S256"
                                 "&id_token_add_organizations=true"
                                 "&codex_cli_simplified_flow=true"
                                 "&originator=codex_cli_rs"
                                 "&prompt=login";

    const QUrl url = CodexLogin::authorizationUrl(c.port, u"st-AZaz09_-"_s,
                                                  u"E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"_s);

    EXPECT_EQ(url.toEncoded().toStdString(), expected);
    EXPECT_EQ(CodexLogin::redirectUri(c.port).toStdString(), c.redirect);
}

INSTANTIATE_TEST_SUITE_P(Ports, AuthorizationUrl,
                         ::testing::Values(UrlCase{1455, "http://localhost:1455/auth/callback"},
                                           UrlCase{1457, "http://localhost:1457/auth/callback"}),
                         portName);

} // namespace
