/*
 * Converts a credential to and from JSON, as an object through fromJson and toJson or as whole
 * bytes through read and write, which build on them. The result holds the tokens and the session
 * cookie in the clear, so callers must encrypt or protect it.
 */
#include "core/Credential.h"

#include "core/Json.h"

namespace nuvora {

using namespace Qt::StringLiterals;

Credential Credential::fromJson(const QJsonObject &object)
{
    Credential credential;
    // Read as a required text, while the other tokens are optional; toJson therefore writes this
    // key even when the token is empty.
    credential.accessToken = json::string(object, "accessToken"_L1);
    credential.refreshToken = json::optionalString(object, "refreshToken"_L1);
    credential.idToken = json::optionalString(object, "idToken"_L1);
    credential.accountID = json::optionalString(object, "accountID"_L1);
    credential.expiresAt = json::optionalTime(object, "expiresAt"_L1);
    credential.sessionCookie = json::optionalString(object, "sessionCookie"_L1);
    credential.organizationID = json::optionalString(object, "organizationID"_L1);
    credential.linkedCodex = json::boolean(object, "linkedCodex"_L1);
    // Unset, false and true stay distinct through a round trip; the archive rules for codex accept
    // only true.
    credential.transferReadOnly = json::optionalBoolean(object, "transferReadOnly"_L1);
    return credential;
}

QJsonObject Credential::toJson() const
{
    QJsonObject object;
    json::put(object, "accessToken"_L1, accessToken);
    json::putOptional(object, "refreshToken"_L1, refreshToken);
    json::putOptional(object, "idToken"_L1, idToken);
    json::putOptional(object, "accountID"_L1, accountID);
    json::putOptional(object, "expiresAt"_L1, expiresAt);
    json::putOptional(object, "sessionCookie"_L1, sessionCookie);
    json::putOptional(object, "organizationID"_L1, organizationID);
    json::put(object, "linkedCodex"_L1, linkedCodex);
    json::putOptional(object, "transferReadOnly"_L1, transferReadOnly);
    return object;
}

Credential Credential::read(const QByteArray &bytes)
{
    return fromJson(json::asObject(json::parse(bytes)));
}

QByteArray Credential::write() const
{
    return json::serialize(toJson());
}

} // namespace nuvora
