/*
 * Turns provider calls into HTTP requests and their JSON answers into credentials, accounts and
 * usage snapshots. Every request starts from one helper that sets the common headers, and the
 * Claude ones pass a cookie check first. An answer that lacks a required field ends in a
 * NuvoraError instead of a half-filled result. The coroutines take their arguments by value, since
 * a caller's objects may be gone when they resume. The transport and the clock are held by
 * reference, so both must outlive the service and its running tasks.
 */
#include "services/NetworkProviderService.h"

#include "core/CanonicalText.h"
#include "core/CookieSyntax.h"
#include "core/Json.h"
#include "core/NuvoraError.h"
#include "core/PosixFile.h"
#include "core/UsageParser.h"
#include "services/SafeTransport.h"

#include <nuvora/BuildConfig.h>

#include <QFile>
#include <QJsonArray>

#include <cmath>

namespace nuvora {

namespace {

const QByteArray userAgent = "Nuvora/" + build::text(build::version).toUtf8();
constexpr double defaultLifetime = 3600;

QString noLocalLoginText()
{
    return QStringLiteral("未找到已登录的 Codex，请使用“登录 Codex”添加账号。");
}

// A missing key, a null and a number all give nullopt, but an empty string counts as present, so
// callers that need actual text test isEmpty() themselves.
std::optional<QString> stringMember(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

NetworkProviderService::NetworkProviderService(SafeTransport &transport, ProviderConfig config,
                                               const Clock &clock, UuidGenerator newId)
    : m_transport(transport), m_config(std::move(config)), m_clock(clock), m_newId(std::move(newId))
{
}

QByteArray NetworkProviderService::encodeForm(const TokenForm &form)
{
    // Only unreserved characters stay as they are, so "+" already goes out as "%2B"
    // and no server can read it as a blank.
    QByteArray body;
    // Each pair adds at least "=", so the body is non-empty after the first one and the separator
    // test holds even for empty names. The pairs ("a", "x y") and ("b", "1+2") give
    // "a=x%20y&b=1%2B2".
    for (const auto &[name, value] : form) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

TransportRequest NetworkProviderService::request(const QUrl &base, const QString &path) const
{
    // setPath() replaces only the path, so the scheme, host and port of the configured base stay,
    // including the port of a loopback server.
    QUrl url = base;
    url.setPath(path);
    return {.url = url, .headers = {{"Accept", "application/json"}, {"User-Agent", userAgent}}};
}

TransportRequest NetworkProviderService::claudeRequest(const QString &path, const QString &cookie) const
{
    // A value the header cannot carry as it is (a line break, a ";" starting another
    // cookie) is never sent: such a cookie cannot sign in.
    const QByteArray value = cookie.toUtf8();
    if (!CookieSyntax::isValue(value))
        throw NuvoraError::loginRequired();
    TransportRequest claude = request(m_config.claudeBase, path);
    claude.headers.emplaceBack("Cookie", "sessionKey=" + value);
    return claude;
}

std::optional<QString> NetworkProviderService::chatgptAccountId(const QJsonObject &claims) const
{
    // toObject() gives an empty object when the claim is missing or of another type, so that case
    // ends as nullopt and not as an error.
    return stringMember(claims.value(m_config.authClaim).toObject(), QLatin1StringView("chatgpt_account_id"));
}

// With `previous` given, an id token, account ID or refresh token that the answer leaves out is
// carried over from it; without it, those fields stay empty. The access token must always come
// from the answer itself.
QCoro::Task<Credential> NetworkProviderService::token(TokenForm form, std::optional<Credential> previous,
                                                      CancelToken cancel)
{
    TransportRequest post = request(m_config.openaiAuthBase, QStringLiteral("/oauth/token"));
    post.method = "POST";
    post.headers.emplaceBack("Content-Type", "application/x-www-form-urlencoded");
    post.body = encodeForm(form);

    QByteArray body;
    try {
        body = co_await m_transport.data(std::move(post), cancel);
    } catch (const NuvoraError &error) {
        // OAuth answers 400 for an expired, revoked or already used grant: asking
        // again can never succeed, so the account has to sign in again.
        if (error.kind() == NuvoraError::Kind::http && error.status() == 400)
            throw NuvoraError::loginRequired();
        throw;
    }
    const QJsonObject answer = UsageParser::object(body);
    // Read after the answer has arrived, so the lifetime counts from receipt and not from the
    // moment the request was sent.
    const Timestamp now = m_clock.now();

    const std::optional<QString> accessToken = stringMember(answer, QLatin1StringView("access_token"));
    if (!accessToken || accessToken->isEmpty())
        throw NuvoraError::loginRequired();

    std::optional<QString> idToken = stringMember(answer, QLatin1StringView("id_token"));
    if (!idToken && previous)
        idToken = previous->idToken;

    // Without any id token the access token is read as a JWT in its place, so the account ID can
    // still be found there.
    const QJsonObject claims = UsageParser::jwt(idToken ? *idToken : *accessToken);
    const std::optional<QString> claimed = chatgptAccountId(claims);
    // Thrown before a credential is built, so the caller gets no tokens of a different account to
    // put in place of the earlier ones. The check needs an ID on both sides: when either is
    // missing, the exchange goes on.
    if (claimed && previous && previous->accountID && !canonicallyEqual(*claimed, *previous->accountID))
        throw NuvoraError::wrongAccount();
    std::optional<QString> accountID = claimed;
    if (!accountID && previous)
        accountID = previous->accountID;

    // OAuth lets a server omit the refresh token when the old one remains in use; dropping the old
    // one here would leave the credential with no way to renew itself.
    std::optional<QString> refreshToken = stringMember(answer, QLatin1StringView("refresh_token"));
    if (!refreshToken && previous)
        refreshToken = previous->refreshToken;

    // A lifetime that is not finite would give an expiry that can never be stored.
    const QJsonValue expiresIn = answer.value(QLatin1StringView("expires_in"));
    // The default, in seconds, also covers an "expires_in" sent as a string: "7200" in quotes
    // gives 3600, while the number 7200 is used as it is.
    double lifetime = defaultLifetime;
    if (expiresIn.isDouble() && std::isfinite(expiresIn.toDouble()))
        lifetime = expiresIn.toDouble();

    co_return Credential{.accessToken = *accessToken,
                         .refreshToken = refreshToken,
                         .idToken = idToken,
                         .accountID = accountID,
                         .expiresAt = now + lifetime};
}

// Works from the file alone, with no network request, so the tokens are not checked against the
// provider here.
ConnectedAccount NetworkProviderService::localCodex()
{
    // Fewer than localLoginLimit bytes; a FIFO put in the file's place cannot hang us.
    const PosixFile::RegularRead file =
        PosixFile::readRegular(QFile::encodeName(m_config.homeFolder + QStringLiteral("/.codex/auth.json")),
                               localLoginLimit - 1, PosixFile::Links::follow);
    if (file.outcome != PosixFile::RegularRead::Outcome::read)
        throw NuvoraError::message(noLocalLoginText());
    const QJsonObject root = UsageParser::object(file.bytes);

    const QJsonValue tokensValue = root.value(QLatin1StringView("tokens"));
    const QJsonObject tokens = tokensValue.toObject();
    const std::optional<QString> accessToken = stringMember(tokens, QLatin1StringView("access_token"));
    // A null or absent "tokens" gets this text too, which points the user to the sign-in instead
    // of reporting broken data.
    if (!tokensValue.isObject() || !accessToken || accessToken->isEmpty())
        throw NuvoraError::message(QStringLiteral("本机 Codex 不是 ChatGPT 登录方式，请使用“登录 Codex”。"));

    const std::optional<QString> idToken = stringMember(tokens, QLatin1StringView("id_token"));
    const QJsonObject claims = UsageParser::jwt(idToken ? *idToken : *accessToken);
    // The file's own account ID takes precedence; the token claim is asked only when the file has
    // none.
    std::optional<QString> accountID = stringMember(tokens, QLatin1StringView("account_id"));
    if (!accountID)
        accountID = chatgptAccountId(claims);
    // The ID becomes the account's identity below, so an account cannot be made without one.
    if (!accountID)
        throw NuvoraError::invalidData();
    // The address is only for display, so a token without it gets a placeholder and the login is
    // still adopted.
    const QString email =
        stringMember(claims, QLatin1StringView("email")).value_or(QStringLiteral("已登录的 Codex 账号"));

    // No refresh token or expiry is filled in, even if the file holds a refresh token; linkedCodex
    // marks the credential as coming from the local login.
    Credential credential{.accessToken = *accessToken,
                          .idToken = idToken,
                          .accountID = accountID,
                          .linkedCodex = true};
    // Each call makes a fresh id, so adopting the same login twice gives two ids with an equal
    // identity; compare identities to recognize a duplicate.
    Account account{.id = m_newId(),
                    .provider = Provider::codex,
                    .identity = *accountID,
                    .email = email,
                    .nickname = QString(),
                    .source = QStringLiteral("连接本机 Codex")};
    return {std::move(account), std::move(credential)};
}

// The account ID is used twice: as a header when it is known, and by the parser together with the
// answer.
QCoro::Task<UsageSnapshot> NetworkProviderService::codexUsage(Credential credential, CancelToken cancel)
{
    TransportRequest get = request(m_config.chatgptBase, QStringLiteral("/backend-api/wham/usage"));
    get.headers.emplaceBack("Authorization", "Bearer " + credential.accessToken.toUtf8());
    if (credential.accountID)
        get.headers.emplaceBack("ChatGPT-Account-Id", credential.accountID->toUtf8());
    const QByteArray body = co_await m_transport.data(std::move(get), cancel);
    co_return UsageParser::codex(body, credential.accountID, m_clock.now());
}

QCoro::Task<UsageSnapshot> NetworkProviderService::claudeUsage(Credential credential,
                                                               std::optional<QString> expectedIdentity,
                                                               CancelToken cancel)
{
    // The organization goes into the path, so only a UUID is let in.
    if (!credential.sessionCookie || !credential.organizationID || !json::parseUuid(*credential.organizationID))
        throw NuvoraError::loginRequired();
    const QString cookie = *credential.sessionCookie;
    const QString organization = *credential.organizationID;

    // The expected identity has the form "account:organization", so account "a1" in organization
    // "b2" must equal "a1:b2". The check costs one more request and comes first, so a cookie of
    // another account never leads to a usage request. Passing nullopt skips it.
    if (expectedIdentity) {
        const ClaudeAccountInfo account = co_await claudeAccount(cookie, cancel);
        if (!canonicallyEqual(account.identity + u':' + organization, *expectedIdentity))
            throw NuvoraError::wrongAccount();
    }
    const QByteArray body = co_await m_transport.data(
        claudeRequest(QStringLiteral("/api/organizations/") + organization + QStringLiteral("/usage"), cookie),
        cancel);
    co_return UsageParser::claude(body, m_clock.now());
}

QCoro::Task<QList<QJsonObject>> NetworkProviderService::claudeOrganizations(QString cookie, CancelToken cancel)
{
    const QByteArray body =
        co_await m_transport.data(claudeRequest(QStringLiteral("/api/organizations"), cookie), cancel);
    const QJsonValue root = json::parse(body);
    // An empty array is refused as well, so a caller that gets a list can rely on at least one
    // organization.
    if (!root.isArray() || root.toArray().isEmpty())
        throw NuvoraError::invalidData();
    QList<QJsonObject> organizations;
    for (const QJsonValue &element : root.toArray()) {
        // One element of another type rejects the whole answer: [{}, 3] throws instead of
        // returning a shorter list.
        if (!element.isObject())
            throw NuvoraError::invalidData();
        organizations.append(element.toObject());
    }
    co_return organizations;
}

QCoro::Task<ClaudeAccountInfo> NetworkProviderService::claudeAccount(QString cookie, CancelToken cancel)
{
    const QByteArray body = co_await m_transport.data(claudeRequest(QStringLiteral("/api/account"), cookie), cancel);
    const QJsonObject answer = UsageParser::object(body);
    const std::optional<QString> email = stringMember(answer, QLatin1StringView("email_address"));
    if (!email || email->isEmpty())
        throw NuvoraError::invalidData();
    // The lowercased address stands in for a missing "uuid", so a change of letter case does not
    // look like another account; the returned email keeps its spelling.
    const QString identity = stringMember(answer, QLatin1StringView("uuid")).value_or(email->toLower());
    co_return ClaudeAccountInfo{.identity = identity, .email = *email};
}

} // namespace nuvora
