#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace nuvora::Base64 {

// Standard base64 (RFC 4648 section 4) with "=" padding, strictly: the length is a
// multiple of four, only the alphabet, padding only at the end. Qt's own decoder
// accepts unpadded text even in its abort mode, so the shape is checked here first.
std::optional<QByteArray> decodeStandard(QByteArrayView text);

inline QByteArray encodeStandard(QByteArrayView bytes)
{
    return bytes.toByteArray().toBase64();
}

} // namespace nuvora::Base64
