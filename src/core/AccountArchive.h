#pragma once

#include "core/SecretBytes.h"
#include "core/TransferPayload.h"

#include <QByteArray>
#include <QString>

#include <string_view>

// The password-encrypted transfer file: a clear JSON envelope around one AES-256-GCM
// box whose key comes from the password through PBKDF2-HMAC-SHA256. Everything here
// is stateless and may run on any thread; encrypt and decrypt spend nearly all their
// time in the key derivation, so callers keep them off the main thread.
namespace nuvora::AccountArchive {

inline constexpr qint64 maxFileBytes = 8388608; // 8 MiB
inline constexpr quint32 rounds = 600000;
inline constexpr qsizetype saltBytes = 16;
inline constexpr qsizetype keyBytes = 32;
inline constexpr qsizetype nonceBytes = 12;
inline constexpr qsizetype tagBytes = 16;
inline constexpr qsizetype maxPlaintextBytes = 4194304; // 4 MiB
inline constexpr qsizetype minSealedBytes = nonceBytes + tagBytes;
inline constexpr qsizetype maxSealedBytes = maxPlaintextBytes + nonceBytes + tagBytes;

inline constexpr std::string_view formatTag = "nuvora-encrypted-accounts";
inline constexpr qint64 formatVersion = 1;
inline constexpr std::string_view kdfName = "PBKDF2-HMAC-SHA256";

// Authenticated with every box and never stored: a file opens only where the same
// label is used.
inline constexpr std::string_view aad = "nuvora-encrypted-accounts|v1|PBKDF2-HMAC-SHA256|600000|AES-256-GCM";
static_assert(aad.size() == 66);

// The clear JSON object of a transfer file.
struct Envelope {
    QString format;
    qint64 version = 0;
    QString kdf;
    quint32 iterations = 0;
    QByteArray salt;
    QByteArray sealed; // nonce, ciphertext, tag

    // Throws JsonReadError for a missing key, a wrong kind, base64 that does not
    // decode or an iteration count outside 32 unsigned bits.
    static Envelope fromJson(const QByteArray &bytes);
    QByteArray toJson() const;
};

// Whether the password has at least 12 user-perceived characters, taken exactly as
// typed: the rule a typed password is held to before any work.
bool longEnough(const QString &password);

// Throws TransferError::password unless the password is longEnough and has at most
// 1024 UTF-8 bytes.
void checkPassword(const QString &password);

// Throws TransferError::invalidAccounts when the payload breaks any rule.
void validate(const TransferPayload &payload);

// The AES key of a password and a salt. Throws TransferError (password,
// invalidArchive).
SecretBytes key(const QString &password, QByteArrayView salt);

// The bytes of a transfer file. Throws TransferError (invalidAccounts, password,
// invalidArchive), JsonWriteError or Crypto::CryptoError.
QByteArray encrypt(const TransferPayload &payload, const QString &password);

// The authentic, valid payload of a transfer file. Throws TransferError
// (invalidArchive, unlockFailed, invalidAccounts) only.
TransferPayload decrypt(const QByteArray &bytes, const QString &password);

} // namespace nuvora::AccountArchive
