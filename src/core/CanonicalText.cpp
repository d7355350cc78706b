/*
 * Compares and hashes texts by their NFC form, so equal texts hash alike under one seed; identical
 * strings skip normalization.
 */
#include "core/CanonicalText.h"

#include <QHash>

namespace nuvora {

QString canonicalForm(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(const QString &a, const QString &b)
{
    return a == b || canonicalForm(a) == canonicalForm(b);
}

size_t canonicalHash(const QString &text, size_t seed)
{
    return qHash(canonicalForm(text), seed);
}

} // namespace nuvora
