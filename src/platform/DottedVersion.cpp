/*
 * Splits a version into digit strings without leading zeros and orders versions by these strings,
 * so numbers of any length compare without overflow.
 */
#include "platform/DottedVersion.h"

#include <algorithm>

namespace nuvora {

std::optional<DottedVersion> DottedVersion::parse(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > maxLength)
        return std::nullopt;
    DottedVersion version;
    version.m_text = trimmed.toString();
    for (const QStringView part : trimmed.split(u'.')) {
        // The empty test is needed because all_of() accepts an empty range; it rejects "1..2" and
        // "1.".
        const bool digits = !part.isEmpty()
            && std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digits)
            return std::nullopt;
        qsizetype zeros = 0;
        while (zeros < part.size() && part[zeros] == u'0')
            ++zeros;
        version.m_numbers.append(part.mid(zeros).toString());
    }
    return version;
}

std::strong_ordering operator<=>(const DottedVersion &a, const DottedVersion &b)
{
    const qsizetype count = std::max(a.m_numbers.size(), b.m_numbers.size());
    for (qsizetype i = 0; i < count; ++i) {
        // Past the end value() yields an empty string, the same as a stored zero, so "1.2" equals
        // "1.2.0".
        const QString x = a.m_numbers.value(i);
        const QString y = b.m_numbers.value(i);
        // Without leading zeros, a longer number is the larger one.
        if (x.size() != y.size())
            return x.size() <=> y.size();
        // At equal length, character order is number order; "10" against "9" was already settled
        // by length.
        if (const int order = QString::compare(x, y); order != 0)
            return order <=> 0;
    }
    return std::strong_ordering::equal;
}

} // namespace nuvora
