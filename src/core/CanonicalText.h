#pragma once

#include <QString>

#include <optional>

namespace nuvora {

// Texts compare as Unicode texts: canonically equivalent forms (a precomposed letter
// and the same letter with a combining mark) are equal, and their hashes agree.
bool canonicallyEqual(const QString &a, const QString &b);
size_t canonicalHash(const QString &text, size_t seed = 0);
QString canonicalForm(const QString &text);

// Both none, or both texts and canonically equal.
inline bool canonicallyEqual(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || canonicallyEqual(*a, *b));
}

// A text key for hashed containers that follows canonical equivalence.
struct CanonicalKey {
    QString text;
    bool operator==(const CanonicalKey &other) const { return canonicallyEqual(text, other.text); }
};
inline size_t qHash(const CanonicalKey &key, size_t seed = 0) { return canonicalHash(key.text, seed); }

} // namespace nuvora
