#pragma once

#include "core/SecretBytes.h"

#include <QByteArray>
#include <QByteArrayView>

#include <exception>
#include <optional>

// Thin wrappers over libcrypto: the system's secure random source, PBKDF2-HMAC-SHA256
// and AES-256-GCM with 12-byte nonces and 16-byte tags. Stateless and thread-safe.
namespace nuvora::Crypto {

inline constexpr qsizetype gcmNonceBytes = 12;
inline constexpr qsizetype gcmTagBytes = 16;
inline constexpr qsizetype aes256KeyBytes = 32;

// The cipher library refused an operation it should not refuse.
class CryptoError : public std::exception {
public:
    const char *what() const noexcept override { return "cipher failure"; }
};

// `size` bytes from the system's secure random source; none when the source fails.
std::optional<QByteArray> randomBytes(qsizetype size);

// PBKDF2 (RFC 8018) with HMAC-SHA256 over the given bytes; none when the library
// reports a failure or a length does not fit its interface.
std::optional<SecretBytes> pbkdf2Sha256(QByteArrayView password, QByteArrayView salt, quint32 rounds,
                                        qsizetype length);

// Seals under a 32-byte key with a fresh random nonce and returns the combined form:
// nonce, ciphertext (as long as the plaintext), tag. Throws CryptoError.
QByteArray sealAes256Gcm(const SecretBytes &key, QByteArrayView plaintext, QByteArrayView aad);

// Opens a combined box split into its parts; none when anything fails, a wrong key
// or a changed byte included.
std::optional<SecretBytes> openAes256Gcm(const SecretBytes &key, QByteArrayView nonce, QByteArrayView ciphertext,
                                         QByteArrayView tag, QByteArrayView aad);

} // namespace nuvora::Crypto
