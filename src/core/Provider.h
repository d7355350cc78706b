#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace nuvora {

enum class Provider { codex, claude };

inline constexpr std::array<Provider, 2> allProviders = {Provider::codex, Provider::claude};

// Exact, case-sensitive: "Codex" or " codex" are no provider.
std::optional<Provider> providerFromRawValue(QStringView raw);
QString rawValue(Provider provider);
QString title(Provider provider);
// The sign-in hint shown beside the provider's sign-in action.
QString subtitle(Provider provider);

// A provider hashes as its raw-value text.
inline size_t qHash(Provider provider, size_t seed = 0)
{
    return ::qHash(rawValue(provider), seed);
}

} // namespace nuvora
