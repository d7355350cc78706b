/*
 * Derives keys from passwords and seals or opens data under them, with libcrypto doing the
 * arithmetic. Sealing and opening share one path: a context is given key and nonce, then the
 * additional data, then the text, and last the tag is produced or checked. GCM needs that order.
 * Each call builds its own context and frees it on every exit, so nothing is kept between calls.
 * Failures while sealing throw, whereas the other public functions return none.
 */
#include "core/Crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace nuvora::Crypto {

namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// The cipher library takes lengths as int while Qt sizes are wider, so a length has to pass here
// before asInt() may narrow it.
bool fitsInt(qsizetype size) { return size >= 0 && size <= INT_MAX; }

int asInt(qsizetype size) { return static_cast<int>(size); }

const unsigned char *bytes(QByteArrayView view) { return reinterpret_cast<const unsigned char *>(view.data()); }

// Opens a context for AES-256-GCM with a 12-byte nonce, ready for data.
CipherContext gcmContext(bool encrypt, const SecretBytes &key, QByteArrayView nonce)
{
    // The library reads key and nonce through bare pointers and trusts their lengths, so a short
    // one would be read past its end.
    if (key.size() != aes256KeyBytes || nonce.size() != gcmNonceBytes)
        return {};
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context)
        return {};
    const int mode = encrypt ? 1 : 0;
    // The order matters: the cipher is chosen first, then the nonce length is set, and only then
    // are key and nonce loaded, since the nonce is read with the length in force at that moment.
    if (EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, mode) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, asInt(gcmNonceBytes), nullptr) != 1
        || EVP_CipherInit_ex(context.get(), nullptr, nullptr, key.data(), bytes(nonce), mode) != 1)
        return {};
    return context;
}

// Additional data is authenticated but not encrypted, which the null output pointer tells the
// library. It is not part of the sealed result, so opening needs the very same bytes again.
bool addAad(EVP_CIPHER_CTX *context, QByteArrayView aad)
{
    if (aad.isEmpty())
        return true;
    int ignored = 0;
    return fitsInt(aad.size()) && EVP_CipherUpdate(context, nullptr, &ignored, bytes(aad), asInt(aad.size())) == 1;
}

} // namespace

std::optional<QByteArray> randomBytes(qsizetype size)
{
    QByteArray result(size, '\0');
    if (!fitsInt(size) || RAND_bytes(reinterpret_cast<unsigned char *>(result.data()), asInt(size)) != 1)
        return std::nullopt;
    return result;
}

std::optional<SecretBytes> pbkdf2Sha256(QByteArrayView password, QByteArrayView salt, quint32 rounds,
                                        qsizetype length)
{
    // Zero rounds are refused here, as is a count above INT_MAX, which would turn negative in the
    // cast below.
    if (!fitsInt(password.size()) || !fitsInt(salt.size()) || !fitsInt(length) || rounds == 0
        || rounds > static_cast<quint32>(INT_MAX))
        return std::nullopt;
    SecretBytes out(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), asInt(password.size()), bytes(salt), asInt(salt.size()),
                          static_cast<int>(rounds), EVP_sha256(), asInt(length), out.data())
        != 1)
        return std::nullopt;
    return out;
}

QByteArray sealAes256Gcm(const SecretBytes &key, QByteArrayView plaintext, QByteArrayView aad)
{
    const std::optional<QByteArray> nonce = randomBytes(gcmNonceBytes);
    if (!nonce || !fitsInt(plaintext.size() + gcmNonceBytes + gcmTagBytes))
        throw CryptoError();
    CipherContext context = gcmContext(true, key, *nonce);
    if (!context || !addAad(context.get(), aad))
        throw CryptoError();

    // Five bytes of plaintext give 33 bytes: the nonce at 0 to 11, the ciphertext at 12 to 16 and
    // the tag at 17 to 32.
    QByteArray combined(gcmNonceBytes + plaintext.size() + gcmTagBytes, '\0');
    auto *out = reinterpret_cast<unsigned char *>(combined.data());
    std::copy(nonce->cbegin(), nonce->cend(), combined.begin());
    int written = 0;
    if (!plaintext.isEmpty()
        && (EVP_CipherUpdate(context.get(), out + gcmNonceBytes, &written, bytes(plaintext), asInt(plaintext.size()))
                != 1
            || written != plaintext.size()))
        throw CryptoError();
    // GCM keeps no partial block back, so the final call adds no output. It is still needed,
    // because it completes the tag that is fetched next.
    int finalWritten = 0;
    if (EVP_CipherFinal_ex(context.get(), out + gcmNonceBytes + written, &finalWritten) != 1 || finalWritten != 0
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, asInt(gcmTagBytes),
                               out + gcmNonceBytes + plaintext.size())
               != 1)
        throw CryptoError();
    return combined;
}

std::optional<SecretBytes> openAes256Gcm(const SecretBytes &key, QByteArrayView nonce, QByteArrayView ciphertext,
                                         QByteArrayView tag, QByteArrayView aad)
{
    if (tag.size() != gcmTagBytes || !fitsInt(ciphertext.size()))
        return std::nullopt;
    CipherContext context = gcmContext(false, key, nonce);
    if (!context || !addAad(context.get(), aad))
        return std::nullopt;
    // The text is decrypted before the tag has been checked, so this buffer must not leave the
    // function until the final call succeeds.
    SecretBytes plaintext(ciphertext.size());
    int written = 0;
    if (!ciphertext.isEmpty()
        && (EVP_CipherUpdate(context.get(), plaintext.data(), &written, bytes(ciphertext), asInt(ciphertext.size()))
                != 1
            || written != ciphertext.size()))
        return std::nullopt;
    // The tag is only read by the library; its interface takes a mutable pointer.
    unsigned char expectedTag[gcmTagBytes];
    std::copy(tag.begin(), tag.end(), expectedTag);
    int finalWritten = 0;
    unsigned char sink[16];
    // The expected tag has to be set before the final call, which compares it with the computed
    // one and fails on a mismatch.
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, asInt(gcmTagBytes), expectedTag) != 1
        || EVP_CipherFinal_ex(context.get(), sink, &finalWritten) != 1)
        return std::nullopt; // the plaintext buffer is wiped on the way out
    return plaintext;
}

} // namespace nuvora::Crypto
