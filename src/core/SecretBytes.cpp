/*
 * Owns a heap buffer whose allocated capacity is kept apart from its visible size, so that wiping
 * still covers the whole allocation after a truncation. The factories fill a freshly sized buffer
 * and return it by move.
 */
#include "core/SecretBytes.h"

#include <QStringEncoder>

#include <openssl/crypto.h>

#include <cstring>
#include <utility>

namespace nuvora {

SecretBytes::SecretBytes(qsizetype size)
    : m_data(size > 0 ? std::make_unique<unsigned char[]>(static_cast<size_t>(size)) : nullptr),
      m_size(size > 0 ? size : 0), m_capacity(m_size)
{
}

SecretBytes::~SecretBytes() { wipe(); }

// The source is left with a null pointer and zero sizes, so its destructor has nothing to cleanse.
SecretBytes::SecretBytes(SecretBytes &&other) noexcept
    : m_data(std::move(other.m_data)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{
}

SecretBytes &SecretBytes::operator=(SecretBytes &&other) noexcept
{
    if (this != &other) {
        // Must come before the pointer is replaced, because that assignment frees the old block
        // without clearing it.
        wipe();
        m_data = std::move(other.m_data);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

SecretBytes SecretBytes::utf8(QStringView text)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    // requiredSpace is an upper bound, so the encoder cannot write past the end; truncate then
    // drops the unused tail.
    SecretBytes bytes(encoder.requiredSpace(text.size()));
    char *begin = reinterpret_cast<char *>(bytes.data());
    char *end = encoder.appendToBuffer(begin, text);
    bytes.truncate(end - begin);
    return bytes;
}

SecretBytes SecretBytes::copy(QByteArrayView bytes)
{
    SecretBytes out(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(out.data(), bytes.data(), static_cast<size_t>(bytes.size()));
    return out;
}

void SecretBytes::truncate(qsizetype size)
{
    // Never grows the buffer: a negative size, or one not below the current size, changes nothing.
    if (size < 0 || size >= m_size)
        return;
    OPENSSL_cleanse(m_data.get() + size, static_cast<size_t>(m_size - size));
    m_size = size;
}

void SecretBytes::wipe()
{
    if (m_data)
        OPENSSL_cleanse(m_data.get(), static_cast<size_t>(m_capacity));
    m_data.reset();
    m_size = 0;
    m_capacity = 0;
}

} // namespace nuvora
