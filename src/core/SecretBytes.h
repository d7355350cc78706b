#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <memory>

namespace nuvora {

// A buffer that holds key material, a password or decrypted plaintext. It cannot
// be copied, and it overwrites its bytes before releasing them.
class SecretBytes {
public:
    SecretBytes() = default;
    // `size` zero bytes.
    explicit SecretBytes(qsizetype size);
    ~SecretBytes();

    SecretBytes(SecretBytes &&other) noexcept;
    SecretBytes &operator=(SecretBytes &&other) noexcept;
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;

    // The UTF-8 form of a text, encoded straight into the wiped buffer (an unpaired
    // surrogate becomes U+FFFD).
    static SecretBytes utf8(QStringView text);
    // A copy of bytes held elsewhere.
    static SecretBytes copy(QByteArrayView bytes);

    unsigned char *data() { return m_data.get(); }
    const unsigned char *data() const { return m_data.get(); }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    QByteArrayView view() const { return {m_data.get(), m_size}; }

    // Shortens the buffer; the cut-off bytes are wiped.
    void truncate(qsizetype size);

private:
    void wipe();

    std::unique_ptr<unsigned char[]> m_data;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

} // namespace nuvora
