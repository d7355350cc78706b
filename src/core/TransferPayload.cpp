/*
 * Prepares entries for transfer and converts a whole payload to and from JSON bytes. The payload
 * functions delegate each entry to TransferEntry, which in turn delegates to Account and
 * Credential, and entry order is kept both ways.
 */
#include "core/TransferPayload.h"

#include "core/Json.h"
#include "core/UsageParser.h"

#include <cmath>

namespace nuvora {

using namespace Qt::StringLiterals;

TransferEntry TransferEntry::portable(const Account &account, const std::optional<Credential> &credential)
{
    // Other providers' credentials pass through whole, and an account without one stays without
    // one.
    if (!credential || account.provider != Provider::codex)
        return {account, credential};

    // A Codex session travels read-only: without the tokens that could renew it, and
    // expiring when its access token does.
    Credential session = *credential;
    // The changes are made to a copy, so the caller's credential keeps its renewal tokens.
    session.refreshToken.reset();
    session.idToken.reset();
    session.linkedCodex = false;
    session.transferReadOnly = true;
    const QJsonValue exp = UsageParser::jwt(session.accessToken).value("exp"_L1);
    // Only a finite, positive number replaces the expiry; otherwise the credential's earlier
    // expiresAt stays. For example, an exp of 978307260 is stored as 60 seconds after the 2001
    // epoch.
    if (exp.isDouble() && std::isfinite(exp.toDouble()) && exp.toDouble() > 0)
        session.expiresAt = Timestamp::fromUnixSeconds(exp.toDouble());
    return {account, std::move(session)};
}

TransferEntry TransferEntry::fromJson(const QJsonObject &object)
{
    TransferEntry entry{Account::fromJson(json::object(object, "account"_L1)), std::nullopt};
    if (const auto credential = json::optionalObject(object, "credential"_L1))
        entry.credential = Credential::fromJson(*credential);
    return entry;
}

QJsonObject TransferEntry::toJson() const
{
    QJsonObject object;
    json::put(object, "account"_L1, QJsonValue(account.toJson()));
    // The key is left out when there is no credential, and fromJson starts from nullopt to match.
    if (credential)
        json::put(object, "credential"_L1, QJsonValue(credential->toJson()));
    return object;
}

QString TransferPayload::tag()
{
    return u"Nuvora Accounts"_s;
}

// Sets only the time and the entries; format and version keep the values a default-constructed
// payload has.
TransferPayload TransferPayload::make(QList<TransferEntry> entries, Timestamp now)
{
    TransferPayload payload;
    payload.createdAt = now;
    payload.entries = std::move(entries);
    return payload;
}

TransferPayload TransferPayload::fromJson(const QByteArray &bytes)
{
    const QJsonObject object = json::asObject(json::parse(bytes));
    TransferPayload payload;
    // Format and version are taken as found, without being compared with the expected ones here.
    payload.format = json::string(object, "format"_L1);
    payload.version = json::integer(object, "version"_L1);
    payload.createdAt = json::time(object, "createdAt"_L1);
    const QJsonArray entries = json::array(object, "entries"_L1);
    payload.entries.reserve(entries.size());
    for (const QJsonValue &entry : entries)
        payload.entries.append(TransferEntry::fromJson(json::asObject(entry)));
    return payload;
}

QByteArray TransferPayload::toJson() const
{
    QJsonArray array;
    for (const TransferEntry &entry : entries)
        array.append(entry.toJson());
    QJsonObject object;
    json::put(object, "format"_L1, format);
    json::put(object, "version"_L1, version);
    json::put(object, "createdAt"_L1, createdAt);
    json::put(object, "entries"_L1, QJsonValue(array));
    return json::serialize(object);
}

} // namespace nuvora
