/*
 * Agrees on a key with the Secret Service by Diffie-Hellman and uses it to encrypt and decrypt
 * secrets with AES-128-CBC. An offer holds a fresh private exponent and its public key; accepting
 * the peer's public key turns it into a session through the shared value and HKDF. A session
 * without a key is the plain transfer: it passes values through unchanged. Every failure comes
 * back as an empty optional or a refusal, so callers have to look at the result before using it.
 */
#include "services/SecretSession.h"

#include "core/Crypto.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <climits>

namespace nuvora {

namespace {

// The prime has 1024 bits, so 128 bytes hold any number below it. Key and IV are 16 bytes each, as
// AES-128 in CBC mode takes them.
constexpr int primeBytes = 128;
constexpr qsizetype keyBytes = 16;
constexpr qsizetype ivBytes = 16;

struct BignumContextFree {
    void operator()(BN_CTX *context) const { BN_CTX_free(context); }
};
// Overwrites the number before freeing it, since the shared value is held this way too.
struct BignumClear {
    void operator()(BIGNUM *number) const { BN_clear_free(number); }
};
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
struct KdfFree {
    void operator()(EVP_KDF *kdf) const { EVP_KDF_free(kdf); }
};
struct KdfContextFree {
    void operator()(EVP_KDF_CTX *context) const { EVP_KDF_CTX_free(context); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumClear>;

const unsigned char *bytes(QByteArrayView view) { return reinterpret_cast<const unsigned char *>(view.data()); }

// The group's prime; its generator is 2.
Bignum prime() { return Bignum(BN_get_rfc2409_prime_1024(nullptr)); }

// HKDF-SHA256 without salt and without info, as the algorithm's name prescribes.
std::optional<SecretBytes> deriveKey(const SecretBytes &shared)
{
    std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
    std::unique_ptr<EVP_KDF_CTX, KdfContextFree> context(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
    if (!context)
        return std::nullopt;
    // A writable array because OpenSSL's parameter takes a non-const pointer; the length 0 passed
    // with it makes OpenSSL measure the string itself.
    char digest[] = "SHA256";
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<unsigned char *>(shared.data()),
                                          static_cast<size_t>(shared.size())),
        OSSL_PARAM_construct_end(),
    };
    SecretBytes key(keyBytes);
    if (EVP_KDF_derive(context.get(), key.data(), static_cast<size_t>(key.size()), parameters) != 1)
        return std::nullopt;
    return key;
}

} // namespace

void SecretSession::Offer::BignumFree::operator()(bignum_st *number) const { BN_clear_free(number); }

SecretSession::Offer::~Offer() = default;
// Moving hands over the private exponent; the offer left behind has none, and accept() answers
// failure for it.
SecretSession::Offer::Offer(Offer &&) noexcept = default;
SecretSession::Offer &SecretSession::Offer::operator=(Offer &&) noexcept = default;

std::optional<SecretSession::Offer> SecretSession::Offer::make()
{
    // The random draw excludes its upper bound: with the bound p - 3 it gives 0 ... p - 4, and
    // adding 2 shifts that to 2 ... p - 2. For p = 23 the bound is 20, the draw 0 ... 19 and the
    // exponent 2 ... 21.
    const Bignum p = prime();
    Bignum range(BN_new());
    if (!p || !range || !BN_copy(range.get(), p.get()) || !BN_sub_word(range.get(), 3))
        return std::nullopt;
    return firstFitting([&]() -> std::optional<Offer> {
        // The private exponent lies within 2 ... p - 2.
        PrivateKey exponent(BN_secure_new());
        if (!exponent || !BN_priv_rand_range(exponent.get(), range.get()) || !BN_add_word(exponent.get(), 2))
            return std::nullopt;
        return fromExponent(std::move(exponent));
    });
}

std::optional<SecretSession::Offer> SecretSession::Offer::firstFitting(const std::function<std::optional<Offer>()> &draw)
{
    // kwalletd5 misreads a public key that begins with the byte 0xff followed by one
    // with its top bit set (as a sign, it seems), and then cannot find or open the
    // session; key pairs whose public key begins with 0xff, one in 256, are drawn
    // again. Sixteen in a row would mean the random source is broken.
    for (int drawn = 0; drawn < 16; ++drawn) {
        // A failed draw is returned at once as an empty result, not tried again; only a key
        // beginning with 0xff costs another round.
        std::optional<Offer> offer = draw();
        if (!offer || uchar(offer->m_publicKey.front()) != 0xff)
            return offer;
    }
    return std::nullopt;
}

std::optional<SecretSession::Offer> SecretSession::Offer::withPrivateKey(QByteArrayView exponent)
{
    const Bignum p = prime();
    PrivateKey number(BN_secure_new());
    Bignum largest(BN_new());
    // The size is checked first, so the cast to int cannot overflow and no oversized number is
    // parsed.
    if (!p || !number || !largest || exponent.size() > primeBytes
        || !BN_bin2bn(bytes(exponent), int(exponent.size()), number.get()) || !BN_copy(largest.get(), p.get())
        || !BN_sub_word(largest.get(), 2))
        return std::nullopt;
    // Takes the same range as a drawn exponent, 2 ... p - 2. An empty input reads as zero and is
    // refused here.
    if (BN_cmp(number.get(), BN_value_one()) <= 0 || BN_cmp(number.get(), largest.get()) > 0)
        return std::nullopt;
    return fromExponent(std::move(number));
}

std::optional<SecretSession::Offer> SecretSession::Offer::fromExponent(PrivateKey exponent)
{
    const Bignum p = prime();
    std::unique_ptr<BN_CTX, BignumContextFree> context(BN_CTX_new());
    Bignum generator(BN_new());
    Bignum publicKey(BN_new());
    if (!p || !context || !generator || !publicKey || !BN_set_word(generator.get(), 2))
        return std::nullopt;
    // Asks OpenSSL for the constant-time exponentiation, so that timing tells less about the
    // private exponent.
    BN_set_flags(exponent.get(), BN_FLG_CONSTTIME);
    if (!BN_mod_exp(publicKey.get(), generator.get(), exponent.get(), p.get(), context.get()))
        return std::nullopt;

    Offer offer;
    offer.m_publicKey.resize(primeBytes);
    // Padding on the left keeps the public key at 128 bytes even when the number is shorter;
    // firstFitting() then always has a first byte to look at.
    if (BN_bn2binpad(publicKey.get(), reinterpret_cast<unsigned char *>(offer.m_publicKey.data()), primeBytes)
        != primeBytes)
        return std::nullopt;
    offer.m_private = std::move(exponent);
    return offer;
}

std::variant<SecretSession, SecretSession::Offer::Refusal>
SecretSession::Offer::accept(const QDBusObjectPath &path, QByteArrayView peerPublicKey) const
{
    // A big-endian number: its leading zeros say nothing of its size.
    while (!peerPublicKey.isEmpty() && peerPublicKey.front() == '\0')
        peerPublicKey = peerPublicKey.sliced(1);
    // A key of zeros only has become empty by now and is refused along with one longer than the
    // prime.
    if (peerPublicKey.isEmpty() || peerPublicKey.size() > primeBytes)
        return Refusal::peerKey;
    if (!m_private)
        return Refusal::failure;
    const Bignum p = prime();
    std::unique_ptr<BN_CTX, BignumContextFree> context(BN_CTX_new());
    Bignum peer(BN_bin2bn(bytes(peerPublicKey), int(peerPublicKey.size()), nullptr));
    Bignum largest(BN_new());
    Bignum shared(BN_secure_new());
    if (!p || !context || !peer || !largest || !shared || !BN_copy(largest.get(), p.get())
        || !BN_sub_word(largest.get(), 1))
        return Refusal::failure;
    // 1 and p - 1 would give a shared value anyone can guess.
    if (BN_cmp(peer.get(), BN_value_one()) <= 0 || BN_cmp(peer.get(), largest.get()) >= 0)
        return Refusal::peerKey;
    if (!BN_mod_exp(shared.get(), peer.get(), m_private.get(), p.get(), context.get()))
        return Refusal::failure;
    // Padded to the prime's length, as the algorithm's description writes it. Some
    // services leave out leading zeros instead; with none to leave out, both agree.
    SecretBytes secret(primeBytes);
    if (BN_bn2binpad(shared.get(), secret.data(), primeBytes) != primeBytes)
        return Refusal::failure;
    // With a leading zero byte, a service that strips it would hash 127 bytes where this side
    // hashes 128, and the two keys would differ. That happens about once in 256 exchanges and gets
    // its own refusal, apart from real failures.
    if (secret.data()[0] == 0)
        return Refusal::ambiguous;
    std::optional<SecretBytes> key = deriveKey(secret);
    if (!key)
        return Refusal::failure;
    // Copies of the session share this one key, which stays unchanged and lives until the last
    // copy is gone.
    return SecretSession(path, std::make_shared<const SecretBytes>(std::move(*key)));
}

SecretSession::SecretSession(QDBusObjectPath path, std::shared_ptr<const SecretBytes> key)
    : m_path(std::move(path)), m_key(std::move(key))
{
}

// The null key is what marks a session as plain; seal() and open() both test for it.
SecretSession SecretSession::plain(const QDBusObjectPath &path) { return SecretSession(path, nullptr); }

std::optional<SecretServiceTypes::Secret> SecretSession::seal(QByteArrayView value, const QString &contentType) const
{
    SecretServiceTypes::Secret secret{m_path, {}, {}, contentType};
    // Plain transfer: the value goes out as it is, with empty parameters.
    if (!m_key) {
        secret.value = value.toByteArray();
        return secret;
    }
    // Each call draws a new IV, so equal values sealed twice under one key look different on the
    // wire.
    const std::optional<QByteArray> iv = Crypto::randomBytes(ivBytes);
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    // OpenSSL counts lengths in int; the limit leaves room for the padding, so the sum of both
    // parts cannot overflow.
    if (!iv || !context || value.size() > INT_MAX - ivBytes
        || EVP_EncryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, m_key->data(), bytes(*iv)) != 1)
        return std::nullopt;
    // Padding adds 1 to 16 bytes, so one extra block is enough: 20 bytes become 32, and 32 become
    // 48.
    QByteArray sealed(value.size() + ivBytes, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(sealed.data());
    int written = 0;
    int last = 0;
    if (EVP_EncryptUpdate(context.get(), out, &written, bytes(value), int(value.size())) != 1
        || EVP_EncryptFinal_ex(context.get(), out + written, &last) != 1)
        return std::nullopt;
    sealed.truncate(written + last);
    secret.parameters = *iv;
    secret.value = std::move(sealed);
    return secret;
}

std::optional<SecretBytes> SecretSession::open(const SecretServiceTypes::Secret &secret) const
{
    // A secret that names another session was encrypted with another key, or none, so it is
    // refused before anything is decrypted.
    if (secret.session != m_path)
        return std::nullopt;
    if (!m_key)
        return SecretBytes::copy(secret.value);
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    // The IV's length must be checked here because OpenSSL reads 16 bytes from the pointer
    // whatever its size. An empty value is no valid ciphertext: even empty data is sealed as one
    // full block of padding.
    if (!context || secret.parameters.size() != ivBytes || secret.value.isEmpty() || secret.value.size() > INT_MAX
        || EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, m_key->data(), bytes(secret.parameters))
               != 1)
        return std::nullopt;
    // Decryption may need up to a block more than its input while it runs, hence the extra 16
    // bytes.
    SecretBytes value(secret.value.size() + ivBytes);
    unsigned char *out = value.data();
    int written = 0;
    int last = 0;
    // The final step fails if the length is no multiple of 16 or the padding is malformed; nothing
    // decrypted so far is returned then.
    if (EVP_DecryptUpdate(context.get(), out, &written, bytes(secret.value), int(secret.value.size())) != 1
        || EVP_DecryptFinal_ex(context.get(), out + written, &last) != 1)
        return std::nullopt;
    // Cuts off the padding and the spare room: a 32-byte ciphertext of 20 bytes gives 16 from the
    // update and 4 from the final step.
    value.truncate(written + last);
    return value;
}

} // namespace nuvora
