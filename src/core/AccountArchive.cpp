/*
 * Turns a payload of accounts and credentials into a password-encrypted file and back. encrypt
 * checks the payload and password, serializes, derives a key from a new random salt, seals the
 * text and wraps it in an Envelope. decrypt bounds and parses the envelope, compares its
 * parameters with the constants in the header, derives the same key, opens the box, and applies
 * the same payload rules before returning anything. Broken rules inside the helpers come back as
 * false, and validate turns them into a TransferError.
 */
#include "core/AccountArchive.h"

#include "core/Base64.h"
#include "core/CanonicalText.h"
#include "core/Crypto.h"
#include "core/Json.h"
#include "core/JsonError.h"
#include "core/TextMeasure.h"
#include "core/TransferError.h"
#include "core/UsageParser.h"

#include "nuvora/BuildConfig.h"

#include <openssl/crypto.h>

#include <cmath>
#include <limits>

namespace nuvora::AccountArchive {

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype maxPasswordBytes = 1024;
constexpr qsizetype minPasswordCharacters = 12;
constexpr qsizetype maxEntries = 1000;
constexpr qsizetype maxTextBytes = 1024;
constexpr qsizetype maxNicknameBytes = 240;
constexpr qsizetype maxWindows = 30;
constexpr qsizetype maxTokenBytes = 100000;

QString fromView(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

QByteArrayView aadBytes() { return {aad.data(), qsizetype(aad.size())}; }

// Limits count UTF-8 bytes, not QString's UTF-16 units: a Chinese character usually takes three
// bytes, so a nickname of 240 bytes holds 80 of them.
bool within(const QString &text, qsizetype maxBytes) { return TextMeasure::utf8Length(text) <= maxBytes; }

// An absent text passes, so a caller that requires the field has to test for it separately.
bool within(const std::optional<QString> &text, qsizetype maxBytes) { return !text || within(*text, maxBytes); }

bool accountHolds(const Account &account)
{
    if (TextMeasure::isBlank(account.identity))
        return false;
    if (!within(account.identity, maxTextBytes) || !within(account.email, maxTextBytes)
        || !within(account.nickname, maxNicknameBytes) || !within(account.source, maxTextBytes))
        return false;
    if (!account.snapshot)
        return true;
    if (account.snapshot->windows.size() > maxWindows)
        return false;
    for (const QuotaWindow &window : account.snapshot->windows) {
        const double used = window.usedPercent;
        // The isfinite test is needed besides the range: NaN compares false with both 0 and 100
        // and would otherwise pass.
        if (!std::isfinite(used) || used < 0 || used > 100 || !within(window.title, maxTextBytes))
            return false;
    }
    return true;
}

// Requires a non-empty session cookie and an organization ID that parses as a UUID and matches the
// organization part of the account's identity.
bool claudeCredentialHolds(const Account &account, const Credential &credential)
{
    if (!credential.sessionCookie || credential.sessionCookie->isEmpty())
        return false;
    if (!credential.organizationID || !json::parseUuid(*credential.organizationID))
        return false;
    // The identity is "<account>:<organization>". The ending is ASCII, which no
    // canonical composition or decomposition reaches, so a plain comparison is exact.
    const QString ending = u':' + *credential.organizationID;
    // The strict size comparison demands at least one character before the colon. With a
    // 36-character organization ID the ending has 37, so the identity needs 38 or more.
    return account.identity.size() > ending.size() && account.identity.endsWith(ending);
}

// Accepts a codex credential only as a read-only copy: a refresh token must be absent, not just
// empty, and transferReadOnly must be set to true, so both unset and false are refused.
bool codexCredentialHolds(const Account &account, const Credential &credential)
{
    if (credential.accessToken.isEmpty() || !credential.accountID
        || !canonicallyEqual(*credential.accountID, account.identity) || credential.refreshToken
        || credential.transferReadOnly != true)
        return false;
    // A token that names an account must name this one; one that names none passes.
    const QJsonValue claim =
        UsageParser::jwt(credential.accessToken)
            .value(build::text(build::openaiAuthClaim));
    // toObject gives an empty object when the claim is missing or of another kind, so this lookup
    // is harmless before the isObject test below.
    const QJsonValue named = claim.toObject().value("chatgpt_account_id"_L1);
    return !claim.isObject() || !named.isString() || canonicallyEqual(named.toString(), account.identity);
}

bool credentialHolds(const Account &account, const Credential &credential)
{
    if (!within(credential.accessToken, maxTokenBytes) || !within(credential.refreshToken, maxTokenBytes)
        || !within(credential.idToken, maxTokenBytes) || !within(credential.sessionCookie, maxTokenBytes))
        return false;
    // Refused for both providers, before either one's own rules are looked at.
    if (credential.linkedCodex)
        return false;
    switch (account.provider) {
    case Provider::claude:
        return claudeCredentialHolds(account, credential);
    case Provider::codex:
        return codexCredentialHolds(account, credential);
    }
    // Reached only when the provider matches neither case; such an entry is refused.
    return false;
}

bool payloadHolds(const TransferPayload &payload)
{
    if (!canonicallyEqual(payload.format, TransferPayload::tag()) || payload.version != TransferPayload::currentVersion)
        return false;
    if (payload.entries.isEmpty() || payload.entries.size() > maxEntries)
        return false;
    for (const TransferEntry &entry : payload.entries) {
        // An entry without a credential is judged on its account alone. One bad entry refuses the
        // whole payload.
        if (!accountHolds(entry.account) || (entry.credential && !credentialHolds(entry.account, *entry.credential)))
            return false;
    }
    return true;
}

// The payload's JSON holds every token in the clear; overwrite it once used.
class WipedOnExit {
public:
    // Keeps a reference, so declare the guard after the array it wipes: locals are destroyed in
    // reverse order, and the wipe then runs while the buffer still exists, also when an exception
    // leaves the scope.
    explicit WipedOnExit(QByteArray &bytes) : m_bytes(bytes) {}
    ~WipedOnExit()
    {
        // data() detaches a shared QByteArray, so the wipe reaches the original buffer only while
        // no other copy shares it.
        if (!m_bytes.isEmpty())
            OPENSSL_cleanse(m_bytes.data(), size_t(m_bytes.size()));
    }
    WipedOnExit(const WipedOnExit &) = delete;
    WipedOnExit &operator=(const WipedOnExit &) = delete;

private:
    QByteArray &m_bytes;
};

[[noreturn]] void fail(TransferError::Kind kind) { throw TransferError(kind); }

QByteArray decodeBase64Member(const QJsonObject &object, QLatin1StringView key)
{
    const std::optional<QByteArray> bytes = Base64::decodeStandard(json::string(object, key).toUtf8());
    // Bad base64 is reported as JsonReadError, so callers of Envelope::fromJson handle one
    // exception for every malformed member.
    if (!bytes)
        throw JsonReadError();
    return *bytes;
}

} // namespace

Envelope Envelope::fromJson(const QByteArray &bytes)
{
    const QJsonObject object = json::asObject(json::parse(bytes));
    Envelope envelope;
    envelope.format = json::string(object, "format"_L1);
    envelope.version = json::integer(object, "version"_L1);
    envelope.kdf = json::string(object, "kdf"_L1);
    const qint64 iterations = json::integer(object, "iterations"_L1);
    // Checked in 64 bits before narrowing, because the cast wraps: 4295567296 would become 600000
    // and pass decrypt's comparison with rounds.
    if (iterations < 0 || iterations > qint64(std::numeric_limits<quint32>::max()))
        throw JsonReadError();
    envelope.iterations = quint32(iterations);
    envelope.salt = decodeBase64Member(object, "salt"_L1);
    envelope.sealed = decodeBase64Member(object, "sealed"_L1);
    return envelope;
}

QByteArray Envelope::toJson() const
{
    QJsonObject object;
    json::put(object, "format"_L1, format);
    json::put(object, "version"_L1, version);
    json::put(object, "kdf"_L1, kdf);
    json::put(object, "iterations"_L1, qint64(iterations));
    json::put(object, "salt"_L1, QString::fromLatin1(Base64::encodeStandard(salt)));
    json::put(object, "sealed"_L1, QString::fromLatin1(Base64::encodeStandard(sealed)));
    return json::serialize(object);
}

bool longEnough(const QString &password) { return TextMeasure::graphemeCount(password) >= minPasswordCharacters; }

void checkPassword(const QString &password)
{
    // The byte bound first: it is cheap, and it caps the text the grapheme scan sees.
    if (TextMeasure::utf8Length(password) > maxPasswordBytes || !longEnough(password))
        fail(TransferError::Kind::password);
}

void validate(const TransferPayload &payload)
{
    if (!payloadHolds(payload))
        fail(TransferError::Kind::invalidAccounts);
}

SecretBytes key(const QString &password, QByteArrayView salt)
{
    // decrypt relies on this check to turn away a password outside the rule before the costly
    // derivation starts.
    checkPassword(password);
    const SecretBytes passwordBytes = SecretBytes::utf8(password);
    std::optional<SecretBytes> derived = Crypto::pbkdf2Sha256(passwordBytes.view(), salt, rounds, keyBytes);
    if (!derived)
        fail(TransferError::Kind::invalidArchive);
    return std::move(*derived);
}

QByteArray encrypt(const TransferPayload &payload, const QString &password)
{
    validate(payload);
    // key checks the password again; doing it here fails before any token is serialized in the
    // clear.
    checkPassword(password);
    const std::optional<QByteArray> salt = Crypto::randomBytes(saltBytes);
    if (!salt)
        fail(TransferError::Kind::invalidArchive);
    QByteArray plaintext = payload.toJson();
    const WipedOnExit wipe(plaintext);
    // Keeps encrypt within what decrypt accepts: 4194304 bytes plus nonce and tag make 4194332,
    // about 5.6 million base64 characters, which stays below maxFileBytes.
    if (plaintext.size() > maxPlaintextBytes)
        fail(TransferError::Kind::invalidArchive);
    const SecretBytes aesKey = key(password, *salt);
    // The initializers follow the order of Envelope's fields. The salt has to be the one used for
    // the key, since decrypt derives from the stored value.
    const Envelope envelope{fromView(formatTag), formatVersion, fromView(kdfName), rounds, *salt,
                           Crypto::sealAes256Gcm(aesKey, plaintext, aadBytes())};
    return envelope.toJson();
}

TransferPayload decrypt(const QByteArray &bytes, const QString &password)
{
    // Comes before parsing, so an oversized file costs no JSON work.
    if (bytes.size() > maxFileBytes)
        fail(TransferError::Kind::invalidArchive);
    Envelope envelope;
    try {
        envelope = Envelope::fromJson(bytes);
    } catch (const JsonReadError &) {
        fail(TransferError::Kind::invalidArchive);
    }
    // The parameters must equal the constants, so a file cannot choose its own iteration count.
    // The lower size bound also makes the slices below valid: at 28 bytes, 12 go to the nonce, 16
    // to the tag and none to the ciphertext.
    if (envelope.format != fromView(formatTag) || envelope.version != formatVersion
        || envelope.kdf != fromView(kdfName) || envelope.iterations != rounds || envelope.salt.size() != saltBytes
        || envelope.sealed.size() < minSealedBytes || envelope.sealed.size() > maxSealedBytes)
        fail(TransferError::Kind::invalidArchive);

    // The three slices are views into envelope.sealed and copy nothing, so the envelope must stay
    // unchanged until the box is opened.
    const QByteArrayView sealed(envelope.sealed);
    const QByteArrayView nonce = sealed.first(nonceBytes);
    const QByteArrayView ciphertext = sealed.sliced(nonceBytes, sealed.size() - nonceBytes - tagBytes);
    const QByteArrayView tag = sealed.last(tagBytes);

    // No file can have been made with a password outside the rule, so it fails as a
    // wrong password would, without spending the rounds.
    SecretBytes aesKey;
    // This also maps a failed derivation, which key reports as invalidArchive, to unlockFailed.
    try {
        aesKey = key(password, envelope.salt);
    } catch (const TransferError &) {
        fail(TransferError::Kind::unlockFailed);
    }
    // The GCM tag covers the key, nonce, ciphertext and label together, so a wrong password and an
    // altered box look the same here and share one error.
    const std::optional<SecretBytes> plaintext = Crypto::openAes256Gcm(aesKey, nonce, ciphertext, tag, aadBytes());
    if (!plaintext)
        fail(TransferError::Kind::unlockFailed);

    TransferPayload payload;
    try {
        // fromRawData wraps the decrypted buffer without copying it, so plaintext must outlive the
        // parse. The box has opened by now, so bad JSON means a bad archive, not a wrong password.
        payload = TransferPayload::fromJson(
            QByteArray::fromRawData(reinterpret_cast<const char *>(plaintext->data()), plaintext->size()));
    } catch (const JsonReadError &) {
        fail(TransferError::Kind::invalidArchive);
    }
    // Opening the box proves only that its maker had the password; the contents still have to meet
    // the rules encrypt applies.
    validate(payload);
    return payload;
}

} // namespace nuvora::AccountArchive
