/*
 * Makes the two PKCE strings of a sign-in: a verifier from a replaceable byte source, and the
 * SHA-256 challenge derived from it.
 */
#include "login/PKCE.h"

#include "core/NuvoraError.h"

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <climits>

using namespace Qt::StringLiterals;

namespace nuvora::PKCE {

namespace {

// 32 bytes give 43 characters: ten groups of three make 40, and the two bytes left over make 3
// more once the padding is dropped.
QString encode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

bool secureRandom(std::span<unsigned char> buffer)
{
    // RAND_bytes takes an int length, so a size the cast would narrow is reported as a failed
    // source.
    if (buffer.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    return RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) == 1;
}

QString random(const RandomSource &source)
{
    std::array<unsigned char, 32> bytes{};
    // The array starts zeroed, so going on after a failure would yield a predictable verifier.
    if (!source(bytes))
        throw NuvoraError::message(u"无法建立安全登录，请重试。"_s);
    return encode(QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
}

QString challenge(const QString &verifier)
{
    const QByteArray text = verifier.toUtf8();
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    // SHA-256 over memory cannot fail short of allocation failure; an empty digest
    // would only make the provider refuse the sign-in.
    EVP_Digest(text.constData(), std::size_t(text.size()), digest.data(), &length, EVP_sha256(), nullptr);
    return encode(QByteArray(reinterpret_cast<const char *>(digest.data()), qsizetype(length)));
}

} // namespace nuvora::PKCE
