#pragma once

// Valid transfer entries and payloads for the payload, archive and merge tests. The
// tokens are made-up unsigned tokens, never real sessions.

#include "core/Json.h"
#include "core/TransferPayload.h"

#include "nuvora/BuildConfig.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <string>

namespace nuvora::test {

using namespace Qt::StringLiterals;

// Names each row of a table after its `name` member.
struct RowName {
    template<typename Row>
    std::string operator()(const testing::TestParamInfo<Row> &row) const
    {
        return row.param.name;
    }
};

inline constexpr Timestamp fixedNow{725760000.25};
inline const QString orgId = u"0C5E1A2B-0000-4000-8000-00000000A11C"_s;

// An unsigned token whose payload is `claims`.
inline QString token(const QJsonObject &claims)
{
    const auto url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
    return QString::fromLatin1("eyJhbGciOiJub25lIn0." + QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(url)
                               + ".c2ln");
}

inline QJsonObject authClaim(const QString &accountId)
{
    return {{QString::fromLatin1(build::openaiAuthClaim.data(), qsizetype(build::openaiAuthClaim.size())),
             QJsonObject{{u"chatgpt_account_id"_s, accountId}}}};
}

inline Account account(Provider provider, const QString &identity)
{
    // Identifiers follow from the identity so that two builds of one fixture are equal.
    const QUuid id = QUuid::createUuidV5(QUuid(u"{4E0C2B8A-52A3-4C56-9C1B-7D3C1D7A0F00}"_s), identity);
    return Account{.id = id, .provider = provider, .identity = identity,
                   .email = identity + u"@example.com"_s, .nickname = {}, .source = u"source"_s};
}

// A Codex session in the form an export gives it.
inline Credential codexSession(const QString &identity)
{
    Credential credential;
    credential.accessToken = token(authClaim(identity));
    credential.accountID = identity;
    credential.expiresAt = fixedNow + 3600;
    credential.transferReadOnly = true;
    return credential;
}

inline Credential claudeSession(const QString &organization = orgId)
{
    Credential credential;
    credential.sessionCookie = u"sk-ant-sid-made-up"_s;
    credential.organizationID = organization;
    return credential;
}

inline TransferEntry codexEntry(const QString &identity)
{
    return {account(Provider::codex, identity), codexSession(identity)};
}

inline TransferEntry claudeEntry(const QString &user, const QString &organization = orgId)
{
    return {account(Provider::claude, user + u':' + organization), claudeSession(organization)};
}

inline TransferPayload payload(QList<TransferEntry> entries)
{
    return TransferPayload::make(std::move(entries), fixedNow);
}

// One Codex and one Claude entry with sessions, and one entry without: every shape
// a payload has.
inline TransferPayload mixedPayload()
{
    TransferEntry codex = codexEntry(u"acct-7f3c"_s);
    codex.account.nickname = u"工作"_s;
    codex.account.snapshot = UsageSnapshot{.windows = {{u"primary_window"_s, u"5 小时"_s, 37.5, fixedNow + 60}},
                                           .plan = u"plus"_s,
                                           .fetchedAt = fixedNow - 30.5};
    TransferEntry bare{account(Provider::codex, u"acct-bare"_s), std::nullopt};
    bare.account.authExpired = true;
    bare.account.failureCount = 4;
    return payload({codex, claudeEntry(u"user-1"_s), bare});
}

} // namespace nuvora::test
