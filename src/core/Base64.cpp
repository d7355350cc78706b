/*
 * Decodes standard base64 strictly, checking length, padding and alphabet before handing the text
 * to Qt.
 */
#include "core/Base64.h"

namespace nuvora::Base64 {

namespace {

bool inAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::optional<QByteArray> decodeStandard(QByteArrayView text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    // Counts at most two "=" signs. In "A===" the third is left to the alphabet check, which
    // refuses it; empty text passes and decodes to no bytes.
    qsizetype padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        if (!inAlphabet(text[i]))
            return std::nullopt;
    }
    const auto result = QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

} // namespace nuvora::Base64
