#pragma once

#include "core/SecretBytes.h"
#include "services/SecretServiceTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDBusObjectPath>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

struct bignum_st;

namespace nuvora {

// How secrets travel between the Secret Service and this process, agreed on when a
// session opens. The encrypted kind agrees on an AES-128 key through Diffie-Hellman
// over the 1024-bit MODP group of RFC 2409 and HKDF-SHA256, and seals each secret
// with AES-128-CBC under a fresh IV; the plain kind, for a service that offers
// nothing else, carries secrets as they are over the user's own bus.
class SecretSession {
public:
    static constexpr char encryptedAlgorithm[] = "dh-ietf1024-sha256-aes128-cbc-pkcs7";
    static constexpr char plainAlgorithm[] = "plain";

    // One side's half of the key agreement: its public key goes into OpenSession, and
    // the other side's answer makes the session.
    class Offer {
    public:
        // Why an answer makes no session.
        enum class Refusal {
            // Not a member of the group other than 1 and p - 1, or longer than the
            // group's numbers.
            peerKey,
            // The shared value begins with a zero byte. Providers derive the key from
            // all of its bytes or from those after its leading zeros, so the two sides
            // may disagree on it; a session agreed on with a new offer settles it.
            ambiguous,
            // The cipher library failed.
            failure,
        };

        // A new key pair whose public key does not begin with the byte 0xff; none when
        // the random source or the cipher library fails.
        static std::optional<Offer> make();
        // The first offer of `draw` whose public key does not begin with the byte 0xff,
        // of at most sixteen; none when `draw` fails or gives none that fits.
        static std::optional<Offer> firstFitting(const std::function<std::optional<Offer>()> &draw);
        // The offer of a given private exponent (big-endian, within 2 ... p - 2);
        // none outside that range. For tests that need a particular key pair.
        static std::optional<Offer> withPrivateKey(QByteArrayView exponent);
        ~Offer();
        Offer(Offer &&) noexcept;
        Offer &operator=(Offer &&) noexcept;

        // Big-endian and as long as the group's prime, leading zeros included: some
        // services refuse a shorter key.
        const QByteArray &publicKey() const { return m_publicKey; }
        // The session at `path` whose other side answered with `peerPublicKey`, a
        // big-endian number that may carry leading zero bytes (some services send it
        // in two's complement, a zero byte first when its top bit is set).
        std::variant<SecretSession, Refusal> accept(const QDBusObjectPath &path, QByteArrayView peerPublicKey) const;

    private:
        Offer() = default;
        struct BignumFree {
            void operator()(bignum_st *number) const;
        };
        using PrivateKey = std::unique_ptr<bignum_st, BignumFree>;
        // The offer of an exponent already known to lie within the range.
        static std::optional<Offer> fromExponent(PrivateKey exponent);

        PrivateKey m_private;
        QByteArray m_publicKey;
    };

    static SecretSession plain(const QDBusObjectPath &path);

    const QDBusObjectPath &path() const { return m_path; }
    bool isEncrypted() const { return bool(m_key); }

    // The value as the service takes it; none when the cipher library fails.
    std::optional<SecretServiceTypes::Secret> seal(QByteArrayView value, const QString &contentType) const;
    // The value of a secret sealed for this session, decrypted straight into a buffer
    // that wipes itself; none when it does not open.
    std::optional<SecretBytes> open(const SecretServiceTypes::Secret &secret) const;

private:
    SecretSession(QDBusObjectPath path, std::shared_ptr<const SecretBytes> key);

    QDBusObjectPath m_path;
    // Shared by the copies that requests in flight hold; wiped with the last one.
    std::shared_ptr<const SecretBytes> m_key;
};

} // namespace nuvora
