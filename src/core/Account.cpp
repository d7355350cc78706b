/*
 * Compares accounts and converts them to and from JSON. readList parses the bytes as a JSON array
 * and passes each element through fromJson; writeList goes the other way through toJson, and both
 * keep the order of the list. The two conversions must agree on key names and on which fields may
 * be absent. A field added to Account needs a matching line in the comparison, in fromJson and in
 * toJson.
 */
#include "core/Account.h"

#include "core/CanonicalText.h"
#include "core/Json.h"
#include "core/JsonError.h"

namespace nuvora {

using namespace Qt::StringLiterals;

bool Account::operator==(const Account &other) const
{
    // Texts go through canonicallyEqual, so an "é" stored as one code point equals an "e" followed
    // by a combining accent. The other fields use their own ==.
    return id == other.id && provider == other.provider
        && canonicallyEqual(identity, other.identity) && canonicallyEqual(email, other.email)
        && canonicallyEqual(nickname, other.nickname) && canonicallyEqual(source, other.source)
        && snapshot == other.snapshot && canonicallyEqual(error, other.error)
        && authExpired == other.authExpired && nextAttemptAt == other.nextAttemptAt
        && failureCount == other.failureCount;
}

Account Account::fromJson(const QJsonObject &object)
{
    const std::optional<Provider> provider =
        providerFromRawValue(json::string(object, "provider"_L1));
    // An unknown provider name has to throw: a new Account already holds Provider::codex, so going
    // on would file the account under the wrong provider.
    if (!provider)
        throw JsonReadError();
    Account account;
    account.id = json::uuid(object, "id"_L1);
    account.provider = *provider;
    account.identity = json::string(object, "identity"_L1);
    account.email = json::string(object, "email"_L1);
    account.nickname = json::string(object, "nickname"_L1);
    account.source = json::string(object, "source"_L1);
    if (const auto snapshot = json::optionalObject(object, "snapshot"_L1))
        account.snapshot = UsageSnapshot::fromJson(*snapshot);
    account.error = json::optionalString(object, "error"_L1);
    account.authExpired = json::boolean(object, "authExpired"_L1);
    account.nextAttemptAt = json::optionalTime(object, "nextAttemptAt"_L1);
    account.failureCount = json::integer(object, "failureCount"_L1);
    return account;
}

QJsonObject Account::toJson() const
{
    QJsonObject object;
    json::put(object, "id"_L1, json::uuidText(id));
    json::put(object, "provider"_L1, rawValue(provider));
    json::put(object, "identity"_L1, identity);
    json::put(object, "email"_L1, email);
    json::put(object, "nickname"_L1, nickname);
    json::put(object, "source"_L1, source);
    // Without a snapshot the key is left out altogether, which fromJson reads back as no snapshot.
    if (snapshot)
        json::put(object, "snapshot"_L1, QJsonValue(snapshot->toJson()));
    json::putOptional(object, "error"_L1, error);
    json::put(object, "authExpired"_L1, authExpired);
    json::putOptional(object, "nextAttemptAt"_L1, nextAttemptAt);
    json::put(object, "failureCount"_L1, failureCount);
    return object;
}

QList<Account> Account::readList(const QByteArray &bytes)
{
    QList<Account> accounts;
    for (const QJsonValue &element : json::asArray(json::parse(bytes)))
        accounts.append(fromJson(json::asObject(element)));
    return accounts;
}

QByteArray Account::writeList(const QList<Account> &accounts)
{
    QJsonArray array;
    for (const Account &account : accounts)
        array.append(account.toJson());
    return json::serialize(array);
}

} // namespace nuvora
